// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The bar of commands along the top of the list windows (the shopping list,
// the storage locations): raised, its buttons an icon with the caption beside
// it, each named for screen readers and hinted on the status line.

#include <QList>
#include <initializer_list>

class QFrame;
class QToolButton;
class QWidget;

struct TBarCommand
{
    const char* Name;    // object name
    const char* Caption; // with its "&"
    const char* Glyph;   // icon resource name
    const char* Hint;    // status line and accessible description
};

// The bar ("Panel1") with one button per command, left to right; `buttons`
// gets them in the same order.
QFrame* MakeCommandBar(QWidget* parent, std::initializer_list<TBarCommand> commands,
                       QList<QToolButton*>& buttons);
