// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// F1 on a control: the help context of the focused control or of its nearest
// enclosing control that has one (a "helpContext" property), never looking past
// the control's window. Where none has a context, F1 goes on to its shortcut
// (the frame's "&Contents"), except in a dialog that names its help topic
// (SetHelpTopic): there F1 shows that topic. The frame's own context is not used
// for F1.

#include <QObject>

class QWidget;

class TContextHelp : public QObject
{
    Q_OBJECT
public:
    explicit TContextHelp(QObject* parent = nullptr);

    // Call once; watches the key events of the whole application.
    void Install();

    // The help context of `widget` or of its nearest ancestor below its window
    // that has one; 0 when none has.
    static int HelpContextOf(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
