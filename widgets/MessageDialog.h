// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How the program shows its numbered messages and the exceptions that reach
// the event loop.

#include <QDialog>

#include "store/Messages.h"

class QLabel;

// The error dialog of one numbered message: caption "Error", the stop icon, the
// text (a CR starts a new line) and the buttons "&OK" and "&Help". Help shows the
// message's help topic and leaves the dialog open.
class TMessageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TMessageDialog(TMessage code, QWidget* parent = nullptr);

    TMessage Code() const { return code; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HelpBtnClick();

    TMessage code;
};

// The text of message `code` as shown on screen: CR becomes a line break.
QString MessageText(TMessage code);

// Shows message `code` modally; the presenter the application installs.
void ShowMessageDialog(TMessage code);

// Shows what the default exception handler shows for an exception with message
// `message`: a box captioned with the application's title, the message with a full
// stop appended, the stop icon and one OK button; `details`, when given, as the
// box's further text.
void ShowExceptionMessage(const QString& message, const QString& details = {});
