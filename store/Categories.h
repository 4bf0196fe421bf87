// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The eighteen fixed component categories: which record kind each uses, where
// its data file lives, its icon, its value notation; and the process-wide state
// of which category windows are open.

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int CategoryCount = 18;
inline constexpr int8_t NoNotation = -1;

struct TCategory
{
    std::string_view Name;     // window caption
    std::string_view DataFile; // bare name, relative to the working directory
    std::string_view Icon;     // icon resource name, matched ignoring letter case
    uint8_t Kind;              // record kind 1..7
    int8_t Notation;           // value notation 0..2, or NoNotation
};

extern const std::array<TCategory, CategoryCount> Categories;

// Every category once, in the order the frame's menus name them (Semiconductors,
// Resistors, Capacitors, Others): the order of every list of categories the
// user chooses from. The menu table is checked against it when it compiles.
inline constexpr std::array<uint8_t, CategoryCount> CategoryMenuOrder = {
    0, 1, 2, 3, 8, 14, 9, 4, 5, 10, 11, 12, 15, 16, 13, 7, 17, 6};

// True from the moment a category's window begins to be created until it has closed.
extern std::array<bool, CategoryCount> CategoryWindowOpen;
// The category whose window is being created; read by that window first of all.
extern uint8_t CurrentCategory;

// The value notation of a category's windows (kind 5: category - 11).
int CategoryNotation(uint8_t category);
