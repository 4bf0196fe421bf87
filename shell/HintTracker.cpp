// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/HintTracker.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include "widgets/StatusLine.h"

THintTracker::THintTracker(QObject* parent) : QObject(parent)
{
}

void THintTracker::Install()
{
    qApp->installEventFilter(this);
}

QString THintTracker::HintOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QString hint = LongHint(w->statusTip());
        if (!hint.isEmpty())
            return hint;
        if (w->isWindow())
            break;
    }
    return QString();
}

bool THintTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        if (watched->isWidgetType()) {
            underPointer = static_cast<QWidget*>(watched);
            ScheduleUpdate();
        }
        break;
    case QEvent::Leave:
        // Leaving a child puts the pointer back over its parent, unless a sibling's
        // Enter follows; leaving a window puts it over nothing of ours.
        if (watched->isWidgetType() && underPointer == watched) {
            auto* left = static_cast<QWidget*>(watched);
            underPointer = left->isWindow() ? nullptr : left->parentWidget();
            ScheduleUpdate();
        }
        break;
    case QEvent::ToolTip:
        // Hints belong in the status line; no tool-tip window opens.
        return true;
    default:
        break;
    }
    return false;
}

void THintTracker::ScheduleUpdate()
{
    if (updatePending)
        return;
    updatePending = true;
    QTimer::singleShot(0, this, &THintTracker::Update);
}

void THintTracker::Update()
{
    updatePending = false;
    // Menus show the hint of their highlighted entry; the menu bar its menus' hints.
    if (QApplication::activePopupWidget())
        return;
    if (qobject_cast<QMenuBar*>(underPointer.data()))
        return;
    SetApplicationHint(HintOf(underPointer));
}
