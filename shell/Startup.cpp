#include "shell/Startup.h"

#include <QApplication>
#include <QMainWindow>

int RunVexal(int& argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Vexal"));
    frame.show();
    return app.exec();
}
