// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The on-screen forms of a category's table row: its name as a caption, its icon.

#include <QIcon>
#include <QString>
#include <cstdint>

// The category's name ("Fixed Resistors"), as windows and listings caption it.
QString CategoryName(uint8_t category);

// The category's icon from the program's own resources.
QIcon CategoryIcon(uint8_t category);
