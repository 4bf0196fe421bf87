// SPDX-License-Identifier: GPL-3.0-or-later

// Opening a schematic's document: stand-ins for xdg-mime and xdg-open first in
// PATH record how they were called, so a test sees exactly what would be run.

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "ModalHelper.h"
#include "OpenCategoryWindow.h"
#include "TempWorkDir.h"
#include "store/Messages.h"
#include "windows/DocumentLink.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

void WriteScript(const QString& path, const QByteArray& body)
{
    WriteFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A private PATH with stand-ins: xdg-mime names a program for application/pdf
// only (after `mimeDelay` seconds), and leaves a mark should it ever be asked for
// a file's type; xdg-open writes its arguments, one per line, and its working
// directory to opened.log, then ends with `openerExit`; a program named "x"
// leaves a mark should anything ever run it.
class TDesktopStandIns
{
public:
    explicit TDesktopStandIns(const TempWorkDir& work, bool withOpener = true, int openerExit = 0,
                              int mimeDelay = 0)
        : bin(work.FilePath(QStringLiteral("bin"))),
          log(work.FilePath(QStringLiteral("opened.log"))),
          mark(work.FilePath(QStringLiteral("x-ran"))),
          typeAsked(work.FilePath(QStringLiteral("filetype-asked"))), oldPath(qgetenv("PATH"))
    {
        QDir().mkpath(bin);
        QFile::remove(log);
        WriteScript(bin + QStringLiteral("/xdg-mime"),
                    "sleep " + QByteArray::number(mimeDelay) +
                        "\n"
                        "case \"$1 $2\" in\n"
                        "'query filetype') touch '" +
                        typeAsked.toLocal8Bit() +
                        "'; echo application/pdf;;\n"
                        "'query default') [ \"$3\" = application/pdf ] && echo viewer.desktop;;\n"
                        "esac\nexit 0\n");
        QFile::remove(bin + QStringLiteral("/xdg-open"));
        if (withOpener)
            WriteScript(bin + QStringLiteral("/xdg-open"),
                        "for a in \"$@\"; do printf 'arg:%s\\n' \"$a\"; done > '" +
                            log.toLocal8Bit() + ".part'\nprintf 'cwd:%s\\n' \"$PWD\" >> '" +
                            log.toLocal8Bit() + ".part'\nmv '" + log.toLocal8Bit() + ".part' '" +
                            log.toLocal8Bit() + "'\nexit " + QByteArray::number(openerExit) + "\n");
        WriteScript(bin + QStringLiteral("/x"), "touch '" + mark.toLocal8Bit() + "'\n");
        // Without the opener the stand-ins are all there is, so nothing real is found.
        qputenv("PATH", withOpener ? bin.toLocal8Bit() + ":" + oldPath : bin.toLocal8Bit());
    }
    ~TDesktopStandIns() { qputenv("PATH", oldPath); }

    // The lines xdg-open wrote, once it has run; empty when it did not run in time.
    QStringList Opened(int waitMs = 3000) const
    {
        QFile file(log);
        for (int waited = 0; !file.exists() && waited < waitMs; waited += 20)
            QTest::qWait(20);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool ShellCommandRan() const { return QFile::exists(mark); }
    bool FileTypeAsked() const { return QFile::exists(typeAsked); }

private:
    QString bin;
    QString log;
    QString mark;
    QString typeAsked;
    QByteArray oldPath;
};

// Records the codes of the messages shown.
class TMessageRecorder
{
public:
    TMessageRecorder()
        : previous(InstallMessagePresenter([this](TMessage code) { codes.push_back(code); }))
    {
    }
    ~TMessageRecorder() { InstallMessagePresenter(previous); }
    std::vector<TMessage> codes;

    // The codes shown once `count` have been, or after `waitMs`; an opening goes on
    // in the background, so its message comes later.
    std::vector<TMessage> Awaited(size_t count, int waitMs = 3000)
    {
        static_cast<void>(QTest::qWaitFor([&] { return codes.size() >= count; }, waitMs));
        return codes;
    }

private:
    MessagePresenter previous;
};

// Answers the open-file dialog with `path` as if typed into its name field (a
// selection would wait for the dialog's folder to be read in the background).
void ChooseInFileDialog(QWidget* modal, const QString& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
    QMetaObject::invokeMethod(dialog, &QDialog::accept);
    if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog did not take " << path.toStdString();
        dialog->reject();
    }
}

} // namespace

TEST(DocumentLink, RefusedNamesShowTheirMessageAndOpenNothing)
{
    TempWorkDir work;
    TDesktopStandIns standIns(work);
    WriteFile(work.FilePath(QStringLiteral(".hidden.pdf")), "%PDF");
    WriteFile(work.FilePath(QStringLiteral("board.unknown")), "data");
    QDir().mkpath(work.FilePath(QStringLiteral("folder.pdf")));

    struct Case
    {
        QString name;
        std::vector<TMessage> messages;
    };
    const Case cases[] = {
        {QString(), {}},
        {work.FilePath(QStringLiteral("missing.pdf")), {TMessage::FileNotFound}},
        {QStringLiteral("missing.pdf"), {TMessage::FileNotFound}},
        {work.FilePath(QStringLiteral(".hidden.pdf")), {TMessage::FileNotFound}},
        {work.FilePath(QStringLiteral("folder.pdf")), {TMessage::FileNotFound}},
        // Its type, found without asking xdg-mime, has no program.
        {QStringLiteral("board.unknown"), {TMessage::NoAssociatedProgram}},
    };
    for (const Case& c : cases) {
        TMessageRecorder messages;
        OpenAssociatedDocument(c.name);
        EXPECT_EQ(messages.Awaited(c.messages.size()), c.messages) << c.name.toStdString();
    }
    QTest::qWait(100);
    EXPECT_TRUE(standIns.Opened(200).isEmpty());
    EXPECT_FALSE(standIns.FileTypeAsked());
}

TEST(DocumentLink, OpensAsOneFileUrlInTheFilesFolderWithoutAShell)
{
    TempWorkDir work;
    struct Case
    {
        QString folder; // relative to the working directory
        QString file;
        bool typedRelative;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("amp.pdf"), true},
        {QStringLiteral("my docs"), QStringLiteral("a b;$(x).pdf"), false},
        {QStringLiteral("my docs"), QStringLiteral("it's \"quoted\" `x` & x|x.pdf"), false},
    };
    for (const Case& c : cases) {
        TDesktopStandIns standIns(work);
        const QString folder = QDir(work.Path()).filePath(c.folder);
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(c.file);
        WriteFile(path, "%PDF");
        QFile::remove(work.FilePath(QStringLiteral("opened.log")));

        TMessageRecorder messages;
        OpenAssociatedDocument(c.typedRelative ? c.file : path);
        const QStringList opened = standIns.Opened();
        EXPECT_TRUE(messages.codes.empty()) << c.file.toStdString();
        ASSERT_EQ(opened.size(), 2) << opened.join(QLatin1Char('|')).toStdString();
        const QUrl url(opened[0].mid(4), QUrl::StrictMode);
        EXPECT_TRUE(opened[0].startsWith(QStringLiteral("arg:file:///")));
        EXPECT_EQ(url.toLocalFile(), path);
        EXPECT_EQ(opened[1], QStringLiteral("cwd:") + QDir(folder).absolutePath());
        EXPECT_FALSE(standIns.ShellCommandRan()) << c.file.toStdString();
    }
}

TEST(DocumentLink, AnOpenerThatCannotStartOrThatFailsShowsThatNoProgramIsAssociated)
{
    TempWorkDir work;
    WriteFile(work.FilePath(QStringLiteral("amp.pdf")), "%PDF");
    struct Case
    {
        const char* name;
        bool withOpener;
        int openerExit;
        std::vector<TMessage> messages;
    };
    const Case cases[] = {
        {"no xdg-open", false, 0, {TMessage::NoAssociatedProgram}},
        {"the associated program is missing", true, 3, {TMessage::NoAssociatedProgram}},
        {"the program refuses the file", true, 4, {TMessage::NoAssociatedProgram}},
        {"the program opened it", true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDesktopStandIns standIns(work, c.withOpener, c.openerExit);
        TMessageRecorder messages;
        OpenAssociatedDocument(QStringLiteral("amp.pdf"));
        // Nothing is known before the opener has ended.
        EXPECT_TRUE(messages.codes.empty());
        if (c.withOpener) {
            EXPECT_FALSE(standIns.Opened().isEmpty());
        }
        EXPECT_EQ(messages.Awaited(c.messages.size() + 1, c.messages.empty() ? 500 : 3000),
                  c.messages);
    }
}

// A desktop database that does not answer keeps the window waiting for nothing:
// events go on being handled, and after a second the opener runs all the same.
TEST(DocumentLink, ASlowDefaultProgramQueryNeverFreezesTheWindow)
{
    TempWorkDir work;
    TDesktopStandIns standIns(work, true, 0, 5);
    WriteFile(work.FilePath(QStringLiteral("amp.pdf")), "%PDF");
    TMessageRecorder messages;

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    ticks.start(20);
    OpenAssociatedDocument(QStringLiteral("amp.pdf"));
    const qint64 returnedAfter = clock.elapsed();
    const QStringList opened = standIns.Opened(4000);
    const qint64 openedAfter = clock.elapsed();
    longestGap = std::max(longestGap, clock.elapsed() - last);

    EXPECT_LT(returnedAfter, 200);
    EXPECT_LT(longestGap, 500);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_LT(openedAfter, 2500);
    EXPECT_TRUE(messages.codes.empty());
}

TEST(DocumentLink, ChooseDocumentFileStartsAtHomeAndGivesTheFullPath)
{
    TempWorkDir work;
    const QString home = QDir(qEnvironmentVariable("HOME")).absolutePath();
    WriteFile(QDir(home).filePath(QStringLiteral("amp.sch")), "x");

    QString startedIn;
    ModalAnswer choose([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            startedIn = dialog->directory().absolutePath();
        ChooseInFileDialog(modal, QDir(home).filePath(QStringLiteral("amp.sch")));
    });
    EXPECT_EQ(ChooseDocumentFile(nullptr), QDir(home).filePath(QStringLiteral("amp.sch")));
    EXPECT_EQ(startedIn, home);

    ModalAnswer cancel([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(ChooseDocumentFile(nullptr), QString());
}

TEST(DocumentLink, TheSchematicsWindowOpensTheTextOnScreenAndListsEveryChoice)
{
    TempWorkDir work;
    TDesktopStandIns standIns(work);
    WriteFile(work.FilePath(QStringLiteral("amp.pdf")), "%PDF");
    TOpenCategoryWindow w(17);
    w.Add([](TRecordList& l) {
        l.EditName = "AMPLIFIER";
        l.EditFilename = "old.pdf";
    });
    auto* field = w.Window().findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_NE(field, nullptr);

    // Typed but not stored: the open button uses it as it stands.
    field->setEditText(QStringLiteral("amp.pdf"));
    w.Window().findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->click();
    const QStringList opened = standIns.Opened();
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(QUrl(opened[0].mid(4)).toLocalFile(), work.FilePath(QStringLiteral("amp.pdf")));
    EXPECT_EQ(w.List().EditFilename, "old.pdf");

    // The same file chosen twice is listed twice; the field's text stays.
    for (int i = 0; i < 2; ++i) {
        ModalAnswer choose([&](QWidget* modal) {
            ChooseInFileDialog(modal, work.FilePath(QStringLiteral("amp.pdf")));
        });
        field->showPopup();
        EXPECT_TRUE(choose.Answered());
        field->hidePopup();
    }
    ASSERT_EQ(field->count(), 2);
    EXPECT_EQ(field->itemText(0), work.FilePath(QStringLiteral("amp.pdf")));
    EXPECT_EQ(field->itemText(1), field->itemText(0));
    EXPECT_EQ(field->currentText(), QStringLiteral("amp.pdf"));
}
