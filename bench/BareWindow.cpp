// SPDX-License-Identifier: GPL-3.0-or-later

// The yardsticks of start-up: a bare Qt main window and, with --menu-bar, the
// same window with a menu bar and a status label, which needs the font system as
// Vexal's frame does. With VEXAL_QUIT_AFTER_SHOW set it writes "shown" once the
// window has painted, then closes it, exactly as Vexal's frame does, so that the
// times compare.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
class CloseAfterFirstPaint : public QObject
{
public:
    explicit CloseAfterFirstPaint(QWidget* window) : window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window && event->type() == QEvent::Paint) {
            window->removeEventFilter(this);
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* window;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(640, 480);
    if (argc > 1 && std::strcmp(argv[1], "--menu-bar") == 0) {
        for (const char* title : {"&File", "&Edit", "&Window", "&Help"})
            window.menuBar()
                ->addMenu(QString::fromLatin1(title))
                ->addAction(QStringLiteral("E&xit"));
        window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready")));
    }
    std::unique_ptr<CloseAfterFirstPaint> closer;
    if (qEnvironmentVariableIsSet("VEXAL_QUIT_AFTER_SHOW"))
        closer = std::make_unique<CloseAfterFirstPaint>(&window);
    window.show();
    return app.exec();
}
