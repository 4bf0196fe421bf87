// Opening a schematic's document: stand-ins for xdg-mime and xdg-open first in
// PATH record how they were called, so a test sees exactly what would be run.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QUrl>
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

// A private PATH with stand-ins: xdg-mime knows ".pdf" (with a program) and calls
// everything else application/octet-stream (without one); xdg-open writes its
// arguments, one per line, and its working directory to opened.log; a program
// named "x" leaves a mark should anything ever run it.
class TDesktopStandIns
{
public:
    explicit TDesktopStandIns(const TempWorkDir& work, bool withOpener = true)
        : bin(work.FilePath(QStringLiteral("bin"))),
          log(work.FilePath(QStringLiteral("opened.log"))),
          mark(work.FilePath(QStringLiteral("x-ran"))), oldPath(qgetenv("PATH"))
    {
        QDir().mkpath(bin);
        WriteScript(bin + QStringLiteral("/xdg-mime"),
                    "case \"$1 $2\" in\n"
                    "'query filetype') case \"$3\" in *.pdf) echo application/pdf;;"
                    " *) echo application/octet-stream;; esac;;\n"
                    "'query default') [ \"$3\" = application/pdf ] && echo viewer.desktop;;\n"
                    "esac\nexit 0\n");
        if (withOpener)
            WriteScript(bin + QStringLiteral("/xdg-open"),
                        "for a in \"$@\"; do printf 'arg:%s\\n' \"$a\"; done > '" +
                            log.toLocal8Bit() + ".part'\nprintf 'cwd:%s\\n' \"$PWD\" >> '" +
                            log.toLocal8Bit() + ".part'\nmv '" + log.toLocal8Bit() + ".part' '" +
                            log.toLocal8Bit() + "'\n");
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

private:
    QString bin;
    QString log;
    QString mark;
    QByteArray oldPath;
};

// Records the codes of the messages shown.
class TMessageRecorder
{
public:
    TMessageRecorder()
        : previous(InstallMessagePresenter([this](uint8_t code) { codes.push_back(code); }))
    {
    }
    ~TMessageRecorder() { InstallMessagePresenter(previous); }
    std::vector<int> codes;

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
        std::vector<int> messages;
    };
    const Case cases[] = {
        {QString(), {}},
        {work.FilePath(QStringLiteral("missing.pdf")), {14}},
        {QStringLiteral("missing.pdf"), {14}},
        {work.FilePath(QStringLiteral(".hidden.pdf")), {14}},
        {work.FilePath(QStringLiteral("folder.pdf")), {14}},
        {QStringLiteral("board.unknown"), {15}},
    };
    for (const Case& c : cases) {
        TMessageRecorder messages;
        OpenAssociatedDocument(c.name);
        EXPECT_EQ(messages.codes, c.messages) << c.name.toStdString();
    }
    EXPECT_TRUE(standIns.Opened(200).isEmpty());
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

TEST(DocumentLink, AnOpenerThatCannotStartShowsMessage15)
{
    TempWorkDir work;
    TDesktopStandIns standIns(work, false);
    WriteFile(work.FilePath(QStringLiteral("amp.pdf")), "%PDF");
    TMessageRecorder messages;
    OpenAssociatedDocument(QStringLiteral("amp.pdf"));
    EXPECT_EQ(messages.codes, std::vector<int>{15});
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
