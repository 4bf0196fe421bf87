// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The part facts: where a part is kept, how many of it the workshop wants to have
// at least, and its datasheet. They live in Parts.csv in the data folder (the
// working directory, beside the data files), one row per part that has any, as
// UTF-8 CSV with the header Category,Part,Location,Minimum,Datasheet:
//
//   Category   the category's caption ("Fixed Resistors")
//   Part       the key as the category shows it (a value in the category's
//              notation: 4K70); read with the shopping list's rules, so 4700r is
//              4K70 in Fixed Resistors and 74hc00 is 74HC00
//   Location   free text on one line ("Drawer 2"); empty: no location
//   Minimum    0..32767; empty: 0
//   Datasheet  a URL or a file path; empty: none
//
// The data files never change because of this file. A part without a row has no
// location, minimum 0 and no link; a row whose facts are all empty is not kept.
//
// TPartFacts is plain C++ and knows no window. It reads the file at first use and
// saves the whole file atomically after every change, on the side table
// (SideTable.h: damaged files, backups, a file changed by another program). A
// change whose save fails is taken back and throws EErro: the facts and the file
// stay as they were. Before every change the file is read again if another
// program changed it; ReadAgain() then says so, for the window's status line.

#include "store/SideTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

class TRecordList;

inline constexpr const char* PartFactsFileName = "Parts.csv";
inline constexpr int PartMinimumMax = 32767;
// The bytes a location and a datasheet link may hold.
inline constexpr size_t LocationLimit = 100;
inline constexpr size_t DatasheetLimit = 2048;
// A longer file is read up to here (the rest is reported and kept in the backup).
inline constexpr size_t PartFactsMaxRows = 200000;

// A part of a category by its key: the key text (kinds 1, 3, 6, 7, letters in
// upper case as the key fields fold them) or the value code (kinds 2, 4, 5).
struct TPartKey
{
    uint8_t Category = 0;
    std::string Key;
    int16_t Code = 0;

    auto operator<=>(const TPartKey&) const = default;
};

// The key of a record of `category` from its stored key text (kinds 1, 3, 6, 7;
// folded to upper case) or its value code (kinds 2, 4, 5; as NormalValueCode
// gives it, so that a code with trailing zeros finds its value's row).
TPartKey PartKeyOfText(uint8_t category, std::string_view keyText);
TPartKey PartKeyOfCode(uint8_t category, int16_t code);
// The key of the record at `index` of `list` (its category is list.CategoryIndex).
TPartKey PartKeyOfRecord(const TRecordList& list, int index);
// The key of what a user typed or a file holds ("4700r"), checked as the shopping
// list checks it; false (and `reason` says why) when it is no part of the category.
bool ParsePartKey(uint8_t category, std::string_view text, TPartKey& key, std::string& reason);
// The part as the category shows it: the key text, or the code in its notation.
std::string ShownPart(const TPartKey& key);
// The part a side-table row names in its fields `categoryColumn` (a caption) and
// `partColumn` (the part as ParsePartKey reads it), or the problem with them.
std::optional<TSideRowProblem> ReadPartFields(const std::vector<std::string>& fields,
                                              int categoryColumn, int partColumn, TPartKey& key);

struct TFacts
{
    std::string Location;
    int16_t Minimum = 0;
    std::string Datasheet;

    bool Empty() const { return Location.empty() && Minimum == 0 && Datasheet.empty(); }
    bool operator==(const TFacts&) const = default;
};

struct TPartFactsRow
{
    TPartKey Part;
    TFacts Facts;
};

// Where each part's row is among `rows`: open addressing over the rows'
// positions, one 8-byte slot per place and none per part, so that a lookup
// reads one slot and then the row (a node per part would be a cache miss or
// two more for every record shown). The index holds no rows of its own: every
// call is given the rows it indexes.
class TPartRowIndex
{
public:
    void Clear();
    // Indexes every row of `rows` (their parts are all different).
    void Rebuild(const std::vector<TPartFactsRow>& rows);
    // Indexes the last row of `rows`, whose part has no row before it; every
    // row before it is indexed.
    void AddLast(const std::vector<TPartFactsRow>& rows);
    // The position of `part`'s row in `rows`, or -1.
    ptrdiff_t Find(const TPartKey& part, const std::vector<TPartFactsRow>& rows) const;

private:
    void Place(uint64_t hash, size_t position);

    // The low 32 bits of the part's hash and, above them, its row's position
    // + 1; 0: an empty place. Twice as many places as rows, at least.
    std::vector<uint64_t> m_slots;
    unsigned m_shift = 64; // 64 - log2(places)
};

struct TLocationCount
{
    std::string Location;
    size_t Parts = 0;
};

// A part whose amount is below its minimum.
struct TShortage
{
    TPartKey Part;
    int Amount = 0;  // what the category holds (0 when it has no record of the part)
    int Minimum = 0; // the part's minimum
    int Missing() const { return Minimum - Amount; }
};

// `facts` as TPartFacts keeps them, blanks at either end of the texts dropped;
// std::invalid_argument with the reason when they cannot be kept: a location of
// more than LocationLimit bytes or with a control character, a minimum outside
// 0..32767, a datasheet link of more than DatasheetLimit bytes or not on one line.
TFacts CheckedFacts(const TFacts& facts);

// Natural order of location names: runs of digits compare as numbers (Drawer 2
// before Drawer 10), the rest as text without regard to ASCII letter case; equal
// so far, the byte order decides. Negative, zero or positive as strcmp.
int CompareLocations(std::string_view a, std::string_view b);

class TPartFacts
{
public:
    // `path`: the file; by default Parts.csv in the working directory.
    explicit TPartFacts(std::string path = PartFactsFileName);

    // Reads the file (again). Never throws for what the file holds: see LoadReport.
    const TSideTableReport& Load();
    bool Loaded() const { return m_table.Loaded(); }
    const TSideTableReport& LoadReport() const { return m_table.Report(); }
    const std::string& Path() const { return m_table.Path(); }
    // The backup the last save made, as an absolute path ("" when it made none).
    const std::string& LastBackupPath() const { return m_table.LastBackupPath(); }
    // True when the last change found the file changed by another program and
    // read it again before it was applied.
    bool ReadAgain() const { return m_readAgain; }
    // Reads the file again when another program put another version there since
    // it was read or saved, so that what is shown is what the file holds (asked
    // when a window that shows facts becomes active). A version that cannot be
    // read as a file leaves the rows as they were. True when the rows were read
    // again.
    bool ReadIfChanged();
    // How many times the file has been read, to tell of each reading once.
    uint64_t Readings() const { return m_readings; }

    // Every row, in file order (new parts at the end).
    const std::vector<TPartFactsRow>& Rows();

    // The facts of `part`: empty ones when it has no row.
    TFacts Facts(const TPartKey& part);

    // Checks `facts` (std::invalid_argument with the reason): a location of at
    // most LocationLimit bytes without control characters (blanks at either end
    // dropped), a minimum 0..32767, a datasheet of at most DatasheetLimit bytes
    // on one line. Then sets them as the part's facts; empty facts remove its
    // row. Saves (EErro when it cannot: nothing changed). Setting the facts a
    // part already has changes and saves nothing.
    void SetFacts(const TPartKey& part, const TFacts& facts);
    // The same for many parts (an import) in one save: every one is checked
    // first, and nothing changes when one is refused. Returns how many parts
    // changed.
    size_t SetFactsOfParts(const std::vector<TPartFactsRow>& rows);
    // Removes the rows of `parts` (a record deleted for good) in one save.
    void RemoveParts(const std::vector<TPartKey>& parts);

    // Every location in use with its number of parts, in natural order; parts
    // without a location are not counted here.
    std::vector<TLocationCount> Locations();
    // The rows of the parts at `location` ("" for parts with facts but none), in
    // category order, then by key.
    std::vector<TPartFactsRow> PartsAt(std::string_view location);
    // Every part at `from` goes to `to` (checked as a location; "" takes the
    // location away). Returns how many parts moved.
    size_t RenameLocation(std::string_view from, std::string_view to);
    // Puts `parts` at `location` (checked as a location); a part without a row
    // gets one. Returns how many parts changed.
    size_t MoveToLocation(const std::vector<TPartKey>& parts, std::string_view location);

    // The parts of `list`'s category whose amount is below their minimum: every
    // row of the category with a minimum, the amount from the list's record of
    // the part (0 when it has none). In the order of the rows.
    std::vector<TShortage> BelowMinimum(const TRecordList& list);

private:
    void EnsureLoaded();
    // Before a change: reads the file again when another program changed it.
    void Refresh();
    // Reads the file again; when it cannot be read as a file, the rows stay as
    // they were and a change fails at its save. True when the rows were read.
    bool ReadKeepingRows();
    void Save();
    // Runs `change` on the rows, then saves; a failed save puts the rows back.
    template <typename Change> void Commit(Change change);
    void Reindex();

    TSideTable m_table;
    std::vector<TPartFactsRow> m_rows;
    TPartRowIndex m_index;
    bool m_readAgain = false;
    uint64_t m_readings = 0;
};
