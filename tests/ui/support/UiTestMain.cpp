// SPDX-License-Identifier: GPL-3.0-or-later

// Entry point of every UI test executable: the program's own application object
// (so tests see its exception handling and message dialog) on the offscreen
// platform (CTest sets QT_QPA_PLATFORM), then GoogleTest. The process gets a
// private home and configuration folder first, so that no test, not even one
// without a TempWorkDir, can touch the user's own Vexal.ini.

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "help/HelpWindow.h"
#include "shell/VexalApplication.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());

    TVexalApplication app(argc, argv);
    // The tests run from a folder of their own; the help viewer is beside the program.
    HelpWindow::UseViewerFolder(QStringLiteral(VEXAL_BINARY_DIR));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // End as the program ends, through the event loop's quit, so that what
    // clears up on aboutToQuit (the help window) goes before the application.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    return result;
}
