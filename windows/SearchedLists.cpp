// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/SearchedLists.h"

#include "store/CategorySearch.h"

namespace {
TCategorySearch* Installed = nullptr;
}

void InstallCategorySearch(TCategorySearch* search)
{
    // An earlier search is replaced, not deleted.
    Installed = search;
}

TCategorySearch* InstalledCategorySearch()
{
    return Installed;
}

void ReportOpenList(uint8_t category, const TRecordList* list)
{
    if (Installed)
        Installed->SetOpenList(category, list);
}

TListChangeReport::~TListChangeReport()
{
    // The search is looked up on destruction: one installed or removed during the object's life
    // decides where this report goes.
    if (Installed)
        Installed->OpenListChanged(m_category);
}
