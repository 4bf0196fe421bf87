// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The schematics window's file-name field: an editable combo box whose drop-down
// first lets the user pick a file to add to its list.

#include <QComboBox>
#include <functional>

class TDocumentComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TDocumentComboBox(QWidget* parent = nullptr);

    // Runs each time the user opens the drop-down list, before it opens.
    std::function<void()> OnDropDown;

    void showPopup() override;
};
