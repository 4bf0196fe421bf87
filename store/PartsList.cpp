// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/PartsList.h"

#include "store/CsvFile.h"
#include "store/PosixFile.h"
#include "store/TextBytes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

namespace {

// Plain range tests keep the answer independent of the locale, and a byte of a UTF-8 sequence,
// which may be a negative char, simply counts as no letter.
bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The result is a view into `text`, so it lives no longer than the text it was cut from. Text of
// blanks alone gives an empty view.
std::string_view Trimmed(std::string_view text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// A header name as it is compared: lower case, without blanks and the marks
// that join words ("Quantity Per PCB", "quantity_per_pcb" -> "quantityperpcb").
std::string HeaderWord(std::string_view name)
{
    std::string word;
    for (const char c : name) {
        if (c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.')
            continue;
        // Bytes outside A to Z pass through unchanged, so a header in another alphabet stays
        // intact but keeps its letter case.
        word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return word;
}

struct TColumnNames
{
    TPartsColumn Column;
    std::string_view Caption;
    std::vector<std::string_view> Names; // as HeaderWord gives them, first preferred
};

// The entries are built once, on the first call, and FindPartsColumns walks them in this order: a
// name listed under two columns would go to the earlier entry. New names must be written as
// HeaderWord returns them ("qtyperpcb", not "Qty Per PCB"), or they can never match.
const std::vector<TColumnNames>& ColumnNames()
{
    static const std::vector<TColumnNames> names = {
        {TPartsColumn::Designators,
         "Designators",
         {"reference", "references", "ref", "refs", "designator", "designators", "refdes",
          "referencedesignator", "referencedesignators", "part", "parts"}},
        {TPartsColumn::Value, "Value", {"value", "val", "values", "comment"}},
        {TPartsColumn::Quantity,
         "Quantity",
         {"qty", "quantity", "quantityperpcb", "qtyperpcb", "qtyperboard", "count", "qnty"}},
        {TPartsColumn::Footprint, "Footprint", {"footprint", "package", "pcbfootprint", "case"}},
        {TPartsColumn::DoNotPlace,
         "Do not place",
         {"dnp", "donotpopulate", "donotplace", "dnf", "notfitted"}},
        {TPartsColumn::PartNumber,
         "Part number",
         {"mpn", "partnumber", "manufacturerpartnumber", "mfrpartnumber", "mfgpartnumber",
          "manufacturerpn", "mfrpn", "mfr#"}},
        {TPartsColumn::Notes, "Notes", {"notes", "note", "remarks", "remark"}},
    };
    return names;
}

// The whole cell has to be one of the words, in any letter case; "0", "no" or a longer remark
// leaves the part placed. An empty cell does too, and so does a list without the column, because
// Field gives "" for it.
bool SaysDoNotPlace(std::string_view cell)
{
    std::string word(Trimmed(cell));
    std::transform(word.begin(), word.end(), word.begin(), Upper);
    static constexpr std::array<std::string_view, 10> Yes = {
        "DNP", "DNF", "YES", "Y", "X", "1", "TRUE", "*", "DO NOT PLACE", "NOT FITTED"};
    return std::find(Yes.begin(), Yes.end(), word) != Yes.end();
}

// A whole number of pieces: digits, "3.0" and "3,0" as a spreadsheet writes them.
std::optional<int> Quantity(std::string_view text)
{
    size_t digits = 0;
    while (digits < text.size() && IsDigit(text[digits]))
        ++digits;
    // Five digits at most keep std::stoi below from overflowing. Leading zeros count as digits, so
    // "000012" is refused.
    if (digits == 0 || digits > 5)
        return std::nullopt;
    std::string_view rest = text.substr(digits);
    if (!rest.empty()) {
        if (rest.front() != '.' && rest.front() != ',')
            return std::nullopt;
        rest.remove_prefix(1);
        // Only zeros may follow the mark: "3.0" leaves "0" and gives 3, while "2.5" leaves "5" and
        // is no whole number.
        if (rest.find_first_not_of('0') != std::string_view::npos)
            return std::nullopt;
    }
    const int number = std::stoi(std::string(text.substr(0, digits)));
    if (number > 32767)
        return std::nullopt;
    return number;
}

// The line of the file that byte `at` lies on, from 1.
int64_t LineOf(std::string_view bytes, size_t at)
{
    int64_t line = 1;
    for (size_t i = 0; i < at && i < bytes.size(); ++i) {
        // LF, CR LF and a lone CR each end a line.
        const bool loneCr = bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n');
        if (bytes[i] == '\n' || loneCr)
            ++line;
    }
    return line;
}

std::string Where(const std::string& name, int64_t line)
{
    return name + ", line " + std::to_string(line) + ": ";
}

// The bytes as UTF-8 text, or EPartsList for what is no text.
std::string CheckedText(std::string_view bytes, const std::string& name, bool& windows1252)
{
    // Tested before the control bytes, because UTF-16 text is full of zero bytes and would
    // otherwise be reported as binary data.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        throw EPartsList(name + ": the file is UTF-16 text; save it as UTF-8 (or CSV) again");
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x20 && b != '\t' && b != '\r' && b != '\n')
            throw EPartsList(Where(name, LineOf(bytes, i)) + "the file holds binary data (byte " +
                             std::to_string(b) + "), it is no parts list");
    }
    // The choice is made for the file as a whole: one invalid sequence anywhere has all of it
    // converted. Plain ASCII is valid UTF-8 and does not set the flag.
    windows1252 = !IsValidUtf8(bytes);
    return windows1252 ? StoredTextToUtf8(bytes) : std::string(bytes);
}

// A column the header lacks (index -1) and a row too short to reach the column both give "", so
// callers cannot tell either from an empty cell.
std::string Field(const std::vector<std::string>& fields, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= fields.size())
        return {};
    return std::string(Trimmed(fields[static_cast<size_t>(index)]));
}

// A header must say how many (designators or a quantity) and what (a value or a part number).
// "Qty,MPN" will do, "Reference,Footprint" will not. ReadRecords applies this only to columns
// found by name, not to a caller's mapping.
bool Usable(const TPartsColumns& columns)
{
    return (columns.Has(TPartsColumn::Designators) || columns.Has(TPartsColumn::Quantity)) &&
           (columns.Has(TPartsColumn::Value) || columns.Has(TPartsColumn::PartNumber));
}

// "DNP" or "DNF" in a value or a note marks a part not to be placed.
constexpr std::array<std::string_view, 2> DoNotPlaceWords = {"DNP", "DNF"};

TPartsLine ReadLine(int64_t number, const std::vector<std::string>& fields,
                    const TPartsColumns& columns)
{
    TPartsLine line;
    line.Line = number;
    line.Designators = Field(fields, columns[TPartsColumn::Designators]);
    line.Value = Field(fields, columns[TPartsColumn::Value]);
    line.Footprint = Field(fields, columns[TPartsColumn::Footprint]);
    line.PartNumber = Field(fields, columns[TPartsColumn::PartNumber]);
    line.Notes = Field(fields, columns[TPartsColumn::Notes]);
    // Expanded before the quantity is read, for two reasons: the number of parts stands in for a
    // missing quantity, and a designator problem found here is kept in preference to a quantity
    // problem below.
    line.Parts = ExpandDesignators(line.Designators, line.Problem);
    line.DoNotPlace = SaysDoNotPlace(Field(fields, columns[TPartsColumn::DoNotPlace])) ||
                      HasAnyWord(line.Value, DoNotPlaceWords) ||
                      HasAnyWord(line.Notes, DoNotPlaceWords);
    const std::string quantity = Field(fields, columns[TPartsColumn::Quantity]);
    if (quantity.empty()) {
        // Capped at the same 32767 that Quantity allows, since several long ranges in one cell can
        // add up to more.
        line.Quantity = static_cast<int>(std::min<size_t>(line.Parts.size(), 32767));
        if (line.Parts.empty() && line.Problem.empty())
            line.Problem = "the line has neither a quantity nor designators";
    } else if (const std::optional<int> pieces = Quantity(quantity)) {
        // A written quantity wins over the designators without being compared with them: "R1-R3"
        // with a quantity of 5 counts 5.
        line.Quantity = *pieces;
    } else if (line.Problem.empty()) {
        // The quantity itself stays 0 here, so whoever counts the line has to look at Problem
        // first.
        line.Problem = "the quantity \"" + quantity + "\" is no whole number of 0 to 32767";
    }
    return line;
}

} // namespace

std::string_view PartsColumnCaption(TPartsColumn column)
{
    for (const TColumnNames& names : ColumnNames())
        if (names.Column == column)
            return names.Caption;
    return {};
}

TPartsColumns FindPartsColumns(const std::vector<std::string>& header)
{
    // Has the same length and order as `header`, so a position found in it is also the index of
    // the header field.
    std::vector<std::string> words;
    words.reserve(header.size());
    for (const std::string& name : header)
        words.push_back(HeaderWord(name));
    TPartsColumns columns;
    std::vector<bool> taken(words.size(), false);
    for (const TColumnNames& names : ColumnNames()) {
        // The names are tried in their order of preference, not in the order of the header: for
        // "Part,Reference" the designators come from field 1, because "reference" is listed before
        // "part". A column with no matching name keeps its -1.
        for (const std::string_view name : names.Names) {
            const auto it = std::find(words.begin(), words.end(), name);
            if (it == words.end() || taken[static_cast<size_t>(it - words.begin())])
                continue;
            columns[names.Column] = static_cast<int>(it - words.begin());
            taken[static_cast<size_t>(it - words.begin())] = true;
            break;
        }
    }
    return columns;
}

std::string DesignatorLetters(std::string_view designator)
{
    std::string letters;
    for (const char c : designator) {
        if (!IsAsciiLetter(c))
            break;
        letters += Upper(c);
    }
    return letters;
}

// Each token between breaks is either a range, which is expanded, or a designator taken as
// written. A range that cannot be expanded adds no parts, but the tokens after it are still read.
// `problem` keeps the first reason, including one the caller passed in.
std::vector<std::string> ExpandDesignators(std::string_view text, std::string& problem)
{
    std::vector<std::string> parts;
    size_t i = 0;
    const auto isBreak = [](char c) {
        return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    };
    while (i < text.size()) {
        while (i < text.size() && isBreak(text[i]))
            ++i;
        const size_t begin = i;
        while (i < text.size() && !isBreak(text[i]))
            ++i;
        // Only breaks were left at the end of the text, so there is no further token.
        if (i == begin)
            break;
        const std::string_view token = text.substr(begin, i - begin);

        // A range: letters, a number, '-', the same letters or none, a number.
        const size_t dash = token.find('-');
        const auto split = [](std::string_view part, std::string_view& letters,
                              std::string_view& digits) {
            size_t n = 0;
            while (n < part.size() && IsAsciiLetter(part[n]))
                ++n;
            letters = part.substr(0, n);
            digits = part.substr(n);
            // Nine digits at most fit a long even where it has 32 bits, so std::stol below cannot
            // throw.
            return !digits.empty() && digits.size() <= 9 &&
                   std::all_of(digits.begin(), digits.end(), IsDigit);
        };
        std::string_view letters1, digits1, letters2, digits2;
        // Whatever lacks the full shape of a range is one designator, hyphen included: "USB-1" has
        // no digits before the hyphen, and "1-3" has no letters. "R1-3" is a range, since the
        // second letters may be left out.
        if (dash == std::string_view::npos || !split(token.substr(0, dash), letters1, digits1) ||
            !split(token.substr(dash + 1), letters2, digits2) || letters1.empty()) {
            parts.emplace_back(token);
            continue;
        }
        // Compared in upper case, so "r1-R3" is accepted; the parts then take the spelling of the
        // first letters: r1, r2, r3.
        if (!letters2.empty() && DesignatorLetters(letters1) != DesignatorLetters(letters2)) {
            if (problem.empty())
                problem = "the range " + std::string(token) + " mixes " + std::string(letters1) +
                          " and " + std::string(letters2);
            continue;
        }
        const long first = std::stol(std::string(digits1));
        const long last = std::stol(std::string(digits2));
        if (last < first) {
            if (problem.empty())
                problem = "the range " + std::string(token) + " runs backwards";
            continue;
        }
        // The difference is one less than the number of parts: R1-R10000 gives 9999 and passes,
        // R1-R10001 gives 10000 and is refused. The backwards test above must come first, because
        // a negative difference would turn into a huge size_t.
        if (static_cast<size_t>(last - first) >= PartsRangeLimit) {
            if (problem.empty())
                problem = "the range " + std::string(token) + " holds more than " +
                          std::to_string(PartsRangeLimit) + " parts";
            continue;
        }
        // R01-R03 keeps its leading zeros: R01, R02, R03.
        const size_t width = digits1.size() > 1 && digits1.front() == '0' ? digits1.size() : 0;
        for (long n = first; n <= last; ++n) {
            std::string number = std::to_string(n);
            // Numbers are padded but not cut: R08-R11 has width 2 and gives R08, R09, R10, R11,
            // and R98-R100 has width 0 and needs no padding.
            if (number.size() < width)
                number.insert(0, width - number.size(), '0');
            parts.push_back(std::string(letters1) + number);
        }
    }
    return parts;
}

namespace {
// Reads the records of `text` with `separator`; false when no header was found.
bool ReadRecords(const std::string& text, const std::string& name,
                 const std::optional<TPartsMapping>& mapping, TPartsList& list)
{
    TCsvLimits limits;
    limits.MaxFileBytes = PartsListMaxBytes;
    limits.MaxProblems = 1; // the first damaged line refuses the file
    std::vector<TCsvProblem> problems;
    bool haveHeader = false;
    size_t recordsBeforeHeader = 0;
    std::optional<std::string> refused;
    // The caller passes the same list again for the next separator, and an attempt that threw may
    // have left lines in it.
    list.Lines.clear();
    ParseCsv(
        text,
        [&](int64_t line, std::vector<std::string>& fields) {
            if (!haveHeader) {
                // With a mapping, the header names are not searched at all: an empty mapped header
                // takes the first record, any other must equal the record field for field. Without
                // one, the first record with usable columns is the header. Either way the search
                // gives up after 30 records.
                const bool mapped =
                    mapping && (mapping->Header.empty() || mapping->Header == fields);
                const TPartsColumns found = mapped ? mapping->Columns : FindPartsColumns(fields);
                if (mapped || (!mapping && Usable(found))) {
                    haveHeader = true;
                    list.HeaderLine = line;
                    list.Header = fields;
                    list.Columns = found;
                    return true;
                }
                // Programs write a title or a date above the header.
                return ++recordsBeforeHeader < 30;
            }
            TPartsLine part = ReadLine(line, fields, list.Columns);
            // Tested before the limit below, so such lines do not count towards it.
            if (part.Designators.empty() && part.Value.empty() && part.PartNumber.empty())
                return true; // a line of empty fields, as spreadsheets leave
            // The list may hold exactly PartsListMaxLines lines; the next one refuses the file.
            // The message is kept in `refused` and thrown once ParseCsv has returned.
            if (list.Lines.size() == PartsListMaxLines) {
                refused = Where(name, line) + "the list has more than " +
                          std::to_string(PartsListMaxLines) + " lines";
                return false;
            }
            list.Lines.push_back(std::move(part));
            return true;
        },
        problems, limits, list.Separator);
    // A damaged line refuses the file even when a header and good lines were read before it, so no
    // partly read list is returned.
    if (!problems.empty())
        throw EPartsList(Where(name, problems.front().Line) + problems.front().Reason);
    if (refused)
        throw EPartsList(*refused);
    return haveHeader;
}
} // namespace

TPartsList ReadPartsListBytes(std::string_view bytes, const std::string& name,
                              const std::optional<TPartsMapping>& mapping)
{
    if (bytes.size() > PartsListMaxBytes)
        throw EPartsList(name + ": the file is larger than " +
                         std::to_string(PartsListMaxBytes >> 20) + " MB, no parts list");
    TPartsList list;
    list.Path = name;
    const std::string text = CheckedText(bytes, name, list.Windows1252);
    // The first line decides the separator, unless it is a title above the
    // header: then the separator that gives a header does.
    std::string separators(1, DetectCsvSeparator(text));
    // The detected separator stays in front and is not tried twice: a detected ';' gives the order
    // ';', ',', tab.
    for (const char other : {',', ';', '\t'})
        if (other != separators.front())
            separators += other;
    std::optional<EPartsList> firstError;
    for (const char separator : separators) {
        list.Separator = separator;
        try {
            // False means that this separator gave no header, and the next one is tried on the
            // same text.
            if (ReadRecords(text, name, mapping, list))
                return list;
        } catch (const EPartsList& error) {
            // The first error is the one reported. One from a later separator does not end the
            // search, and is dropped if another separator still gives a header.
            if (!firstError)
                firstError = error;
        }
        if (firstError && separator == separators.front())
            break; // damaged with the separator its first line has: no title above
    }
    // Comes before the messages about a missing header, because a damaged line is the more exact
    // reason.
    if (firstError)
        throw *firstError;
    if (mapping)
        throw EPartsList(name + ": no line is the header the columns were chosen for");
    throw EPartsList(name + ": no header line names the designators and the values (such as "
                            "Reference, Designator or Part, and Value or MPN)");
}

namespace {
std::string ReadPartsListFile(const std::string& path)
{
    try {
        TCsvLimits limits;
        limits.MaxFileBytes = PartsListMaxBytes;
        return ReadCsvBytes(path, limits);
    } catch (const ECsvFile& error) {
        // Turned into EPartsList so that callers have one exception type to catch for a file that
        // cannot be read and for one that is refused.
        throw EPartsList(error.what());
    }
}
} // namespace

std::vector<TPartsHeadLine> ReadPartsListHead(const std::string& path, size_t count)
{
    const std::string bytes = ReadPartsListFile(path);
    bool windows1252 = false;
    const std::string text = CheckedText(bytes, AbsolutePath(path), windows1252);
    std::vector<TPartsHeadLine> best;
    size_t bestWidth = 0;
    const char first = DetectCsvSeparator(text);
    // The detected separator comes up twice when it is one of the three, which costs a second
    // parse but changes nothing: only a strictly wider result replaces the best, so a tie also
    // stays with the detected one.
    for (const char separator : {first, ',', ';', '\t'}) {
        std::vector<TPartsHeadLine> lines;
        size_t width = 0;
        std::vector<TCsvProblem> problems;
        ParseCsv(
            text,
            [&](int64_t line, std::vector<std::string>& fields) {
                // Measured before the fields are moved away in the next statement.
                width = std::max(width, fields.size());
                lines.push_back({line, std::move(fields)});
                return lines.size() < count;
            },
            problems, {}, separator);
        // With "Board A" above "Ref;Value;Qty", a comma gives a width of 1 and a semicolon 3, so
        // the semicolon's lines are kept. `problems` is not looked at: a damaged line does not
        // stop the head from being shown.
        if (width > bestWidth) {
            best = std::move(lines);
            bestWidth = width;
        }
    }
    return best;
}

TPartsList ReadPartsList(const std::string& path, const std::optional<TPartsMapping>& mapping)
{
    const std::string bytes = ReadPartsListFile(path);
    TPartsList list = ReadPartsListBytes(bytes, AbsolutePath(path), mapping);
    // The absolute path served for the messages; the list itself carries the path as the caller
    // gave it.
    list.Path = path;
    return list;
}
