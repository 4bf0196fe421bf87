// SPDX-License-Identifier: GPL-3.0-or-later

// Parts lists as schematic programs export them (hand-written fixtures of the
// common shapes: grouped and quoted, semicolons with a byte order mark, tabs
// in Windows-1252 under a title, part numbers and notes), checked against a
// small stock: the state of every line, the boards multiplying, choices, and
// the files the reader must refuse with file, line and reason.

#include "StoreTestSupport.h"

#include "store/Categories.h"
#include "store/PartFacts.h"
#include "store/PartsCheck.h"
#include "store/PartsList.h"
#include "store/RecordList.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <map>

#include <sys/stat.h>

namespace {

// One row of stock as a test writes it down. Whether Key is a type or a value follows from the
// category, not from the row, so SaveStock decides how to read it. A row without a voltage gets 0.
struct Stock
{
    uint8_t Category;
    const char* Key; // a type, or a value in the category's notation
    int16_t Amount;
    int16_t Voltage = 0;
};

// The fixtures' stock, saved as the categories' data files.
void SaveStock(const std::vector<Stock>& stock)
{
    // One list per category, so rows of the same category may stand anywhere in the stock and
    // still end up in a single data file.
    std::map<uint8_t, std::unique_ptr<TRecordList>> lists;
    for (const Stock& s : stock) {
        // The lookup inserts an empty pointer for a category met for the first time, and that is
        // the sign to create its list.
        auto& list = lists[s.Category];
        if (!list) {
            list = CreateRecordList(Categories[s.Category].Kind);
            // The list is created from the category's kind alone, so it has to be told which
            // category it holds.
            list->CategoryIndex = s.Category;
        }
        if (list->Info().KeyIsValue()) {
            list->EditValue = StrToValueCode(s.Key, CategoryNotation(s.Category));
            // ValueError reports on the conversion just above, so it is checked before the next
            // row converts. A bad value ends SaveStock here, before a single file has been
            // written.
            ASSERT_EQ(ValueError, TMessage::None) << s.Key;
        } else {
            list->EditType = s.Key;
        }
        list->EditAmount = s.Amount;
        list->EditVoltage = s.Voltage;
        list->AddFromEditBuffer();
    }
    // Saving waits until all rows are added, so each category's file is written once and complete.
    for (auto& [category, list] : lists)
        list->SaveDataFile();
}

// The amounts are picked to reach the different states: 3 pieces of 10K fall one short of the four
// in R6-R9, 100R has a record but amount 0, 10K stands in two further resistor categories so that
// RV1 is ambiguous, and the polarized 100U is rated 10 V where a line asks for 16 V. Changing a
// row here changes expected texts in several tests.
const std::vector<Stock> WorkshopStock = {
    {FixedResistors, "4K7", 20},
    {FixedResistors, "10K", 3},
    {FixedResistors, "100R", 0},
    {VariableResistors, "10K", 2},
    {AdjustableResistors, "10K", 1},
    {FixedCapacitors, "100N", 30, 50},
    {FixedCapacitors, "22P", 10, 50},
    {FixedCapacitors, "10U", 5, 16},
    {PolarizedCapacitors, "10U", 8, 25},
    {PolarizedCapacitors, "100U", 2, 10},
    {AnalogICs, "NE555", 4},
    {AnalogICs, "LM358N", 2},
    {LowPowerTransistors, "BC547", 10},
    {RectifierDiodes, "1N4148", 20},
    {OpticDevices, "5MM RED", 10},
    {ZenerDiodes, "BZX55C5V1", 3},
};

std::string Fixture(const char* name)
{
    return std::string(VEXAL_FIXTURES) + "/partslists/" + name;
}

class PartsCheckTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // The stock reaches the checks through data files: the tests build TPartsStock without
        // arguments, so the files must exist before a test body starts.
        StoreTest::SetUp();
        SaveStock(WorkshopStock);
    }
};

// "designators -> state, needed, short by, category [reason]"
std::map<std::string, std::string> States(const TPartsCheck& check)
{
    std::map<std::string, std::string> states;
    for (const TCheckedLine& line : check.Lines()) {
        std::string text = std::string(PartStateName(line.State)) + " " +
                           std::to_string(line.Needed) + "/" + std::to_string(line.ShortBy);
        // Without a record, as for a line still to choose or one with no match, the text holds
        // only the state and the two numbers.
        if (const TStockRef* record = line.Record())
            text += " " + std::string(Categories[record->Category].Name) + " " + record->Key;
        // The reason of a short line is left out, since the numbers already tell it: "short 4/1"
        // is 4 needed and 1 lacking.
        if (!line.Reason.empty() && line.State != TPartState::Short)
            text += " [" + line.Reason + "]";
        // The key is the designator text exactly as the file has it, "R1, R2" with its space
        // included. Two lines with the same designators would overwrite each other, so a fixture
        // needs distinct ones.
        states[line.Source.Designators] = text;
    }
    return states;
}

TEST_F(PartsCheckTest, EveryExportShapeGivesEachLineItsState)
{
    // The separator and the encoding are what the reader must find out from the file itself; the
    // test passes it only the path.
    struct Case
    {
        const char* file;
        char separator;
        bool windows1252;
        std::map<std::string, std::string> states;
        const char* summary;
    };
    // Keys in the expected texts are in the record's notation, so stock saved as "4K7" reads
    // "4K70". The summary leaves lines that are not placed out of its total: the first file has 14
    // lines, D1 is set apart, and 6 + 1 + 3 + 2 + 1 make the 13. "Not understood" and "not placed"
    // appear only where there are such lines.
    const std::vector<Case> cases = {
        {"grouped-quoted.csv",
         ',',
         false,
         {
             {"C103-C105,C109", "enough 4/0 Fixed Capacitors 100n"},
             // A polarized hint in the footprint prefers Polarized Capacitors.
             {"C1", "enough 1/0 Polarized Capacitors 10u"},
             {"C2", "not in stock 1/1 Polarized Capacitors 100u "
                    "[the 100u in stock is rated 10 V, the line needs 16 V]"},
             {"R1,R2,R3", "enough 3/0 Fixed Resistors 4K70"},
             {"R4", "enough 1/0 Fixed Resistors 4K70"},
             {"R5", "not in stock 1/1 Fixed Resistors 100R [amount 0]"},
             {"R6-R9", "short 4/1 Fixed Resistors 10K"},
             {"RV1", "to choose 1/0 [found in 2 categories]"},
             {"U1", "to choose 1/0 [NE555P is not in stock, NE555 is]"},
             {"U2", "enough 1/0 Analog IC's LM358N"},
             {"Q1,Q2", "enough 2/0 Low Power Transistors BC547"},
             {"D1", "not placed 0/0"},
             {"J1", "not in stock 1/1 [no record]"},
             {"R10", "not understood 1/0 [the value \"abc\" holds no number]"},
         },
         "13 lines: 6 enough, 1 short, 3 missing, 2 to choose, 1 not understood; 1 not placed"},
        {"semicolon-bom.csv",
         ';',
         false,
         {
             {"R1, R2", "enough 2/0 Fixed Resistors 4K70"},
             {"C1", "enough 1/0 Fixed Capacitors 100n"},
             {"C2", "not in stock 1/1 [no record]"},
             {"R3", "enough 3/0 Fixed Resistors 10K"},
         },
         "4 lines: 3 enough, 0 short, 1 missing, 0 to choose"},
        {"preamble-tab-cp1252.txt",
         '\t',
         true,
         {
             {"C1", "enough 1/0 Fixed Capacitors 22p"},
             {"C2", "enough 1/0 Fixed Capacitors 22p"},
             {"C3", "enough 1/0 Fixed Capacitors 100n"},
             {"LED1", "enough 1/0 Optic Devices 5MM RED"},
             {"T1", "enough 1/0 Low Power Transistors BC547"},
         },
         "5 lines: 5 enough, 0 short, 0 missing, 0 to choose"},
        {"part-number-notes.csv",
         ',',
         false,
         {
             {"U3", "to choose 1/0 [OPAMP is not in stock, LM358N is]"},
             {"D2", "enough 1/0 Zener Diodes BZX55C5V1"},
             {"C5", "not placed 0/0"},
             {"X1", "not in stock 1/1 [no record]"},
         },
         "3 lines: 1 enough, 0 short, 1 missing, 1 to choose; 1 not placed"},
    };
    const TPartsStock stock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The list is not const because the check takes it over by move, so its separator and
        // encoding are compared before that.
        TPartsList list = ReadPartsList(Fixture(c.file));
        EXPECT_EQ(list.Separator, c.separator);
        EXPECT_EQ(list.Windows1252, c.windows1252);
        const TPartsCheck check(std::move(list), stock);
        // Whole maps are compared, so a line that is lost or added fails the test as well as one
        // in the wrong state.
        EXPECT_EQ(States(check), c.states);
        EXPECT_EQ(check.Summary().Text(), c.summary);
    }
    EXPECT_THAT(Shown, ::testing::IsEmpty());
}

TEST_F(PartsCheckTest, BoardsMultiplyAndAChoiceCounts)
{
    // With 2 boards the four parts of R6-R9 become 8, and with 3 in stock 5 are lacking.
    TPartsCheck check(ReadPartsList(Fixture("grouped-quoted.csv")), TPartsStock(), 2);
    auto states = States(check);
    EXPECT_EQ(states["C103-C105,C109"], "enough 8/0 Fixed Capacitors 100n");
    EXPECT_EQ(states["R6-R9"], "short 8/5 Fixed Resistors 10K");
    EXPECT_EQ(states["R1,R2,R3"], "enough 6/0 Fixed Resistors 4K70");

    // A new number of boards updates the lines without reading the file again: 3 × 7 = 21 of 4K7
    // against 20 in stock is short by 1, while 4 × 7 = 28 of 100n still fits into 30.
    check.SetBoards(7);
    states = States(check);
    EXPECT_EQ(states["R1,R2,R3"], "short 21/1 Fixed Resistors 4K70");
    EXPECT_EQ(states["C103-C105,C109"], "enough 28/0 Fixed Capacitors 100n");
    // Both ends of the range are refused by exception, and the refused call must leave the earlier
    // 7 in place.
    EXPECT_THROW(check.SetBoards(0), std::out_of_range);
    EXPECT_THROW(check.SetBoards(MaxBoards + 1), std::out_of_range);
    EXPECT_EQ(check.Boards(), 7);

    // RV1 is in two categories; the choice is the record counted.
    const auto rv =
        std::find_if(check.Lines().begin(), check.Lines().end(),
                     [](const TCheckedLine& l) { return l.Source.Designators == "RV1"; });
    // ChooseByText takes the position of the line, not its designators.
    const size_t line = static_cast<size_t>(rv - check.Lines().begin());
    ASSERT_EQ(rv->Candidates.size(), 2u);
    const std::string adjustable = TPartsCheck::ChoiceText(rv->Candidates[1]);
    EXPECT_TRUE(check.ChooseByText(line, adjustable));
    // The shortage shows which record was counted: the adjustable 10K has 1 piece, so 7 needed
    // leaves 6 lacking, whereas the variable one with 2 would leave 5.
    EXPECT_EQ(States(check)["RV1"], "short 7/6 Adjustable Resistors 10K");
    // A text that matches none of the line's candidates is turned down, and the choice made before
    // stays.
    EXPECT_FALSE(check.ChooseByText(line, "3:NOTHING"));

    // Checking again keeps the choice.
    check.CheckAgain(TPartsStock());
    EXPECT_EQ(States(check)["RV1"], "short 7/6 Adjustable Resistors 10K");
}

TEST_F(PartsCheckTest, PickListGroupsByLocationThenCategoryAndKey)
{
    // Only three parts get a location. Values are keyed by their code, which must equal the code
    // saved for the stock's 10K and 4K7, or those lines would fall under "(no location)".
    TPartFacts facts;
    facts.SetFacts(PartKeyOfCode(FixedResistors, 4001), {"Drawer 10", 0, ""}); // 10K
    facts.SetFacts(PartKeyOfCode(FixedResistors, 2047), {"Drawer 2", 0, ""});  // 4K7
    facts.SetFacts(PartKeyOfText(LowPowerTransistors, "BC547"), {"Drawer 2", 0, ""});
    TPartsCheck check(ReadPartsList(Fixture("grouped-quoted.csv")), TPartsStock(), 2);
    // Drawer 2 comes before Drawer 10, so the numbers in locations are compared as numbers; as
    // plain text the order would be reversed. Parts without a location come last. Lines with
    // nothing to take, such as R5, or still to choose, such as RV1, are absent, a short line takes
    // what there is (3 of 8), and R1,R2,R3 and R4 stay separate although they draw on the same
    // record.
    EXPECT_EQ(PickListText(check, &facts), "Pick list: " + Fixture("grouped-quoted.csv") +
                                               ", 2 boards\n"
                                               "\n"
                                               "Drawer 2\n"
                                               "  Low Power Transistors  BC547  take 4  Q1,Q2\n"
                                               "  Fixed Resistors  4K70  take 6  R1,R2,R3\n"
                                               "  Fixed Resistors  4K70  take 2  R4\n"
                                               "\n"
                                               "Drawer 10\n"
                                               "  Fixed Resistors  10K  take 3 of 8 needed  R6-R9\n"
                                               "\n"
                                               "(no location)\n"
                                               "  Analog IC's  LM358N  take 2  U2\n"
                                               "  Fixed Capacitors  100n  take 8  C103-C105,C109\n"
                                               "  Polarized Capacitors  10u  take 2  C1\n");
}

TEST(PartsList, DesignatorListsAndRanges)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> parts;
        const char* problem;
    };
    // A range may leave out the second prefix (R1-3) and keeps leading zeros (R08, R09, R10). U1-A
    // is one name, since no number follows the hyphen. A range that is refused gives no parts at
    // all, only the problem.
    const std::vector<Case> cases = {
        {"C103-C105,C109", {"C103", "C104", "C105", "C109"}, ""},
        {"R1 R2;R3,  R4", {"R1", "R2", "R3", "R4"}, ""},
        {"R1-3", {"R1", "R2", "R3"}, ""},
        {"R08-R10", {"R08", "R09", "R10"}, ""},
        {"U1-A, U1-B", {"U1-A", "U1-B"}, ""},
        {"", {}, ""},
        {"C5-C3", {}, "the range C5-C3 runs backwards"},
        {"R1-C3", {}, "the range R1-C3 mixes R and C"},
        {"R1-R99999", {}, "the range R1-R99999 holds more than 10000 parts"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a problem from an earlier row cannot show up in a later
        // one.
        std::string problem;
        EXPECT_EQ(ExpandDesignators(c.text, problem), c.parts) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
}

TEST(PartsList, ColumnsByTheirNamesOrAsTheUserMapsThem)
{
    // Positions count from 0, and "Item" is claimed by no column. Case, outer spaces, underscores
    // and dots in a header do not prevent a match.
    const TPartsColumns found = FindPartsColumns(
        {"Item", " quantity_per_pcb ", "Ref Des", "VAL", "Package", "Mfr. Part Number", "DNP"});
    EXPECT_EQ(found[TPartsColumn::Quantity], 1);
    EXPECT_EQ(found[TPartsColumn::Designators], 2);
    EXPECT_EQ(found[TPartsColumn::Value], 3);
    EXPECT_EQ(found[TPartsColumn::Footprint], 4);
    EXPECT_EQ(found[TPartsColumn::PartNumber], 5);
    EXPECT_EQ(found[TPartsColumn::DoNotPlace], 6);
    EXPECT_FALSE(found.Has(TPartsColumn::Notes));

    // Headers no program writes: the user names the columns.
    const std::string text = "Teile,Wert,Anzahl\nR1 R2,4k7,\nC1,100n,x\n";
    EXPECT_THROW(ReadPartsListBytes(text, "board.csv"), EPartsList);
    TPartsMapping mapped;
    mapped.Columns[TPartsColumn::Designators] = 0;
    mapped.Columns[TPartsColumn::Value] = 1;
    mapped.Columns[TPartsColumn::Quantity] = 2;
    const TPartsList list = ReadPartsListBytes(text, "board.csv", mapped);
    ASSERT_EQ(list.Lines.size(), 2u);
    // The quantity cell is empty, so the designators are counted: "R1 R2" gives 2.
    EXPECT_EQ(list.Lines[0].Quantity, 2);
    // An unreadable quantity is kept as the problem of its own line; the rest of the file is still
    // read.
    EXPECT_EQ(list.Lines[1].Problem, "the quantity \"x\" is no whole number of 0 to 32767");

    // Mapped for its header, a file with a title above it: the header is found
    // by its names, and a file without that header is refused.
    mapped.Header = {"Teile", "Wert", "Anzahl"};
    const TPartsList titled = ReadPartsListBytes("Board 3, rev B\n\n" + text, "board.csv", mapped);
    EXPECT_EQ(titled.HeaderLine, 3);
    ASSERT_EQ(titled.Lines.size(), 2u);
    EXPECT_EQ(titled.Lines[0].Designators, "R1 R2");
    try {
        // "Menge" stands where "Anzahl" was mapped. The positions alone would fit, but the names
        // differ, so the file is refused.
        ReadPartsListBytes("Teile,Wert,Menge\nR1,4k7,1\n", "board.csv", mapped);
        ADD_FAILURE() << "a header the columns were not chosen for was read";
    } catch (const EPartsList& error) {
        EXPECT_STREQ(error.what(), "board.csv: no line is the header the columns were chosen for");
    }
}

TEST_F(PartsCheckTest, HostileFilesAreRefusedWithFileLineAndReason)
{
    const std::string name = (Dir() / "board.csv").string();
    const auto write = [&](const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the reader opens it. Binary mode keeps them unchanged.
        std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
    };
    const std::string header = "Reference,Value,Qty\n";
    struct Case
    {
        std::function<void()> make;
        std::string message; // what() contains it
    };
    const std::vector<Case> cases = {
        {[&] { std::filesystem::create_directory(name); }, name + " is a folder, not a file"},
        {[&] { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); }, name + " is not a regular file"},
        {[&] { write(header + std::string(PartsListMaxBytes, 'x')); },
         name + " is larger than 16 MB"},
        {[&] { write(header + "R1,4k7,1\nR2,\x01\x02\x03,1\n"); },
         name + ", line 3: the file holds binary data"},
        {[&] { write(header + "R1,4k7,1\nR2," + std::string(1 << 20, '1') + ",1\n"); },
         name + ", line 3: the line is longer than"},
        {[&] { write(header + "R1,\"4k7,1\nR2,1k,1\n"); }, name + ", line 2: "},
        {[&] {
             // The length is given because the text contains zero bytes; without it the string
             // would end at the first one.
             write(std::string("\xFF\xFE"
                               "R\0e\0f\0",
                               8));
         },
         name + ": the file is UTF-16 text"},
        {[&] { write("Name,Size\nfoo,1\n"); }, name + ": no header line names the designators"},
        {[&] { std::filesystem::remove(name); }, "cannot read " + name},
    };
    for (const Case& c : cases) {
        // The cases share one path, and the one before may have left a folder, a FIFO or a file
        // there. It has to be free, or creating the next one would fail.
        std::filesystem::remove_all(name);
        c.make();
        try {
            ReadPartsList(name);
            ADD_FAILURE() << "not refused: " << c.message;
        } catch (const EPartsList& error) {
            // Only a part of the message is compared, since some expected texts stop before
            // details such as the length limit.
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.message));
        }
    }
}

} // namespace
