// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/Startup.h"

#include <QDir>
#include <QEvent>
#include <QLockFile>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "dialogs/AddItemDlg.h"
#include "dialogs/Listing.h"
#include "help/HelpWindow.h"
#include "shell/AboutBox.h"
#include "shell/MainForm.h"
#include "shell/SplashForm.h"
#include "shell/TerminationSignal.h"
#include "shell/VexalApplication.h"
#include "tools/ColorWizard.h"

namespace {
// With VEXAL_QUIT_AFTER_SHOW set, the frame writes "shown" to standard output as
// soon as it has painted once, then closes as "Exit" closes it: start-up can then
// be timed from outside, to the first frame and to the end of the process. A line
// "help: FILE" follows, the help collection that F1 would open ("help: " alone
// when there is none), so that an installed copy can be checked from outside.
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
            std::fflush(stdout);
            QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* frame;
};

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
    auto lock =
        std::make_unique<QLockFile>(QDir::current().filePath(QLatin1String(DataFolderLockName)));
    // Only a lock whose process has ended is stale, however long the program runs.
    lock->setStaleLockTime(0);
    if (lock->tryLock() || lock->error() != QLockFile::LockFailedError)
        return lock;
    const QString text = QStringLiteral("Vexal is already running in this folder.");
    std::fprintf(stderr, "Vexal: %s\n", qPrintable(text));
    QMessageBox::warning(nullptr, QStringLiteral("Vexal"), text);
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
