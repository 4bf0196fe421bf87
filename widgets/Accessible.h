#pragma once
// What screen readers and UI automation are told about a control.

#include <QString>

// A caption as it reads without its accelerator marks: "&Value :" is "Value :",
// "Salt && Pepper" is "Salt & Pepper"; blanks around it are dropped.
QString AccessibleCaption(const QString& caption);
