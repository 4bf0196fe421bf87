// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Categories.h"

// The position is the category number that CategoryMenuOrder, CurrentCategory and the search's
// arrays use, so moving a row renumbers categories. Kind 5 rows 11, 12 and 13 must keep notations
// 0, 1 and 2.
const std::array<TCategory, CategoryCount> Categories = {{
    {"Digital IC's", "Digital.dat", "digital", 1, NoNotation},
    {"Analog IC's", "Analog.dat", "analog", 1, NoNotation},
    {"Low Power Transistors", "LPTrans.dat", "Transist", 1, NoNotation},
    {"Hi Power Transistors", "HPTrans.dat", "Transist", 1, NoNotation},
    {"Optic Devices", "optic.dat", "optic", 1, NoNotation},
    {"Controled Rectifiers", "SCRs.dat", "SCRs", 1, NoNotation},
    {"Others", "others.dat", "others", 1, NoNotation},
    {"Tools", "Tools.dat", "Tools", 1, NoNotation},
    {"Rectifier Diodes", "RDiodes.dat", "RDiodes", 3, NoNotation},
    {"Rectifier Bridges", "RBridges.dat", "RBridges", 3, NoNotation},
    {"Fixed Resistors", "ResFix.dat", "ResFix", 2, 0},
    {"Variable Resistors", "ResVar.dat", "ResVar", 5, 0},
    {"Adjustable Resistors", "ResAdj.dat", "ResAdj", 5, 1},
    {"Adjustable Capacitors", "CapAdj.dat", "FixCap", 5, 2},
    {"Zener Diodes", "zener.dat", "zener", 6, NoNotation},
    {"Fixed Capacitors", "Fixcap.dat", "Fixcap", 4, 2},
    {"Polarized Capacitors", "PolCap.dat", "PolCap", 4, 2},
    {"Schematics", "Schema.dat", "Schema", 7, NoNotation},
}};

std::array<bool, CategoryCount> CategoryWindowOpen{};
uint8_t CurrentCategory = 0;

// Gives NoNotation (-1) for categories without a value notation, so test for it before using the
// result as an index. A category of 18 or more throws std::out_of_range from at().
int CategoryNotation(uint8_t category)
{
    return Categories.at(category).Notation;
}
