// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/RecordCsv.h"

#include "store/Categories.h"
#include "store/PartCheck.h"
#include "store/Records.h"
#include "store/ValueCodec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace {

// One column of the CSV form: the field it holds (Code: the value code as a
// number) and the names it is known by, the first the one written.
enum class TColumn : uint8_t {
    // The key of a kind keyed by text: the Name for kind 7, the Type for kinds 1, 3 and 6.
    Key,
    // Value and Code are two spellings of the same 16-bit field: Value as text in the category's
    // notation, Code as the bare number. An export writes both, and ResolveValue checks one
    // against the other.
    Value,
    Code,
    Amount,
    Notes,
    Description,
    Voltage,
    Wattage,
    Filename,
    Location,
    Minimum,
    Datasheet
};

// Facts are kept by part in TPartFacts and not in the record, so FieldOf has no field for their
// columns. Code that maps a column to a field asks here first.
bool IsFact(TColumn column)
{
    return column == TColumn::Location || column == TColumn::Minimum ||
           column == TColumn::Datasheet;
}

// Meaningful only for a column that passes IsFact: whatever is neither Location nor Minimum comes
// out as Datasheet.
Fact FactOf(TColumn column)
{
    return column == TColumn::Location  ? Fact::Location
           : column == TColumn::Minimum ? Fact::Minimum
                                        : Fact::Datasheet;
}

// An export writes Name; an import accepts Name or Alias in any letter case. Both point at string
// literals, so a copy stays valid after the vector it came from is gone.
struct TColumnInfo
{
    TColumn Column;
    const char* Name;
    const char* Alias; // or nullptr
};

// The columns in the order an export writes them. The key column comes first, which Header relies
// on when it names the missing column; the kinds keyed by number (2, 4, 5) end with the Code. A
// kind outside 1 to 7 throws.
std::vector<TColumnInfo> KindColumns(uint8_t kind)
{
    const TColumnInfo type{TColumn::Key, "Type", nullptr};
    const TColumnInfo value{TColumn::Value, "Value", nullptr};
    const TColumnInfo code{TColumn::Code, "Code", nullptr};
    const TColumnInfo amount{TColumn::Amount, "Amount", nullptr};
    const TColumnInfo notes{TColumn::Notes, "Notes", nullptr};
    // Both lead to the same field. Kinds 2 and 3 write the heading Power and kind 6 writes
    // Wattage, and each reads the other's heading as its alias.
    const TColumnInfo power{TColumn::Wattage, "Power", "Wattage"};
    const TColumnInfo wattage{TColumn::Wattage, "Wattage", "Power"};
    const TColumnInfo voltage{TColumn::Voltage, "Voltage (V)", "Voltage"};
    switch (kind) {
    case 1:
        return {type, amount, notes};
    case 2:
        return {value, amount, power, code};
    case 3:
        return {type, amount, power};
    case 4:
        return {value, amount, voltage, code};
    case 5:
        return {value, amount, notes, code};
    case 6:
        return {type, amount, voltage, wattage};
    case 7:
        return {{TColumn::Key, "Name", nullptr},
                {TColumn::Description, "Description", nullptr},
                notes,
                {TColumn::Filename, "Filename", "File name"}};
    default:
        throw std::out_of_range("no record kind " + std::to_string(kind));
    }
}

// Blanks are spaces and tabs, not line ends. The result is a view into the caller's text and lasts
// no longer than that text.
std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t first = 0;
    size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return {text.data() + first, last - first};
}

// Reads a whole number into 16 bits. A blank text counts as 0, so a caller for whom blank means
// something else has to test for it first. On failure `word` keeps what it held.
bool ParseWord(std::string_view text, int16_t& word)
{
    text = Trimmed(text);
    if (text.empty()) {
        word = 0;
        return true;
    }
    // std::from_chars accepts a minus sign but no plus sign, so a plus is taken off beforehand.
    if (text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up and the number has to fit: "12x" stops at the x, and 40000
    // is read as an int but lies past 32767, where the cast below would change it.
    if (error != std::errc() || end != text.data() + text.size() || value < -32768 || value > 32767)
        return false;
    word = static_cast<int16_t>(value);
    return true;
}

// The power ratings without their " W", longest first so that "10" is not read
// as "1" and "0".
struct TRating
{
    std::string_view Number;
    // The position in the wattage flags byte: "1/4" has bit 1 and so the flag value 2, ">20" has
    // bit 7 and so 128.
    int Bit;
};
constexpr std::array<TRating, 8> Ratings = {
    {{"1/8", 0}, {"1/4", 1}, {"1/2", 2}, {">20", 7}, {"10", 6}, {"1", 3}, {"2", 4}, {"5", 5}}};

// Value and Code both give Field::Value, so a file naming either one marks the same field as
// given. The fact columns fall through to the key, which is no answer for them; see IsFact.
Field FieldOf(TColumn column, const TKindInfo& info)
{
    switch (column) {
    case TColumn::Key:
        return info.Key;
    case TColumn::Value:
    case TColumn::Code:
        return Field::Value;
    case TColumn::Amount:
        return Field::Amount;
    case TColumn::Notes:
        return Field::Notes;
    case TColumn::Description:
        return Field::Description;
    case TColumn::Voltage:
        return Field::Voltage;
    case TColumn::Wattage:
        return Field::Wattage;
    case TColumn::Filename:
        return Field::Filename;
    case TColumn::Location:
    case TColumn::Minimum:
    case TColumn::Datasheet:
        break;
    }
    return info.Key;
}

// The facts columns, after the record's.
constexpr std::array<TColumnInfo, 3> FactColumns = {{{TColumn::Location, "Location", nullptr},
                                                     {TColumn::Minimum, "Minimum", nullptr},
                                                     {TColumn::Datasheet, "Datasheet", nullptr}}};

void AddColumn(TImportColumns& columns, TColumn column, const TKindInfo& info)
{
    if (IsFact(column))
        columns.Add(FactOf(column));
    else
        columns.Add(FieldOf(column, info));
}

// A minimum of 0 comes out as "0" here; FactCellText is the form that shows it as an empty cell.
std::string FactText(const TFacts& facts, Fact fact)
{
    switch (fact) {
    case Fact::Location:
        return facts.Location;
    case Fact::Minimum:
        return std::to_string(facts.Minimum);
    case Fact::Datasheet:
        return facts.Datasheet;
    }
    return {};
}

// Copies one fact and leaves the other two in `facts` alone, so that facts can be merged cell by
// cell.
void SetFact(TFacts& facts, Fact fact, const TFacts& from)
{
    switch (fact) {
    case Fact::Location:
        facts.Location = from.Location;
        break;
    case Fact::Minimum:
        facts.Minimum = from.Minimum;
        break;
    case Fact::Datasheet:
        facts.Datasheet = from.Datasheet;
        break;
    }
}

// The minimum is tested as a number, because its text for "none" would be "0" and not empty.
bool HoldsFact(const TFacts& facts, Fact fact)
{
    return fact == Fact::Minimum ? facts.Minimum != 0 : !FactText(facts, fact).empty();
}

// The part a row's record is, as the facts file keys it.
TPartKey PartKeyOf(uint8_t category, const TKindInfo& info, const TRecordFields& fields)
{
    if (!info.KeyIsText())
        return PartKeyOfCode(category, fields.Value);
    return PartKeyOfText(category, info.Key == Field::Name ? fields.Name : fields.Type);
}

// The column of the CSV form that holds `field` of `kind` (not the Code).
const char* ColumnName(Field field, const TKindInfo& info)
{
    // The returned pointer outlives the temporary vector because the names are string literals. A
    // field the kind has no column for gives "".
    for (const TColumnInfo& column : KindColumns(info.Kind))
        if (column.Column != TColumn::Code && FieldOf(column.Column, info) == field)
            return column.Name;
    return "";
}

// A field without a column gives Key, which cannot be told from the key itself, so ask only for
// fields the kind has. Follow keeps to those in the kind's MergeReplace.
TColumn ColumnOf(Field field, const TKindInfo& info)
{
    for (const TColumnInfo& column : KindColumns(info.Kind))
        if (column.Column != TColumn::Code && FieldOf(column.Column, info) == field)
            return column.Column;
    return TColumn::Key;
}
// The text of `column` for a record of `fields`, as an export writes it.
std::string CellText(const TRecordFields& fields, TColumn column, const TKindInfo& info,
                     int notation)
{
    switch (column) {
    case TColumn::Key:
        return info.Key == Field::Name ? fields.Name : fields.Type;
    case TColumn::Value:
        return ValueCodeToStr(fields.Value, notation);
    case TColumn::Code:
        return std::to_string(fields.Value);
    case TColumn::Amount:
        return std::to_string(fields.Amount);
    case TColumn::Notes:
        return fields.Notes;
    case TColumn::Description:
        return fields.Description;
    case TColumn::Voltage:
        return std::to_string(fields.Voltage);
    case TColumn::Wattage:
        return WattageCsvText(fields.Wattage);
    case TColumn::Filename:
        return fields.Filename;
    case TColumn::Location:
    case TColumn::Minimum:
    case TColumn::Datasheet:
        break;
    }
    // TRecordFields holds no facts, so their columns give an empty text here; RecordsCsvText
    // writes them from TPartFacts.
    return {};
}

} // namespace

// The record columns alone; RecordsCsvText appends the fact columns itself when there is something
// to put in them.
std::vector<std::string> RecordCsvHeader(uint8_t kind)
{
    std::vector<std::string> names;
    for (const TColumnInfo& column : KindColumns(kind))
        names.emplace_back(column.Name);
    return names;
}

std::string RecordCsvColumnName(uint8_t kind, Field field)
{
    return ColumnName(field, KindInfo(kind));
}

std::string RecordCsvColumnName(Fact fact)
{
    // The enum value is the index, so FactColumns has to stay in the order in which Fact declares
    // its values.
    return FactColumns[static_cast<size_t>(fact)].Name;
}

// Joins the captions of the set bits with ", ", lowest bit first; no bit set gives an empty text.
// Flags of 6, bits 1 and 2, give two captions with one separator between them.
std::string WattageCsvText(uint8_t flags)
{
    std::string text;
    for (size_t bit = 0; bit < WattageCaptions.size(); ++bit) {
        if (!(flags & (1u << bit)))
            continue;
        if (!text.empty())
            text += ", ";
        text += WattageCaptions[bit];
    }
    return text;
}

// Splits the text at commas, spaces and tabs; a token is a rating with its W attached, with the W
// as the next token, or without one. "1/4 W, 1/2W" sets bits 1 and 2, so flags ends as 6. A blank
// text is valid and gives 0. On false, flags can hold the ratings read before the bad token.
bool ParseWattageCsvText(std::string_view text, uint8_t& flags)
{
    flags = 0;
    bool unitAllowed = false; // a lone "W" follows a number
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ',' || text[pos] == ' ' || text[pos] == '\t') {
            // A comma closes the rating before it, so the W in "5, W" belongs to no number and is
            // refused, while the one in "5 W" is taken.
            if (text[pos] == ',')
                unitAllowed = false;
            ++pos;
            continue;
        }
        size_t end = pos;
        while (end < text.size() && text[end] != ',' && text[end] != ' ' && text[end] != '\t')
            ++end;
        std::string_view token = text.substr(pos, end - pos);
        pos = end;
        if (token == "W" || token == "w") {
            if (!unitAllowed)
                return false;
            unitAllowed = false;
            continue;
        }
        // The token has at least one character, since separators were skipped above, and a lone W
        // has already been dealt with, so something is left once the unit is cut off.
        const bool unit = token.back() == 'W' || token.back() == 'w';
        if (unit)
            token.remove_suffix(1);
        const auto rating = std::find_if(Ratings.begin(), Ratings.end(),
                                         [&](const TRating& r) { return r.Number == token; });
        // One token outside the table, such as "3", refuses the whole cell rather than dropping
        // that rating.
        if (rating == Ratings.end())
            return false;
        flags = static_cast<uint8_t>(flags | 1u << rating->Bit);
        // A number that brought its own unit takes no second one: "5W W" is refused.
        unitAllowed = !unit;
    }
    return true;
}

// Writes one header line and then one line for each record in list order. The header and the rows
// have to agree on the columns, so both loops use the same `columns` and the same `withFacts`.
std::string RecordsCsvText(const TRecordList& list, TPartFacts* facts)
{
    const TKindInfo& info = list.Info();
    const int notation = CategoryNotation(list.CategoryIndex);
    const std::vector<TColumnInfo> columns = KindColumns(info.Kind);
    // The fact columns appear when at least one facts row belongs to this category; otherwise the
    // file holds the kind's own columns alone.
    const bool withFacts =
        facts && std::any_of(facts->Rows().begin(), facts->Rows().end(), [&](const auto& row) {
            return row.Part.Category == list.CategoryIndex;
        });
    TCsvWriter writer;
    for (const TColumnInfo& column : columns)
        writer.Field(column.Name);
    if (withFacts)
        for (const TColumnInfo& column : FactColumns)
            writer.Field(column.Name);
    writer.EndRecord();
    for (int i = 0; i < list.Count(); ++i) {
        const TRecordFields fields = RecordFieldsOf(list.Items(i), info);
        for (const TColumnInfo& column : columns)
            writer.Field(CellText(fields, column.Column, info, notation));
        if (withFacts) {
            const TFacts part = facts->Facts(PartKeyOfRecord(list, i));
            writer.Field(part.Location);
            // An import counts an empty cell as not given, whereas "0" would count as given and
            // could replace a minimum recorded since the export.
            writer.Field(part.Minimum ? std::to_string(part.Minimum) : std::string());
            writer.Field(part.Datasheet);
        }
        writer.EndRecord();
    }
    return writer.Text();
}

void ExportRecords(const TRecordList& list, const std::string& path, TPartFacts* facts)
{
    SaveCsvFile(path, RecordsCsvText(list, facts));
}

void ExportCategory(uint8_t category, const std::string& path, TPartFacts* facts)
{
    // The loaded list is a temporary that lives until this statement ends, which is long enough
    // for ExportRecords to work on it by reference.
    ExportRecords(*LoadCategoryList(category), path, facts);
}

// --- import --------------------------------------------------------------------

namespace {

// The columns the header names, each with the index of its field in a row.
using TColumnsAt = std::vector<std::pair<TColumnInfo, size_t>>;

// The rows of one piece of the file, checked on the thread that reads it: a
// row's checks look at nothing but the row (where its key goes is the
// importer's, row after row, in TImportChecker::Merge).
class alignas(64) TRowChecker // apart, so that the pieces' threads share no cache line
{
public:
    // Keeps references to `info` and `where`, so the columns have to be complete before a piece is
    // made and must not change while the threads read. `rows` is room to reserve, not a limit.
    TRowChecker(uint8_t category, const TKindInfo& info, int notation, const TColumnsAt& where,
                size_t rows)
        : m_category(category), m_info(info), m_notation(notation), m_where(where)
    {
        Rows.reserve(rows);
    }

    // False when the piece alone holds more than ImportMaxRows rows.
    bool Row(int64_t line, std::vector<std::string>& fields)
    {
        // A line whose cells are all empty is passed over, neither counted nor refused. Cells
        // holding only spaces are not empty in this sense, and such a line is checked like any
        // other row.
        if (std::all_of(fields.begin(), fields.end(), [](const auto& f) { return f.empty(); }))
            return true;
        // Refused rows count too, so the limit applies to the rows of the file and not to those
        // taken.
        if (++m_count > ImportMaxRows) {
            TooMany = true;
            return false;
        }
        // The row is built where it stays, and taken back when it is refused.
        TImportRow& row = Rows.emplace_back();
        row.Line = line;
        // Points at the Value cell inside `fields`, which nobody moves from, so it can still be
        // read after the loop.
        std::string_view valueText;
        bool haveCode = false;
        // The key counts as given however it was written: a row may leave its Value blank and name
        // the part by its Code.
        row.Given.Add(m_info.Key);
        std::string missing; // the cell of a column the line stops short of
        for (const auto& [column, at] : m_where) {
            std::string& cell = at < fields.size() ? fields[at] : missing;
            // Asked before Cell runs, because Cell may move the text out of the cell.
            const bool given = !Trimmed(cell).empty();
            if (!Cell(row, column, cell, valueText, haveCode))
                return RefuseRow(line, column.Name);
            if (given)
                AddColumn(row.Given, column.Column, m_info);
        }
        // Value and Code may stand in either order in the file, so they can be settled only once
        // the whole row has been read.
        if (!m_info.KeyIsText() && !ResolveValue(row.Fields, valueText, haveCode))
            return RefuseRow(line, haveCode ? "Code" : "Value");
        if (m_info.Key == Field::Name && row.Fields.Name.empty()) {
            m_reason = "a schematic needs a name";
            return RefuseRow(line, "Name");
        }
        return true;
    }

    std::vector<TImportRow> Rows;     // the rows taken, in file order
    std::vector<TCsvProblem> Refused; // the rows refused, in file order
    bool TooMany = false;             // Row said false

private:
    // The row being checked, the last of Rows, is refused.
    bool RefuseRow(int64_t line, const char* column)
    {
        // The result is true because a bad row is listed and the reading goes on; false from Row
        // is kept for a piece with too many rows.
        Rows.pop_back();
        Refused.push_back({line, column, std::move(m_reason)});
        // A moved-from string may hold anything, so it is emptied before the next row.
        m_reason.clear();
        return true;
    }

    // Takes the cell's text (the fields of the line are the checker's to take).
    bool Text(std::string& field, std::string& cell, size_t limit, const char* what)
    {
        if (cell.find('\0') != std::string::npos) {
            m_reason = std::string("the ") + what + " hold a zero byte";
            return false;
        }
        if (cell.size() > limit) {
            m_reason =
                std::string("the ") + what + " are longer than " + std::to_string(limit) + " bytes";
            return false;
        }
        // The move comes after both checks because it empties the caller's cell.
        field = std::move(cell);
        return true;
    }

    // A blank cell passes as 0, as ParseWord reads it. Amount and Code test for a blank before
    // they come here.
    bool Number(int16_t& field, const std::string& cell)
    {
        if (ParseWord(cell, field))
            return true;
        m_reason = "\"" + cell + "\" is no whole number from -32768 to 32767";
        return false;
    }

    // A fact checked as the facts file checks it.
    bool FactCell(TFacts& facts, TColumn column, std::string& cell)
    {
        // Holds the fact of this one cell, so that CheckedFacts judges nothing else and a refusal
        // is about this column. Only that fact is then copied into the row, beside those already
        // read.
        TFacts one;
        if (column == TColumn::Minimum) {
            if (!Number(one.Minimum, cell))
                return false;
        } else {
            (column == TColumn::Location ? one.Location : one.Datasheet) = std::move(cell);
        }
        // CheckedFacts reports a bad fact by throwing. Caught here, it costs the file one row and
        // does not leave the thread that reads the piece; other exceptions pass through.
        try {
            SetFact(facts, FactOf(column), CheckedFacts(one));
            return true;
        } catch (const std::invalid_argument& refused) {
            m_reason = refused.what();
            return false;
        }
    }

    // Reads one cell into the row, or returns false with m_reason set. It may take the text out of
    // `cell`, so the caller must not count on the cell afterwards.
    bool Cell(TImportRow& row, const TColumnInfo& column, std::string& cell,
              std::string_view& valueText, bool& haveCode)
    {
        TRecordFields& fields = row.Fields;
        switch (column.Column) {
        case TColumn::Key: {
            // The row keeps the key as the check returns it and not as the cell spells it; Place
            // compares the rows by that form.
            TPartCheck check = CheckPartKey(m_category, cell, TPartLimit::Stored);
            if (!check.Ok) {
                m_reason = "\"" + cell + "\" " + check.Reason;
                return false;
            }
            (m_info.Key == Field::Name ? fields.Name : fields.Type) = std::move(check.Key);
            return true;
        }
        case TColumn::Value:
            // Only noted for now: whether it is the value itself or a check on the Code depends on
            // a column that may come later.
            valueText = cell;
            return true;
        case TColumn::Code:
            // A blank Code means the row goes by its Value. ParseWord would read it as the code 0.
            if (Trimmed(cell).empty())
                return true;
            haveCode = true;
            return Number(fields.Value, cell);
        case TColumn::Amount:
            // Read as 0 it would add nothing and say nothing: a row without its
            // amount is the user's to mend.
            if (Trimmed(cell).empty()) {
                m_reason = "the amount is empty";
                return false;
            }
            return Number(fields.Amount, cell);
        case TColumn::Voltage:
            return Number(fields.Voltage, cell);
        case TColumn::Notes:
            return Text(fields.Notes, cell, NotesLimit, "notes");
        case TColumn::Description:
            return Text(fields.Description, cell, DescriptionLimit, "description");
        case TColumn::Filename:
            return Text(fields.Filename, cell, FilenameLimit, "file name");
        case TColumn::Wattage:
            if (ParseWattageCsvText(cell, fields.Wattage))
                return true;
            m_reason = "\"" + cell + "\" is no list of power ratings (1/8 W .. >20 W)";
            return false;
        case TColumn::Location:
        case TColumn::Minimum:
        case TColumn::Datasheet:
            return FactCell(row.Facts, column.Column, cell);
        }
        // Reached only by a number that is none of the enumerators, since the cases above all
        // return.
        return false;
    }

    // The value code of a row: its Code when given (a Value beside it must agree),
    // else its Value parsed in the category's notation.
    bool ResolveValue(TRecordFields& fields, std::string_view valueText, bool haveCode)
    {
        const std::string_view value = Trimmed(valueText);
        if (haveCode) {
            // With a Code the Value is a cross-check. A row exported in this notation agrees at
            // once, because its Value is the very text that ValueCodeToStr makes of its Code.
            if (value.empty() ||
                SameTextIgnoringCase(value, ValueCodeToStr(fields.Value, m_notation)))
                return true;
            // Another spelling of the same value still agrees when it parses to the same code.
            // Where the two contradict each other the row is refused; neither wins.
            const TPartCheck check = CheckPartKey(m_category, value, TPartLimit::Stored);
            if (check.Ok && check.Code == fields.Value)
                return true;
            m_reason = "the code " + std::to_string(fields.Value) + " is " +
                       ValueCodeToStr(fields.Value, m_notation) + ", not " + std::string(value);
            return false;
        }
        if (value.empty()) {
            m_reason = "no value";
            return false;
        }
        const TPartCheck check = CheckPartKey(m_category, value, TPartLimit::Stored);
        if (!check.Ok) {
            m_reason = "\"" + std::string(value) + "\" " + check.Reason;
            return false;
        }
        fields.Value = check.Code;
        return true;
    }

    uint8_t m_category;
    const TKindInfo& m_info;
    int m_notation;
    const TColumnsAt& m_where;
    size_t m_count = 0; // rows that are not blank
    // Why the last check failed: set by the cell checks, moved into Refused by RefuseRow.
    std::string m_reason;
};

// Sorts the rows of an import into new records and merges, without changing the target list. The
// calls go in order: Header, Start, Row for the rows, Merge, Finish. Row works on one piece and
// may run on several threads at once, one to a piece. Merge is where keys of different rows first
// meet, and it goes in file order, so the result does not depend on which piece was read first.
class TImportChecker
{
public:
    TImportChecker(uint8_t category, const TRecordList& target, TPartFacts* facts,
                   TImportPreview& preview)
        : m_category(category), m_info(KindInfo(Categories.at(category).Kind)),
          m_notation(CategoryNotation(category)), m_target(target), m_facts(facts),
          m_preview(preview), m_count(target.Count()),
          m_codeRecords(m_info.KeyIsText() ? 0 : size_t{1} << 16, NoRecord)
    {
    }

    // The header line; "" or why the file is refused (no key column, a column
    // named twice).
    std::string Header(const std::vector<std::string>& names)
    {
        // The fact columns are known for every kind, and also when the caller passed no
        // TPartFacts.
        std::vector<TColumnInfo> columns = KindColumns(m_info.Kind);
        columns.insert(columns.end(), FactColumns.begin(), FactColumns.end());
        for (size_t f = 0; f < names.size(); ++f) {
            const std::string_view name = Trimmed(names[f]);
            const auto column = std::find_if(columns.begin(), columns.end(), [&](const auto& c) {
                return SameTextIgnoringCase(name, c.Name) ||
                       (c.Alias && SameTextIgnoringCase(name, c.Alias));
            });
            if (column == columns.end()) {
                // An unknown name is reported and its cells ignored; a column without a name is
                // ignored silently.
                if (!name.empty())
                    m_preview.IgnoredColumns.emplace_back(name);
                continue;
            }
            // A name and its alias are one column, so a file with both Power and Wattage is
            // refused here.
            for (const auto& [known, at] : m_where)
                if (known.Column == column->Column)
                    return Where() + ": the column " + column->Name + " appears twice";
            // The index f ties the column to its cell in the rows, so a file may order its columns
            // as it likes.
            m_where.emplace_back(*column, f);
        }
        // For a kind keyed by number, Value or Code alone is enough.
        const bool key = std::any_of(m_where.begin(), m_where.end(), [](const auto& w) {
            return w.first.Column == TColumn::Key || w.first.Column == TColumn::Value ||
                   w.first.Column == TColumn::Code;
        });
        if (!key)
            return Where() + ": the first line names no " + columns.front().Name +
                   " column, which " + std::string(Categories[m_category].Name) + " needs";
        // What the file can change at all. Each row's own Given is narrower, as it leaves out the
        // blank cells other than the key.
        for (const auto& [column, at] : m_where)
            AddColumn(m_given, column.Column, m_info);
        return {};
    }

    // The rows come in pieces of at most `rows` rows each.
    void Start(const std::vector<size_t>& rows)
    {
        // The pieces are all made here, before the first Row, so the vector does not grow while
        // threads work on its elements. None needs room past ImportMaxRows, where its checker
        // stops.
        m_pieces.clear();
        m_pieces.reserve(rows.size());
        for (const size_t most : rows)
            m_pieces.emplace_back(m_category, m_info, m_notation, m_where,
                                  std::min(most, ImportMaxRows));
    }

    // Touches nothing but the piece's own checker, which is what lets different pieces be read at
    // once.
    bool Row(size_t piece, int64_t line, std::vector<std::string>& fields)
    {
        return m_pieces[piece].Row(line, fields);
    }

    // The rows of the pieces in file order, counted and placed as they come,
    // or refused; the rows taken stay where their piece built them.
    void Merge()
    {
        for (const TRowChecker& piece : m_pieces)
            m_rowCount += piece.Rows.size();
        size_t seen = 0; // rows that are not blank
        for (TRowChecker& piece : m_pieces) {
            std::vector<TImportRow>& rows = piece.Rows;
            m_piece = &rows;
            m_placed = 0; // the rows before it that Place took, moved up over those it refused
            size_t f = 0;
            for (size_t r = 0; r < rows.size() || f < piece.Refused.size();) {
                // Each piece checks the limit for itself, but several pieces below it can pass it
                // together, so the rows are counted again across the whole file.
                if (++seen > ImportMaxRows) {
                    m_tooMany = true;
                    break;
                }
                if (f < piece.Refused.size() &&
                    (r == rows.size() || piece.Refused[f].Line < rows[r].Line)) {
                    m_preview.Refused.push_back(std::move(piece.Refused[f++]));
                } else if (Place(rows[r])) {
                    // Closes the gaps that refused rows leave: with row 1 of 0 to 3 refused, row 2
                    // moves to slot 1 and row 3 to slot 2. The test keeps a row from being moved
                    // onto itself.
                    if (m_placed != r)
                        rows[m_placed] = std::move(rows[r]);
                    // Taken from the row's final slot, which later moves do not touch as they go
                    // to higher ones. The first row of the next piece is compared with it too, so
                    // Append has to leave the rows where they are.
                    m_lastKey = &KeyOf(rows[m_placed++]);
                    ++r;
                } else {
                    ++r;
                }
            }
            // Drops what lies behind the placed rows: slots already moved from, refused rows, and
            // rows not reached when the limit ended the loop.
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(m_placed), rows.end());
            m_preview.Rows.Append(std::move(rows));
            m_piece = nullptr;
            if (m_tooMany || piece.TooMany) {
                m_tooMany = true;
                break;
            }
        }
        m_pieces.clear();
    }

    void Finish()
    {
        if (m_tooMany)
            throw ECsvFile(Where() + ": the file has more than " + std::to_string(ImportMaxRows) +
                           " rows");
        m_preview.Columns = m_given;
        m_preview.PassesRecordLimit = !m_preview.Rows.empty() && m_count - 1 >= RecordLimit;
        // Preview adds the parser's problems behind the checker's, so the order by line is made
        // here. Being stable, the sort keeps several entries for one line in the order they were
        // added.
        std::stable_sort(
            m_preview.Refused.begin(), m_preview.Refused.end(),
            [](const TCsvProblem& a, const TCsvProblem& b) { return a.Line < b.Line; });
    }

private:
    std::string Where() const { return m_preview.Path.empty() ? "the text" : m_preview.Path; }

    // New or merge, as the add command will find it; false when refused past the
    // capacity.
    bool Place(TImportRow& row)
    {
        const bool text = m_info.KeyIsText();
        const std::string& key = m_info.Key == Field::Name ? row.Fields.Name : row.Fields.Type;
        // Moves the signed code into the range of an index: -32768 goes to 0, 0 to 32768 and 32767
        // to 65535.
        const int code = row.Fields.Value + 32768; // 0..65535
        // A reference to the key's slot, NoRecord while no row has claimed the key. Writing the
        // record number there is what makes the next row with this key a merge.
        uint32_t& known = text ? TextRecord(key) : m_codeRecords[static_cast<size_t>(code)];
        bool merges = known != NoRecord;
        if (merges) {
            row.Record = known;
        } else {
            // An empty list, which an import into a new category meets, holds no key.
            int16_t index = 0;
            // The target is searched only for the first row of a key; later rows find their record
            // through `known`. A key already in the list takes no new place, so a full list
            // refuses only new ones.
            const bool existing =
                m_target.Count() > 0 && (text ? m_target.SearchKey({key, 0}, index)
                                              : m_target.SearchKey({{}, row.Fields.Value}, index));
            if (!existing && m_count >= TRecordList::MaxListSize) {
                // TextRecord may have entered the key, and no record stands behind it now. `known`
                // refers to that entry, so it must not be used after the erase.
                if (text)
                    m_textRecords.erase(key);
                m_preview.Refused.push_back({row.Line, m_info.KeyIsText() ? "" : "Value",
                                             "the category holds " +
                                                 std::to_string(TRecordList::MaxListSize) +
                                                 " records, as many as it can"});
                return false;
            }
            // Numbers the parts of the import 0, 1, 2 in the order they first appear. Rows with
            // the same key share a number, by which Follow collects them again.
            row.Record = m_records++;
            known = row.Record;
            // Keeps the record as it was before the import, so that Follow can tell what gets
            // replaced without going back to the list.
            if (existing)
                m_preview.Originals.push_back(
                    {row.Record, RecordFieldsOf(m_target.Items(index), m_info)});
            else
                ++m_count;
            // Looked up for a new record as well: facts are found by part key, so they may exist
            // for a part the list does not hold.
            if (m_facts && m_given.Facts != 0) {
                TFacts facts = m_facts->Facts(PartKeyOf(m_category, m_info, row.Fields));
                if (!facts.Empty())
                    m_preview.OriginalFacts.emplace_back(row.Record, std::move(facts));
            }
            merges = existing;
        }
        // A key new to the list that stands on two rows counts once as a new record and once as a
        // merge, because the second row joins the record of the first.
        row.Merges = merges;
        ++(merges ? m_preview.Merges : m_preview.NewRecords);
        return true;
    }

    const std::string& KeyOf(const TImportRow& row) const
    {
        return m_info.Key == Field::Name ? row.Fields.Name : row.Fields.Type;
    }

    // The record that the rows before the last one give the text `key` of the
    // last (NoRecord: none; the caller writes the new record there). While the
    // keys come in ascending order, as an export writes them, each is new and
    // needs no look-up; the first key out of order fills the map from the rows.
    uint32_t& TextRecord(const std::string& key)
    {
        if (m_keysAscending) {
            // The key has to be strictly greater. With A, B, B the third fails the test, the map
            // is filled from the first two rows, and the look-up finds the record of B.
            if (!m_lastKey || *m_lastKey < key) {
                // A spare slot, reset on each call. Place writes the new record's number into it,
                // and a number left from the row before would make this row look like a merge.
                m_newRecord = NoRecord;
                return m_newRecord;
            }
            m_keysAscending = false;
            m_textRecords.reserve(m_rowCount);
            // The rows of finished pieces are already in the preview, while those of the current
            // piece are still in m_piece, so both are read. In the current piece the slots from
            // m_placed on are left out, since they may be refused or moved from.
            for (const TImportRow& row : m_preview.Rows)
                m_textRecords.try_emplace(KeyOf(row), row.Record);
            for (size_t r = 0; r < m_placed; ++r)
                m_textRecords.try_emplace(KeyOf((*m_piece)[r]), (*m_piece)[r].Record);
        }
        return m_textRecords.try_emplace(key, NoRecord).first->second;
    }

    uint8_t m_category;
    const TKindInfo& m_info;
    int m_notation;
    const TRecordList& m_target;
    TPartFacts* m_facts;
    TImportPreview& m_preview;
    TColumnsAt m_where;
    TImportColumns m_given;
    std::vector<TRowChecker> m_pieces;
    bool m_tooMany = false;
    // While Merge goes through a piece: its rows, the first m_placed of them
    // placed; the key of the last row placed.
    std::vector<TImportRow>* m_piece = nullptr;
    size_t m_placed = 0;
    const std::string* m_lastKey = nullptr;
    size_t m_rowCount = 0; // the rows of all pieces
    int m_count;           // the list's count as the rows so far leave it
    // The record of each key the rows so far hold (NoRecord: none yet); the codes
    // by code + 32768.
    static constexpr uint32_t NoRecord = UINT32_MAX;
    std::unordered_map<std::string, uint32_t> m_textRecords; // once the keys left their order
    bool m_keysAscending = true;
    uint32_t m_newRecord = NoRecord;
    // For a kind keyed by number 65536 slots, one for each 16-bit code; for a text key none, as
    // TextRecord serves there.
    std::vector<uint32_t> m_codeRecords;
    uint32_t m_records = 0;
};

TImportPreview Preview(std::string_view text, const std::string& path, uint8_t category,
                       const TRecordList* target, TPartFacts* facts, const TCsvLimits& limits)
{
    // Keeps a list loaded here alive until the function returns. The preview holds copies of the
    // records it needs, so it does not depend on the list afterwards.
    std::unique_ptr<TRecordList> loaded;
    if (!target) {
        loaded = LoadCategoryList(category);
        target = loaded.get();
    }
    TImportPreview preview;
    preview.Category = category;
    // Set before the checker runs, because its messages name the file by this path.
    preview.Path = path;
    preview.Separator = DetectCsvSeparator(text);
    TImportChecker checker(category, *target, facts, preview);
    bool header = false;
    std::string refusal;
    std::vector<TCsvProblem> problems;
    // The first callback gets the column names, the second the sizes of the pieces, the third the
    // rows with the number of their piece. `refusal` and `header` are written by the first alone,
    // so the threads reading rows do not share them.
    ParseCsvInPieces(
        text,
        [&](int64_t, std::vector<std::string>& fields) {
            header = true;
            refusal = checker.Header(fields);
            return refusal.empty();
        },
        [&](const std::vector<size_t>& lines) { checker.Start(lines); },
        [&](size_t piece, int64_t line, std::vector<std::string>& fields) {
            return checker.Row(piece, line, fields);
        },
        problems, limits, preview.Separator);
    if (!header)
        refusal = (path.empty() ? std::string("the text") : path) +
                  ": the file holds no line naming the columns";
    // Comes before Merge, since without accepted columns the rows mean nothing.
    if (!refusal.empty())
        throw ECsvFile(refusal);
    checker.Merge();
    // Has to come before Finish, which sorts these in with the checker's own refusals.
    for (TCsvProblem& problem : problems)
        preview.Refused.push_back(std::move(problem));
    checker.Finish();
    return preview;
}

// The rows' fields, one at a time, as the add command takes them.
RecordItemAt ImportItem(const TImportPreview& preview)
{
    // Holds the preview by reference, so it has to outlive the function returned. The add keeps a
    // pointer to an item beyond the next call, so this must give a reference into Rows and not to
    // something temporary.
    return [&preview](size_t i) -> const TRecordFields& { return preview.Rows[i].Fields; };
}

// What the merge of `row` takes: the columns of the file whose cell is not
// blank, and those the user chose to clear.
bool Takes(const TImportPreview& preview, const TImportRow& row, const TImportColumns& clear,
           auto column)
{
    // With a Notes column in the file, a blank cell keeps the record's notes; with Notes in
    // `clear` the blank is taken and empties them. A column the file lacks is not touched even if
    // `clear` names it.
    return preview.Columns.Has(column) && (row.Given.Has(column) || clear.Has(column));
}

FieldSet MergeTakes(const TImportPreview& preview, const TImportRow& row,
                    const TImportColumns& clear)
{
    FieldSet takes;
    for (const Field field : AllFields)
        if (Takes(preview, row, clear, field))
            takes.Add(field);
    return takes;
}

MergeTakesAt ImportMergeTakes(const TImportPreview& preview, const TImportColumns& clear)
{
    // Both captures are references: the preview and `clear` have to stay alive and unchanged until
    // the add is done.
    return [&preview, &clear](size_t i) { return MergeTakes(preview, preview.Rows[i], clear); };
}

// A fact as its cell shows it: a minimum of 0 is no minimum.
std::string FactCellText(const TFacts& facts, Fact fact)
{
    return HoldsFact(facts, fact) ? FactText(facts, fact) : std::string();
}

// The import followed row by row: each record's fields and each part's facts as
// the rows so far leave them, with what each row replaces on the way; rows of
// `skipped` (by index, may be empty) are passed over.
struct TFollowed
{
    std::vector<TImportReplacement> Replacements;
    std::vector<TPartFactsRow> Facts; // every part the facts columns reach, its facts at the end
};

// Plays the import through in memory and changes neither the list nor the stored facts.
// ImportReplacements uses it beforehand to show what would be replaced, and WithFacts afterwards
// to work out the facts to save.
TFollowed Follow(const TImportPreview& preview, const TImportColumns& clear,
                 const std::vector<bool>& skipped)
{
    const TKindInfo& info = KindInfo(Categories.at(preview.Category).Kind);
    const int notation = CategoryNotation(preview.Category);
    std::map<uint32_t, TRecordFields> records;
    // With the originals entered first, the first row of a key already in the list meets its
    // record and merges, while the first row of a new key makes one.
    for (const TImportOriginal& original : preview.Originals)
        records.emplace(original.Record, original.Fields);
    std::map<uint32_t, TFacts> originalFacts(preview.OriginalFacts.begin(),
                                             preview.OriginalFacts.end());
    std::map<uint32_t, size_t> factsOf; // Record -> index into followed.Facts
    TFollowed followed;
    const auto replaced = [&](const TImportRow& row, std::string column, std::string before,
                              std::string after) {
        const TColumn key = info.KeyIsText() ? TColumn::Key : TColumn::Value;
        followed.Replacements.push_back({row.Line, CellText(row.Fields, key, info, notation),
                                         std::move(column), std::move(before), std::move(after)});
    };
    for (size_t r = 0; r < preview.Rows.size(); ++r) {
        const TImportRow& row = preview.Rows[r];
        if (r < skipped.size() && skipped[r])
            continue;
        const auto [at, made] = records.try_emplace(row.Record, row.Fields);
        // A new record takes every field of its row; a merge what it takes.
        const FieldSet takes = made ? FieldSet{} : MergeTakes(preview, row, clear);
        TRecordFields& record = at->second;
        for (const Field field : AllFields) {
            if (!info.MergeReplace.Has(field) || !takes.Has(field))
                continue;
            const TColumn column = ColumnOf(field, info);
            std::string before = CellText(record, column, info, notation);
            std::string after = CellText(row.Fields, column, info, notation);
            // A field that held nothing is filled rather than replaced and is not reported.
            // Numbers are tested by value, because a 0 shows as the text "0".
            const bool held = IsTextField(field) ? !before.empty()
                                                 : RecordFieldMembers.NumberOf(record, field) != 0;
            if (held && before != after)
                replaced(row, ColumnName(field, info), std::move(before), std::move(after));
            // Stored whether or not it was reported, so the next row is compared with this one:
            // notes going from "a" to "b" to "c" give two replacements, a to b and b to c.
            if (IsTextField(field))
                record.*RecordFieldMembers.TextOf(field) =
                    row.Fields.*RecordFieldMembers.TextOf(field);
            else
                RecordFieldMembers.SetNumberOf(record, field,
                                               RecordFieldMembers.NumberOf(row.Fields, field));
        }
        if (preview.Columns.Facts == 0)
            continue;
        // The index offered is the slot the push_back below fills when the part is new; for a
        // known part it is ignored. An index stays right when the vector grows, where a pointer
        // would not.
        const auto [known, first] = factsOf.try_emplace(row.Record, followed.Facts.size());
        if (first) {
            const auto original = originalFacts.find(row.Record);
            followed.Facts.push_back(
                {PartKeyOf(preview.Category, info, row.Fields),
                 original == originalFacts.end() ? TFacts{} : original->second});
        }
        TFacts& facts = followed.Facts[known->second].Facts;
        // Unlike the fields, the facts of a new record go through Takes as well: the part may have
        // facts already, and a blank cell leaves them as they are.
        for (const Fact fact : AllFacts) {
            if (!Takes(preview, row, clear, fact))
                continue;
            std::string before = FactCellText(facts, fact);
            std::string after = FactCellText(row.Facts, fact);
            if (!before.empty() && before != after)
                replaced(row, RecordCsvColumnName(fact), std::move(before), std::move(after));
            SetFact(facts, fact, row.Facts);
        }
    }
    return followed;
}

// The facts of the rows that were added, in one save.
TImportOutcome WithFacts(const TImportPreview& preview, const TImportColumns& clear,
                         TPartFacts* facts, TAddOutcome added)
{
    TImportOutcome outcome;
    // Assigns the base part alone; the members about facts keep their initial values until the
    // save below.
    static_cast<TAddOutcome&>(outcome) = std::move(added);
    if (!facts || preview.Columns.Facts == 0)
        return outcome;
    // A refusal names an item by its index, which is the row's index in the preview because the
    // adds took the rows in that order. Facts on a refused row are not saved.
    std::vector<bool> refused(preview.Rows.size());
    for (const TAddRefusal& refusal : outcome.Refused)
        if (refusal.Item < refused.size())
            refused[refusal.Item] = true;
    // The adds are done by now, so a failure here goes into FactsError. Thrown on, it would lose
    // the caller the outcome of the adds.
    try {
        outcome.FactsChanged = facts->SetFactsOfParts(Follow(preview, clear, refused).Facts);
    } catch (const std::exception& error) {
        outcome.FactsError = error.what();
    }
    return outcome;
}

} // namespace

TImportPreview PreviewImportText(std::string_view text, uint8_t category, const TRecordList* target,
                                 TPartFacts* facts, const TCsvLimits& limits)
{
    return Preview(text, {}, category, target, facts, limits);
}

TImportPreview PreviewImport(const std::string& path, uint8_t category, const TRecordList* target,
                             TPartFacts* facts)
{
    // A path that cannot be made absolute does not stop the import; the path as given then stands
    // in the preview and in the messages.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string bytes = ReadCsvBytes(path);
    return Preview(bytes, error ? path : absolute.string(), category, target, facts, {});
}

// Collects the columns where clearing would make a difference: the file has the column, but some
// merging row leaves its cell blank. These are the ones worth offering as `clear`.
TImportColumns ClearableImportColumns(const TImportPreview& preview)
{
    const TKindInfo& info = KindInfo(Categories.at(preview.Category).Kind);
    TImportColumns clearable;
    std::map<uint32_t, bool> seen; // a row that is not a record's first merges its facts
    for (const TImportRow& row : preview.Rows) {
        const bool later = !seen.try_emplace(row.Record, true).second;
        for (const Field field : AllFields)
            if (row.Merges && info.MergeReplace.Has(field) && preview.Columns.Has(field) &&
                !row.Given.Has(field))
                clearable.Add(field);
        for (const Fact fact : AllFacts)
            if ((row.Merges || later) && preview.Columns.Has(fact) && !row.Given.Has(fact))
                clearable.Add(fact);
    }
    return clearable;
}

std::vector<TImportReplacement> ImportReplacements(const TImportPreview& preview,
                                                   const TImportColumns& clear)
{
    // Follows all the rows with none skipped, because refusals by the add itself are known only
    // once it has run.
    return Follow(preview, clear, {}).Replacements;
}

TImportOutcome ApplyImport(TRecordList& list, const TImportPreview& preview,
                           const TImportColumns& clear, TPartFacts* facts)
{
    // The preview's fields, keys and counts were worked out for that category, and a list of
    // another kind would read different fields as its key.
    if (list.CategoryIndex != preview.Category)
        throw std::logic_error("the import was checked for another category");
    // AddRecords is an argument and so finishes before WithFacts begins: the records go first, and
    // if the add throws, the facts stay untouched.
    return WithFacts(preview, clear, facts,
                     AddRecords(list, preview.Rows.size(), ImportItem(preview),
                                ImportMergeTakes(preview, clear)));
}

TImportOutcome ApplyImportToFile(const TImportPreview& preview, const TImportColumns& clear,
                                 TPartFacts* facts)
{
    // AddRecordsToFile throws when the category's window is open, before it loads anything, and
    // then neither the data file nor the facts change.
    return WithFacts(preview, clear, facts,
                     AddRecordsToFile(preview.Category, preview.Rows.size(), ImportItem(preview),
                                      ImportMergeTakes(preview, clear)));
}
