// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How the category windows tell the search across categories about their
// record lists: the frame installs the program's one TCategorySearch here, each
// category window registers its list while it is open and reports every change
// to it. Without an installed search (a window on its own, in a test) the
// reports go nowhere.

#include <cstdint>

class TCategorySearch;
class TRecordList;

// The frame's search, or nullptr to remove it. The caller keeps it alive while installed.
void InstallCategorySearch(TCategorySearch* search);
TCategorySearch* InstalledCategorySearch();

// `list` is what category `category` holds now (nullptr: its window closed).
void ReportOpenList(uint8_t category, const TRecordList* list);

// Reports a change of the open list of `category` when it goes out of scope:
// one at the top of a function that may change the list covers all its exits.
class TListChangeReport
{
public:
    explicit TListChangeReport(uint8_t category) : m_category(category) {}
    ~TListChangeReport();
    TListChangeReport(const TListChangeReport&) = delete;
    TListChangeReport& operator=(const TListChangeReport&) = delete;

private:
    uint8_t m_category;
};
