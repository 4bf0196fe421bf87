// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A storage location typed or chosen: an editable combo box that offers the
// locations already in use (natural order, Drawer 2 before Drawer 10) and
// completes what is typed from them. The list is read from the part facts when
// the field gets the keyboard or opens, so that showing a record costs nothing.

#include <QComboBox>

class TLocationComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TLocationComboBox(QWidget* parent = nullptr);

    // Reads the locations in use again; the text in the field stays.
    void Refill();
    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
};
