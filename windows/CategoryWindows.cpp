// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/CategoryWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

#include "store/Categories.h"
#include "store/Messages.h"
#include "store/RecordList.h"
#include "windows/Find.h"
#include "windows/RecordWindow.h"

// Finds, opens and reads the categories behind an MDI area. The lookup here serves the rest:
// activation repeats it after opening a window, going to a record builds on activation, and the
// stock reader uses it to choose between a window's live list and the data file. A hidden window
// counts as absent, even while it is still in the area.
TRecordWindow* CategoryWindowIn(QMdiArea* area, uint8_t category)
{
    if (!area)
        return nullptr;
    for (QMdiSubWindow* child : area->subWindowList()) {
        auto* window = qobject_cast<TRecordWindow*>(child);
        if (window && !window->isHidden() && window->Category() == category)
            return window;
    }
    return nullptr;
}

TRecordWindow* ActivateCategoryWindow(QMdiArea* area, uint8_t category, const TOpenCategory& open)
{
    // Opening may run events that destroy the area, so it is checked again before use.
    QPointer<QMdiArea> guard = area;
    TRecordWindow* window = CategoryWindowIn(area, category);
    if (!window && open) {
        open(category);
        if (!guard)
            return nullptr;
        // The opener returns nothing; a second lookup tells whether it succeeded.
        window = CategoryWindowIn(area, category);
    }
    if (!window)
        return nullptr;
    if (window->isMinimized())
        window->showNormal();
    area->setActiveSubWindow(window);
    return window;
}

bool OpenPartRecord(QMdiArea* area, const TPartKey& part, const TOpenCategory& open)
{
    TRecordWindow* window = ActivateCategoryWindow(area, part.Category, open);
    return window && GoToRecord(*window, part.Key, part.Code);
}

TStock ReadStock(QMdiArea* area)
{
    TStock stock;
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        const TRecordList* list = nullptr;
        std::unique_ptr<TRecordList> loaded;
        if (TRecordWindow* window = CategoryWindowIn(area, category)) {
            if (!window->NewSchematicMode())
                window->StoreRecord();
            list = &window->List();
        } else {
            // Read only, and quietly: a damaged file is its window's to report.
            const TQuietMessages quiet;
            try {
                loaded = CreateRecordList(Categories[category].Kind);
                loaded->CategoryIndex = category;
                loaded->LoadDataFile();
            } catch (const std::exception& error) {
                // The list may already exist when loading fails; records it holds by then are
                // still counted below, and the category is also listed as unread.
                stock.Unread.emplace_back(category, error.what());
            }
            list = loaded.get();
        }
        if (!list)
            continue;
        const bool counted = list->Info().Has(Field::Amount);
        for (int i = 0; i < list->Count(); ++i) {
            TPartKey part = PartKeyOfRecord(*list, i);
            // Kinds without an amount field count as 0. If two records share a key, with 3 and
            // then 5, the map keeps 5 while Parts lists both.
            stock.Amounts[part] = counted ? list->Items(i).Number(Field::Amount) : 0;
            stock.Parts.push_back(std::move(part));
        }
        // Only a list loaded here is emptied; a window's list remains in use by its window.
        if (loaded)
            loaded->FreeItems();
    }
    return stock;
}
