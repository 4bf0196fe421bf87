// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up: the splash reads the settings, the nine dialogs come in their
// order and go again; and the real program run and closed from outside.

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QResource>
#include <QSettings>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ModalHelper.h"
#include "TempWorkDir.h"
#include "dialogs/AddItemDlg.h"
#include "dialogs/Listing.h"
#include "shell/AboutBox.h"
#include "shell/Settings.h"
#include "shell/SplashForm.h"
#include "shell/Startup.h"
#include "store/PosixFile.h"
#include "tools/ColorWizard.h"

namespace {
void WriteIni(const TempWorkDir& work, const QByteArray& text)
{
    QFile file(work.ConfigPath() + QStringLiteral("/Vexal.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray ReadIni(const TempWorkDir& work)
{
    QFile file(work.ConfigPath() + QStringLiteral("/Vexal.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True once process `pid` catches SIGTERM (its handler is installed).
bool CatchesTerm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

QProcessEnvironment VexalEnvironment(const TempWorkDir& work)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), work.Path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.ConfigPath());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Starts the vexal executable in `work` and waits until it runs its event loop.
bool StartVexal(QProcess& vexal, const TempWorkDir& work)
{
    vexal.setProcessEnvironment(VexalEnvironment(work));
    vexal.setWorkingDirectory(work.Path());
    vexal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vexal.start(QStringLiteral(VEXAL_BINARY_DIR "/vexal"), {});
    if (!vexal.waitForStarted(10000)) {
        ADD_FAILURE() << "vexal did not start: " << vexal.errorString().toStdString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (!CatchesTerm(vexal.processId()) && waited.elapsed() < 20000)
        QTest::qWait(20);
    QTest::qWait(200);
    return true;
}

// Asks a running vexal to end as a session logout would. Returns its exit code,
// or -1.
int Terminate(QProcess& vexal)
{
    ::kill(static_cast<pid_t>(vexal.processId()), SIGTERM);
    if (!vexal.waitForFinished(20000)) {
        ADD_FAILURE() << "vexal did not end on SIGTERM";
        vexal.kill();
        vexal.waitForFinished();
        return -1;
    }
    return vexal.exitStatus() == QProcess::NormalExit ? vexal.exitCode() : -1;
}

// Runs the vexal executable in `work` until it has started, then asks it to
// end as a session logout would. Returns its exit code, or -1.
int RunAndTerminate(const TempWorkDir& work)
{
    QProcess vexal;
    if (!StartVexal(vexal, work))
        return -1;
    return Terminate(vexal);
}

// Every file and folder under `path` with its size and modification time.
QStringList FolderState(const QString& path)
{
    QStringList state;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        state << QStringLiteral("%1 %2 %3")
                     .arg(info.filePath())
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    state.sort();
    return state;
}
} // namespace

TEST(Startup, SplashReadsTheSettingsAndLooksAsDesigned)
{
    TempWorkDir work;
    WriteIni(work, "[OPTIONS]\nLEFT=0x40\nTOP=33\n");
    SavedLeft = SavedTop = 0;
    TSplashForm splash;
    EXPECT_EQ(SavedLeft, 64);
    EXPECT_EQ(SavedTop, 33);
    EXPECT_EQ(splash.size(), QSize(285, 199));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.findChild<QLabel*>("Label1")->text(), "Loading...");
    EXPECT_EQ(splash.findChild<QLabel*>("ProgramIcon")->size(), QSize(205, 113));
    EXPECT_EQ(splash.findChild<QFrame*>("Bevel1")->size(), QSize(147, 2));
    // The splash shows the picture from its bare pixels, stored as they are so
    // that nothing is decoded: exactly the PNG's.
    const QResource bare(QStringLiteral(":/pictures/product.rgba"));
    ASSERT_TRUE(bare.isValid());
    EXPECT_EQ(bare.compressionAlgorithm(), QResource::NoCompression);
    const QImage shown = splash.findChild<QLabel*>("ProgramIcon")
                             ->pixmap()
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage png = QImage(QStringLiteral(":/pictures/product.png"))
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shown.size(), QSize(205, 113));
    EXPECT_EQ(shown, png);
}

TEST(Startup, NineDialogsAreCreatedHiddenInOrderAndDestroyed)
{
    TempWorkDir work;
    QWidget frame;
    {
        TStartupDialogs dialogs(&frame);
        QStringList order;
        for (const QObject* child : frame.children()) {
            const auto* widget = qobject_cast<const QWidget*>(child);
            ASSERT_NE(widget, nullptr);
            EXPECT_FALSE(widget->isVisible()) << child->metaObject()->className();
            order << QString::fromLatin1(child->metaObject()->className());
        }
        EXPECT_EQ(order, QStringList({"TTipo1AddDlg", "TTipo3AddDlg", "TListing", "TTipo2AddDlg",
                                      "TColorWizard", "TAboutBox", "TTipo5AddDlg", "TTipo6AddDlg",
                                      "TTipo4AddDlg"}));
        EXPECT_TRUE(Tipo1AddDlg && Tipo2AddDlg && Tipo3AddDlg && Tipo4AddDlg && Tipo5AddDlg &&
                    Tipo6AddDlg);
        EXPECT_TRUE(Listing && ColorWizard && AboutBox);
        // Their controls are built on first use, not at start-up.
        EXPECT_EQ(Tipo1AddDlg->findChild<QWidget*>("Edit1"), nullptr);
        EXPECT_EQ(Listing->findChild<QWidget*>("StringGrid1"), nullptr);
        EXPECT_EQ(ColorWizard->findChild<QWidget*>("Band1"), nullptr);
        for (const TLazyDialog* dialog :
             {static_cast<TLazyDialog*>(Tipo1AddDlg), static_cast<TLazyDialog*>(Tipo2AddDlg),
              static_cast<TLazyDialog*>(Tipo3AddDlg), static_cast<TLazyDialog*>(Tipo4AddDlg),
              static_cast<TLazyDialog*>(Tipo5AddDlg), static_cast<TLazyDialog*>(Tipo6AddDlg),
              static_cast<TLazyDialog*>(Listing), static_cast<TLazyDialog*>(ColorWizard),
              static_cast<TLazyDialog*>(AboutBox)})
            EXPECT_FALSE(dialog->IsBuilt()) << dialog->metaObject()->className();
        EXPECT_EQ(AboutBox->findChild<QLabel*>("Version"), nullptr);
        EXPECT_EQ(AboutBox->windowTitle(), "About Vexal");
        AboutBox->EnsureBuilt();
        EXPECT_EQ(AboutBox->findChild<QLabel*>("Version")->text(), "Vexal 1.0");
        auto* ok = AboutBox->findChild<QPushButton*>("OKButton");
        EXPECT_TRUE(ok->isDefault() && ok->font().bold());
    }
    EXPECT_TRUE(frame.children().isEmpty());
    EXPECT_FALSE(Tipo1AddDlg || Tipo4AddDlg || Listing || ColorWizard || AboutBox);
}

TEST(Startup, ProgramEndsOnTerminationRequestAndWritesItsPosition)
{
    TempWorkDir work;
    ASSERT_EQ(RunAndTerminate(work), 0);
    {
        QSettings ini(work.ConfigPath() + QStringLiteral("/Vexal.ini"), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("OPTIONS/LEFT")).toString(), "20")
            << ReadIni(work).constData();
        EXPECT_EQ(ini.value(QStringLiteral("OPTIONS/TOP")).toString(), "20");
    }

    WriteIni(work, "[Bench]\nLamp=on\n\n[OPTIONS]\nLEFT=0x40\nTOP=abc\n");
    ASSERT_EQ(RunAndTerminate(work), 0);
    const QByteArray text = ReadIni(work);
    EXPECT_TRUE(text.contains("[Bench]\nLamp=on")) << text.constData();
    EXPECT_TRUE(text.contains("LEFT=64")) << text.constData();
    EXPECT_TRUE(text.contains("TOP=20")) << text.constData();
}

// The help viewer, and with it Qt's help engine and database, loads on first
// use, not before the frame is up; so do the image format plug-ins, which the
// style's icons would load if they were read before they are drawn.
TEST(Startup, TheFrameStartsWithoutTheHelpViewerOrImagePlugins)
{
    TempWorkDir work;
    QProcess vexal;
    ASSERT_TRUE(StartVexal(vexal, work));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(vexal.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Widgets"));
    for (const char* library : {"libQt6Help", "libQt6Sql", "libvexal-help", "/imageformats/"})
        EXPECT_FALSE(mapped.contains(library)) << library;
    EXPECT_EQ(Terminate(vexal), 0);
}

TEST(Startup, ASecondProgramInTheSameFolderEndsWithoutTouchingAFile)
{
    TempWorkDir work;
    WriteIni(work, "[OPTIONS]\nLEFT=30\nTOP=40\n");
    {
        QFile data(work.FilePath(QStringLiteral("Digital.dat")));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(QByteArray::fromHex("19051027E8030000"));
    }
    QProcess first;
    ASSERT_TRUE(StartVexal(first, work));
    const QStringList before = FolderState(work.Path());
    EXPECT_TRUE(before.join(QLatin1Char('\n')).contains(QLatin1String(DataFolderLockName)));

    QProcess second;
    second.setProcessEnvironment(VexalEnvironment(work));
    second.setWorkingDirectory(work.Path());
    second.start(QStringLiteral(VEXAL_BINARY_DIR "/vexal"), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    const QByteArray expected = "Vexal: Vexal is already running in this folder.\n";
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains(expected) && second.state() == QProcess::Running &&
           waited.elapsed() < 20000) {
        second.waitForReadyRead(100);
        said += second.readAllStandardError();
    }
    EXPECT_TRUE(said.contains(expected)) << said.constData();
    // Its message is on screen; closing it ends the program. Here it is ended
    // from outside, which must leave the folder as it was as well.
    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(FolderState(work.Path()), before);

    // The first one runs on and ends as usual, and takes its lock with it.
    EXPECT_EQ(Terminate(first), 0);
    EXPECT_TRUE(ReadIni(work).contains("LEFT=30"));
    EXPECT_FALSE(QFile::exists(work.FilePath(QLatin1String(DataFolderLockName))));
}

// With no display and no platform named, the program says what is missing and
// ends before it touches a file; naming a platform on the command line is
// enough to go on.
TEST(Startup, WithoutADisplayTheProgramSaysSoUnlessAPlatformIsNamed)
{
    TempWorkDir work;
    QProcessEnvironment env = VexalEnvironment(work);
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("VEXAL_QUIT_AFTER_SHOW"), QStringLiteral("1"));
    const QStringList before = FolderState(work.Path());

    QProcess bare;
    bare.setProcessEnvironment(env);
    bare.setWorkingDirectory(work.Path());
    bare.start(QStringLiteral(VEXAL_BINARY_DIR "/vexal"), {});
    ASSERT_TRUE(bare.waitForFinished(20000));
    EXPECT_EQ(bare.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bare.exitCode(), 1);
    const QByteArray said = bare.readAllStandardError();
    EXPECT_TRUE(said.contains("there is no display")) << said.constData();
    EXPECT_TRUE(said.contains("xvfb-run vexal")) << said.constData();
    EXPECT_TRUE(bare.readAllStandardOutput().isEmpty());
    EXPECT_EQ(FolderState(work.Path()), before);

    QProcess named;
    named.setProcessEnvironment(env);
    named.setWorkingDirectory(work.Path());
    named.start(QStringLiteral(VEXAL_BINARY_DIR "/vexal"),
                {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(named.waitForFinished(20000));
    EXPECT_EQ(named.exitCode(), 0) << named.readAllStandardError().constData();
    EXPECT_TRUE(named.readAllStandardOutput().startsWith("shown\n"));
}

TEST(Startup, TheFolderLockTakesOverAStaleLockAndRefusesALiveOne)
{
    TempWorkDir work;
    const QString path = work.FilePath(QLatin1String(DataFolderLockName));
    // A process that ends without releasing its lock, as a crash would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile crashed(path);
        ::_exit(crashed.tryLock() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(path));

    const std::unique_ptr<QLockFile> lock = LockDataFolder();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->isLocked());

    ClickOnModal ok(QStringLiteral("OK"));
    EXPECT_EQ(LockDataFolder(), nullptr);
    const MessageSeen seen = ok.Seen();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Vexal");
    EXPECT_EQ(seen.text, "Vexal is already running in this folder.");
    EXPECT_TRUE(lock->isLocked());
}

namespace {
// What the box that refuses a second program said: its text and further text.
struct Refusal
{
    bool shown = false;
    QString text, details;
};

Refusal LockRefused()
{
    Refusal seen;
    ModalAnswer answer([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.text = box->text();
            seen.details = box->informativeText();
        }
        modal->close();
    });
    EXPECT_EQ(LockDataFolder(), nullptr);
    seen.shown = answer.Answered();
    return seen;
}
} // namespace

// Where the folder cannot be written, the lock goes to the runtime folder and
// still keeps a second program out; the refusal names the folder.
TEST(Startup, InAReadOnlyFolderTheLockIsTakenInTheRuntimeFolder)
{
    TempWorkDir work;
    const QString inFolder = work.FilePath(QLatin1String(DataFolderLockName));
    const ScopedFileFault readOnly([&](const FileCall& call) {
        return call.Op == FileOp::Open && QString::fromUtf8(call.Path) == inFolder
                   ? FileFault::Error(EROFS)
                   : FileFault{};
    });
    const std::unique_ptr<QLockFile> lock = LockDataFolder();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->isLocked());
    EXPECT_FALSE(QFile::exists(inFolder));
    const QStringList runtime = QDir(work.RuntimePath()).entryList({"vexal-folder-*.lock"});
    EXPECT_EQ(runtime.size(), 1) << runtime.join(' ').toStdString();

    const Refusal seen = LockRefused();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "Vexal is already running in this folder.");
    EXPECT_TRUE(seen.details.contains(QStringLiteral("Folder: ") + work.Path()))
        << seen.details.toStdString();
    EXPECT_TRUE(lock->isLocked());
}

// A lock that Vexal on another computer holds (a shared network folder) is
// never taken over; the refusal names that computer and says how to go on. So
// is one in a folder this program cannot write.
TEST(Startup, ALockHeldByAnotherComputerNamesItAndHowToGoOn)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only folder" : "writable folder");
        TempWorkDir work;
        const QString inFolder = work.FilePath(QLatin1String(DataFolderLockName));
        {
            QFile other(inFolder);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("4242\nvexal\nbench-pc\n");
        }
        const ScopedFileFault fault([&](const FileCall& call) {
            return readOnly && call.Op == FileOp::Open && QString::fromUtf8(call.Path) == inFolder
                       ? FileFault::Error(EROFS)
                       : FileFault{};
        });
        const Refusal seen = LockRefused();
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, "Vexal is already running in this folder.");
        for (const QString& part :
             {QStringLiteral("Folder: ") + work.Path(), QStringLiteral("\"bench-pc\""),
              QStringLiteral("Close Vexal there"), QStringLiteral("delete the file .Vexal.lock")})
            EXPECT_TRUE(seen.details.contains(part)) << seen.details.toStdString();
        QFile still(inFolder);
        ASSERT_TRUE(still.open(QIODevice::ReadOnly));
        EXPECT_EQ(still.readAll(), "4242\nvexal\nbench-pc\n");
    }
}
