// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The frame of the small dialogs: a fixed-size column, 10 pixels from the
// edges, whose first item is a sunken bevel ("Bevel1") holding the grid of
// fields. The caller fills the grid and adds the row of buttons below it.

class QDialog;
class QFrame;
class QGridLayout;
class QVBoxLayout;

struct TDialogFrame
{
    QVBoxLayout* Outer = nullptr;
    QFrame* Bevel = nullptr;
    QGridLayout* Fields = nullptr;
};

TDialogFrame MakeDialogFrame(QDialog* dialog);
