// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/RecordAdd.h"

#include "store/Categories.h"
#include "store/Messages.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

const std::string& KeyText(const TKindInfo& info, const TRecordFields& item)
{
    return info.Key == Field::Name ? item.Name : item.Type;
}

bool FindItemKey(TRecordList& list, const TRecordFields& item)
{
    const TKindInfo& info = list.Info();
    return info.KeyIsText() ? list.FindKey(KeyText(info, item)) : list.FindKey(item.Value);
}

// The fields of `item` in `fields` into the edit buffer.
void FillEditBuffer(TRecordList& list, const TRecordFields& item, const FieldSet& fields)
{
    if (fields.Has(Field::Type))
        list.EditType = item.Type;
    if (fields.Has(Field::Name))
        list.EditName = item.Name;
    if (fields.Has(Field::Notes))
        list.EditNotes = item.Notes;
    if (fields.Has(Field::Description))
        list.EditDescription = item.Description;
    if (fields.Has(Field::Filename))
        list.EditFilename = item.Filename;
    if (fields.Has(Field::Value))
        list.EditValue = item.Value;
    if (fields.Has(Field::Voltage))
        list.EditVoltage = item.Voltage;
    if (fields.Has(Field::Wattage))
        list.EditWattage = item.Wattage;
    list.EditAmount = item.Amount;
}

// The fields of `item` that records of the kind hold, in file order.
std::array<TRecord::TFieldValue, 4> FileOrder(const TKindInfo& info, const TRecordFields& item)
{
    std::array<TRecord::TFieldValue, 4> fields{};
    for (size_t i = 0; i < info.FieldCount; ++i) {
        const Field field = info.FileFields[i];
        if (IsTextField(field))
            fields[i].Text = item.*RecordFieldMembers.TextOf(field);
        else
            fields[i].Number = RecordFieldMembers.NumberOf(item, field);
    }
    return fields;
}

// The fields of the edit buffer that records of the kind do not hold.
FieldSet OutsideKind(const TKindInfo& info)
{
    FieldSet outside;
    for (const Field field : AllFields)
        if (!info.Has(field))
            outside.Add(field);
    return outside;
}

// The key of the record at the cursor, to find it again after the adds.
struct TCursorKey
{
    std::string Text;
    int16_t Value = 0;
};

std::optional<TCursorKey> CursorKey(TRecordList& list)
{
    if (list.CurrentIndex < 0 || list.CurrentIndex >= list.Count())
        return std::nullopt;
    list.LoadCurrentRecord();
    const TKindInfo& info = list.Info();
    if (!info.KeyIsText())
        return TCursorKey{{}, list.EditValue};
    return TCursorKey{info.Key == Field::Name ? list.EditName : list.EditType, 0};
}

} // namespace

TRecordFields RecordFieldsOf(const TRecord& record, const TKindInfo& info)
{
    TRecordFields fields;
    for (size_t i = 0; i < info.FieldCount; ++i) {
        const Field field = info.FileFields[i];
        if (IsTextField(field))
            fields.*RecordFieldMembers.TextOf(field) = record.Text(field);
        else
            RecordFieldMembers.SetNumberOf(fields, field, record.Number(field));
    }
    return fields;
}

namespace {
// Items `item(i)` for i < count, what the merge of item `i` takes `takes(i)`.
template <typename Item, typename Takes>
TAddOutcome AddAll(TRecordList& list, size_t count, const Item& itemAt, const Takes& takes)
{
    TAddOutcome outcome;
    const std::optional<TCursorKey> cursor = CursorKey(list);
    // The last item added without the edit buffer: its fields outside the kind go
    // there before the next fill and at the end, as filling every item leaves them.
    const FieldSet outside = OutsideKind(list.Info());
    const TRecordFields* unfilled = nullptr;
    const auto fillOutside = [&] {
        if (unfilled)
            FillEditBuffer(list, *std::exchange(unfilled, nullptr), outside);
    };
    for (size_t i = 0; i < count; ++i) {
        const TRecordFields& item = itemAt(i);
        const bool found = FindItemKey(list, item);
        if (!found && list.Count() >= TRecordList::MaxListSize) {
            outcome.Refused.push_back({i, "the category holds " +
                                              std::to_string(TRecordList::MaxListSize) +
                                              " records, as many as it can"});
            continue;
        }
        const int before = list.Count();
        if (found) {
            // The record as it is, then what the merge takes from the item.
            fillOutside();
            list.LoadCurrentRecord();
            FillEditBuffer(list, item, takes(i));
            list.AddSearchedEditBuffer(found);
        } else {
            // The kind's own fields of the edit buffer are loaded from the record at
            // the cursor once the adds are done.
            if (list.AddSearchedNew(FileOrder(list.Info(), item))) {
                unfilled = &item;
            } else {
                fillOutside();
                FillEditBuffer(list, item, MergeAllFields);
                list.AddSearchedEditBuffer(found);
            }
        }
        if (StoreError == TMessage::RecordLimit)
            outcome.PassedRecordLimit = true;
        if (found) {
            ++outcome.Merged;
        } else if (list.Count() > before) {
            ++outcome.Added;
        } else {
            // Only a key with lower-case letters, which the folded search of the
            // add does not find and the insert then meets as it is.
            outcome.Refused.push_back({i, "the category holds this key in other letter case"});
        }
    }
    fillOutside();
    list.CurrentIndex = 0;
    if (cursor) {
        const TRecordKey key{cursor->Text, cursor->Value};
        int16_t index = 0;
        if (list.SearchKey(key, index))
            list.CurrentIndex = index;
    }
    if (list.Count() > 0)
        list.LoadCurrentRecord();
    StoreError = outcome.PassedRecordLimit ? TMessage::RecordLimit : TMessage::None;
    return outcome;
}

template <typename Item, typename Takes>
TAddOutcome AddAllToFile(uint8_t category, size_t count, const Item& item, const Takes& takes)
{
    if (CategoryWindowOpen.at(category))
        throw std::logic_error("the window of " + std::string(Categories[category].Name) +
                               " is open: add to its list");
    auto list = LoadCategoryList(category);
    list->CurrentIndex = 0;
    TAddOutcome outcome = AddAll(*list, count, item, takes);
    if (outcome.Added == 0 && outcome.Merged == 0)
        return outcome;
    list->SaveDataFile();
    outcome.BackupPath = list->LastBackupPath();
    return outcome;
}

auto ItemOf(const std::vector<TRecordFields>& items)
{
    return [&items](size_t i) -> const TRecordFields& { return items[i]; };
}
} // namespace

TAddOutcome AddRecords(TRecordList& list, const std::vector<TRecordFields>& items,
                       const FieldSet& mergeTakes)
{
    return AddAll(list, items.size(), ItemOf(items), [&mergeTakes](size_t) { return mergeTakes; });
}

TAddOutcome AddRecords(TRecordList& list, size_t count, const RecordItemAt& item,
                       const MergeTakesAt& mergeTakes)
{
    return AddAll(list, count, item, mergeTakes);
}

TAddOutcome AddRecordsToFile(uint8_t category, const std::vector<TRecordFields>& items,
                             const FieldSet& mergeTakes)
{
    return AddAllToFile(category, items.size(), ItemOf(items),
                        [&mergeTakes](size_t) { return mergeTakes; });
}

TAddOutcome AddRecordsToFile(uint8_t category, size_t count, const RecordItemAt& item,
                             const MergeTakesAt& mergeTakes)
{
    return AddAllToFile(category, count, item, mergeTakes);
}

namespace {
std::vector<TRecordFields> StockFields(uint8_t kind, const std::vector<TStockItem>& items)
{
    const TKindInfo& info = KindInfo(kind);
    std::vector<TRecordFields> fields(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (info.Key == Field::Name)
            fields[i].Name = items[i].Text;
        else if (info.KeyIsText())
            fields[i].Type = items[i].Text;
        else
            fields[i].Value = items[i].Code;
        fields[i].Amount = items[i].Amount;
    }
    return fields;
}
} // namespace

TAddOutcome AddToStock(TRecordList& list, const std::vector<TStockItem>& items)
{
    return AddRecords(list, StockFields(list.Kind(), items), MergeAmountOnly);
}

TAddOutcome AddToStockFile(uint8_t category, const std::vector<TStockItem>& items)
{
    return AddRecordsToFile(category, StockFields(Categories.at(category).Kind, items),
                            MergeAmountOnly);
}
