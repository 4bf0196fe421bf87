// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/DialogFrame.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

// Lays out the shell of a small dialog: an outer column installed on the dialog, and in it a bevel
// with its own grid. The dialog owns all three, so the returned pointers are valid only as long as
// it lives.
TDialogFrame MakeDialogFrame(QDialog* dialog)
{
    TDialogFrame frame;
    frame.Outer = new QVBoxLayout(dialog);
    // The dialog keeps to its size hint: it follows the contents added later, and the user can't
    // resize it.
    frame.Outer->setSizeConstraint(QLayout::SetFixedSize);
    frame.Outer->setContentsMargins(10, 10, 10, 10);
    frame.Outer->setSpacing(10);

    frame.Bevel = new QFrame(dialog);
    frame.Bevel->setObjectName(QStringLiteral("Bevel1"));
    frame.Bevel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame.Fields = new QGridLayout(frame.Bevel);
    frame.Fields->setContentsMargins(12, 12, 12, 12);
    frame.Fields->setHorizontalSpacing(8);
    frame.Fields->setVerticalSpacing(8);
    frame.Outer->addWidget(frame.Bevel);
    return frame;
}
