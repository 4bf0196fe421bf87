// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The row of buttons at the bottom of the add dialogs and the wizard:
// "OK" (default), "Cancel" and "&Help", right-aligned, in that order.

class QDialog;
class QHBoxLayout;
class QPushButton;

struct TDialogButtons
{
    QHBoxLayout* Row = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
};

// Creates the three buttons with their object names and accessible names;
// Cancel rejects `dialog`. OK and Help are left to the caller to connect.
TDialogButtons MakeDialogButtons(QDialog* dialog);
