// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/ContextHelp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "help/Help.h"
#include "widgets/HelpRequest.h"

namespace {
const char* const HelpContextProperty = "helpContext";

// The cast holds only for key events, so eventFilter checks the event type before it calls this.
bool IsPlainF1(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    // F1 with Shift, Ctrl or Alt is refused; the keypad flag alone is ignored.
    return key->key() == Qt::Key_F1 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
} // namespace

TContextHelp::TContextHelp(QObject* parent) : QObject(parent)
{
}

void TContextHelp::Install()
{
    qApp->installEventFilter(this);
}

int TContextHelp::HelpContextOf(const QWidget* widget)
{
    // The walk stops before it reads the window's own property, so a context set there is not
    // found; a null widget gives 0.
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        // A property that is missing or not a number reads as 0, and the search goes on to the
        // parent.
        const int context = w->property(HelpContextProperty).toInt();
        if (context)
            return context;
    }
    return 0;
}

bool TContextHelp::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) ||
        !watched->isWidgetType() || !IsPlainF1(event))
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    const int context = HelpContextOf(widget);
    // A control's context wins; the window's topic is looked up only without one.
    const QString topic = context ? QString() : HelpTopicOf(widget->window());
    if (!context && topic.isEmpty())
        return false;
    // Taking the override keeps the F1 shortcut from running; the key press
    // that follows then shows the control's topic, or its dialog's.
    event->accept();
    if (type == QEvent::KeyPress) {
        if (context)
            ShowHelpContext(context);
        else
            ShowHelpTopic(topic);
    }
    return true;
}
