// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Follows the mouse pointer from control to control and, once the events of a
// move have been handled, makes the hint of the control under the pointer (or of
// its nearest enclosing control with one) the application's hint. While a menu
// is open its highlighted entry owns the hint instead. Tool-tip windows never
// open: hints are shown in the status line only.
// Menus use Qt's own status-tip events (see TMainForm); controls need this
// tracker, since Qt's event blanks the line when the pointer leaves a control for
// an enclosing one that has a hint of its own.

#include <QObject>
#include <QPointer>

class QWidget;

class THintTracker : public QObject
{
    Q_OBJECT
public:
    explicit THintTracker(QObject* parent = nullptr);

    // Call once; watches every widget of the application.
    void Install();

    // The long hint (status tip) of `widget` or of its nearest ancestor inside the
    // same window that has one; "" when none has.
    static QString HintOf(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScheduleUpdate();
    void Update();

    QPointer<QWidget> underPointer;
    bool updatePending = false;
};
