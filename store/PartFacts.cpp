// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/PartFacts.h"

#include "store/Categories.h"
#include "store/PartCheck.h"
#include "store/RecordList.h"
#include "store/ValueCodec.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

// Keeps the location, minimum and datasheet of parts in a side table on disk, with the rows in
// memory and a hash index from part to row position. Readers load the table on first use. Changes
// are checked first, then go through Refresh and Commit, which edits the rows, drops empty ones,
// saves, and puts the old rows back if saving throws. Because the index holds positions, a row
// appended needs AddLast, and erasing or replacing rows needs Reindex.
enum Column : int { ColCategory, ColPart, ColLocation, ColMinimum, ColDatasheet };

TSideTableLayout Layout()
{
    // The captions stand in the order of Column, and Save writes its fields in that order too; the
    // three must change together.
    return {{"Category", "Part", "Location", "Minimum", "Datasheet"}, 2, PartFactsMaxRows};
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Folding to upper case also fixes where punctuation sorts: '_' (0x5F) comes after 'A' to 'Z', but
// would come before the letters if they were folded to lower case.
char FoldAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Line breaks are left in place on purpose of the later check: a location ending in one still
// reaches HasControl and is refused.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool HasControl(std::string_view text)
{
    // Without the cast, bytes of accented letters would be negative where char is signed and would
    // count as control characters.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

} // namespace

// Folds the text as CheckPartKey does, so that a key made from any letter case finds the same row.
// The code stays 0 for such parts.
TPartKey PartKeyOfText(uint8_t category, std::string_view keyText)
{
    return {category, UpperCaseText(keyText), 0};
}

TPartKey PartKeyOfCode(uint8_t category, int16_t code)
{
    // A value has one key, however its record's code was assembled.
    return {category, {}, NormalValueCode(code)};
}

TPartKey PartKeyOfRecord(const TRecordList& list, int index)
{
    const TRecord& record = list.Items(index);
    return list.Info().KeyIsValue() ? PartKeyOfCode(list.CategoryIndex, record.KeyValue())
                                    : PartKeyOfText(list.CategoryIndex, record.KeyText());
}

// On failure only `reason` is set and `key` keeps its old value.
bool ParsePartKey(uint8_t category, std::string_view text, TPartKey& key, std::string& reason)
{
    if (text.empty()) {
        reason = "is empty";
        return false;
    }
    // The stored limit is used so that a name longer than the typing limit, but valid in a record,
    // can still be referred to.
    const TPartCheck check = CheckPart(category, text, TPartLimit::Stored);
    if (!check.Ok) {
        reason = check.Reason;
        return false;
    }
    // The half that the category does not use keeps its default (empty text or code 0), so
    // comparing whole keys works for both sorts.
    key = {category, check.Key, check.Code};
    return true;
}

std::string ShownPart(const TPartKey& key)
{
    return CategoryHasValueKey(key.Category)
               ? ValueCodeToStr(key.Code, CategoryNotation(key.Category))
               : key.Key;
}

// Returns nullopt when the key was read, otherwise the problem with the column it belongs to. The
// columns are parameters, so the caller's table may place them where it likes; a row too short for
// them makes at() throw.
std::optional<TSideRowProblem> ReadPartFields(const std::vector<std::string>& fields,
                                              int categoryColumn, int partColumn, TPartKey& key)
{
    const std::string& caption = fields.at(static_cast<size_t>(categoryColumn));
    const std::string& part = fields.at(static_cast<size_t>(partColumn));
    uint8_t category = 0;
    if (!CategoryOfCaption(caption, category))
        return TSideRowProblem{categoryColumn, "no category is called \"" + caption + "\""};
    if (part.empty())
        return TSideRowProblem{partColumn, "the part is empty"};
    std::string reason;
    if (!ParsePartKey(category, part, key, reason))
        return TSideRowProblem{partColumn, "\"" + part + "\" " + reason};
    return std::nullopt;
}

// Orders locations as a person would, comparing runs of digits as numbers and other characters
// without ASCII letter case. "A2" comes before "A10": after the equal letters, the numbers "2" and
// "10" differ in length, and the shorter is smaller. Numbers are never converted, so a run of
// digits of any length cannot overflow.
int CompareLocations(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Two numbers: without their leading zeros, the longer is the larger.
            size_t endA = i, endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            size_t startA = i, startB = j;
            // The last digit is kept even when it is a zero, so "000" becomes "0" and not an empty
            // number.
            while (startA + 1 < endA && a[startA] == '0')
                ++startA;
            while (startB + 1 < endB && b[startB] == '0')
                ++startB;
            const std::string_view numberA = a.substr(startA, endA - startA);
            const std::string_view numberB = b.substr(startB, endB - startB);
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size() ? -1 : 1;
            // At equal length, comparing the digits as text gives their numeric order.
            if (const int order = numberA.compare(numberB); order != 0)
                return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const char x = FoldAscii(a[i]), y = FoldAscii(b[j]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        ++i;
        ++j;
    }
    // One text ran out while all before it was equal; the shorter goes first.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Texts such as "A01" and "A1" are equal up to here. Comparing the raw bytes breaks the tie,
    // "A01" first, so 0 is returned for identical texts only.
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

namespace {
// Spreads a hash's bits over the high end, where a place is taken from.
constexpr uint64_t Spread = 0x9E3779B97F4A7C15ULL;
// The low half of a slot, which holds part of the hash.
constexpr uint64_t TagBits = 0xFFFFFFFFULL;

uint64_t HashOf(const TPartKey& part)
{
    // The cast keeps a negative code from spreading its sign bits over the category: category 3
    // with code -1 gives 0x3FFFF.
    const uint64_t small = (uint64_t{part.Category} << 16) | static_cast<uint16_t>(part.Code);
    return std::hash<std::string>{}(part.Key) ^ (small * Spread);
}
} // namespace

// A shift of 64 is not valid on a 64-bit number, so an empty table must not be probed: Find
// returns early, and AddLast rebuilds first.
void TPartRowIndex::Clear()
{
    m_slots.clear();
    m_shift = 64;
}

// Puts a position into the first free slot from the hash's place onwards, wrapping at the end. The
// loop ends only because the callers keep at least half the slots free.
void TPartRowIndex::Place(uint64_t hash, size_t position)
{
    const size_t mask = m_slots.size() - 1;
    // The top bits of the product choose the place: with 16 slots the shift is 60, leaving 0 to
    // 15.
    size_t at = static_cast<size_t>((hash * Spread) >> m_shift);
    while (m_slots[at] != 0)
        at = (at + 1) & mask;
    // The upper half holds the position plus one, so that row 0 does not look like a free slot;
    // the lower half holds the hash's tag.
    m_slots[at] = (uint64_t{position + 1} << 32) | (hash & TagBits);
}

void TPartRowIndex::Rebuild(const std::vector<TPartFactsRow>& rows)
{
    unsigned bits = 4;
    // The size is a power of two, as the mask requires, and at least twice the rows: 9 rows need
    // 18 slots and get 32, with a shift of 59.
    while ((size_t{1} << bits) < 2 * rows.size())
        ++bits;
    m_slots.assign(size_t{1} << bits, 0);
    m_shift = 64 - bits;
    for (size_t i = 0; i < rows.size(); ++i)
        Place(HashOf(rows[i].Part), i);
}

// Expects the new row to be at the end of `rows` already and all earlier ones to be indexed. Eight
// rows fill half of 16 slots; the ninth makes 18 > 16 and causes a rebuild.
void TPartRowIndex::AddLast(const std::vector<TPartFactsRow>& rows)
{
    if (2 * rows.size() > m_slots.size())
        Rebuild(rows);
    else
        Place(HashOf(rows.back().Part), rows.size() - 1);
}

// Returns the row's position, or -1. `rows` must be the very rows the index was built from, since
// only positions are stored.
ptrdiff_t TPartRowIndex::Find(const TPartKey& part, const std::vector<TPartFactsRow>& rows) const
{
    if (m_slots.empty())
        return -1;
    const uint64_t hash = HashOf(part);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = static_cast<size_t>((hash * Spread) >> m_shift);; at = (at + 1) & mask) {
        const uint64_t slot = m_slots[at];
        // Place would have used this free slot, so the part cannot stand further on.
        if (slot == 0)
            return -1;
        // The tag spares most key comparisons, but different parts can share one, so the row
        // itself decides.
        if ((slot & TagBits) == (hash & TagBits)) {
            const size_t position = static_cast<size_t>(slot >> 32) - 1;
            if (rows[position].Part == part)
                return static_cast<ptrdiff_t>(position);
        }
    }
}

TPartFacts::TPartFacts(std::string path) : m_table(std::move(path), Layout())
{
}

const TSideTableReport& TPartFacts::Load()
{
    ++m_readings;
    // Runs parallel to m_rows, which lets a duplicate name the line of the row it repeats; both
    // must grow and be cleared together.
    std::vector<int64_t> lines; // the line each row came from
    auto clear = [&] {
        m_rows.clear();
        m_index.Clear();
        lines.clear();
    };
    auto reader = [&](int64_t line,
                      std::vector<std::string>& fields) -> std::optional<TSideRowProblem> {
        TPartFactsRow row;
        if (auto problem = ReadPartFields(fields, ColCategory, ColPart, row.Part))
            return problem;
        // A blank minimum is taken as 0, while other text that is not a number in range makes the
        // row a problem.
        int minimum = 0;
        if (!Trimmed(fields[ColMinimum]).empty() &&
            !ParseWholeNumber(fields[ColMinimum], 0, PartMinimumMax, minimum))
            return TSideRowProblem{ColMinimum,
                                   "\"" + fields[ColMinimum] + "\" is no minimum from 0 to 32767"};
        row.Facts.Location = Trimmed(fields[ColLocation]);
        row.Facts.Minimum = static_cast<int16_t>(minimum);
        row.Facts.Datasheet = Trimmed(fields[ColDatasheet]);
        if (row.Facts.Empty())
            return std::nullopt; // nothing to keep: the next save leaves it out
        // The first row of a part wins. Rows without facts have left before this test, so they
        // neither count as duplicates nor block a later row.
        if (const ptrdiff_t same = m_index.Find(row.Part, m_rows); same >= 0)
            return TSideRowProblem{ColPart, "the same part as line " +
                                                std::to_string(lines[size_t(same)]) +
                                                ", whose facts are kept"};
        lines.push_back(line);
        m_rows.push_back(std::move(row));
        // Indexed at once, so that the next line can be checked against this one.
        m_index.AddLast(m_rows);
        return std::nullopt;
    };
    return m_table.Read(clear, reader);
}

void TPartFacts::EnsureLoaded()
{
    if (!m_table.Loaded())
        Load();
}

// Called before each change, so that the edit starts from the rows now on disk. Positions found
// earlier are stale afterwards. m_readAgain becomes true only when a changed file was read
// successfully, not for the first load.
void TPartFacts::Refresh()
{
    EnsureLoaded();
    m_readAgain = m_table.ChangedOnDisk() && ReadKeepingRows();
}

bool TPartFacts::ReadIfChanged()
{
    // Not read yet: the first use reads it.
    return m_table.Loaded() && m_table.OtherVersionOnDisk() && ReadKeepingRows();
}

// Reads the file again but keeps the present rows when it turns out unreadable; true means the new
// rows are in place.
bool TPartFacts::ReadKeepingRows()
{
    // Copied beforehand because Load's clear step empties the rows and the index.
    std::vector<TPartFactsRow> before = m_rows;
    Load();
    if (!m_table.Unreadable())
        return true;
    m_rows = std::move(before);
    Reindex();
    return false;
}

// The reference is to the live rows, so a later change or reading alters what the caller sees.
const std::vector<TPartFactsRow>& TPartFacts::Rows()
{
    EnsureLoaded();
    return m_rows;
}

// A part without a row gets default facts; the answer is a copy.
TFacts TPartFacts::Facts(const TPartKey& part)
{
    EnsureLoaded();
    const ptrdiff_t found = m_index.Find(part, m_rows);
    return found < 0 ? TFacts{} : m_rows[size_t(found)].Facts;
}

void TPartFacts::Reindex()
{
    m_index.Rebuild(m_rows);
}

void TPartFacts::Save()
{
    m_table.Save(m_table.Text([&](TCsvWriter& writer) {
        for (const TPartFactsRow& row : m_rows) {
            writer.Field(Categories.at(row.Part.Category).Name);
            // Writes the shown form, which ReadPartFields parses back into the same sort of key on
            // loading.
            writer.Field(ShownPart(row.Part));
            writer.Field(row.Facts.Location);
            writer.Field(std::to_string(row.Facts.Minimum));
            writer.Field(row.Facts.Datasheet);
            writer.EndRecord();
        }
    }));
}

// Runs `change` on the rows and saves if it returns true. When it returns false nothing is saved
// or restored, so it must then have left the rows as they were. It may append rows or blank their
// facts but must not erase any, since that would shift the positions it looks up.
template <typename Change> void TPartFacts::Commit(Change change)
{
    std::vector<TPartFactsRow> rows = m_rows;
    if (!change())
        return;
    // Rows whose facts became empty are not kept.
    std::erase_if(m_rows, [](const TPartFactsRow& row) { return row.Facts.Empty(); });
    // Erasing has moved the rows behind the gap, so the positions are made anew.
    Reindex();
    try {
        Save();
    } catch (...) {
        // Memory must not claim what the file does not hold: the old rows return, and the caller
        // gets the exception.
        m_rows = std::move(rows);
        Reindex();
        throw;
    }
}

namespace {
// Returns the trimmed location or throws std::invalid_argument. Blanks around it do not count
// towards the limit, and an empty location is allowed.
std::string CheckedLocation(std::string_view location)
{
    location = Trimmed(location);
    if (location.size() > LocationLimit)
        throw std::invalid_argument("the location is longer than " + std::to_string(LocationLimit) +
                                    " bytes");
    if (HasControl(location))
        throw std::invalid_argument("the location holds a line break or a control character");
    return std::string(location);
}
} // namespace

// Returns a trimmed copy that can be stored, or throws std::invalid_argument with a text naming
// the field at fault.
TFacts CheckedFacts(const TFacts& facts)
{
    TFacts checked;
    checked.Location = CheckedLocation(facts.Location);
    if (facts.Minimum < 0 || facts.Minimum > PartMinimumMax)
        throw std::invalid_argument("the minimum must be from 0 to 32767");
    checked.Minimum = facts.Minimum;
    const std::string_view datasheet = Trimmed(facts.Datasheet);
    if (datasheet.size() > DatasheetLimit)
        throw std::invalid_argument("the datasheet link is longer than " +
                                    std::to_string(DatasheetLimit) + " bytes");
    if (HasControl(datasheet))
        throw std::invalid_argument("the datasheet link holds a line break or a control character");
    checked.Datasheet = datasheet;
    return checked;
}

void TPartFacts::SetFacts(const TPartKey& part, const TFacts& facts)
{
    SetFactsOfParts({{part, facts}});
}

// Returns how many changes were made. With two entries for one new part, at A1 and then B2, the
// first adds a row and the second finds and overwrites it, so the count is 2 and B2 stays.
size_t TPartFacts::SetFactsOfParts(const std::vector<TPartFactsRow>& rows)
{
    std::vector<TPartFactsRow> checked;
    checked.reserve(rows.size());
    // All entries are checked before the rows are touched, so one bad entry leaves everything
    // unchanged.
    for (const TPartFactsRow& row : rows) {
        CategoryHasValueKey(row.Part.Category); // std::out_of_range for no category
        checked.push_back({row.Part, CheckedFacts(row.Facts)});
    }
    Refresh();
    size_t changed = 0;
    Commit([&] {
        for (TPartFactsRow& row : checked) {
            const ptrdiff_t found = m_index.Find(row.Part, m_rows);
            if (found < 0) {
                // Empty facts for a part without a row mean nothing to store and no save.
                if (row.Facts.Empty())
                    continue;
                m_rows.push_back(std::move(row));
                m_index.AddLast(m_rows);
            } else if (m_rows[size_t(found)].Facts != row.Facts) {
                // If the new facts are empty, this counts as a change and Commit then drops the
                // row.
                m_rows[size_t(found)].Facts = std::move(row.Facts);
            } else {
                continue;
            }
            ++changed;
        }
        return changed > 0;
    });
    return changed;
}

void TPartFacts::RemoveParts(const std::vector<TPartKey>& parts)
{
    Refresh();
    Commit([&] {
        bool changed = false;
        for (const TPartKey& part : parts) {
            const ptrdiff_t found = m_index.Find(part, m_rows);
            if (found >= 0 && !m_rows[size_t(found)].Facts.Empty()) {
                // Blanked instead of erased, so the positions in the index hold for the remaining
                // parts; Commit removes the row.
                m_rows[size_t(found)].Facts = {};
                changed = true;
            }
        }
        return changed;
    });
}

// Counts the parts at each location. Locations are grouped by exact text, so "a1" and "A1" are
// listed apart.
std::vector<TLocationCount> TPartFacts::Locations()
{
    EnsureLoaded();
    std::map<std::string, size_t> counts;
    for (const TPartFactsRow& row : m_rows)
        if (!row.Facts.Location.empty())
            ++counts[row.Facts.Location];
    std::vector<TLocationCount> locations;
    locations.reserve(counts.size());
    for (auto& [location, parts] : counts)
        locations.push_back({location, parts});
    // The map delivers plain byte order, with "A10" before "A2"; this puts "A2" first.
    std::sort(locations.begin(), locations.end(),
              [](const TLocationCount& a, const TLocationCount& b) {
                  return CompareLocations(a.Location, b.Location) < 0;
              });
    return locations;
}

// Matches the location exactly, letter case included. An empty location gives the parts that have
// a minimum or a datasheet but no place.
std::vector<TPartFactsRow> TPartFacts::PartsAt(std::string_view location)
{
    EnsureLoaded();
    std::vector<TPartFactsRow> parts;
    for (const TPartFactsRow& row : m_rows)
        if (row.Facts.Location == location)
            parts.push_back(row);
    std::sort(parts.begin(), parts.end(),
              [](const TPartFactsRow& a, const TPartFactsRow& b) { return a.Part < b.Part; });
    return parts;
}

size_t TPartFacts::RenameLocation(std::string_view from, std::string_view to)
{
    // Checked first, so that a bad name throws before anything is read or changed.
    const std::string target = CheckedLocation(to);
    Refresh();
    size_t moved = 0;
    Commit([&] {
        for (TPartFactsRow& row : m_rows) {
            // Without the test for an empty `from`, all parts lacking a location would be moved to
            // the target.
            if (row.Facts.Location == from && !from.empty() && row.Facts.Location != target) {
                row.Facts.Location = target;
                ++moved;
            }
        }
        return moved > 0;
    });
    return moved;
}

// Sets the location of each part and returns the number of changes. An empty location takes the
// parts out of their place, and a row left without other facts is dropped by Commit.
size_t TPartFacts::MoveToLocation(const std::vector<TPartKey>& parts, std::string_view location)
{
    const std::string target = CheckedLocation(location);
    for (const TPartKey& part : parts)
        CategoryHasValueKey(part.Category); // std::out_of_range for no category
    Refresh();
    size_t moved = 0;
    Commit([&] {
        for (const TPartKey& part : parts) {
            const ptrdiff_t found = m_index.Find(part, m_rows);
            if (found < 0) {
                if (target.empty())
                    continue;
                // A part without a row gets one with minimum 0 and no datasheet.
                m_rows.push_back({part, {target, 0, {}}});
                m_index.AddLast(m_rows);
                ++moved;
            } else if (m_rows[size_t(found)].Facts.Location != target) {
                m_rows[size_t(found)].Facts.Location = target;
                ++moved;
            }
        }
        return moved > 0;
    });
    return moved;
}

std::vector<TShortage> TPartFacts::BelowMinimum(const TRecordList& list)
{
    EnsureLoaded();
    std::vector<TShortage> shortages;
    const uint8_t category = list.CategoryIndex;
    // A list without amounts cannot run short.
    if (!list.Info().Has(Field::Amount))
        return shortages;
    for (const TPartFactsRow& row : m_rows) {
        if (row.Part.Category != category || row.Facts.Minimum <= 0)
            continue;
        // Stays 0 when the list has no record of the part, so a part with minimum 5 and no record
        // is reported as 0 of 5.
        int amount = 0;
        int16_t index = 0;
        if (list.SearchKey({row.Part.Key, row.Part.Code}, index))
            amount = list.Items(index).Number(Field::Amount);
        // Having exactly the minimum is enough: 5 of 5 is no shortage, 4 of 5 is.
        if (amount < row.Facts.Minimum)
            shortages.push_back({row.Part, amount, row.Facts.Minimum});
    }
    return shortages;
}
