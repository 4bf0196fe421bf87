// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Find: moves a browser window to the record whose whole key the user types.

#include <QString>
#include <cstdint>
#include <string_view>

class TRecordWindow;

// What a find came to. A Yes to the warning of a failed find has put the typed
// key on the shopping list.
struct FindResult
{
    enum class Outcome { Cancelled, Rejected, Found, NotFound };
    Outcome Result = Outcome::Cancelled;
    QString Key;               // the text as typed
    bool AddToBuyList = false; // the answer to the warning of a failed find
};

// Asks for a key, searches the window's list and shows the window's record again.
// The cursor ends on the record found, or where it was.
FindResult FindRecord(TRecordWindow& window);

// Moves the window to the record with this key (the stored key text in kinds
// 1, 3, 6, 7; the value code in 2, 4, 5) and shows it, as a find that the user
// does not type. A schematic being typed in is added first. False, with the
// cursor where it was, when the list holds no such record.
bool GoToRecord(TRecordWindow& window, std::string_view keyText, int16_t valueCode);
