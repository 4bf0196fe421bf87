// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the export and import dialogs need of the category windows, which sit a
// layer above them: the shell answers for the windows of its frame.

#include <cstdint>

class QWidget;
class TPartFacts;
class TRecordList;

class TCategoryLists
{
public:
    virtual ~TCategoryLists() = default;

    // The category of the active category window, or -1 when no category window
    // is active.
    virtual int ActiveCategory() const = 0;

    // The list of the open window of `category` as it is held now, the window's
    // screen stored into it first; nullptr when the category has no window open.
    // Throws std::runtime_error, whose text is for the user, when a window is open
    // but cannot lend its list (its data file did not load, it is closing).
    virtual TRecordList* OpenList(uint8_t category) = 0;

    // After a change of its list: the window of `category` shows the record at
    // its cursor again. Does nothing when the category has no window open.
    virtual void ShowList(uint8_t category) = 0;

    // The part facts of the data folder (Parts.csv), read when first needed; a
    // file that could not be read in full is reported to the user over
    // `parent`. nullptr when there are none to use.
    virtual TPartFacts* Facts(QWidget* parent) = 0;
};
