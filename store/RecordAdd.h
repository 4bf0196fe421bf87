// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Many records into one category at once (parts bought from the shopping list,
// the rows of an import), each through the add command of the record list
// (RunCursorCommand(cmAdd), the path the add dialogs take): a key already
// present merges (amounts add, saturating at the 16-bit limits), a new key
// lands at its sorted place. Two targets:
//
//   AddRecords        the list of an open category window. The window stores its
//                     screen first (StoreRecord) and shows the record at the
//                     cursor afterwards (ShowRecord); the cursor stays on the
//                     record it was on, and the edit buffer holds that record.
//   AddRecordsToFile  a category whose window is closed: its data file is loaded,
//                     changed and saved as a window close saves it (atomic save;
//                     a file that could not be read in full is first kept as a
//                     backup). A load that throws or a save that fails leaves
//                     the data file as it was and passes the exception on
//                     (ECorrupted, std::system_error, EErro "Error writing").
//
// Limits: the add that takes a list past RecordLimit keeps its record and the
// outcome says so (PassedRecordLimit: the caller shows RecordLimit, as the
// windows do after an add); a new key that finds the list at its capacity
// (TSortedList::MaxListSize) is refused and listed in Refused.

#include "store/RecordList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The fields of one record to add, whichever kind: only the kind's own fields
// are read (the key: Type for kinds 1, 3, 6, Value for 2, 4, 5, Name for 7).
struct TRecordFields
{
    std::string Type;
    std::string Name;
    std::string Notes;
    std::string Description;
    std::string Filename;
    int16_t Value = 0;
    int16_t Amount = 0;
    int16_t Voltage = 0;
    uint8_t Wattage = 0;
};

// The nine fields of TRecordFields, for code that goes field by field.
inline constexpr TFieldMembers<TRecordFields> RecordFieldMembers{
    &TRecordFields::Type,        &TRecordFields::Name,     &TRecordFields::Notes,
    &TRecordFields::Description, &TRecordFields::Filename, &TRecordFields::Value,
    &TRecordFields::Amount,      &TRecordFields::Voltage,  &TRecordFields::Wattage};

// The fields of `record` (of the kind `info` describes).
TRecordFields RecordFieldsOf(const TRecord& record, const TKindInfo& info);

// What a merge takes from the item besides its amount: the fields of this set
// that the kind's merge replaces (Records.h: MergeReplace); the record keeps the
// others. A new record takes every field of the item.
//   MergeAmountOnly  only the amount changes (parts bought)
//   MergeAllFields   as the add dialogs merge (notes, wattage, ... replaced)
inline constexpr FieldSet MergeAmountOnly{};
inline constexpr FieldSet MergeAllFields{Field::Type,    Field::Name,    Field::Value,
                                         Field::Amount,  Field::Notes,   Field::Description,
                                         Field::Voltage, Field::Wattage, Field::Filename};

struct TAddRefusal
{
    size_t Item; // index into the items given
    std::string Reason;
};

struct TAddOutcome
{
    int Added = 0;  // new records
    int Merged = 0; // items merged into a record already there
    bool PassedRecordLimit = false;
    std::vector<TAddRefusal> Refused;
    std::string BackupPath; // AddRecordsToFile: the backup its save made, else ""
};

TAddOutcome AddRecords(TRecordList& list, const std::vector<TRecordFields>& items,
                       const FieldSet& mergeTakes);
// The same for `count` items handed out one at a time, each with what its merge
// takes: item(i) and mergeTakes(i) for i < count, so that items kept elsewhere
// (the rows of an import) need no copy of their own.
using RecordItemAt = std::function<const TRecordFields&(size_t)>;
using MergeTakesAt = std::function<FieldSet(size_t)>;
TAddOutcome AddRecords(TRecordList& list, size_t count, const RecordItemAt& item,
                       const MergeTakesAt& mergeTakes);

// Throws std::logic_error when the category's window is open (its list would
// write over the change when it closes): use AddRecords on that window's list.
TAddOutcome AddRecordsToFile(uint8_t category, const std::vector<TRecordFields>& items,
                             const FieldSet& mergeTakes);
TAddOutcome AddRecordsToFile(uint8_t category, size_t count, const RecordItemAt& item,
                             const MergeTakesAt& mergeTakes);

// The part of one shopping-list row: its key (Text for kinds 1, 3, 6, 7; Code for
// 2, 4, 5) and how many were bought.
struct TStockItem
{
    std::string Text;
    int16_t Code = 0;
    int16_t Amount = 0;
};

// Puts bought parts into stock: adds of (key, amount) with MergeAmountOnly; a
// new record holds the key and the amount alone (kind 7: the name).
TAddOutcome AddToStock(TRecordList& list, const std::vector<TStockItem>& items);
TAddOutcome AddToStockFile(uint8_t category, const std::vector<TStockItem>& items);
