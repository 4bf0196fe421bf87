// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A board's parts list (bill of materials) as schematic programs and
// spreadsheets export it: CSV with a comma, semicolon or tab (found by
// CsvFile's DetectCsvSeparator), UTF-8 with or without its byte order mark or
// Windows-1252, lines above the header allowed (a title, a date).
//
// Columns are found by their header, ignoring letter case, blanks and the
// marks _ - . between words, in any order; the caller may name them instead.
// A line lists its designators one by one or grouped ("C103-C105,C109" is four
// parts, "R1 R2;R3" three); a missing quantity is the number of designators. A
// line is not placed when its do-not-place column says so (DNP, yes, x, 1,
// true) or DNP / DNF stands as a word in its value or notes.
//
// The whole file is refused, with a message naming the file, the line and the
// reason, when it cannot be read (a folder, a FIFO, larger than the limit),
// holds binary data, is UTF-16, has a line that CSV cannot read (an unclosed
// quote, a line of more than 64 KB) or no header. A line whose quantity or
// designators cannot be read is kept with its Problem, so that the check shows
// it as not understood.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A file refused as a whole; what() names the file (and line) and the reason.
class EPartsList : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr size_t PartsListMaxBytes = size_t{16} << 20;
inline constexpr size_t PartsListMaxLines = 20000;
// A range such as R1-R100000 is refused beyond this many parts.
inline constexpr size_t PartsRangeLimit = 10000;

enum class TPartsColumn : uint8_t {
    Designators,
    Value,
    Quantity,
    Footprint,
    DoNotPlace,
    PartNumber,
    Notes
};
inline constexpr size_t PartsColumnCount = 7;

// What each column is for, as the mapping shows it: "Designators", "Value" ...
std::string_view PartsColumnCaption(TPartsColumn column);

// The header field of each column (its position in the header), or -1.
struct TPartsColumns
{
    std::array<int, PartsColumnCount> Index{-1, -1, -1, -1, -1, -1, -1};
    int& operator[](TPartsColumn column) { return Index[static_cast<size_t>(column)]; }
    int operator[](TPartsColumn column) const { return Index[static_cast<size_t>(column)]; }
    bool Has(TPartsColumn column) const { return (*this)[column] >= 0; }
    bool operator==(const TPartsColumns&) const = default;
};

// The columns a user chose for a parts list, with the header they were chosen
// for: the header is the first line whose fields are `Header` exactly (lines
// above it are skipped, as a title above a found header is), or the first line
// that is not blank when `Header` is empty.
struct TPartsMapping
{
    std::vector<std::string> Header;
    TPartsColumns Columns;
};

// The columns a header names; each found by the first header field that has
// one of its names (Reference, References, Ref, Refs, Designator, Part ...).
TPartsColumns FindPartsColumns(const std::vector<std::string>& header);

struct TPartsLine
{
    int64_t Line = 0;               // in the file, from 1
    std::string Designators;        // as written
    std::vector<std::string> Parts; // one designator per part
    std::string Value;
    std::string Footprint;
    std::string PartNumber;
    std::string Notes;
    int Quantity = 0; // per board
    bool DoNotPlace = false;
    std::string Problem; // why it cannot be counted ("" when it can)
};

struct TPartsList
{
    std::string Path; // as given
    char Separator = ',';
    bool Windows1252 = false; // the file was no UTF-8 and was read as Windows-1252
    int64_t HeaderLine = 0;
    std::vector<std::string> Header;
    TPartsColumns Columns;
    std::vector<TPartsLine> Lines; // in file order, without blank lines
};

// The designators of `text` one by one. Sets `problem` (and returns what it
// could read) for a range that runs backwards, mixes letters or is too long.
std::vector<std::string> ExpandDesignators(std::string_view text, std::string& problem);

// The leading letters of a designator, upper case: "RV" of "rv12", "" of "12".
std::string DesignatorLetters(std::string_view designator);

// A line a header may be chosen from: its number in the file (from 1) and fields.
struct TPartsHeadLine
{
    int64_t Line = 0;
    std::vector<std::string> Fields;
};

// The first lines of the parts list at `path` that are not blank, at most
// `count`, split by the separator that gives the widest of them (a title above
// the header has fewer fields). Throws EPartsList when the file cannot be read
// or holds no text.
std::vector<TPartsHeadLine> ReadPartsListHead(const std::string& path, size_t count = 30);

// Reads the parts list at `path`; `mapping` replaces the columns the header
// names. Throws EPartsList.
TPartsList ReadPartsList(const std::string& path, const std::optional<TPartsMapping>& mapping = {});
// The same for bytes in memory; `name` stands for the file in messages.
TPartsList ReadPartsListBytes(std::string_view bytes, const std::string& name,
                              const std::optional<TPartsMapping>& mapping = {});
