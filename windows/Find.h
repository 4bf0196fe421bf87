#pragma once
// Find: moves a browser window to the record whose whole key the user types.

#include <QString>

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
