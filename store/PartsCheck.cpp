// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/PartsCheck.h"

#include "store/CategorySearch.h"
#include "store/CsvFile.h"
#include "store/Messages.h"
#include "store/PartFacts.h"
#include "store/RecordList.h"
#include "store/TextBytes.h"
#include "store/ValueCodec.h"
#include "store/ValueNotation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

// Category indexes, as the category table has them.
enum : uint8_t {
    Digital = 0,
    Analog = 1,
    LowPower = 2,
    HiPower = 3,
    Optic = 4,
    Controlled = 5,
    Others = 6,
    Tools = 7,
    RDiodes = 8,
    RBridges = 9,
    ResFix = 10,
    ResVar = 11,
    ResAdj = 12,
    CapAdj = 13,
    Zener = 14,
    FixCap = 15,
    PolCap = 16,
};

// Pairs designator letters with the categories to search. The order of Categories counts:
// candidates are gathered in it, and Match looks at the first one alone to choose between value
// and type matching, so a family must not mix the two.
struct TFamily
{
    std::vector<std::string_view> Letters;
    std::vector<uint8_t> Categories;
};

const std::vector<TFamily>& Families()
{
    static const std::vector<TFamily> families = {
        {{"R"}, {ResFix}},
        {{"RV", "VR", "POT", "TR", "RT"}, {ResVar, ResAdj}},
        {{"C"}, {FixCap, PolCap}},
        {{"VC", "CV"}, {CapAdj}},
        {{"D"}, {RDiodes, Zener, Optic}},
        {{"Z", "ZD"}, {Zener}},
        {{"LED"}, {Optic}},
        {{"BR"}, {RBridges}},
        {{"Q", "T"}, {LowPower, HiPower}},
        {{"U", "IC"}, {Digital, Analog}},
        {{"SCR", "TH"}, {Controlled}},
    };
    return families;
}

// Every category keyed by a type, for letters no family has.
const std::vector<uint8_t> TypeCategories = {Digital, Analog, LowPower, HiPower,  Optic, Controlled,
                                             Others,  Tools,  RDiodes,  RBridges, Zener};

// Takes the letters from the first entry of Parts, or from the whole designator text when Parts is
// empty. The result is never empty, which lets Match and MatchValue call front() on it.
std::vector<uint8_t> CategoriesFor(const TPartsLine& line)
{
    const std::string letters =
        DesignatorLetters(line.Parts.empty() ? std::string_view(line.Designators)
                                             : std::string_view(line.Parts.front()));
    // Letters must equal a family's entry in full: RV1 gives RV, which does not fall into the R
    // family.
    for (const TFamily& family : Families())
        for (const std::string_view l : family.Letters)
            if (letters == l)
                return family.Categories;
    return TypeCategories;
}

// Tells which half of a key counts: the value code when true, the stored key text when false.
bool IsValueCategory(uint8_t category)
{
    return ValueKeyKind(Categories[category].Kind);
}

// Copies what a check needs out of the record, so that later counting reads the copy and not the
// list. A text key is kept twice: KeyBytes as stored, for comparing and for finding the part's
// facts, and Key in UTF-8, for showing.
TStockRef RefOf(uint8_t category, const TRecord& record)
{
    TStockRef ref;
    ref.Category = category;
    if (IsValueCategory(category)) {
        ref.Code = record.KeyValue();
        ref.Key = ValueCodeToStr(ref.Code, CategoryNotation(category));
    } else {
        ref.KeyBytes = std::string(record.KeyText());
        ref.Key = StoredTextToUtf8(ref.KeyBytes);
    }
    ref.Amount = static_cast<int16_t>(record.Number(Field::Amount));
    const TKindInfo& info = KindInfo(record.Kind());
    // Kinds without a voltage field leave Voltage at its default; the rating tests take 0 or less
    // as no known rating.
    if (info.Has(Field::Voltage))
        ref.Voltage = static_cast<int16_t>(record.Number(Field::Voltage));
    return ref;
}

std::optional<TStockRef> FindValue(const TPartsStock& stock, uint8_t category, int16_t code)
{
    const TRecordList& list = stock.List(category);
    int16_t index = 0;
    if (!list.SearchKey({{}, code}, index))
        return std::nullopt;
    return RefOf(category, list.Items(index));
}

std::optional<TStockRef> FindType(const TPartsStock& stock, uint8_t category, std::string_view key)
{
    const TRecordList& list = stock.List(category);
    // An empty or overlong key, or a list keyed by value, counts as not found without a search.
    if (key.empty() || key.size() > TypeLimit || !list.Info().KeyIsText())
        return std::nullopt;
    int16_t index = 0;
    if (!list.SearchKey({key, 0}, index))
        return std::nullopt;
    return RefOf(category, list.Items(index));
}

// The shorter types a part number may be ordered as: without what follows a
// '/', '#' or '+' (LM358N/NOPB), then without a package or grade suffix
// behind its last digit (NE555P, SN74HC00N, BC547B).
std::vector<std::string> ShorterTypes(const std::string& type)
{
    // Each suffix is tried once against the same base, never on top of another one, so the result
    // does not shrink step by step.
    static constexpr std::array<std::string_view, 24> Suffixes = {
        "DWR", "PWR", "CPZ", "DR", "DT", "DW", "PW", "NS", "AP", "CN", "CP", "BP",
        "TR",  "P",   "N",   "D",  "J",  "E",  "A",  "B",  "C",  "G",  "T",  "M"};
    std::vector<std::string> shorter;
    const auto add = [&](std::string candidate) {
        if (!candidate.empty() && candidate != type &&
            std::find(shorter.begin(), shorter.end(), candidate) == shorter.end())
            shorter.push_back(std::move(candidate));
    };
    std::string base = type;
    // LM358N/NOPB is cut at position 6 to LM358N, which is added and then serves as the base, so
    // the N suffix adds LM358 too. A mark at position 0 is left alone, as cutting there would
    // leave nothing.
    const size_t cut = base.find_first_of("/#+");
    if (cut != std::string::npos && cut > 0) {
        base.resize(cut);
        add(base);
    }
    for (const std::string_view suffix : Suffixes) {
        // At least two characters must remain once the suffix is gone.
        if (base.size() > suffix.size() + 1 && base.ends_with(suffix)) {
            const std::string rest = base.substr(0, base.size() - suffix.size());
            // The digit test keeps half-stripped types out: LM317DT gives LM317 through DT, but T
            // alone would leave LM317D, which ends in a letter and is dropped.
            if (rest.back() >= '0' && rest.back() <= '9')
                add(rest);
        }
    }
    return shorter;
}

// Reads the value in the notation of the line's first category and looks the resulting code up in
// each of its categories. It fills Candidates and, where the choice is clear, Chosen; Count turns
// these into a state later.
void MatchValue(TCheckedLine& line, const TPartsStock& stock)
{
    const TPartsLine& source = line.Source;
    if (source.Value.empty()) {
        line.MatchReason = "the line has no value";
        return;
    }
    const int notation = CategoryNotation(line.Categories.front());
    const TNotatedValue value = ParseValueNotation(source.Value, notation);
    if (!value.Ok) {
        line.MatchReason = "the value \"" + source.Value + "\" " + value.Reason;
        return;
    }
    // Kept on the line because Count compares it with the rating of the chosen record each time it
    // runs.
    line.Volts = value.Volts;
    // Capacitors: a polarized hint puts Polarized Capacitors first.
    if (line.Categories == std::vector<uint8_t>{FixCap, PolCap}) {
        // A hint in any of three texts is enough. It only changes which category is preferred; the
        // other is still searched.
        const bool polarized = HasPolarizedHint(source.Value) ||
                               HasPolarizedHint(source.Footprint) ||
                               HasPolarizedHint(source.PartNumber) ||
                               (value.Volts && value.Code >= 6000); // 1u and more, with a voltage
        if (polarized)
            line.Categories = {PolCap, FixCap};
    }
    // Adds at most one candidate per category, in order of preference. When only the second
    // category has the value, its record becomes candidate 0.
    for (const uint8_t category : line.Categories)
        if (const std::optional<TStockRef> found = FindValue(stock, category, value.Code))
            line.Candidates.push_back(*found);
    // MatchReason stays empty here on purpose of meaning: Count reads no candidates without a
    // reason as not in stock, and with a reason as not understood.
    if (line.Candidates.empty())
        return;
    if (line.Categories.front() == FixCap || line.Categories.front() == PolCap) {
        // One part in two drawers: the preferred one, unless only the other is
        // rated for the line's voltage.
        size_t pick = 0;
        // The line's voltage is rounded down because ratings are whole volts: a line asking for
        // 6.3 V accepts a record rated 6. A line without a voltage, or a record without a rating,
        // passes.
        const auto rated = [&](const TStockRef& r) {
            return !line.Volts || r.Voltage <= 0 || r.Voltage >= std::floor(*line.Volts);
        };
        // When neither candidate is rated high enough, the preferred one stays chosen and Count
        // reports its rating as the reason.
        if (!rated(line.Candidates[0]) && line.Candidates.size() > 1 && rated(line.Candidates[1]))
            pick = 1;
        line.Chosen = pick;
        return;
    }
    // Outside the capacitors, several hits are left without a choice, so Count asks for one.
    if (line.Candidates.size() == 1)
        line.Chosen = 0;
    else
        line.MatchReason = "found in " + std::to_string(line.Candidates.size()) + " categories";
}

// Looks for the line's value and part number as exact types first, and for shortened forms only
// when no exact type is found. Only a single exact hit is chosen without asking.
void MatchType(TCheckedLine& line, const TPartsStock& stock)
{
    const TPartsLine& source = line.Source;
    std::vector<std::string> keys;
    for (const std::string* text : {&source.Value, &source.PartNumber}) {
        std::string key = UpperCaseText(*text);
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(std::move(key));
    }
    if (keys.empty()) {
        line.MatchReason = "the line has neither a value nor a part number";
        return;
    }
    // Adds the hits for one key from all the line's categories. It is called for several keys, so
    // it must skip records already found.
    const auto findAll = [&](const std::string& key) {
        for (const uint8_t category : line.Categories)
            if (const std::optional<TStockRef> found = FindType(stock, category, key)) {
                // Different keys can lead to one record: LM358N and LM358D both shorten to LM358.
                // Without this test it would be offered twice.
                const bool known = std::any_of(
                    line.Candidates.begin(), line.Candidates.end(), [&](const TStockRef& r) {
                        return r.Category == found->Category && r.KeyBytes == found->KeyBytes;
                    });
                if (!known)
                    line.Candidates.push_back(*found);
            }
    };
    for (const std::string& key : keys)
        findAll(key);
    if (line.Candidates.size() == 1) {
        line.Chosen = 0;
        return;
    }
    if (line.Candidates.size() > 1) {
        line.MatchReason = "found in " + std::to_string(line.Candidates.size()) + " categories";
        return;
    }
    // A shortened type may be another variant of the part, so even a single hit stays unchosen and
    // the line ends as one to choose. With no hit at all MatchReason stays empty, and the line
    // counts as not in stock.
    for (const std::string& key : keys)
        for (const std::string& shorter : ShorterTypes(key))
            findAll(shorter);
    if (!line.Candidates.empty())
        line.MatchReason = keys.front() + " is not in stock, " + line.Candidates.front().Key +
                           (line.Candidates.size() > 1 ? " and others are" : " is");
}

} // namespace

// Lists passed in `open` are borrowed and must outlive this object; for a null entry the category
// is read here and the list is owned by m_read. m_lists points to either sort, so lookups need not
// tell them apart.
TPartsStock::TPartsStock(const std::array<const TRecordList*, CategoryCount>& open)
{
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        if (open[category]) {
            m_lists[category] = open[category];
            continue;
        }
        TQuietRead read = ReadCategoryQuietly(category);
        // An incomplete list is still used; the note is what tells of it.
        if (read.Incomplete)
            m_notes.push_back(IncompleteNote(category));
        // The pointer is taken before the move, which leaves read.List empty; the list itself
        // stays where it is.
        m_lists[category] = read.List.get();
        m_read[category] = std::move(read.List);
    }
}

TPartsStock::~TPartsStock() = default;

std::string_view PartStateName(TPartState state)
{
    switch (state) {
    case TPartState::Enough:
        return "enough";
    case TPartState::Short:
        return "short";
    case TPartState::Missing:
        return "not in stock";
    case TPartState::Choose:
        return "to choose";
    case TPartState::NotUnderstood:
        return "not understood";
    case TPartState::NotPlaced:
        return "not placed";
    }
    // Reached only by a value that no case names.
    return "";
}

std::string TCheckedLine::StateText() const
{
    std::string text(PartStateName(State));
    // Count's reason for this state already reads "short by 3", so adding it in brackets would say
    // it twice.
    if (State == TPartState::Short)
        return "short by " + std::to_string(ShortBy);
    // "no record" must match the text Count sets: it adds nothing to "not in stock", while "amount
    // 0" is shown, as "not in stock (amount 0)".
    if (State == TPartState::Enough || State == TPartState::NotPlaced || Reason.empty() ||
        Reason == "no record")
        return text;
    return text + " (" + Reason + ")";
}

std::string TCheckedLine::CategoryText() const
{
    // Once a record is chosen its own category is shown, otherwise those that were searched.
    // `::Categories` is the global table; the plain name is the line's member.
    if (const TStockRef* record = Record())
        return std::string(::Categories[record->Category].Name);
    // No family has more than three categories, so a longer list is the fallback of all type
    // categories.
    if (Categories.size() > 3)
        return "any";
    std::string text;
    for (const uint8_t category : Categories)
        text += (text.empty() ? "" : " or ") + std::string(::Categories[category].Name);
    return text;
}

// Gives an empty text without facts or without a chosen record, so callers need not test for
// either. Facts may read its file on first use.
std::string PartsLocation(TPartFacts* facts, const TStockRef* record)
{
    if (!facts || !record)
        return {};
    // The key is built from the code or the stored bytes, not from the shown Key, as PartKeyOfCode
    // and PartKeyOfText expect.
    const TPartKey key = IsValueCategory(record->Category)
                             ? PartKeyOfCode(record->Category, record->Code)
                             : PartKeyOfText(record->Category, record->KeyBytes);
    return facts->Facts(key).Location;
}

std::vector<std::string> PartsTableRow(const TCheckedLine& line, TPartFacts* facts)
{
    const TPartsLine& source = line.Source;
    const TStockRef* record = line.Record();
    // The order of the cells is the order of the table's columns. Stock is left blank when no
    // record is chosen, to keep that apart from an amount of 0.
    return {std::to_string(source.Line),
            source.Designators,
            source.Value.empty() ? source.PartNumber : source.Value,
            std::to_string(line.Needed),
            record ? std::to_string(line.InStock) : std::string(),
            PartsLocation(facts, record),
            line.StateText(),
            line.CategoryText()};
}

// Gathers the lines that have something to take, sorts them by where the parts lie, and writes a
// heading for each location with its parts below it.
std::string PickListText(const TPartsCheck& check, TPartFacts* facts)
{
    struct TPick
    {
        std::string Location;
        // Points into check.Lines(), so the check must not change while the picks are in use.
        const TCheckedLine* Line;
    };
    std::vector<TPick> picks;
    // Short lines are listed too, for what there is. A line that needs nothing counts as enough,
    // so it has to be kept out by its need.
    for (const TCheckedLine& line : check.Lines())
        if (line.Record() && line.Needed > 0 &&
            (line.State == TPartState::Enough || line.State == TPartState::Short))
            picks.push_back({PartsLocation(facts, line.Record()), &line});
    // Parts without a location come last. The stable sort keeps lines for the same part in the
    // order of the parts list.
    std::stable_sort(picks.begin(), picks.end(), [](const TPick& a, const TPick& b) {
        if (a.Location.empty() != b.Location.empty())
            return b.Location.empty();
        if (const int order = CompareLocations(a.Location, b.Location))
            return order < 0;
        const TStockRef& x = *a.Line->Record();
        const TStockRef& y = *b.Line->Record();
        if (x.Category != y.Category)
            return x.Category < y.Category;
        // Value parts differ by Code and sort by it; text parts have no code set, so their stored
        // bytes decide.
        return x.Code != y.Code ? x.Code < y.Code : x.KeyBytes < y.KeyBytes;
    });
    std::string text = "Pick list: " + check.List().Path + ", " + std::to_string(check.Boards()) +
                       (check.Boards() == 1 ? " board\n" : " boards\n");
    // Points at the location inside `picks`, which is not changed during the loop. A heading is
    // due whenever the next pick's location differs; sorting has put equal ones together.
    const std::string* location = nullptr;
    for (const TPick& pick : picks) {
        if (!location || *location != pick.Location) {
            location = &pick.Location;
            text += "\n" + (location->empty() ? std::string("(no location)") : *location) + "\n";
        }
        const TCheckedLine& line = *pick.Line;
        const TStockRef& record = *line.Record();
        // With 10 needed and 4 in stock the line reads "take 4 of 10 needed".
        const int take = std::min(line.Needed, line.InStock);
        text += "  " + std::string(::Categories[record.Category].Name) + "  " + record.Key +
                "  take " + std::to_string(take);
        if (take < line.Needed)
            text += " of " + std::to_string(line.Needed) + " needed";
        text += "  " + line.Source.Designators + "\n";
    }
    if (picks.empty())
        text += "\nNothing to take from stock.\n";
    return text;
}

std::string TPartsSummary::Text() const
{
    std::string text = std::to_string(Lines) + (Lines == 1 ? " line: " : " lines: ") +
                       std::to_string(Enough) + " enough, " + std::to_string(Short) + " short, " +
                       std::to_string(Missing) + " missing, " + std::to_string(Choose) +
                       " to choose";
    if (NotUnderstood > 0)
        text += ", " + std::to_string(NotUnderstood) + " not understood";
    // Set apart by a semicolon because these lines are not part of the total at the start.
    if (NotPlaced > 0)
        text += "; " + std::to_string(NotPlaced) + " not placed";
    return text;
}

// Matches every line against the stock once, then lets SetBoards count them. A number of boards
// out of range therefore throws from the constructor.
TPartsCheck::TPartsCheck(TPartsList list, const TPartsStock& stock, int boards)
    : m_list(std::move(list))
{
    m_lines.reserve(m_list.Lines.size());
    for (TPartsLine& source : m_list.Lines) {
        TCheckedLine line;
        line.Source = std::move(source);
        m_lines.push_back(std::move(line));
    }
    // The lines now live in m_lines and these are only their moved-from remains; the rest of
    // m_list, such as Path, is still used.
    m_list.Lines.clear();
    for (TCheckedLine& line : m_lines)
        Match(line, stock);
    SetBoards(boards);
}

// Finds the stock records for a line, whatever the number of boards. It leaves State, Needed and
// Reason alone, so Count must run afterwards.
void TPartsCheck::Match(TCheckedLine& line, const TPartsStock& stock) const
{
    line.Candidates.clear();
    line.Chosen.reset();
    line.MatchReason.clear();
    line.Volts.reset();
    // Set afresh each time, because MatchValue may have swapped the capacitor categories in an
    // earlier run.
    line.Categories = CategoriesFor(line.Source);
    if (line.Source.DoNotPlace)
        return;
    if (!line.Source.Problem.empty()) {
        line.MatchReason = line.Source.Problem;
        return;
    }
    if (IsValueCategory(line.Categories.front()))
        MatchValue(line, stock);
    else
        MatchType(line, stock);
}

// Works out the state from what Match left, the chosen record and m_boards, and can be repeated at
// will. The first test that applies decides, so their order matters.
void TPartsCheck::Count(TCheckedLine& line) const
{
    line.Needed = line.Source.Quantity * m_boards;
    line.Reason.clear();
    line.ShortBy = 0;
    const TStockRef* record = line.Record();
    // A negative amount is shown as 0.
    line.InStock = record ? std::max<int>(record->Amount, 0) : 0;
    if (line.Source.DoNotPlace) {
        line.State = TPartState::NotPlaced;
        line.Needed = 0;
        return;
    }
    if (!line.Source.Problem.empty() || (line.Candidates.empty() && !line.MatchReason.empty())) {
        line.State = TPartState::NotUnderstood;
        line.Reason = line.MatchReason;
        return;
    }
    if (line.Candidates.empty()) {
        line.State = TPartState::Missing;
        line.ShortBy = line.Needed;
        line.Reason = "no record";
        return;
    }
    // There are candidates but none is chosen: several exact hits, or only shortened types.
    if (!record) {
        line.State = TPartState::Choose;
        line.Reason = line.MatchReason;
        return;
    }
    // Too low a rating makes the whole need missing, however many there are: a 16 V record does
    // not serve a 25 V line. This also holds for a record the user chose.
    if (line.Volts && record->Voltage > 0 && record->Voltage < std::floor(*line.Volts)) {
        line.State = TPartState::Missing;
        line.ShortBy = line.Needed;
        char volts[32];
        std::snprintf(volts, sizeof volts, "%g", *line.Volts);
        line.Reason = "the " + record->Key + " in stock is rated " +
                      std::to_string(record->Voltage) + " V, the line needs " + volts + " V";
        return;
    }
    // Must come before the amount tests, or a line that needs nothing would be missing when the
    // amount is 0.
    if (line.Needed == 0) {
        line.State = TPartState::Enough;
        return;
    }
    if (record->Amount <= 0) {
        line.State = TPartState::Missing;
        line.ShortBy = line.Needed;
        line.Reason = "amount 0";
        return;
    }
    // With 4 per board and 25 boards, 100 are needed; an amount of 30 is short by 70.
    if (record->Amount < line.Needed) {
        line.State = TPartState::Short;
        line.ShortBy = line.Needed - record->Amount;
        line.Reason = "short by " + std::to_string(line.ShortBy);
        return;
    }
    line.State = TPartState::Enough;
}

// The range is checked before anything changes. Lines are only counted again, not matched, so
// choices made by the user stay.
void TPartsCheck::SetBoards(int boards)
{
    if (boards < 1 || boards > MaxBoards)
        throw std::out_of_range("boards must be 1 to " + std::to_string(MaxBoards));
    m_boards = boards;
    for (TCheckedLine& line : m_lines)
        Count(line);
}

// Both indexes are checked first, so a throw leaves the line as it was.
void TPartsCheck::Choose(size_t line, size_t candidate)
{
    TCheckedLine& checked = m_lines.at(line);
    if (candidate >= checked.Candidates.size())
        throw std::out_of_range("no candidate " + std::to_string(candidate));
    checked.Chosen = candidate;
    Count(checked);
}

// Matches all lines against a new stock and carries the user's choices over where the record is
// still among the candidates.
void TPartsCheck::CheckAgain(const TPartsStock& stock)
{
    for (TCheckedLine& line : m_lines) {
        // Held as text, since Match rebuilds Candidates and an index could then mean another
        // record. If the text is not found again, whatever Match chose stands.
        std::optional<std::string> choice;
        if (line.Chosen && line.Candidates.size() > 1)
            choice = ChoiceText(line.Candidates[*line.Chosen]);
        Match(line, stock);
        if (choice) {
            for (size_t i = 0; i < line.Candidates.size(); ++i)
                if (ChoiceText(line.Candidates[i]) == *choice)
                    line.Chosen = i;
        }
        Count(line);
    }
}

// Changes only this line's copy of the record, not the stock list or other lines, and counts the
// line again.
void TPartsCheck::SetAmount(size_t line, int16_t amount)
{
    TCheckedLine& checked = m_lines.at(line);
    if (!checked.Chosen)
        throw std::logic_error("the line has no record");
    checked.Candidates[*checked.Chosen].Amount = amount;
    Count(checked);
}

TPartsSummary TPartsCheck::Summary() const
{
    TPartsSummary summary;
    for (const TCheckedLine& line : m_lines) {
        switch (line.State) {
        case TPartState::Enough:
            ++summary.Enough;
            break;
        case TPartState::Short:
            ++summary.Short;
            break;
        case TPartState::Missing:
            ++summary.Missing;
            break;
        case TPartState::Choose:
            ++summary.Choose;
            break;
        case TPartState::NotUnderstood:
            ++summary.NotUnderstood;
            break;
        case TPartState::NotPlaced:
            ++summary.NotPlaced;
            // Goes on with the next line of the loop, past the count of Lines, so the total leaves
            // out lines that are not placed.
            continue;
        }
        ++summary.Lines;
    }
    return summary;
}

// The control character keeps the fields apart: without it R1 with 2K and R12 with K would give
// the same key. Quantity is not part of it, so a changed quantity leaves the key as it was.
std::string TPartsCheck::LineKey(const TPartsLine& line)
{
    return line.Designators + '\x1f' + line.Value + '\x1f' + line.PartNumber;
}

// Names a record by category number and shown key, without its amount or its place in the list, so
// it still fits after the stock is read again.
std::string TPartsCheck::ChoiceText(const TStockRef& record)
{
    return std::to_string(record.Category) + ':' + record.Key;
}

// Returns false and leaves the line untouched when no candidate has this text. A hit goes through
// Choose, so the line is counted again.
bool TPartsCheck::ChooseByText(size_t line, std::string_view choice)
{
    TCheckedLine& checked = m_lines.at(line);
    for (size_t i = 0; i < checked.Candidates.size(); ++i) {
        if (ChoiceText(checked.Candidates[i]) == choice) {
            Choose(line, i);
            return true;
        }
    }
    return false;
}
