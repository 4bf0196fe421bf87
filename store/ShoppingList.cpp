// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/ShoppingList.h"

#include "store/Categories.h"
#include "store/Messages.h"
#include "store/PartCheck.h"
#include "store/PosixFile.h"
#include "store/Records.h"
#include "store/TextBytes.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace {

// Keeps the shopping list as rows in memory backed by a CSV side table, books bought rows into
// stock, and fills the list from parts below their minimum. Row edits check their arguments, let
// Refresh read the file again if it changed on disk, then change m_rows and write the whole table.
// Callers name rows by index, so Refresh finds those rows again by part after a reload. Remove
// leaves its rows in m_removed, with their old indices, for UndoRemove. BuyRows and
// AddBelowMinimum work on top of the list through its public methods.
enum Column : int { ColCategory, ColPart, ColQuantity, ColNotes, ColAdded };

// The titles stand in the order of Column: Load picks fields by those numbers and ShoppingCsvText
// writes them in the same order.
TSideTableLayout Layout()
{
    return {{"Category", "Part", "Quantity", "Notes", "Added"}, 3, ShoppingMaxRows};
}

std::string LocalToday()
{
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this local struct, where localtime would use a buffer shared by all
    // threads.
    std::tm local{};
    ::localtime_r(&now, &local);
    // A date such as 2024-03-09 takes 10 characters and its zero.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// The sum is made in int and capped before it is narrowed: with a maximum of 32767, 32000 + 1000
// gives 32767 and not a negative number.
int16_t AddQuantities(int a, int b)
{
    return static_cast<int16_t>(std::min(a + b, ShoppingQuantityMax));
}

// Only the part's identity counts, the value code or the key bytes depending on the category. The
// shown text is not compared, so two spellings with one code are the same part.
bool SameKey(const TShoppingRow& a, const TShoppingRow& b)
{
    return a.Category == b.Category &&
           (CategoryHasValueKey(a.Category) ? a.Code == b.Code : a.Key == b.Key);
}

// A zero byte is refused like notes that are too long. Load is milder and cuts such notes, since
// there the rest of the row is worth keeping.
void CheckNotes(std::string_view notes)
{
    if (notes.size() > NotesLimit || notes.find('\0') != std::string_view::npos)
        throw std::invalid_argument("the notes are longer than " + std::to_string(NotesLimit) +
                                    " bytes");
}

// Runs before a quantity is narrowed to int16_t, so that the cast cannot change it.
void CheckQuantity(int quantity)
{
    if (quantity < 1 || quantity > ShoppingQuantityMax)
        throw std::invalid_argument("the quantity must be from 1 to 32767");
}

} // namespace

// The table made here has no path and lends only its layout and CSV writing. Key and Code are not
// written: Load derives them again from the category and part columns.
std::string ShoppingCsvText(const std::vector<TShoppingRow>& rows)
{
    return TSideTable({}, Layout()).Text([&](TCsvWriter& writer) {
        for (const TShoppingRow& row : rows) {
            writer.Field(Categories.at(row.Category).Name);
            writer.Field(row.Part);
            writer.Field(std::to_string(row.Quantity));
            writer.Field(row.Notes);
            writer.Field(row.Added);
            writer.EndRecord();
        }
    });
}

// Load is not called here; EnsureLoaded does that at first use.
TShoppingList::TShoppingList(std::string path)
    : Today(LocalToday), m_table(std::move(path), Layout())
{
}

const TShoppingLoadReport& TShoppingList::Load()
{
    // Remembered removals hold indices into the rows about to be replaced. Refresh, which wants to
    // keep them, puts them back after this call.
    m_removed.clear();
    // Maps a part to its position in m_rows, to find repeated parts without walking the rows for
    // each line.
    std::map<std::tuple<uint8_t, std::string, int16_t>, size_t> index;
    std::vector<int64_t> lines; // the line each row came from
    // The three go together: index holds positions in m_rows, and lines has one entry for each
    // row.
    auto clear = [&] {
        m_rows.clear();
        index.clear();
        lines.clear();
    };
    // A returned problem does not always mean a lost row: a bad part or quantity drops the line, a
    // repeated part is merged into its first row, and cut notes are reported with the row kept.
    auto reader = [&](int64_t line,
                      std::vector<std::string>& fields) -> std::optional<TSideRowProblem> {
        TPartKey part;
        if (auto problem = ReadPartFields(fields, ColCategory, ColPart, part))
            return problem;
        TShoppingRow row;
        row.Category = part.Category;
        // Must come before Key is moved out of part on the next line, since the shown text is made
        // from the whole part.
        row.Part = ShownPart(part);
        row.Key = std::move(part.Key);
        row.Code = part.Code;
        int quantity = 0;
        if (!ParseWholeNumber(fields[ColQuantity], 1, ShoppingQuantityMax, quantity))
            return TSideRowProblem{ColQuantity, "\"" + fields[ColQuantity] +
                                                    "\" is no quantity from 1 to 32767"};
        row.Quantity = static_cast<int16_t>(quantity);
        // Notes that do not fit are cut, not the row refused; the line is listed all
        // the same, so that the file as it was is kept in the backup.
        std::optional<TSideRowProblem> cut;
        if (fields[ColNotes].find('\0') != std::string::npos ||
            fields[ColNotes].size() > NotesLimit) {
            cut = TSideRowProblem{ColNotes, "the notes are longer than " +
                                                std::to_string(NotesLimit) +
                                                " bytes: they were cut there"};
            fields[ColNotes] = CutText(fields[ColNotes], NotesLimit);
        }
        row.Notes = std::move(fields[ColNotes]);
        row.Added = std::move(fields[ColAdded]);
        const auto [same, added] =
            index.try_emplace({row.Category, row.Key, row.Code}, m_rows.size());
        if (!added) {
            TShoppingRow& first = m_rows[same->second];
            first.Quantity = AddQuantities(first.Quantity, row.Quantity);
            return TSideRowProblem{ColPart, "the same part as line " +
                                                std::to_string(lines[same->second]) +
                                                ", whose quantity it is added to"};
        }
        lines.push_back(line);
        m_rows.push_back(std::move(row));
        return cut;
    };
    return m_table.Read(clear, reader);
}

void TShoppingList::EnsureLoaded()
{
    if (!m_table.Loaded())
        Load();
}

// Refers to the live rows: after an edit or a reload, an index may stand for another part.
const std::vector<TShoppingRow>& TShoppingList::Rows()
{
    EnsureLoaded();
    return m_rows;
}

void TShoppingList::Save()
{
    m_table.Save(ShoppingCsvText(m_rows));
}

// Returns where the given rows are now. If row 2 was given and another program deleted row 0, the
// result is {1}. A row whose part is gone is left out, so the result can be shorter than the
// input, and its order need not be ascending.
std::vector<size_t> TShoppingList::Refresh(std::vector<size_t> rows)
{
    EnsureLoaded();
    m_readAgain = m_table.ChangedOnDisk();
    if (!m_readAgain)
        return rows;
    // Copied before Load replaces m_rows, because afterwards the old indices say nothing about the
    // parts meant.
    std::vector<TShoppingRow> parts;
    parts.reserve(rows.size());
    for (const size_t row : rows)
        parts.push_back(m_rows.at(row));
    // A Remove can still be taken back: UndoRemove merges by part.
    auto removed = m_removed;
    auto before = m_rows;
    Load();
    m_removed = std::move(removed);
    if (m_table.Unreadable()) {
        // Nothing to apply the change to: the rows stay, and the save refuses.
        m_rows = std::move(before);
        m_readAgain = false;
        return rows;
    }
    rows.clear();
    for (const TShoppingRow& part : parts)
        if (const size_t found = Find(part.Category, part); found < m_rows.size())
            rows.push_back(found);
    return rows;
}

// Runs `change` and saves; if the save throws, rows and remembered removals go back together,
// since the indices in m_removed fit only the rows they were taken with. The caller gets the
// exception.
template <typename Change> void TShoppingList::Commit(Change change)
{
    std::vector<TShoppingRow> rows = m_rows;
    auto removed = m_removed;
    change();
    try {
        Save();
    } catch (...) {
        m_rows = std::move(rows);
        m_removed = std::move(removed);
        throw;
    }
}

// Returns m_rows.size() when the part is not listed, which is also the index a row appended next
// will have; Add relies on that.
size_t TShoppingList::Find(uint8_t category, const TShoppingRow& key) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Category == category && SameKey(m_rows[i], key))
            return i;
    return m_rows.size();
}

// Throws before anything in the list is touched. Added stays empty here: only a row that is really
// appended gets a date.
TShoppingRow TShoppingList::CheckedRow(uint8_t category, std::string_view part, int quantity,
                                       std::string_view notes) const
{
    if (part.empty())
        throw std::invalid_argument("the part is empty");
    const TPartCheck check = CheckPart(category, part);
    if (!check.Ok)
        throw std::invalid_argument("\"" + std::string(part) + "\" " + check.Reason);
    CheckQuantity(quantity);
    CheckNotes(notes);
    TShoppingRow row;
    row.Category = category;
    row.Part = check.Shown;
    row.Key = check.Key;
    row.Code = check.Code;
    row.Quantity = static_cast<int16_t>(quantity);
    row.Notes = notes;
    return row;
}

size_t TShoppingList::Add(uint8_t category, std::string_view part, int quantity,
                          std::string_view notes)
{
    TShoppingRow row = CheckedRow(category, part, quantity, notes);
    // Must precede Find, since a reload can move or remove rows.
    Refresh();
    const size_t index = Find(category, row);
    // Noted before the change: a row already at the maximum cannot take any more, and its quantity
    // afterwards would not tell that.
    m_addFoundFull = index < m_rows.size() && m_rows[index].Quantity == ShoppingQuantityMax;
    Commit([&] {
        if (index < m_rows.size()) {
            m_rows[index].Quantity = AddQuantities(m_rows[index].Quantity, quantity);
            // Empty notes leave the row's present notes alone.
            if (!notes.empty())
                m_rows[index].Notes = notes;
        } else {
            row.Added = Today();
            m_rows.push_back(std::move(row));
        }
    });
    return index;
}

TRaiseResult TShoppingList::RaiseTo(uint8_t category, std::string_view part, int quantity,
                                    std::string_view notes)
{
    return RaiseAll({{category, std::string(part), quantity, std::string(notes)}}).front();
}

// Brings quantities up to those wanted and does not add to them: with 5 listed, wanting 8 gives 8,
// and wanting 3 leaves 5.
std::vector<TRaiseResult> TShoppingList::RaiseAll(const std::vector<TRaiseItem>& items)
{
    std::vector<TShoppingRow> wanted;
    wanted.reserve(items.size());
    // All items are checked first, so one bad item throws with no row changed.
    for (const TRaiseItem& item : items)
        wanted.push_back(CheckedRow(item.Category, item.Part, item.Quantity, item.Notes));
    Refresh();
    std::vector<TRaiseResult> results(items.size(), TRaiseResult::Unchanged);
    // Rows at this index or beyond were appended by this call.
    const size_t before = m_rows.size();
    bool changed = false;
    auto raise = [&] {
        const std::string today = wanted.empty() ? std::string() : Today();
        for (size_t i = 0; i < wanted.size(); ++i) {
            TShoppingRow& want = wanted[i];
            // Searched anew for each item, because an earlier item may have appended the same
            // part. A new part wanted as 2 and then as 5 becomes one row of 5, and both results
            // are Added.
            const size_t found = Find(want.Category, want);
            if (found == m_rows.size()) {
                want.Added = today;
                m_rows.push_back(std::move(want));
                results[i] = TRaiseResult::Added;
                changed = true;
                continue;
            }
            TShoppingRow& row = m_rows[found];
            if (row.Quantity >= want.Quantity)
                continue;
            row.Quantity = want.Quantity;
            if (!want.Notes.empty())
                row.Notes = std::move(want.Notes);
            // A part given twice that was new before this call stays "added".
            results[i] = found >= before ? TRaiseResult::Added : TRaiseResult::Raised;
            changed = true;
        }
    };
    // Commit would save in any case; here the file is written only if something changed. m_removed
    // needs no copy, as raising does not touch it.
    std::vector<TShoppingRow> rows = m_rows;
    raise();
    if (!changed)
        return results;
    try {
        Save();
    } catch (...) {
        m_rows = std::move(rows);
        throw;
    }
    return results;
}

void TShoppingList::SetQuantity(size_t row, int quantity)
{
    EnsureLoaded();
    CheckQuantity(quantity);
    // Follows the row's part through a reload; if the part is gone from the file, nothing is
    // changed.
    const std::vector<size_t> rows = Refresh({row});
    if (rows.empty())
        return;
    Commit([&] { m_rows[rows.front()].Quantity = static_cast<int16_t>(quantity); });
}

void TShoppingList::SetNotes(size_t row, std::string_view notes)
{
    EnsureLoaded();
    CheckNotes(notes);
    const std::vector<size_t> rows = Refresh({row});
    if (rows.empty())
        return;
    Commit([&] { m_rows[rows.front()].Notes = notes; });
}

// Duplicates must go, or erasing by index would take a second, unrelated row. After sorting, a
// test of the last index covers them all.
std::vector<size_t> TShoppingList::SortedUnique(std::vector<size_t> rows) const
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (!rows.empty() && rows.back() >= m_rows.size())
        throw std::out_of_range("no shopping-list row " + std::to_string(rows.back()));
    return rows;
}

void TShoppingList::Remove(std::vector<size_t> rows)
{
    EnsureLoaded();
    // The inner call checks the indices against the rows the caller saw; the outer one sorts
    // again, because a reloaded file may hold the parts in another order.
    rows = SortedUnique(Refresh(SortedUnique(std::move(rows))));
    if (rows.empty())
        return;
    Commit([&] {
        m_removed.clear();
        // Erasing from the back keeps the smaller indices valid. Removing 1 and 3 from A B C D E
        // takes D, then B; the reversal below gives B, D, the ascending order UndoRemove needs to
        // put B back at 1 and D at 3.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            m_removed.emplace_back(*it, std::move(m_rows[*it]));
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        std::reverse(m_removed.begin(), m_removed.end());
    });
}

void TShoppingList::UndoRemove()
{
    Refresh();
    if (m_removed.empty())
        return;
    Commit([&] {
        // In ascending order of the old indices, each lands where it was.
        for (auto& [index, row] : m_removed) {
            // A row added since may hold the same part: it takes the quantity.
            const size_t same = Find(row.Category, row);
            if (same < m_rows.size()) {
                m_rows[same].Quantity = AddQuantities(m_rows[same].Quantity, row.Quantity);
                continue;
            }
            // The list may have become shorter since the removal; the row then goes to the end.
            const size_t at = std::min(index, m_rows.size());
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
        }
        // Cleared inside Commit, so that a failed save leaves the undo available.
        m_removed.clear();
    });
}

// Groups the rows by category without changing the list. Rows and Items of a batch run in
// parallel, which BuyRows uses to get from a refused item back to its row. Rows 0 and 3 of one
// category and row 1 of another give the batches {0, 3} and {1}.
std::vector<TStockBatch> TShoppingList::Stock(const std::vector<size_t>& rows)
{
    EnsureLoaded();
    std::vector<TStockBatch> batches;
    for (const size_t r : SortedUnique(rows)) {
        const TShoppingRow& row = m_rows[r];
        auto batch = std::find_if(batches.begin(), batches.end(),
                                  [&](const TStockBatch& b) { return b.Category == row.Category; });
        if (batch == batches.end()) {
            batches.push_back({row.Category, {}, {}});
            // push_back may have moved the batches, so the iterator is taken anew.
            batch = batches.end() - 1;
        }
        batch->Rows.push_back(r);
        batch->Items.push_back({row.Key, row.Code, row.Quantity});
    }
    return batches;
}

// Does not go through Commit: if the save throws, the rows stay out of the list in memory. BuyRows
// has already put their parts into stock, and rows brought back could be booked twice.
void TShoppingList::RemoveBought(std::vector<size_t> rows)
{
    EnsureLoaded();
    rows = SortedUnique(Refresh(SortedUnique(std::move(rows))));
    if (rows.empty())
        return;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*it));
    // The indices of a remembered Remove no longer fit the list.
    m_removed.clear();
    Save();
}

// Stocks first and removes afterwards, so a row leaves the list only once its part is booked. Each
// category is handled on its own: an exception is kept as its Error, its rows stay listed, and the
// next category goes on.
TBoughtResult BuyRows(TShoppingList& shopping, const std::vector<size_t>& rows,
                      const std::function<TRecordList*(uint8_t category)>& openList)
{
    TBoughtResult result;
    std::vector<size_t> stocked;
    std::vector<TStockBatch> batches = shopping.Stock(rows);
    const std::vector<TShoppingRow>& listed = shopping.Rows();
    for (TStockBatch& batch : batches) {
        TBoughtResult::TCategoryResult done;
        done.Category = batch.Category;
        try {
            // An open list takes the parts directly; without one they go into the category's file.
            TRecordList* list = openList ? openList(batch.Category) : nullptr;
            done.OpenList = list != nullptr;
            done.Outcome =
                list ? AddToStock(*list, batch.Items) : AddToStockFile(batch.Category, batch.Items);
            for (const TAddRefusal& refusal : done.Outcome.Refused)
                done.RefusedParts.push_back(listed[batch.Rows[refusal.Item]].Part);
            for (size_t i = 0; i < batch.Rows.size(); ++i) {
                const bool refused =
                    std::any_of(done.Outcome.Refused.begin(), done.Outcome.Refused.end(),
                                [&](const TAddRefusal& r) { return r.Item == i; });
                if (!refused)
                    stocked.push_back(batch.Rows[i]);
            }
        } catch (const std::exception& error) {
            done.Error = error.what();
        }
        result.Categories.push_back(std::move(done));
    }
    result.RowsStocked = stocked.size();
    // The indices are grouped by category and still those Stock used; RemoveBought sorts them and
    // follows them if the file has changed meanwhile.
    shopping.RemoveBought(stocked);
    return result;
}

TBelowMinimumResult
AddBelowMinimum(TShoppingList& shopping, TPartFacts& facts,
                const std::function<const TRecordList*(uint8_t category)>& openList)
{
    TBelowMinimumResult result;
    // Marks the categories with at least one minimum set, so that no others are loaded.
    std::array<bool, CategoryCount> wanted{};
    for (const TPartFactsRow& row : facts.Rows())
        if (row.Facts.Minimum > 0)
            wanted[row.Part.Category] = true;
    std::vector<TRaiseItem> items;
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        if (!wanted[category] || !KindInfo(Categories[category].Kind).Has(Field::Amount))
            continue;
        const TRecordList* list = openList ? openList(category) : nullptr;
        // Owns a list loaded here until the end of this turn of the loop, while `list` only points
        // to it.
        std::unique_ptr<TRecordList> loaded;
        if (!list) {
            try {
                loaded = LoadCategoryList(category);
            } catch (const std::exception& error) {
                // An unreadable category is reported and skipped; the others still count.
                result.Unread.emplace_back(category, error.what());
                continue;
            }
            list = loaded.get();
        }
        for (const TShortage& shortage : facts.BelowMinimum(*list))
            items.push_back({category, ShownPart(shortage.Part), shortage.Missing(), {}});
    }
    // One call for all items means at most one save. Since it raises and does not add, running
    // this again with unchanged stock and minimums does not double the quantities.
    for (const TRaiseResult done : shopping.RaiseAll(items)) {
        result.Added += done == TRaiseResult::Added ? 1 : 0;
        result.Raised += done == TRaiseResult::Raised ? 1 : 0;
    }
    return result;
}
