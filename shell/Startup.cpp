// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/Startup.h"

#include <QDir>
#include <QEvent>
#include <QLockFile>
#include <QMessageBox>
#include <QSysInfo>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <system_error>

#include "dialogs/AddItemDlg.h"
#include "dialogs/Listing.h"
#include "help/HelpWindow.h"
#include "shell/AboutBox.h"
#include "shell/MainForm.h"
#include "shell/SplashForm.h"
#include "shell/TerminationSignal.h"
#include "shell/VexalApplication.h"
#include "store/PosixFile.h"
#include "tools/ColorWizard.h"

namespace {
// With VEXAL_QUIT_AFTER_SHOW set, the frame writes "shown" to standard output as
// soon as it has painted once, then closes as "Exit" closes it: start-up can then
// be timed from outside, to the first frame and to the end of the process. A line
// "help: FILE" follows, the help collection that F1 would open ("help: " alone
// when there is none), then "help viewer: FILE", the module that would show it,
// so that an installed copy can be checked from outside.
class TQuitAfterFirstPaint : public QObject
{
public:
    explicit TQuitAfterFirstPaint(QWidget* frame) : frame(frame)
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == frame && event->type() == QEvent::Paint) {
            frame->removeEventFilter(this);
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            std::printf("help: %s\n", qPrintable(HelpWindow::FindCollection()));
            std::printf("help viewer: %s\n", qPrintable(HelpWindow::FindViewer()));
            std::fflush(stdout);
            QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* frame;
};

// Who holds a folder lock: the process and the computer it runs on.
struct TLockHolder
{
    bool Known = false;
    qint64 Process = 0;
    QString Host;

    bool OnThisComputer() const { return Host.isEmpty() || Host == QSysInfo::machineHostName(); }
};

TLockHolder LockHolderOf(const QLockFile& lock)
{
    TLockHolder holder;
    QString application;
    holder.Known = lock.getLockInfo(&holder.Process, &holder.Host, &application);
    return holder;
}

// True when the lock file of `lock` names a program that may still run: one
// on another computer, or a process of this one that is still there.
bool HeldByAnotherProgram(const QLockFile& lock)
{
    const TLockHolder holder = LockHolderOf(lock);
    if (!holder.Known)
        return false;
    if (!holder.OnThisComputer())
        return true;
    return holder.Process > 0 && holder.Process != QCoreApplication::applicationPid() &&
           (::kill(static_cast<pid_t>(holder.Process), 0) == 0 || errno == EPERM);
}

// Says that another Vexal has the data folder `folder` open, where it runs and
// how to go on, on standard error and in a box.
void SayAlreadyRunning(const QLockFile& lock, const QString& folder)
{
    const QString text = QStringLiteral("Vexal is already running in this folder.");
    const TLockHolder holder = LockHolderOf(lock);
    QString details = QStringLiteral("Folder: %1\n\n").arg(QDir::toNativeSeparators(folder));
    if (holder.Known && !holder.OnThisComputer())
        details +=
            QStringLiteral("It is open in Vexal on the computer \"%1\". Close Vexal there, then "
                           "start it here again. If Vexal no longer runs there (that computer was "
                           "switched off or Vexal did not end), delete the file %2 in this folder "
                           "and start Vexal again.")
                .arg(holder.Host, QLatin1String(DataFolderLockName));
    else
        details += QStringLiteral("Use the Vexal window that has this folder open, or close it "
                                  "and start Vexal again.");
    std::fprintf(stderr, "Vexal: %s\n", qPrintable(text));
    std::fprintf(stderr, "Vexal: %s\n",
                 qPrintable(QString(details).replace(QLatin1String("\n\n"), QLatin1String(" "))));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vexal"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("AlreadyRunning"));
    box.setInformativeText(details);
    box.setAccessibleName(box.windowTitle());
    box.exec();
}

template <typename Dialog> void Create(Dialog*& instance, QWidget* frame)
{
    instance = new Dialog(frame);
    instance->hide();
}

template <typename Dialog> void Destroy(Dialog*& instance)
{
    delete instance;
    instance = nullptr;
}

// Whether Qt has a display to open windows on, or was told which platform to use.
bool DisplayGiven(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform" ||
            argument.startsWith("-platform=") || argument.startsWith("--platform="))
            return true;
    }
    return false;
}
} // namespace

std::unique_ptr<QLockFile> LockDataFolder()
{
    const QString folder = QDir::currentPath();
    const QString inFolder = QDir(folder).filePath(QLatin1String(DataFolderLockName));
    QString place = inFolder;
    try {
        place = QString::fromStdString(FolderLockPath(folder.toStdString(), DataFolderLockName));
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "Vexal: no lock can be made for this folder: %s\n", error.what());
    }
    // Where this program cannot write, a lock in the folder is one that a
    // program on a computer that can write here holds (or left behind).
    if (place != inFolder) {
        const QLockFile there(inFolder);
        if (HeldByAnotherProgram(there)) {
            SayAlreadyRunning(there, folder);
            return nullptr;
        }
    }
    auto lock = std::make_unique<QLockFile>(place);
    // Only a lock whose process has ended is stale, however long the program runs.
    lock->setStaleLockTime(0);
    if (lock->tryLock() || lock->error() != QLockFile::LockFailedError)
        return lock;
    SayAlreadyRunning(*lock, folder);
    return nullptr;
}

TStartupDialogs::TStartupDialogs(QWidget* frame)
{
    Create(Tipo1AddDlg, frame);
    Create(Tipo3AddDlg, frame);
    Create(Listing, frame);
    Create(Tipo2AddDlg, frame);
    Create(ColorWizard, frame);
    Create(AboutBox, frame);
    Create(Tipo5AddDlg, frame);
    Create(Tipo6AddDlg, frame);
    Create(Tipo4AddDlg, frame);
}

TStartupDialogs::~TStartupDialogs()
{
    Destroy(Tipo4AddDlg);
    Destroy(Tipo6AddDlg);
    Destroy(Tipo5AddDlg);
    Destroy(AboutBox);
    Destroy(ColorWizard);
    Destroy(Tipo2AddDlg);
    Destroy(Listing);
    Destroy(Tipo3AddDlg);
    Destroy(Tipo1AddDlg);
}

int RunVexal(int& argc, char** argv)
{
    // Without a display Qt's window system plugin aborts the process with advice
    // to reinstall it; say what is missing instead, before anything is touched.
    if (!DisplayGiven(argc, argv)) {
        std::fputs("Vexal: there is no display to open the window on (DISPLAY and "
                   "WAYLAND_DISPLAY are not set).\nStart Vexal in a desktop session, or on "
                   "a virtual display: xvfb-run vexal\n",
                   stderr);
        return 1;
    }
    TVexalApplication app(argc, argv);
    // Before anything reads or writes a file of the folder. A termination
    // request meanwhile ends the process as usual.
    const std::unique_ptr<QLockFile> folderLock = LockDataFolder();
    if (!folderLock)
        return 1;
    TTerminationSignal termination;

    auto splash = std::make_unique<TSplashForm>();
    splash->ShowNow();
    auto frame = std::make_unique<TMainForm>();
    auto dialogs = std::make_unique<TStartupDialogs>(frame.get());
    splash.reset();

    std::unique_ptr<TQuitAfterFirstPaint> quitAfterShow;
    if (qEnvironmentVariableIsSet("VEXAL_QUIT_AFTER_SHOW"))
        quitAfterShow = std::make_unique<TQuitAfterFirstPaint>(frame.get());
    frame->show();
    termination.CloseIfRequested();
    const int result = app.exec();

    dialogs.reset();
    frame.reset();
    return result;
}
