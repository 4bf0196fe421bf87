// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Amounts of records already in stock changed all at once, in several
// categories: the parts a board takes from stock, and putting them back.
//
// A category whose window is open is changed in the window's list (its window
// saves it when it closes); any other category's data file is loaded, changed
// and saved as a window's close saves it (atomic save, the backup of a file
// that could not be read in full). Either every file changes or none does: the
// files are all loaded and every record found before anything is written, and
// when one save fails, the files saved before it are saved back as they were.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TRecordList;

struct TAmountChange
{
    uint8_t Category = 0;
    std::string KeyBytes; // the stored key text (text kinds)
    int16_t Code = 0;     // the value code (value kinds)
    int Change = 0;       // added to the amount: negative takes
};

// Applies `changes` (each record at most once); an amount never goes below 0
// and stops at 32767. Returns each record's new amount. Throws, with no list
// and no file changed: std::runtime_error when a record is not there (any
// more), what a load throws, EErro when a save fails.
std::vector<int16_t>
ChangeStockAmounts(const std::vector<TAmountChange>& changes,
                   const std::function<TRecordList*(uint8_t category)>& openList);
