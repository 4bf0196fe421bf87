#include "shell/VexalApplication.h"

#include <exception>

#include "shell/MessageDialog.h"
#include "store/Messages.h"

TVexalApplication::TVexalApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Vexal"));
    setApplicationDisplayName(QStringLiteral("Vexal"));
    setApplicationVersion(QStringLiteral("1.0"));
    setDesktopFileName(QStringLiteral("vexal"));
    InstallMessagePresenter(ShowMessageDialog);
}

TVexalApplication::~TVexalApplication()
{
    InstallMessagePresenter(nullptr);
}

bool TVexalApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowExceptionMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowExceptionMessage(QStringLiteral("Unknown exception"));
    }
    return false;
}
