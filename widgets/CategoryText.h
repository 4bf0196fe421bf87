// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The on-screen forms of a category's table row: its name as a caption, its
// icon, its place in a list to choose from.

#include <QIcon>
#include <QString>
#include <cstdint>

class QComboBox;

// The category's name ("Fixed Resistors"), as windows and listings caption it.
QString CategoryName(uint8_t category);

// The category's icon from the program's own resources.
QIcon CategoryIcon(uint8_t category);

// Adds the eighteen categories to `box` in the menus' order (CategoryMenuOrder),
// each item with its icon, its name and its category index as its data.
void AddCategoryItems(QComboBox* box);
// The category of the current item of such a list, and choosing one.
uint8_t SelectedCategory(const QComboBox* box);
void SelectCategory(QComboBox* box, uint8_t category);
