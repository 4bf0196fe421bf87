// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The category windows of an MDI area as the other windows reach them: the open
// window of a category, opening it when it is not, going to one of its records,
// and the stock of every category (the open windows' lists as they hold them
// now, the other categories read from their data files without writing).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "store/PartFacts.h"

class QMdiArea;
class TRecordWindow;

// Opens the window of a category (the frame's category command).
using TOpenCategory = std::function<void(uint8_t category)>;

// The open, not closing window of `category` in `area`, or nullptr.
TRecordWindow* CategoryWindowIn(QMdiArea* area, uint8_t category);
// That window, opened through `open` when there is none, made the active one
// and shown normal; nullptr when it could not be opened.
TRecordWindow* ActivateCategoryWindow(QMdiArea* area, uint8_t category, const TOpenCategory& open);
// Opens (or activates) the window of the part's category on the part's record;
// false when it could not be opened or holds no such record.
bool OpenPartRecord(QMdiArea* area, const TPartKey& part, const TOpenCategory& open);

// Every record's part and amount, in category order, then in key order.
struct TStock
{
    std::map<TPartKey, int> Amounts;
    std::vector<TPartKey> Parts;
    // Data files that could not be read, with the reason.
    std::vector<std::pair<uint8_t, std::string>> Unread;
};
// The stock of every category; the open windows store their screens first.
TStock ReadStock(QMdiArea* area);
