// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A storage location typed or chosen: an editable combo box that offers the
// locations already in use (natural order, Drawer 2 before Drawer 10) and
// completes what is typed from them. The list is read from the part facts when
// the field gets the keyboard or opens, and a location shown while the keyboard
// is elsewhere is painted (TLazyLineEdit), so that showing a record costs
// next to nothing.

#include <QComboBox>

class TLazyLineEdit;

class TLocationComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TLocationComboBox(QWidget* parent = nullptr);

    // Shows `location`, its start in view.
    void ShowLocation(const QString& location);
    // The location the field shows, painted or typed.
    QString Location() const;

    // Reads the locations in use again; the text in the field stays.
    void Refill();
    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    TLazyLineEdit* editor;
};
