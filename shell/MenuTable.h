// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The frame's menu bar as one table: every menu, submenu, separator and entry in
// order, with its caption, hint, shortcut, help context and what it runs.

#include "store/Categories.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Describes the menu bar as constant data and proves its shape while compiling. Nesting is not
// stored as links: a row's Level and its place in the table decide it, so a row belongs to the
// nearest earlier Menu row one level up. Command selects what a row does, and Category adds the
// argument for the rows that open a category. Two constexpr functions walk the finished table, one
// for the nesting and one for the category order, and a static_assert on each stops the build when
// an edit breaks either rule.
enum class TMenuCommand : uint8_t {
    Menu, // a menu of the bar (level 0) or a submenu (level 1)
    Separator,
    ShopingList,
    Options,
    FindAll,
    StorageLocations,
    PrintLabels,
    PartsList,
    ExportCsv,
    ImportCsv,
    Exit,
    Category, // opens the entry's category
    Cascade,
    Tile,
    Arrange,
    MinimizeAll,
    Contents,
    Search,
    HowToUse,
    About,
};

struct TMenuItem
{
    // Digital1 has level 2 because it sits in ICs1 (level 1), which sits in Semiconductors1 (level
    // 0). Moving a row can therefore change its menu even if its fields stay the same.
    uint8_t Level;        // 0: menu of the bar; 1: its entry; 2: entry of a submenu
    // Captions repeat, as "&Fixed" does for Fixed1 and Fixed2, so the name is what tells such rows
    // apart.
    const char* Name;     // object name of the action (and of the menu for Menu rows)
    const char* Caption;  // with its "&" accelerator marker
    const char* Hint;     // "" for none
    const char* Shortcut; // key sequence in portable text, "" for none
    int HelpContext;      // 0 for none
    TMenuCommand Command;
    // Other rows hold 0 here, which is also the category of Digital1, so the value means something
    // only after Command has been checked.
    uint8_t Category; // the category of a Category row
};

// The size has to change along with the rows. One row too many does not compile, while one too few
// leaves a zeroed entry at the end, which reads as a level 0 Menu row with null text.
inline constexpr std::array<TMenuItem, 47> MenuItems = {{
    {0, "File1", "&File", "", "", 0, TMenuCommand::Menu, 0},
    {1, "ShopingList1", "&Shoping List", "Components to buy.", "", 6, TMenuCommand::ShopingList, 0},
    {1, "Options1", "&Options", "Set Vexal options", "", 0, TMenuCommand::Options, 0},
    {1, "FindAll1", "Find in &All Categories...",
     "Find a part, a value or a note in every category", "Ctrl+Shift+F", 70, TMenuCommand::FindAll,
     0},
    {1, "StorageLocations1", "Storage &Locations...",
     "Where the parts are kept: every location and the parts in it", "", 80,
     TMenuCommand::StorageLocations, 0},
    {1, "PrintLabels1", "Print La&bels...",
     "Print labels with QR codes for parts or a storage location", "", 81,
     TMenuCommand::PrintLabels, 0},
    {1, "PartsList1", "Check a &Parts List...",
     "Check a board's parts list against the stock: what is there, short or missing", "", 85,
     TMenuCommand::PartsList, 0},
    {1, "ExportToCsv1", "&Export to CSV...",
     "Write the records of one category or of all of them to CSV files", "", 71,
     TMenuCommand::ExportCsv, 0},
    {1, "ImportFromCsv1", "&Import from CSV...", "Add the records of a CSV file to a category", "",
     72, TMenuCommand::ImportCsv, 0},
    {1, "N1", "-", "", "", 0, TMenuCommand::Separator, 0},
    {1, "Exit1", "E&xit", "Exit Vexal", "", 0, TMenuCommand::Exit, 0},

    {0, "Semiconductors1", "&Semiconductors", "", "", 0, TMenuCommand::Menu, 0},
    {1, "ICs1", "&IC's", "Integrated circuits", "", 0, TMenuCommand::Menu, 0},
    {2, "Digital1", "&Digital", "Digital series", "", 28, TMenuCommand::Category, 0},
    {2, "Analog1", "&Analog", "Analog series", "", 29, TMenuCommand::Category, 1},
    {1, "Transistors1", "&Transistors", "Simple Transistors", "", 0, TMenuCommand::Menu, 0},
    {2, "LowPower1", "&Low Power", "Low dissipation transistors", "", 31, TMenuCommand::Category,
     2},
    {2, "HiPower1", "&High Power", "High dissipation transistors", "", 32, TMenuCommand::Category,
     3},
    {1, "Diodes1", "&Diodes", "Diodes family", "", 0, TMenuCommand::Menu, 0},
    {2, "Rectifiers1", "&Rectifiers", "", "", 35, TMenuCommand::Category, 8},
    {2, "Zener1", "&Zener", "Diodes used mainly for voltage regulation", "", 36,
     TMenuCommand::Category, 14},
    {2, "Bridges1", "&Bridges", "Bridges used in full wave rectification.", "", 37,
     TMenuCommand::Category, 9},
    {2, "Ligh1", "&Ligh", "Light Emitting Diodes", "", 38, TMenuCommand::Category, 4},
    {1, "Controled1", "&Controled Rectifiers",
     "Half wave and full wave controled rectifiers (SCRs TRIACs and DIACs)", "", 39,
     TMenuCommand::Category, 5},

    {0, "Resistors1", "&Resistors", "", "", 0, TMenuCommand::Menu, 0},
    {1, "Fixed1", "&Fixed", "Fixed resistance resistors", "", 57, TMenuCommand::Category, 10},
    {1, "Variable1", "&Variable",
     "Resistors with resistance variable by external causes (NTCs, PTC and VDRs)", "", 44,
     TMenuCommand::Category, 11},
    {1, "Adjustable1", "&Adjustable", "Resistance adjustable by hand (TRIMPOTs and POTEMPs)", "",
     45, TMenuCommand::Category, 12},

    {0, "Capacitors1", "&Capacitors", "Fixed capacitance capacitors", "", 0, TMenuCommand::Menu, 0},
    {1, "Fixed2", "&Fixed", "Fixed capacitance capacitors", "", 60, TMenuCommand::Category, 15},
    {1, "Polarized1", "&Polarized", "Fixed capacitance polarized capacitors ", "", 48,
     TMenuCommand::Category, 16},
    {1, "Adjustable2", "&Adjustable", "Capacitance adjustable by hand", "", 49,
     TMenuCommand::Category, 13},

    {0, "Others1", "&Others", "", "", 0, TMenuCommand::Menu, 0},
    {1, "Tools1", "&Tools", "The tools that you have in our electronics workshop", "", 51,
     TMenuCommand::Category, 7},
    {1, "Schematics1", "&Schematics", "The list of schematics you have.", "", 54,
     TMenuCommand::Category, 17},
    {1, "Others2", "&Others",
     "Something that can't be inserted in none of the categories available.", "", 53,
     TMenuCommand::Category, 6},

    {0, "Window1", "&Window", "Common window operations", "", 0, TMenuCommand::Menu, 0},
    {1, "WindowCascadeItem", "&Cascade", "", "", 0, TMenuCommand::Cascade, 0},
    {1, "WindowTileItem", "&Tile", "", "", 0, TMenuCommand::Tile, 0},
    {1, "WindowArrangeItem", "&Arrange", "", "", 0, TMenuCommand::Arrange, 0},
    {1, "WindowMinimizeItem", "&Minimize All", "", "", 0, TMenuCommand::MinimizeAll, 0},

    {0, "Help1", "&Help", "", "", 0, TMenuCommand::Menu, 0},
    {1, "Contents1", "&Contents", "Display the help contents", "F1", 0, TMenuCommand::Contents, 0},
    {1, "SearchforHelpOn1", "&Search for Help On...", "Search de help system for a specified topic",
     "", 0, TMenuCommand::Search, 0},
    {1, "HowtoUseHelp1", "&How to Use Help", "Describe how to use the help system", "", 0,
     TMenuCommand::HowToUse, 0},
    {1, "N2", "-", "", "", 0, TMenuCommand::Separator, 0},
    {1, "About1", "&About Vexal...", "Display version number and copyright notice", "", 0,
     TMenuCommand::About, 0},
}};

// Every row sits inside a menu made by an earlier row one level up (the frame
// builds the menus in this order), and the menus nest two deep at most.
constexpr bool MenusNestInOrder()
{
    // open[0] tells whether a menu of the bar has been seen, open[1] whether the current one
    // already has a submenu.
    bool open[2] = {false, false};
    for (const TMenuItem& item : MenuItems) {
        // The test for levels above 2 comes first, which keeps the index Level - 1 at 0 or 1.
        // Level 0 rows skip the lookup, as they need no parent.
        if (item.Level > 2 || (item.Level > 0 && !open[item.Level - 1]))
            return false;
        if (item.Command == TMenuCommand::Menu) {
            // A Menu row at level 2 would need a third element of open, so it is refused before
            // the assignment below.
            if (item.Level > 1)
                return false;
            open[item.Level] = true;
            // A new bar menu starts without submenus. After Diodes1 has set open[1], Resistors1
            // clears it, so a level 2 row directly below Resistors1 would fail instead of counting
            // as part of Diodes1.
            if (item.Level == 0)
                open[1] = false;
        } else if (item.Level == 0) {
            // The bar itself holds only menus; a command or separator at level 0 ends the check.
            return false;
        }
    }
    return true;
}
static_assert(MenusNestInOrder(), "a menu row outside the menu it belongs to");

// The category rows name every category once, in CategoryMenuOrder.
constexpr bool MenuCategoriesInOrder()
{
    // Position in CategoryMenuOrder that the next Category row has to match; rows of other
    // commands leave it where it is.
    size_t next = 0;
    for (const TMenuItem& item : MenuItems) {
        if (item.Command != TMenuCommand::Category)
            continue;
        // The size test guards the lookup: a surplus Category row gives false instead of reading
        // past the end. The table's sequence begins 0, 1, 2, 3, 8, 14, 9, so Zener1 (14) has to
        // come between Rectifiers1 and Bridges1.
        if (next == CategoryMenuOrder.size() || item.Category != CategoryMenuOrder[next])
            return false;
        ++next;
    }
    // Matching rows alone are not enough: if the table ran out of Category rows early, next would
    // stop below the size.
    return next == CategoryMenuOrder.size();
}
// Adding, removing or moving a Category row needs the same change in CategoryMenuOrder, or nothing
// that includes this header compiles.
static_assert(MenuCategoriesInOrder(), "the menus' categories and CategoryMenuOrder differ");
