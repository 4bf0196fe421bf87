// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/DocumentComboBox.h"

#include <QPointer>

TDocumentComboBox::TDocumentComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // What the user types is the file name as it is, not a completion of a listed one.
    setCompleter(nullptr);
}

void TDocumentComboBox::showPopup()
{
    if (OnDropDown) {
        QPointer<TDocumentComboBox> self(this);
        OnDropDown();
        if (!self)
            return;
    }
    QComboBox::showPopup();
}
