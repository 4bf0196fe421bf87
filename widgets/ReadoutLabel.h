// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A label that shows a value (a position, a status text) and reads as
// "<caption> <value>" to screen readers, such as "Position 3:17". The value is
// its text: every setText() renames it and tells assistive technology, however
// the text was set.

#include <QLabel>

class TReadoutLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TReadoutLabel(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return caption; }
    // What a screen reader reads: the caption, then the text when there is one.
    QString ReadoutName() const;

private:
    QString caption;
};
