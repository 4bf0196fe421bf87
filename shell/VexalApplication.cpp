// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/VexalApplication.h"

#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <QWidget>
#include <exception>

#include "help/Help.h"
#include "store/Messages.h"
#include "widgets/Accessible.h"
#include "widgets/HelpRequest.h"
#include "widgets/MessageDialog.h"
#include "widgets/WriteErrorBox.h"

namespace {
// The desktop's own style, with two changes: a disabled menu entry can be
// highlighted, so that its hint shows in the status line, and Alt alone reaches
// the menu bar on every desktop.
class TVexalStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        // Alt pressed and released alone takes the keyboard to the menu bar.
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // Made once and shared: every category window's system menu asks for the
    // same title bar icons, which the style would otherwise load again for each.
    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        if (option)
            return QProxyStyle::standardIcon(pixmap, option, widget);
        const Qt::LayoutDirection direction =
            widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
        const int key = int(pixmap) * 2 + (direction == Qt::RightToLeft ? 1 : 0);
        auto made = standardIcons.constFind(key);
        if (made == standardIcons.cend())
            made = standardIcons.insert(key, QProxyStyle::standardIcon(pixmap, nullptr, widget));
        return *made;
    }

private:
    mutable QHash<int, QIcon> standardIcons;
};
} // namespace

TVexalApplication::TVexalApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setStyle(new TVexalStyle);
    // No display name: the window system would append it to every caption
    // ("Add Item — Vexal"); the windows' captions are exactly their own.
    setApplicationName(QStringLiteral("Vexal"));
    setApplicationVersion(QStringLiteral("1.0"));
    setDesktopFileName(QStringLiteral("vexal"));
    InstallMessagePresenter(ShowMessageDialog);
    InstallHelpContextHandler(ShowHelpContext);
    InstallAccessibleInterfaces();
}

TVexalApplication::~TVexalApplication()
{
    InstallHelpContextHandler(nullptr);
    InstallMessagePresenter(nullptr);
}

bool TVexalApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EErro& error) {
        ShowWriteError(error);
    } catch (const std::exception& error) {
        ShowExceptionMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowExceptionMessage(QStringLiteral("Unknown exception"));
    }
    return false;
}
