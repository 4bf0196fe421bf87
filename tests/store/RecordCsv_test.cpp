// SPDX-License-Identifier: GPL-3.0-or-later

// Export and import of a category as CSV: an export imported into an empty data
// folder gives back the data file byte for byte for every kind; a spreadsheet's
// file (columns in any order, values without codes) is checked row by row into a
// preview; refused files and rows say where and why.

#include "SafetySupport.h"

#include "store/Categories.h"
#include "store/RecordCsv.h"
#include "store/ValueCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>
#include <tuple>

namespace {

using RecordCsv = StoreTest;

// Records whose texts hold what CSV must carry (quotes, commas, line breaks,
// non-ASCII, bytes that are no UTF-8, blanks at the ends) and whose keys are as
// the windows store them (upper case); value codes over the whole 16-bit range.
void FillForCsv(TRecordList& list, int count, unsigned seed)
{
    std::mt19937 random(seed);
    const std::vector<std::string> pieces = {"\"", ",", "\r\n",         " ", "\xC3\xA4", "\xFF",
                                             "\t", "x", "\xE2\x82\xAC", ";", "\r",       "\n"};
    auto text = [&](size_t limit) {
        std::string t;
        const size_t length = random() % 4 == 0 ? limit : random() % (limit + 1);
        while (t.size() < length) {
            const std::string& piece = pieces[random() % pieces.size()];
            if (t.size() + piece.size() > length)
                break;
            t += piece;
        }
        return t;
    };
    const TKindInfo& info = list.Info();
    std::uniform_int_distribution<int> word(-32768, 32767);
    for (int n = 0; list.Count() < count; ++n) {
        TRecord record(list.Kind());
        for (int i = 0; i < info.FieldCount; ++i) {
            const Field field = info.FileFields[static_cast<size_t>(i)];
            if (field == info.Key && IsTextField(field)) {
                std::string key = "K" + std::to_string(n) + (n % 3 ? " \"Ä,\"" : "");
                record.SetText(field, key);
            } else if (IsTextField(field)) {
                record.SetText(field, text(TextLimit(field)));
            } else if (field == Field::Wattage) {
                record.SetNumber(field, static_cast<uint8_t>(random()));
            } else {
                record.SetNumber(field, word(random));
            }
        }
        list.InsertItem(std::move(record));
    }
}

TEST_F(RecordCsv, ExportThenImportGivesBackTheDataFileForEveryKind)
{
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        SCOPED_TRACE(Categories[category].Name);
        const std::string dataFile(Categories[category].DataFile);
        auto list = CreateRecordList(Categories[category].Kind);
        list->CategoryIndex = category;
        FillForCsv(*list, 300, 10u + category);
        list->SaveDataFile();
        const std::string bytes = ReadBytes(dataFile);

        ExportCategory(category, "export.csv");
        std::filesystem::remove(dataFile);
        const TImportPreview preview = PreviewImport("export.csv", category);
        EXPECT_TRUE(preview.Refused.empty())
            << preview.Refused[0].Line << " " << preview.Refused[0].Column << " "
            << preview.Refused[0].Reason;
        EXPECT_EQ(preview.NewRecords, 300);
        EXPECT_EQ(preview.Merges, 0);
        const TAddOutcome outcome = ApplyImportToFile(preview);
        EXPECT_EQ(outcome.Added, 300);
        EXPECT_TRUE(ReadBytes(dataFile) == bytes) << "the data file differs";
        std::filesystem::remove(dataFile);
        std::filesystem::remove("export.csv");
        if (HasFailure())
            return;
    }
}

TEST_F(RecordCsv, HeadersAreTheListingsColumns)
{
    const std::vector<std::string> expected[] = {
        {"Type", "Amount", "Notes"},
        {"Value", "Amount", "Power", "Code"},
        {"Type", "Amount", "Power"},
        {"Value", "Amount", "Voltage (V)", "Code"},
        {"Value", "Amount", "Notes", "Code"},
        {"Type", "Amount", "Voltage (V)", "Wattage"},
        {"Name", "Description", "Notes", "Filename"},
    };
    for (uint8_t kind = 1; kind <= 7; ++kind)
        EXPECT_EQ(RecordCsvHeader(kind), expected[kind - 1]) << int(kind);
    auto list = CreateRecordList(2);
    list->CategoryIndex = 10;
    list->InsertItem(TTipo2(2047, -3, 0x12));
    list->InsertItem(TTipo2(470, 1, 0x80)); // a wizard's code: 470R
    EXPECT_EQ(RecordsCsvText(*list), "Value,Amount,Power,Code\r\n"
                                     "470R,1,>20 W,470\r\n"
                                     "4K70,-3,\"1/4 W, 2 W\",2047\r\n");
}

TEST_F(RecordCsv, WattageTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        int flags;
    };
    const Case cases[] = {
        {"", true, 0},
        {"1/8 W, 1/4 W, 1/2 W, 1 W, 2 W, 5 W, 10 W, >20 W", true, 0xFF},
        {"1/4 W 2 W", true, 0x12},
        {"1/4W,2w", true, 0x12},
        {"10, 1", true, 0x48},
        {" >20 W ", true, 0x80},
        {"12W", false, 0},
        {"3 W", false, 0},
        {"W", false, 0},
        {"1 W W", false, 0},
    };
    for (const Case& c : cases) {
        uint8_t flags = 0xAA;
        EXPECT_EQ(ParseWattageCsvText(c.text, flags), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(flags, c.flags) << c.text;
        }
    }
    for (int flags = 0; flags < 256; ++flags) {
        uint8_t back = 0;
        ASSERT_TRUE(ParseWattageCsvText(WattageCsvText(static_cast<uint8_t>(flags)), back));
        EXPECT_EQ(back, flags);
    }
}

TEST_F(RecordCsv, ASpreadsheetsFileIsCheckedRowByRow)
{
    // Fixed resistors: 4K7 is there with 5 pieces, 1/4 W.
    auto list = CreateRecordList(2);
    list->CategoryIndex = 10;
    list->InsertItem(TTipo2(2047, 5, 0x02));
    list->InsertItem(TTipo2(3001, 32000, 0x02));
    list->CurrentIndex = 1;
    const std::string file = "Amount, power ,VALUE,Remarks,code\r\n"
                             "3,1/2 W,4k7,x,\r\n"        // 2: merges into 4K7
                             "1000,,1K,,\r\n"            // 3: merges, saturates at apply
                             "2,\"1/4 W 2 W\",10K,,\r\n" // 4: new
                             "1,,12X,,\r\n"              // 5: refused value
                             "x,,22K,,\r\n"              // 6: refused amount
                             "1,3 W,33K,,\r\n"           // 7: refused power
                             "1,,,,470\r\n"              // 8: new, by code alone
                             "1,,4K7,,3001\r\n"          // 9: value and code disagree
                             ",,,,\r\n"                  // 10: an empty row
                             "4,,10000,,\r\n"            // 11: merges into line 4's record
                             ",,47K,,\r\n";              // 12: no amount
    const TImportPreview preview = PreviewImportText(file, 10, list.get());
    EXPECT_EQ(preview.NewRecords, 2);
    EXPECT_EQ(preview.Merges, 3);
    EXPECT_EQ(preview.IgnoredColumns, std::vector<std::string>{"Remarks"});
    std::vector<std::tuple<int64_t, std::string>> refused;
    for (const TCsvProblem& p : preview.Refused)
        refused.emplace_back(p.Line, p.Column);
    EXPECT_EQ(refused,
              (std::vector<std::tuple<int64_t, std::string>>{
                  {5, "Value"}, {6, "Amount"}, {7, "Power"}, {9, "Code"}, {12, "Amount"}}));
    EXPECT_EQ(preview.Refused[4].Reason, "the amount is empty");
    EXPECT_NE(preview.Refused[0].Reason.find("12X"), std::string::npos);

    const TAddOutcome outcome = ApplyImport(*list, preview);
    EXPECT_EQ(outcome.Added, 2);
    EXPECT_EQ(outcome.Merged, 3);
    EXPECT_FALSE(outcome.PassedRecordLimit);
    std::string stock;
    for (int i = 0; i < list->Count(); ++i)
        stock += ValueCodeToStr(static_cast<int16_t>(list->Items(i).Number(Field::Value)), 0) +
                 "=" + std::to_string(list->Items(i).Number(Field::Amount)) + "/" +
                 std::to_string(list->Items(i).Number(Field::Wattage)) + " ";
    // A merge takes a Power cell that holds ratings, as the add dialog's would,
    // and a blank one keeps the record's.
    EXPECT_EQ(stock, "470R=1/0 4K70=8/4 1K=32767/2 10K=6/18 ");
    // The cursor stays on the record it was on.
    EXPECT_EQ(list->CurrentIndex, 2);
    EXPECT_EQ(list->EditValue, 3001);
}

TEST_F(RecordCsv, AMergeKeepsWhatTheFileHasNoColumnFor)
{
    auto list = CreateRecordList(1);
    list->CategoryIndex = 0;
    list->InsertItem(TTipo1("BC547", 5, "in the red box"));
    const TImportPreview preview = PreviewImportText("type,amount\nbc547,2\n", 0, list.get());
    ApplyImport(*list, preview);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Items(0).Number(Field::Amount), 7);
    EXPECT_EQ(list->Items(0).Text(Field::Notes), "in the red box");
}

// Rows of one key share its record wherever they stand: next to each other,
// after the keys left their ascending order, or in another letter case.
TEST_F(RecordCsv, RowsOfOneKeyShareARecordWhereverTheyStand)
{
    auto list = CreateRecordList(1);
    list->CategoryIndex = 0;
    list->InsertItem(TTipo1("BC557", 5, ""));
    const std::string file = "Type,Amount\n"
                             "A1,1\nB2,1\nB2,1\nC3,1\nbc557,1\nA1,1\nD4,1\nc3,1\nB2,1\n";
    const TImportPreview preview = PreviewImportText(file, 0, list.get());
    std::vector<std::tuple<std::string, uint32_t, bool>> rows;
    for (const TImportRow& row : preview.Rows)
        rows.emplace_back(row.Fields.Type, row.Record, row.Merges);
    EXPECT_EQ(rows, (std::vector<std::tuple<std::string, uint32_t, bool>>{{"A1", 0, false},
                                                                          {"B2", 1, false},
                                                                          {"B2", 1, true},
                                                                          {"C3", 2, false},
                                                                          {"BC557", 3, true},
                                                                          {"A1", 0, true},
                                                                          {"D4", 4, false},
                                                                          {"C3", 2, true},
                                                                          {"B2", 1, true}}));
    EXPECT_EQ(preview.NewRecords, 4);
    EXPECT_EQ(preview.Merges, 5);
    ApplyImport(*list, preview);
    ASSERT_EQ(list->Count(), 5);
    EXPECT_EQ(list->Items(1).Text(Field::Type), "B2");
    EXPECT_EQ(list->Items(1).Number(Field::Amount), 3);
}

std::vector<std::string> RecordBytes(const TRecordList& list)
{
    std::vector<std::string> bytes;
    bytes.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        bytes.emplace_back(list.Items(i).Bytes());
    return bytes;
}

// The add command on each item in turn, every field of it in the edit buffer.
void AddOneByOne(TRecordList& list, const std::vector<TRecordFields>& items)
{
    for (const TRecordFields& f : items) {
        list.EditType = f.Type;
        list.EditName = f.Name;
        list.EditNotes = f.Notes;
        list.EditDescription = f.Description;
        list.EditFilename = f.Filename;
        list.EditValue = f.Value;
        list.EditVoltage = f.Voltage;
        list.EditWattage = f.Wattage;
        list.EditAmount = f.Amount;
        list.RunCursorCommand(cmAdd);
    }
}

// An import, and any add of many items, leaves the list as the add command on
// each item in turn does (the records' bytes in order, the changes counted),
// wherever a key falls against the list's keys and the items' own order, and
// whatever its letter case or length.
TEST_F(RecordCsv, AnImportLeavesTheListAsAddingEachRowDoes)
{
    struct Case
    {
        uint8_t kind;
        std::vector<TRecord> stored;
        std::string file;               // imported, or
        std::vector<TRecordFields> add; // given to AddRecords as they are
    };
    const std::string longKey(TypeLimit + 5, 'L');
    auto type = [](std::string key, int16_t amount) {
        TRecordFields f;
        f.Type = std::move(key);
        f.Amount = amount;
        f.Notes = "n";
        return f;
    };
    const Case cases[] = {
        {1, {}, "Type,Amount,Notes\nA,1,a\nB,2,b\nC,3,c\n", {}},
        {1, {}, "Type,Amount,Notes\nC,1,c\nA,2,a\nB,3,b\nA,4,again\n", {}},
        // Before, between and after the stored keys, and merges, one in lower case.
        {1,
         {TTipo1("B", 5, "x"), TTipo1("D", 5, "y")},
         "Type,Amount,Notes\nE,1,e\nA,1,a\nC,1,c\nb,2,merged\nD,3,d\nc,1,cc\n",
         {}},
        {2,
         {TTipo2(2047, 5, 0x02), TTipo2(3001, 1, 0x04)},
         "Value,Amount,Power\n4K7,1,1/2 W\n1K,2,1/4 W\n100K,1,1 W\n10,1,2 W\n22K,3,1/8 W\n",
         {}},
        // A stored key in lower case, which the folded search does not find, and
        // keys that the record cuts to its limit.
        {1,
         {TTipo1("bc547", 5, "x")},
         {},
         {type("bc547", 2), type("BC547", 1), type("Bc548", 1), type("bc548", 1),
          type(longKey.substr(0, TypeLimit), 2), type(longKey, 1), type("A", 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.empty() ? c.add.front().Type : c.file);
        auto bulk = CreateRecordList(c.kind);
        auto single = CreateRecordList(c.kind);
        const uint8_t category = c.kind == 1 ? 0 : 10;
        bulk->CategoryIndex = single->CategoryIndex = category;
        for (const TRecord& record : c.stored) {
            bulk->InsertItem(TRecord(record));
            single->InsertItem(TRecord(record));
        }
        std::vector<TRecordFields> items = c.add;
        if (c.file.empty()) {
            AddRecords(*bulk, items, MergeAllFields);
        } else {
            const TImportPreview preview = PreviewImportText(c.file, category, bulk.get());
            for (const TImportRow& row : preview.Rows)
                items.push_back(row.Fields);
            ApplyImport(*bulk, preview);
        }
        AddOneByOne(*single, items);
        EXPECT_EQ(RecordBytes(*bulk), RecordBytes(*single));
        EXPECT_EQ(bulk->UnsavedChanges(), single->UnsavedChanges());
    }
}

// Everything a preview holds, as text.
std::string Described(const TImportPreview& preview)
{
    std::ostringstream out;
    const auto columns = [&](const TImportColumns& c) {
        for (const Field field : AllFields)
            out << (c.Has(field) ? '1' : '0');
        out << ' ' << int(c.Facts);
    };
    for (const TImportRow& row : preview.Rows) {
        const TRecordFields& f = row.Fields;
        out << row.Line << ' ' << f.Type << '|' << f.Name << '|' << f.Notes << '|' << f.Description
            << '|' << f.Filename << '|' << f.Value << ' ' << f.Amount << ' ' << f.Voltage << ' '
            << int(f.Wattage) << " record " << row.Record << ' ' << row.Merges << " given ";
        columns(row.Given);
        out << '\n';
    }
    for (const TImportOriginal& original : preview.Originals)
        out << "original " << original.Record << ' ' << original.Fields.Type
            << original.Fields.Value << '\n';
    for (const TCsvProblem& refused : preview.Refused)
        out << "refused " << refused.Line << ' ' << refused.Column << ' ' << refused.Reason << '\n';
    out << preview.NewRecords << " new, " << preview.Merges << " merges, "
        << preview.PassesRecordLimit << ", columns ";
    columns(preview.Columns);
    return out.str();
}

// A file read in pieces on several threads is checked, row by row, as it is
// read whole: new keys and merges with the list's records and with earlier
// rows, keys out of order, refused rows and damaged lines in any piece, and
// rows past the list's capacity.
TEST_F(RecordCsv, AFileReadInPiecesIsCheckedAsItIsReadWhole)
{
    std::mt19937 random(5);
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[random() % from.size()];
    };
    const std::vector<std::string> types = {
        "BC547", "bc548", "A1", "Z9", "M" + std::string(40, 'x'), "Q1", "Q2", "\"Ä,b\"", "", "C3"};
    const std::vector<std::string> values = {"4K7", "1K", "100K", "10", "4k7", "x", "", "22K"};
    const std::vector<std::string> amounts = {"1", "2", "", "x", "-3", "70000"};
    const std::vector<std::string> notes = {"", "n", "\"two\nlines\"", "\"a, b\"", "\"open"};
    struct Case
    {
        uint8_t category;
        int stored;    // records in the list before
        int rows;      // of the file
        bool keyOrder; // rows in ascending key order, as an export writes them
    };
    const Case cases[] = {
        {0, 3, 400, false},
        {0, 0, 300, true},
        {10, 3, 400, false},
        {0, 0, TRecordList::MaxListSize + 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.category));
        const uint8_t kind = Categories[c.category].Kind;
        auto list = CreateRecordList(kind);
        list->CategoryIndex = c.category;
        for (int i = 0; i < c.stored; ++i)
            list->InsertItem(kind == 1 ? TRecord(TTipo1("S" + std::to_string(100000 + i), 1, "s"))
                                       : TRecord(TTipo2(static_cast<int16_t>(2047 + i), 1, 0x02)));
        std::string text = kind == 1 ? "Type,Amount,Notes\n" : "Value,Amount,Power\n";
        for (int r = 0; r < c.rows; ++r) {
            if (random() % 25 == 0)
                text += random() % 2 ? "\n" : "a\"b,1\n";
            if (c.keyOrder) // now and then a key again, which merges
                text += "K" + std::to_string(100000 + (r % 50 == 49 ? r / 2 : r)) + ",1,n\n";
            else if (kind == 1)
                text += (random() % 3 ? pick(types) : "T" + std::to_string(random() % 200)) + "," +
                        pick(amounts) + "," + pick(notes) + "\n";
            else
                text += pick(values) + "," + pick(amounts) + ",1/4 W\n";
        }
        TCsvLimits whole;
        whole.Threads = 1;
        const std::string expected =
            Described(PreviewImportText(text, c.category, list.get(), nullptr, whole));
        for (size_t threads : {2, 3, 8}) {
            TCsvLimits pieces;
            pieces.Threads = threads;
            pieces.PieceBytes = 64;
            EXPECT_EQ(Described(PreviewImportText(text, c.category, list.get(), nullptr, pieces)),
                      expected)
                << threads << " threads";
        }
    }
}

TEST_F(RecordCsv, ABlankCellKeepsTheRecordsFieldUnlessItsColumnIsCleared)
{
    struct Case
    {
        const char* name;
        uint8_t category;
        TRecord record;
        std::string csv;
        Field field;      // the field the blank cell is in
        std::string kept; // the record's field, as the CSV form writes it
    };
    const Case cases[] = {
        {"notes", 0, TTipo1("74HC00", 5, "quad NAND, drawer 2"), "Type,Amount,Notes\n74HC00,1,\n",
         Field::Notes, "quad NAND, drawer 2"},
        {"power", 10, TTipo2(2047, 5, 0x02), "Value,Amount,Power\n4K7,1, \n", Field::Wattage,
         "1/4 W"},
        {"voltage", 15, TTipo4(2047, 5, 63), "Value;Amount;Voltage\n4N7;1;\n", Field::Voltage,
         "63"},
        {"file name", 17, Ttipo7("AMP", "d", "n", "amp.pdf"),
         "Name\tDescription\tFilename\namp\tnew board\t\n", Field::Filename, "amp.pdf"},
    };
    for (const Case& c : cases) {
        for (const bool clear : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (clear ? ", cleared" : ", kept"));
            auto list = CreateRecordList(Categories[c.category].Kind);
            list->CategoryIndex = c.category;
            list->InsertItem(TRecord(c.record));
            list->SaveDataFile();
            const TImportPreview preview = PreviewImportText(c.csv, c.category);
            ASSERT_TRUE(preview.Refused.empty()) << preview.Refused[0].Reason;
            ASSERT_EQ(preview.Merges, 1);
            EXPECT_TRUE(ClearableImportColumns(preview).Has(c.field));
            const FieldSet columns = clear ? FieldSet{c.field} : FieldSet{};
            const std::vector<TImportReplacement> replaced = ImportReplacements(preview, columns);
            const bool listed = std::any_of(replaced.begin(), replaced.end(), [&](const auto& r) {
                return r.Old == c.kept && (r.New.empty() || r.New == "0");
            });
            EXPECT_EQ(listed, clear) << "the preview lists what a cleared column empties";

            ApplyImportToFile(preview, columns);
            auto saved = CreateRecordList(Categories[c.category].Kind);
            saved->CategoryIndex = c.category;
            saved->LoadDataFile();
            ASSERT_EQ(saved->Count(), 1);
            const TRecord& record = saved->Items(0);
            const std::string now =
                IsTextField(c.field) ? std::string(record.Text(c.field))
                : c.field == Field::Wattage
                    ? WattageCsvText(static_cast<uint8_t>(record.Number(c.field)))
                    : std::to_string(record.Number(c.field));
            EXPECT_EQ(now, clear ? (IsTextField(c.field) || c.field == Field::Wattage ? "" : "0")
                                 : c.kept);
            std::filesystem::remove(std::string(Categories[c.category].DataFile));
        }
    }
}

TEST_F(RecordCsv, ThePreviewListsEveryFieldAMergeReplacesOldBesideNew)
{
    auto list = CreateRecordList(1);
    list->CategoryIndex = 0;
    list->InsertItem(TTipo1("7400", 1, "drawer 1"));
    list->InsertItem(TTipo1("7402", 1, "drawer 2"));
    list->InsertItem(TTipo1("7404", 1, ""));
    const TImportPreview preview = PreviewImportText("Type,Amount,Notes\n"
                                                     "7400,1,drawer 9\n" // 2: replaced
                                                     "7402,1,drawer 2\n" // 3: the same
                                                     "7404,1,box A\n"    // 4: was empty
                                                     "7400,1,drawer 7\n" // 5: after line 2
                                                     "7410,1,new\n"      // 6: a new record
                                                     "7410,1,newer\n",   // 7: into line 6's
                                                     0, list.get());
    std::vector<std::string> shown;
    for (const TImportReplacement& r : ImportReplacements(preview))
        shown.push_back(std::to_string(r.Line) + " " + r.Key + " " + r.Column + ": " + r.Old +
                        " -> " + r.New);
    EXPECT_EQ(shown, (std::vector<std::string>{"2 7400 Notes: drawer 1 -> drawer 9",
                                               "5 7400 Notes: drawer 9 -> drawer 7",
                                               "7 7410 Notes: new -> newer"}));
}

TEST_F(RecordCsv, ASemicolonOrTabSeparatedFileReadsAsTheCommaOne)
{
    const std::string comma = "Type,Amount,Notes\r\nBC547,5,\"red; blue\"\r\nBC548,2,\"a, b\"\r\n";
    for (const char separator : {';', '\t'}) {
        std::string text = comma;
        std::string other;
        bool quoted = false;
        for (const char c : text) {
            quoted ^= c == '"';
            other += c == ',' && !quoted ? separator : c;
        }
        const TImportPreview preview = PreviewImportText(other, 0);
        EXPECT_EQ(preview.Separator, separator);
        ASSERT_EQ(preview.Rows.size(), 2u);
        EXPECT_EQ(preview.Rows[0].Fields.Notes, "red; blue");
        EXPECT_EQ(preview.Rows[1].Fields.Notes, "a, b");
        EXPECT_EQ(preview.Rows[1].Fields.Amount, 2);
        EXPECT_TRUE(preview.Refused.empty());
    }
}

TEST_F(RecordCsv, PartFactsTravelInTheirOwnColumnsAndABlankCellKeepsAFact)
{
    const uint8_t resistors = 10;
    auto list = CreateRecordList(2);
    list->CategoryIndex = resistors;
    list->InsertItem(TTipo2(2047, 5, 0)); // 4K70
    list->InsertItem(TTipo2(4001, 1, 0)); // 10K
    TPartFacts facts;
    facts.SetFacts(PartKeyOfCode(resistors, 2047), {"Drawer 2", 10, "https://example.org/4k7.pdf"});

    EXPECT_EQ(RecordsCsvText(*list, &facts),
              "Value,Amount,Power,Code,Location,Minimum,Datasheet\r\n"
              "4K70,5,,2047,Drawer 2,10,https://example.org/4k7.pdf\r\n"
              "10K,1,,4001,,,\r\n");
    auto tools = CreateRecordList(1);
    tools->CategoryIndex = 7;
    EXPECT_EQ(RecordsCsvText(*tools, &facts), "Type,Amount,Notes\r\n")
        << "no facts columns where the category has no facts";

    const std::string file = "Value,Amount,Location,Minimum,Datasheet\r\n"
                             "4k7,1,,20,\r\n"        // 2: the minimum replaced, the rest kept
                             "10K,1,Box 3,,\r\n"     // 3: a fact for a part that had none
                             "22K,2,Box 4,5,\r\n"    // 4: a new record with its facts
                             "1K,1,,-1,\r\n"         // 5: refused minimum
                             "2K2,1,\"a\nb\",,\r\n"; // 6: refused location
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "Location cleared" : "blank cells keep");
        auto into = CreateRecordList(2);
        into->CategoryIndex = resistors;
        into->InsertItem(TTipo2(2047, 5, 0));
        into->InsertItem(TTipo2(4001, 1, 0));
        TPartFacts now("Parts.csv");
        const TImportPreview preview = PreviewImportText(file, resistors, into.get(), &now);
        std::vector<std::string> refused;
        for (const TCsvProblem& p : preview.Refused)
            refused.push_back(std::to_string(p.Line) + " " + p.Column);
        EXPECT_EQ(refused, (std::vector<std::string>{"5 Minimum", "6 Location"}));
        TImportColumns columns;
        if (clear)
            columns.Add(Fact::Location);
        EXPECT_TRUE(ClearableImportColumns(preview).Has(Fact::Location));
        std::vector<std::string> shown;
        for (const TImportReplacement& r : ImportReplacements(preview, columns))
            shown.push_back(r.Key + " " + r.Column + ": " + r.Old + " -> " + r.New);
        std::vector<std::string> expected = {"4K70 Minimum: 10 -> 20"};
        if (clear)
            expected.insert(expected.begin(), "4K70 Location: Drawer 2 -> ");
        EXPECT_EQ(shown, expected);

        const TImportOutcome outcome = ApplyImport(*into, preview, columns, &now);
        EXPECT_EQ(outcome.FactsChanged, 3u);
        EXPECT_TRUE(outcome.FactsError.empty());
        TPartFacts saved("Parts.csv");
        EXPECT_EQ(saved.Facts(PartKeyOfCode(resistors, 2047)),
                  (TFacts{clear ? "" : "Drawer 2", 20, "https://example.org/4k7.pdf"}));
        EXPECT_EQ(saved.Facts(PartKeyOfCode(resistors, 4001)), (TFacts{"Box 3", 0, ""}));
        EXPECT_EQ(saved.Facts(PartKeyOfCode(resistors, StrToValueCode("22K", 0))),
                  (TFacts{"Box 4", 5, ""}));
        // Back as it was for the next round.
        saved.RemoveParts(
            {PartKeyOfCode(resistors, 4001), PartKeyOfCode(resistors, StrToValueCode("22K", 0))});
        saved.SetFacts(PartKeyOfCode(resistors, 2047),
                       {"Drawer 2", 10, "https://example.org/4k7.pdf"});
    }
}

TEST_F(RecordCsv, RefusedFilesChangeNothing)
{
    auto list = CreateRecordList(7);
    list->CategoryIndex = 17;
    list->InsertItem(Ttipo7("AMP", "d", "n", "f"));
    list->SaveDataFile();
    const std::string bytes = ReadBytes("Schema.dat");
    auto refusal = [&](const std::string& text) {
        try {
            PreviewImportText(text, 17);
        } catch (const ECsvFile& error) {
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    EXPECT_NE(refusal("").find("no line naming the columns"), std::string::npos);
    EXPECT_NE(refusal("Description,Notes\nx,y\n").find("no Name column"), std::string::npos);
    EXPECT_NE(refusal("Name,name\nx,y\n").find("Name appears twice"), std::string::npos);
    std::string many = "Name\n";
    for (size_t i = 0; i <= ImportMaxRows; ++i)
        many += "N\n";
    EXPECT_NE(refusal(many).find("more than"), std::string::npos);
    // Rows refused one by one: an empty name, a name of 51 bytes, a note too long.
    const TImportPreview preview = PreviewImportText(
        "Name,Notes\n,x\n" + std::string(51, 'N') + ",\nOK," + std::string(255, 'n') + "\n", 17);
    EXPECT_EQ(preview.Refused.size(), 3u);
    EXPECT_TRUE(preview.Rows.empty());
    EXPECT_EQ(ReadBytes("Schema.dat"), bytes);
}

TEST_F(RecordCsv, CapacityAndRecordLimit)
{
    auto list = CreateRecordList(1);
    list->CategoryIndex = 0;
    std::string text = "Type,Amount\n";
    for (int i = 0; i < TRecordList::MaxListSize + 3; ++i)
        text += "T" + std::to_string(100000 + i) + ",1\n";
    text += "T100000,1\n"; // a merge still fits
    const auto start = std::chrono::steady_clock::now();
    const TImportPreview preview = PreviewImportText(text, 0, list.get());
    EXPECT_EQ(preview.NewRecords, TRecordList::MaxListSize);
    EXPECT_EQ(preview.Merges, 1);
    EXPECT_EQ(preview.Refused.size(), 3u);
    EXPECT_TRUE(preview.PassesRecordLimit);
    const TAddOutcome outcome = ApplyImport(*list, preview);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("preview and apply of %d rows: %.3f s\n", TRecordList::MaxListSize + 4, seconds);
    EXPECT_EQ(outcome.Added, TRecordList::MaxListSize);
    EXPECT_EQ(outcome.Merged, 1);
    EXPECT_TRUE(outcome.PassedRecordLimit);
    EXPECT_TRUE(outcome.Refused.empty());
    EXPECT_EQ(list->Items(0).Number(Field::Amount), 2);
}

} // namespace
