// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The frame's status line: hints of menus and controls, and the texts that ask
// the user to wait during a load or save.

#include <QLabel>
#include <QString>

// The status line's label. It takes the height of the panel it sits in and
// whatever width the panel gives it, whatever it shows: a long hint is cut at
// the panel's end instead of widening the frame, and an empty status line (as
// at start-up) is laid out and painted without loading its font.
class TStatusLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// The frame hands its status-line label over when it is created.
void SetStatusPanel(QLabel* panel);

// Shows `text` at once, then lets every queued event run so that it is painted
// before a long operation begins (queued user commands may run meanwhile).
void SetStatusText(const QString& text);

// Empties the status line. Processes no events.
void ClearStatusText();

// What the status line shows now ("" when there is none).
QString StatusText();

// The application's current hint: the long hint of the highlighted menu entry,
// or of the control under the pointer. The status line shows it whenever it
// changes; SetStatusText overwrites it until the next change.
void SetApplicationHint(const QString& hint);

// The long part of a hint: what follows a "|", or the whole hint without one.
QString LongHint(const QString& hint);
