// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/StockChange.h"

#include "store/Categories.h"
#include "store/Messages.h"
#include "store/RecordList.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace {
// The list's own info picks which part of the change is the key: Code with empty key bytes for a
// value kind, KeyBytes with code 0 for a text kind.
TRecord& RecordOf(TRecordList& list, const TAmountChange& change)
{
    int16_t index = 0;
    const bool found = list.Info().KeyIsValue() ? list.SearchKey({{}, change.Code}, index)
                                                : list.SearchKey({change.KeyBytes, 0}, index);
    if (!found)
        throw std::runtime_error("a part is no longer in " +
                                 std::string(Categories[change.Category].Name));
    return list.Items(index);
}

int16_t NewAmount(int amount, int change)
{
    // The sum is formed as int and clamped before it is narrowed, so it cannot wrap: 5 with -8
    // gives 0, 32760 with 10 gives 32767.
    return static_cast<int16_t>(std::clamp(amount + change, 0, 32767));
}
} // namespace

std::vector<int16_t>
ChangeStockAmounts(const std::vector<TAmountChange>& changes,
                   const std::function<TRecordList*(uint8_t category)>& openList)
{
    std::array<TRecordList*, CategoryCount> lists{};
    std::array<std::unique_ptr<TRecordList>, CategoryCount> loaded;
    std::vector<uint8_t> files; // the categories changed through their data files
    for (const TAmountChange& change : changes) {
        const uint8_t category = change.Category;
        // A category past the end makes at() throw before any amount has changed, so the plain
        // indexing below stays in range. A category met before keeps its one list for all its
        // changes.
        if (lists.at(category))
            continue;
        if (TRecordList* open = openList ? openList(category) : nullptr) {
            lists[category] = open;
            continue;
        }
        auto list = LoadCategoryList(category);
        lists[category] = list.get();
        loaded[category] = std::move(list);
        files.push_back(category);
    }
    // Every record is found before any amount changes.
    std::vector<TRecord*> records;
    // All old amounts are read before the first is written, so a record may occur only once: two
    // changes of -1 to an amount of 5 would both give 4.
    std::vector<int16_t> before;
    for (const TAmountChange& change : changes) {
        TRecord& record = RecordOf(*lists[change.Category], change);
        records.push_back(&record);
        before.push_back(static_cast<int16_t>(record.Number(Field::Amount)));
    }
    std::vector<int16_t> after;
    for (size_t i = 0; i < changes.size(); ++i) {
        after.push_back(NewAmount(before[i], changes[i].Change));
        records[i]->SetNumber(Field::Amount, after[i]);
    }
    // Lists handed over by openList are not in files, so they change in memory only and are not
    // saved here.
    for (size_t saved = 0; saved < files.size(); ++saved) {
        try {
            loaded[files[saved]]->SaveDataFile();
        } catch (...) {
            // Back to what they were: every list in memory, then the files
            // saved before this one.
            for (size_t i = 0; i < changes.size(); ++i)
                records[i]->SetNumber(Field::Amount, before[i]);
            // The records already hold their old amounts again, so saving these lists once more
            // writes the old state back.
            for (size_t undo = 0; undo < saved; ++undo)
                loaded[files[undo]]->SaveDataFile();
            throw;
        }
    }
    return after;
}
