// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The product picture of the splash window and the About box.

#include <QLabel>

// A label showing the product picture at its designed 205 x 113 pixels.
QLabel* NewProductPicture(QWidget* parent);
