// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "widgets/Accessible.h"

// Makes a dialog's row of buttons and returns it with pointers to each. The buttons are children
// of the dialog from the start, but the row has no parent until the caller adds it to a layout.
TDialogButtons MakeDialogButtons(QDialog* dialog)
{
    TDialogButtons buttons;
    buttons.Row = new QHBoxLayout;
    buttons.Row->addStretch(1);
    // Appends to the row, which must therefore exist by now; the order of the calls below is the
    // order on screen.
    auto make = [&](const char* caption, const char* name) {
        auto* button = new QPushButton(QString::fromLatin1(caption), dialog);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(AccessibleCaption(button->text()));
        buttons.Row->addWidget(button);
        return button;
    };
    buttons.OKBtn = make("OK", "OKBtn");
    buttons.CancelBtn = make("Cancel", "CancelBtn");
    buttons.HelpBtn = make("&Help", "HelpBtn");
    buttons.OKBtn->setDefault(true);
    QObject::connect(buttons.CancelBtn, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}
