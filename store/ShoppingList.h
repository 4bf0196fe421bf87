// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The shopping list: parts to buy, by category, kept in Shopping.csv in the data
// folder (the working directory, beside the data files) as UTF-8 CSV with the
// header Category,Part,Quantity,Notes,Added, so that a spreadsheet opens it.
//
//   Category  the category's caption ("Fixed Resistors")
//   Part      the key as the category shows it: a type or name as stored, a value
//             in the category's notation (4K70)
//   Quantity  1..32767
//   Notes     free text (line breaks and any UTF-8 kept)
//   Added     the day the row was added, ISO 8601 (2024-05-17); a text a
//             spreadsheet wrote instead (25.12.2026) is kept as it stands
//
// TShoppingList is the model the shopping-list window shows; it is plain C++ and
// knows no window. It keeps the file through the side table (SideTable.h): read
// at first use (Load, or any change), the whole file written after every change
// with the atomic save, a damaged file loading every good row and listing the
// lines it skipped (LoadReport), kept as Shopping.csv.bak (or the next free
// backup name) by the first save afterwards. A change whose save fails is taken
// back and throws EErro: the list and the file stay as they were. A missing file
// is an empty list.
//
// A file changed by another program (a spreadsheet, a sync tool) since the list
// last read or wrote it is read again before the next change, which then applies
// to what is there now: a row given by its index is found again by its part.
// ReadAgain() tells the window so that its status line can say it.
//
// A spreadsheet's file is read as it wrote it: a semicolon or tab for the
// separator, a byte order mark, a quantity 3.0. A row is refused only when its
// category, part or quantity cannot be read; notes longer than the limit are cut
// (and the line listed, so that the file is kept in the backup).
//
// Parts are checked with CheckPart (PartCheck.h), the add dialogs' check.
// Bought: Stock() tells what to put into stock (AddToStock, AddToStockFile in
// RecordAdd.h, or BuyRows below, which does both steps). Reordering: RaiseTo
// makes sure a part is on the list at least so many times (the parts-list check's
// shortages, AddBelowMinimum's parts below their minimum).

#include "store/CsvFile.h"
#include "store/PartFacts.h"
#include "store/RecordAdd.h"
#include "store/SideTable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* ShoppingFileName = "Shopping.csv";
inline constexpr int ShoppingQuantityMax = 32767;
// A longer file is read up to here (the rest is reported and kept in the backup).
inline constexpr size_t ShoppingMaxRows = 100000;

struct TShoppingRow
{
    uint8_t Category = 0;
    std::string Part; // as shown (CheckPart's Shown)
    std::string Key;  // kinds 1, 3, 6, 7: the key text
    int16_t Code = 0; // kinds 2, 4, 5: the value code
    int16_t Quantity = 1;
    std::string Notes;
    std::string Added; // YYYY-MM-DD, "" when the file gave none, or the file's own text
};

using TShoppingLoadReport = TSideTableReport;

// What RaiseTo did to the part's row.
enum class TRaiseResult : uint8_t { Added, Raised, Unchanged };

// One part for RaiseAll.
struct TRaiseItem
{
    uint8_t Category = 0;
    std::string Part;
    int Quantity = 1;
    std::string Notes;
};

// What a Bought puts into one category.
struct TStockBatch
{
    uint8_t Category = 0;
    std::vector<size_t> Rows; // the rows it comes from, in list order
    std::vector<TStockItem> Items;
};

class TShoppingList
{
public:
    // `path`: the file; by default Shopping.csv in the working directory.
    explicit TShoppingList(std::string path = ShoppingFileName);

    // Reads the file (again). Never throws for what the file holds: see LoadReport.
    const TShoppingLoadReport& Load();
    bool Loaded() const { return m_table.Loaded(); }
    const TShoppingLoadReport& LoadReport() const { return m_table.Report(); }
    const std::string& Path() const { return m_table.Path(); }
    // The backup the last save made, as an absolute path ("" when it made none).
    const std::string& LastBackupPath() const { return m_table.LastBackupPath(); }
    // True when the last change found the file changed by another program and
    // read it again before it was applied (its LoadReport is that reading's).
    bool ReadAgain() const { return m_readAgain; }

    // The rows in the order they were added.
    const std::vector<TShoppingRow>& Rows();
    size_t Count() { return Rows().size(); }

    // Adds `quantity` (1..32767) of `part` of `category`: the part is checked as
    // the category's add dialog checks it (std::invalid_argument with the reason
    // when refused). The same category and key already on the list grows by
    // `quantity`, stopping at 32767; its notes stay unless `notes` is not empty.
    // Returns the row's index.
    size_t Add(uint8_t category, std::string_view part, int quantity = 1,
               std::string_view notes = {});
    // True when the last Add found its row at 32767 already, so it did not grow.
    bool AddFoundFull() const { return m_addFoundFull; }

    // Makes sure `part` of `category` is on the list `quantity` (1..32767) times
    // at least: a row for it below that is raised to it (never lowered), and
    // takes `notes` unless they are empty; without a row, one is added. The part
    // and the values are checked as Add checks them. Saves only when it changed
    // something.
    TRaiseResult RaiseTo(uint8_t category, std::string_view part, int quantity,
                         std::string_view notes = {});
    // RaiseTo for every item, in one save; all are checked before anything
    // changes. One result per item, in order (a part given twice is raised by
    // the larger quantity).
    std::vector<TRaiseResult> RaiseAll(const std::vector<TRaiseItem>& items);

    // Quantity 1..32767 (std::invalid_argument otherwise); notes up to NotesLimit bytes.
    // When the file was read again and the row's part is no longer on the list,
    // nothing changes.
    void SetQuantity(size_t row, int quantity);
    void SetNotes(size_t row, std::string_view notes);

    // Removes `rows` (indices, any order, duplicates ignored); UndoRemove brings
    // the rows of the last Remove back at their places.
    void Remove(std::vector<size_t> rows);
    bool CanUndoRemove() const { return !m_removed.empty(); }
    void UndoRemove();

    // For each category among `rows`, what to put into stock.
    std::vector<TStockBatch> Stock(const std::vector<size_t>& rows);
    // Removes rows that went into stock. Unlike the other changes, a failed save
    // keeps them removed from the list in memory (they are in stock: bringing
    // them back would offer to buy them twice) and throws EErro; the next change
    // writes the whole list again. Not remembered for UndoRemove.
    void RemoveBought(std::vector<size_t> rows);

    // Today's date, ISO 8601; tests and the benchmarks may set a fixed one.
    std::function<std::string()> Today;

private:
    void EnsureLoaded();
    // Before a change: reads the file again when another program changed it, and
    // returns `rows` (indices into the list as it was) as indices of the same
    // parts in the list as it is now, leaving out parts no longer on it.
    std::vector<size_t> Refresh(std::vector<size_t> rows = {});
    // Writes the whole list; throws EErro.
    void Save();
    // Runs `change`, then saves; a failed save puts the rows back and rethrows.
    template <typename Change> void Commit(Change change);
    std::vector<size_t> SortedUnique(std::vector<size_t> rows) const;
    size_t Find(uint8_t category, const TShoppingRow& key) const;
    // The row Add and RaiseTo would make of `part`, checked (std::invalid_argument).
    TShoppingRow CheckedRow(uint8_t category, std::string_view part, int quantity,
                            std::string_view notes) const;

    TSideTable m_table;
    std::vector<TShoppingRow> m_rows;
    // The rows of the last Remove with the indices they had.
    std::vector<std::pair<size_t, TShoppingRow>> m_removed;
    bool m_readAgain = false;
    bool m_addFoundFull = false;
};

// The text of a shopping list as saved (header and rows).
std::string ShoppingCsvText(const std::vector<TShoppingRow>& rows);

struct TBoughtResult
{
    size_t RowsStocked = 0;
    // Per category: its outcome, or the error that stopped it (its rows stay on
    // the list and its data file is unchanged).
    struct TCategoryResult
    {
        uint8_t Category = 0;
        TAddOutcome Outcome;
        std::string Error;
        bool OpenList = false; // went into the window's list
        // The parts of the refused rows, in the order of Outcome.Refused.
        std::vector<std::string> RefusedParts;
    };
    std::vector<TCategoryResult> Categories;
};

// Bought: puts `rows` into stock, category by category, into the list that
// `openList` gives for the category (the open window's list; nullptr when the
// window is closed) or else into its data file, then removes the rows that went
// in. A category that fails (its data file cannot be read or saved) keeps its
// rows and its file as they were; the others go on. A failed save of the
// shopping list after that throws EErro (see RemoveBought).
TBoughtResult BuyRows(TShoppingList& shopping, const std::vector<size_t>& rows,
                      const std::function<TRecordList*(uint8_t category)>& openList);

struct TBelowMinimumResult
{
    size_t Added = 0;  // new rows
    size_t Raised = 0; // rows raised to what is missing
    // Categories whose amounts could not be read (their data file is damaged or
    // unreadable), with the reason; their parts were left out.
    std::vector<std::pair<uint8_t, std::string>> Unread;
};

// Add Below Minimum: every part whose amount is below its minimum (TPartFacts)
// gets a row for the difference through RaiseAll, in one save. The amounts of a
// category come from `openList(category)` (the open window's list, which holds
// what the user sees, unsaved changes too) or, when that gives nullptr, from its
// data file, read without being changed. Throws EErro when the shopping list
// cannot be saved (it is then as it was).
TBelowMinimumResult
AddBelowMinimum(TShoppingList& shopping, TPartFacts& facts,
                const std::function<const TRecordList*(uint8_t category)>& openList);
