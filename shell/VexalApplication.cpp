// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/VexalApplication.h"

#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>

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
    // Each is read when first drawn or measured (TDeferredIcon).
    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                       const QWidget* widget) const override;

    // The style's own icon `pixmap` for `direction`.
    QIcon LoadStandardIcon(StandardPixmap pixmap, Qt::LayoutDirection direction) const
    {
        if (direction == QGuiApplication::layoutDirection())
            return QProxyStyle::standardIcon(pixmap, nullptr, nullptr);
        QWidget directed;
        directed.setLayoutDirection(direction);
        return QProxyStyle::standardIcon(pixmap, nullptr, &directed);
    }

private:
    mutable QHash<int, QIcon> standardIcons;
};

// A style icon read when it is first drawn, measured or asked whether it is
// empty. The menu bar makes its extension button (shown only when the menus
// do not fit) with the frame: its icon, read at once, would make Qt probe every
// image format plug-in, and load them, before the first frame.
class TDeferredIcon final : public QIconEngine
{
public:
    TDeferredIcon(const TVexalStyle* style, QStyle::StandardPixmap pixmap,
                  Qt::LayoutDirection direction)
        : loaded(std::make_shared<std::optional<QIcon>>()), style(const_cast<TVexalStyle*>(style)),
          standard(pixmap), direction(direction)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    // As the style's own icons do: the pixmap of the size in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal /*scale*/) override
    {
        return pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("TDeferredIcon"); }
    // Copies share what was read.
    QIconEngine* clone() const override { return new TDeferredIcon(*this); }

private:
    const QIcon& Icon()
    {
        if (!*loaded)
            *loaded = style ? style->LoadStandardIcon(standard, direction) : QIcon();
        return **loaded;
    }

    std::shared_ptr<std::optional<QIcon>> loaded;
    QPointer<TVexalStyle> style;
    QStyle::StandardPixmap standard;
    Qt::LayoutDirection direction;
};

QIcon TVexalStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                                const QWidget* widget) const
{
    if (option)
        return QProxyStyle::standardIcon(pixmap, option, widget);
    const Qt::LayoutDirection direction =
        widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    const int key = int(pixmap) * 2 + (direction == Qt::RightToLeft ? 1 : 0);
    auto made = standardIcons.constFind(key);
    if (made == standardIcons.cend())
        made = standardIcons.insert(key, QIcon(new TDeferredIcon(this, pixmap, direction)));
    return *made;
}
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
