// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A category's records as CSV, for spreadsheets: export and import.
//
// Columns by record kind, in the order written, named as the listing names
// them (the listing's leading blanks dropped); the value kinds add the stored
// value code, so that an export imported into an empty category gives back its
// data file byte for byte:
//
//   1  Type, Amount, Notes                 2  Value, Amount, Power, Code
//   3  Type, Amount, Power                 4  Value, Amount, Voltage (V), Code
//   5  Value, Amount, Notes, Code          6  Type, Amount, Voltage (V), Wattage
//   7  Name, Description, Notes, Filename
//
// Texts are written byte for byte as stored (line breaks included, inside
// quotes). Value: the code in the category's notation (4K70). Power / Wattage:
// the check-box captions of the set flags, "1/4 W, 2 W".
//
// Import reads such a file or one a spreadsheet saved: the first line names the
// columns in any order, matched ignoring letter case and surrounding blanks
// ("Power" and "Wattage", "Voltage (V)" and "Voltage" are the same column);
// other columns are ignored. The fields may be separated by commas, semicolons
// or tabs, as the header line shows. Only the key column is required (for the
// value kinds Value or Code); a missing column gives an empty text or 0. Each
// row is checked first into a preview (what is new, what merges, what a merge
// replaces, which lines are refused and why); nothing changes until the preview
// is applied, which goes through the add command of the list (RecordAdd.h): a
// key already there merges (amount added, saturating; the non-blank cells of
// the file replace what the add dialogs' merge replaces; a blank cell, and a
// column the file lacks, keep what the record holds unless the user chose to
// clear that column), the record limit is passed with RecordLimit to show, and
// rows past the list's capacity are refused.
//
// Row checks: the key as the category's add dialog checks it (CheckPart with the
// stored limits: types and names upper-cased); Code -32768..32767, and when
// Value is given too it must be that code's value; Value otherwise parsed by the
// codec in the category's notation; Amount and Voltage whole numbers in
// -32768..32767 (an empty Amount is refused, an empty Voltage is 0 in a new
// record); Power the captions "1/8 W" .. ">20 W", the " W"
// optional, separated by commas or blanks; texts within their byte limits.
//
// The part facts (PartFacts.h) travel in three more columns, after the
// record's: Location, Minimum and Datasheet. An export writes them when a part
// of the category has facts; an import reads them when the file has them, and
// a blank cell keeps the part's fact as it keeps a record's field. They are
// checked as the facts file checks them (CheckedFacts) and saved in one save
// after the records are added.

#include "store/CsvFile.h"
#include "store/PartFacts.h"
#include "store/RecordAdd.h"
#include "store/RecordList.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// A file with more data rows than this is refused as a whole.
inline constexpr size_t ImportMaxRows = 100000;

// A part's facts as columns of the CSV form.
enum class Fact : uint8_t { Location, Minimum, Datasheet };
inline constexpr std::array<Fact, 3> AllFacts = {Fact::Location, Fact::Minimum, Fact::Datasheet};

// A set of the columns of an import: the record's fields and the part's facts.
struct TImportColumns
{
    FieldSet Fields;
    uint8_t Facts = 0; // bit n: Fact n

    constexpr TImportColumns() = default;
    constexpr TImportColumns(FieldSet fields) : Fields(fields) {}
    constexpr bool Has(Field field) const { return Fields.Has(field); }
    constexpr bool Has(Fact fact) const { return (Facts & Bit(fact)) != 0; }
    constexpr void Add(Field field) { Fields.Add(field); }
    constexpr void Add(Fact fact) { Facts = static_cast<uint8_t>(Facts | Bit(fact)); }

private:
    static constexpr uint8_t Bit(Fact fact)
    {
        return static_cast<uint8_t>(1u << static_cast<unsigned>(fact));
    }
};

// The column names of `kind` (1..7), in the order written (without the facts).
std::vector<std::string> RecordCsvHeader(uint8_t kind);
// The name of the column that holds `field` of `kind` ("" when none does), and
// the one of a fact ("Location", "Minimum", "Datasheet").
std::string RecordCsvColumnName(uint8_t kind, Field field);
std::string RecordCsvColumnName(Fact fact);

// The Power / Wattage text of `flags`: "1/4 W, 2 W" ("" for none).
std::string WattageCsvText(uint8_t flags);
// Reads such a text; false when a part of it is no power rating.
bool ParseWattageCsvText(std::string_view text, uint8_t& flags);

// The CSV text of every record of `list` in its order, with the facts columns
// when `facts` holds facts of a part of its category; the cursor and the edit
// buffer are not used, so a window stores its screen first (StoreRecord), as
// for a listing.
std::string RecordsCsvText(const TRecordList& list, TPartFacts* facts = nullptr);

// Writes RecordsCsvText to `path` with the atomic save; throws EErro.
void ExportRecords(const TRecordList& list, const std::string& path, TPartFacts* facts = nullptr);
// The same for a category whose window is closed: its data file is read, never
// written. Throws what the load throws (ECorrupted, std::system_error).
void ExportCategory(uint8_t category, const std::string& path, TPartFacts* facts = nullptr);

struct TImportRow
{
    int64_t Line = 0;
    TRecordFields Fields;
    TFacts Facts;
    TImportColumns Given; // the columns whose cell is not blank (the key always)
    uint32_t Record = 0;  // which record of the import it goes into: rows of one key share it
    bool Merges = false;  // its key is in the list already or on an earlier row
};

// The rows of an import in file order. They stay in the pieces of the file they
// were read in at once (CsvFile.h), so that joining the pieces copies no row.
class TImportRows
{
public:
    template <bool Const> class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TImportRow;
        using difference_type = std::ptrdiff_t;
        using Rows = std::conditional_t<Const, const TImportRows, TImportRows>;
        using reference = std::conditional_t<Const, const TImportRow&, TImportRow&>;
        using pointer = std::conditional_t<Const, const TImportRow*, TImportRow*>;

        Iterator() = default;
        Iterator(Rows* rows, size_t piece, size_t row) : m_rows(rows), m_piece(piece), m_row(row) {}
        reference operator*() const { return m_rows->m_pieces[m_piece][m_row]; }
        pointer operator->() const { return &**this; }
        Iterator& operator++()
        {
            if (++m_row == m_rows->m_pieces[m_piece].size()) {
                ++m_piece;
                m_row = 0;
            }
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const
        {
            return m_piece == other.m_piece && m_row == other.m_row;
        }

    private:
        Rows* m_rows = nullptr;
        size_t m_piece = 0;
        size_t m_row = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const TImportRow& operator[](size_t i) const
    {
        const auto [piece, row] = Find(i);
        return m_pieces[piece][row];
    }
    TImportRow& operator[](size_t i)
    {
        const auto [piece, row] = Find(i);
        return m_pieces[piece][row];
    }
    iterator begin() { return {this, 0, 0}; }
    iterator end() { return {this, m_pieces.size(), 0}; }
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, m_pieces.size(), 0}; }

    // The rows of a piece, after those there.
    void Append(std::vector<TImportRow> rows)
    {
        if (rows.empty())
            return;
        m_firsts.push_back(m_size);
        m_size += rows.size();
        m_pieces.push_back(std::move(rows));
    }

private:
    // The piece that holds row i, and where in it.
    std::pair<size_t, size_t> Find(size_t i) const
    {
        if (i >= m_size)
            throw std::out_of_range("no import row " + std::to_string(i));
        // The last piece whose first row is at or before i.
        const auto first = std::upper_bound(m_firsts.begin(), m_firsts.end(), i) - 1;
        return {static_cast<size_t>(first - m_firsts.begin()), i - *first};
    }

    std::vector<std::vector<TImportRow>> m_pieces; // none empty
    std::vector<size_t> m_firsts;                  // the index of each piece's first row
    size_t m_size = 0;
};

// A record already in the category that rows of the file merge into, as it was.
struct TImportOriginal
{
    uint32_t Record = 0; // TImportRow::Record
    TRecordFields Fields;
};

struct TImportPreview
{
    uint8_t Category = 0;
    std::string Path;                       // the file read ("" for a text)
    char Separator = ',';                   // the one the file's header uses
    TImportRows Rows;                       // the rows to add, in file order
    std::vector<TImportOriginal> Originals; // by Record
    // The facts a part of the import has now (those that have any), when the
    // file has facts columns.
    std::vector<std::pair<uint32_t, TFacts>> OriginalFacts;
    int NewRecords = 0;                      // rows that make a new record
    int Merges = 0;                          // rows that add to a record
    std::vector<TCsvProblem> Refused;        // line, column and reason, by line
    std::vector<std::string> IgnoredColumns; // header names no column is called
    TImportColumns Columns;                  // the fields and facts the file gives
    bool PassesRecordLimit = false; // the import ends past RecordLimit (TMessage::RecordLimit)
};

// Checks the CSV file at `path` for an import into `category`, against `target`:
// the open window's list, or nullptr for the category's data file (read, never
// written), and against `facts` for the facts columns (nullptr: they are
// checked and left unused). Throws ECsvFile when the file is refused as a whole
// (cannot be read, not a regular file, larger than 64 MB, no header, no key
// column, a column named twice, more than ImportMaxRows rows) and what a load
// of the data file throws.
TImportPreview PreviewImport(const std::string& path, uint8_t category,
                             const TRecordList* target = nullptr, TPartFacts* facts = nullptr);
// The same for CSV text in memory, read within `limits` (the pieces it is read in
// at once among them).
TImportPreview PreviewImportText(std::string_view text, uint8_t category,
                                 const TRecordList* target = nullptr, TPartFacts* facts = nullptr,
                                 const TCsvLimits& limits = {});

// A blank cell of a row that merges keeps what the record holds, unless the user
// chose to clear its column: the columns of `clear` (fields) empty the record's
// field where their cell is blank. The columns that this choice can change: the
// ones a merge replaces, and the facts, where some row that merges into a
// record or a part's facts has a blank cell.
TImportColumns ClearableImportColumns(const TImportPreview& preview);

// A field that a row of the import replaces in a record that holds something
// there (a text not empty, a number not 0) with something else, as the CSV form
// writes both ("1/4 W, 2 W", "12", the text's bytes).
struct TImportReplacement
{
    int64_t Line = 0;
    std::string Key;    // the part, as the category shows it (4K70, BC547)
    std::string Column; // the column's name (Notes, Power, Voltage (V), Location, ...)
    std::string Old, New;
};
// Every such field, in file order, with the columns of `clear` cleared by
// their blank cells; a record that several rows merge into is followed row by
// row.
std::vector<TImportReplacement> ImportReplacements(const TImportPreview& preview,
                                                   const TImportColumns& clear = {});

struct TImportOutcome : TAddOutcome
{
    size_t FactsChanged = 0; // parts whose facts the import changed
    std::string FactsError;  // why the facts could not be saved ("" when they were)
};

// Applies a preview to the open window's list (its window shows the record at the
// cursor afterwards) or to the category's data file (load, change, atomic save),
// the columns of `clear` cleared by their blank cells; then the facts of the
// rows that were added to `facts` in one save (none when `facts` is nullptr). A
// failed facts save leaves the facts as they were and says why in FactsError;
// the records stay imported. Refused items index preview.Rows.
TImportOutcome ApplyImport(TRecordList& list, const TImportPreview& preview,
                           const TImportColumns& clear = {}, TPartFacts* facts = nullptr);
TImportOutcome ApplyImportToFile(const TImportPreview& preview, const TImportColumns& clear = {},
                                 TPartFacts* facts = nullptr);
