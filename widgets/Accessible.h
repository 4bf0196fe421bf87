// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What screen readers and UI automation are told about a control.

#include <QString>

// A caption as it reads without its accelerator marks: "&Value :" is "Value :",
// "Salt && Pepper" is "Salt & Pepper"; blanks around it are dropped.
QString AccessibleCaption(const QString& caption);

// Puts the program's own accessible interfaces in front of Qt's (once; later
// calls do nothing):
// - a combo box is named by its label (its accessible name, else its buddy's
//   text), its current item being its value; on Linux Qt names it by the item;
// - a TReadoutLabel reads as its caption and value ("Position 3:17");
// - a top-level window of no more special kind (the help window) has the window
//   role, and its caption as its name.
void InstallAccessibleInterfaces();
