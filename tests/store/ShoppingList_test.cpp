// SPDX-License-Identifier: GPL-3.0-or-later

// The shopping list model: adds that merge, removal and undo, edits, the file it
// keeps (round trip, damaged files, a fault at every I/O call of its save) and
// Bought into a closed category, an open list and a data file that cannot be saved.

#include "SafetySupport.h"

#include "store/Categories.h"
#include "store/PartCheck.h"
#include "store/RecordAdd.h"
#include "store/ShoppingList.h"
#include "tests/CategoryIndexes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ShoppingList = StoreTest;

// The date is fixed so that the Added column can be compared with a constant. Tests read the file
// through a list made here, often without calling Load first.
TShoppingList NewShopping()
{
    TShoppingList list;
    list.Today = [] { return std::string("2024-05-17"); };
    return list;
}

// Writes each row as category:PartxQuantity, the notes in brackets if there are some, then a
// space, so a row of 7400 reads "0:7400x5(board A) ". Code and Added are left out, so tests that
// care about them check them on their own. The space after the last row belongs to the expected
// texts too.
std::string Describe(const std::vector<TShoppingRow>& rows)
{
    std::string text;
    for (const TShoppingRow& row : rows)
        text += std::to_string(row.Category) + ":" + row.Part + "x" + std::to_string(row.Quantity) +
                (row.Notes.empty() ? "" : "(" + row.Notes + ")") + " ";
    return text;
}

// All steps act on one list, so each expected text builds on the steps before it and their order
// matters.
TEST_F(ShoppingList, AddsMergeByCategoryAndKey)
{
    struct Step
    {
        uint8_t category;
        const char* part;
        int quantity;
        const char* notes;
        const char* expected; // the list afterwards, or the reason refused
    };
    // One byte more than the 30 allowed. The table keeps only a pointer into this string, so the
    // string has to outlive it.
    const std::string longType(31, 'Z');
    // A merge adds the quantities and stops at 32767: 30002 + 5000 gives 32767, not 35002. Empty
    // notes leave the notes already there. An expected text starting with "..." is only looked for
    // inside the list; a refusal names a fragment of its message.
    const Step steps[] = {
        {DigitalICs, "74hc00", 1, "", "0:74HC00x1 "},
        {DigitalICs, "74HC00", 1, "", "0:74HC00x2 "},
        {DigitalICs, "74hc00", 30000, "for the clock", "0:74HC00x30002(for the clock) "},
        {DigitalICs, "74HC00", 5000, "", "0:74HC00x32767(for the clock) "},
        {FixedResistors, "4k7", 3, "", "0:74HC00x32767(for the clock) 10:4K70x3 "},
        // The same value typed otherwise is the same part.
        {FixedResistors, "4700R", 2, "", "0:74HC00x32767(for the clock) 10:4K70x5 "},
        // The same key in another category is another part.
        {FixedCapacitors, "2n2", 1, "", "0:74HC00x32767(for the clock) 10:4K70x5 15:2n20x1 "},
        {Schematics, "power supply", 1, "", "... 17:POWER SUPPLY"},
        {FixedResistors, "2N2", 1, "", "is not a value"},
        {FixedCapacitors, "4k7", 1, "", "is not a value"},
        {ZenerDiodes, longType.c_str(), 1, "", "is longer than 30 bytes"},
        {DigitalICs, "", 1, "", "the part is empty"},
        {DigitalICs, "X", 0, "", "quantity"},
        {DigitalICs, "X", 32768, "", "quantity"},
    };
    TShoppingList list = NewShopping();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.part) + " x" + std::to_string(step.quantity));
        const std::string expected = step.expected;
        // No flag is needed for the outcome: a step that should be refused but goes through fails
        // the comparison with the list, and one that is refused unexpectedly finds no such text in
        // the message.
        try {
            list.Add(step.category, step.part, step.quantity, step.notes);
            if (expected.starts_with("..."))
                EXPECT_NE(Describe(list.Rows()).find(expected.substr(4)), std::string::npos);
            else
                EXPECT_EQ(Describe(list.Rows()), expected);
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
        }
    }
    // Row 1 is the resistor, added as "4k7" and merged with "4700R"; both spellings must lead to
    // the one code.
    EXPECT_EQ(list.Rows()[1].Code, 2047);
    EXPECT_EQ(list.Rows()[0].Added, "2024-05-17");
}

TEST_F(ShoppingList, TheFileReadsBackAsItWasWritten)
{
    {
        // This list lives in its own block, so what is checked below can come only from the file.
        TShoppingList list = NewShopping();
        EXPECT_EQ(list.Count(), 0u); // no file: an empty list
        // These notes hold what CSV has to quote: a quote mark, a comma and a line break. They are
        // replaced twice before the file is looked at.
        list.Add(DigitalICs, "74HC00", 4, "quote \" comma, and\r\nline break");
        list.Add(FixedResistors, "R47", 2, "Widerstände ±1 %");
        list.SetQuantity(1, 32767);
        list.SetNotes(0, "");
        // A refused quantity must leave the old one: the file checked below still has 4.
        EXPECT_THROW(list.SetQuantity(0, 0), std::invalid_argument);
        // Notes set by a call are refused when too long, while notes read from a file are cut to
        // the limit.
        EXPECT_THROW(list.SetNotes(0, std::string(255, 'n')), std::invalid_argument);
        list.SetNotes(0, "\"notes\",\r\nwith \xE2\x82\xAC");
    }
    // The notes are wrapped in quotes, their own quotes are doubled and the line break is written
    // as it is, so one row spans two lines of the file.
    EXPECT_TRUE(ReadBytes(ShoppingFileName)
                    .starts_with("Category,Part,Quantity,Notes,Added\r\n"
                                 "Digital IC's,74HC00,4,\"\"\"notes\"\",\r\nwith"));
    TShoppingList again = NewShopping();
    EXPECT_TRUE(again.Load().Complete());
    ASSERT_EQ(again.Count(), 2u);
    EXPECT_EQ(again.Rows()[0].Notes, "\"notes\",\r\nwith \xE2\x82\xAC");
    // The part was typed as "R47" and is stored in its normal form.
    EXPECT_EQ(again.Rows()[1].Part, "0R47");
    // The file has no column for the code, so it is worked out again from the part on reading,
    // sign included.
    EXPECT_EQ(again.Rows()[1].Code, -2047);
    EXPECT_EQ(again.Rows()[1].Quantity, 32767);
    EXPECT_EQ(again.Rows()[1].Notes, "Widerstände ±1 %");
    EXPECT_EQ(again.Rows()[1].Added, "2024-05-17");
}

TEST_F(ShoppingList, RemoveAndUndoBringTheRowsBackInPlace)
{
    TShoppingList list = NewShopping();
    for (const char* part : {"A", "B", "C", "D"})
        list.Add(DigitalICs, part);
    // The indexes come unsorted and with a duplicate, and all refer to the list as it was before
    // the call. Removing 1 twice in turn would take C as well as B.
    list.Remove({3, 1, 1});
    EXPECT_EQ(Describe(list.Rows()), "0:Ax1 0:Cx1 ");
    ASSERT_TRUE(list.CanUndoRemove());
    // One undo brings back both rows, each at its old index, and uses itself up.
    list.UndoRemove();
    EXPECT_EQ(Describe(list.Rows()), "0:Ax1 0:Bx1 0:Cx1 0:Dx1 ");
    EXPECT_FALSE(list.CanUndoRemove());
    // A second list shows that the undo was saved and not only made in memory.
    TShoppingList reread = NewShopping();
    EXPECT_EQ(Describe(reread.Rows()), "0:Ax1 0:Bx1 0:Cx1 0:Dx1 ");
    // With four rows back the last index is 3, so 4 is the first one out of range.
    EXPECT_THROW(list.Remove({4}), std::out_of_range);
}

TEST_F(ShoppingList, ADamagedFileLoadsItsGoodRowsAndIsKeptOnTheNextSave)
{
    const std::string damaged = "Part,category,QUANTITY,Added\r\n"       // 1: any order, any case
                                "74HC00,Digital IC's,2,2024-01-02\r\n"   // 2
                                "7400,Digital IC\"s,1,\r\n"              // 3: bad quoting
                                "BC547,Transistors,1,\r\n"               // 4: unknown category
                                "12X,Fixed Resistors,1,\r\n"             // 5: the codec refuses
                                "4k7,Fixed Resistors,0,\r\n"             // 6: bad quantity
                                "4k7,fixed resistors,3\r\n"              // 7: good, no date
                                "1N4148,Rectifier Diodes,x,\r\n"         // 8: bad quantity
                                "4700R,Fixed Resistors,2,\r\n"           // 9: the part of line 7
                                "2N2,Fixed Capacitors,1,2024-13-01\r\n"; // 10: kept as it is
    WriteBytes(ShoppingFileName, damaged);
    TShoppingList list = NewShopping();
    const TShoppingLoadReport& report = list.Load();
    EXPECT_EQ(Describe(list.Rows()), "0:74HC00x2 10:4K70x5 15:2n20x1 ");
    // There is no month 13, yet the date is kept as plain text and the row is not reported.
    EXPECT_EQ(list.Rows()[2].Added, "2024-13-01");
    std::vector<std::pair<int64_t, std::string>> skipped;
    for (const TCsvProblem& p : report.Skipped)
        skipped.emplace_back(p.Line, p.Column);
    EXPECT_EQ(
        skipped,
        (std::vector<std::pair<int64_t, std::string>>{
            {3, ""}, {4, "Category"}, {5, "Part"}, {6, "Quantity"}, {8, "Quantity"}, {9, "Part"}}));
    // The first save after an incomplete load copies the file aside beforehand, so the rows that
    // could not be read are not lost.
    list.Add(DigitalICs, "7400");
    EXPECT_EQ(ReadBytes("Shopping.csv.bak"), damaged);
    EXPECT_EQ(list.LastBackupPath(), (Dir() / "Shopping.csv.bak").string());
    // The file is whole again after that save, so a second one makes no further copy.
    list.Add(DigitalICs, "7400");
    EXPECT_EQ(FolderNames(Dir()), (std::vector<std::string>{"Shopping.csv", "Shopping.csv.bak"}));

    // A file without the header loads nothing and is kept all the same.
    WriteBytes(ShoppingFileName, "Digital IC's,7400,1\r\n");
    TShoppingList headless = NewShopping();
    // Without a header the columns are unknown, so even a row that looks good is not loaded.
    EXPECT_FALSE(headless.Load().FileError.empty());
    EXPECT_EQ(headless.Count(), 0u);
    headless.Add(DigitalICs, "7400");
    // The earlier .bak is not overwritten; the new copy takes the next free name.
    EXPECT_EQ(ReadBytes("Shopping.csv.1.bak"), "Digital IC's,7400,1\r\n");
}

TEST_F(ShoppingList, AFolderInPlaceOfTheFileIsNeverReplaced)
{
    std::filesystem::create_directory(ShoppingFileName);
    TShoppingList list = NewShopping();
    // Loading does not throw here; the reason is put in the report, and only the change that has
    // to save fails.
    EXPECT_NE(list.Load().FileError.find("is a folder"), std::string::npos);
    EXPECT_THROW(list.Add(DigitalICs, "7400"), EErro);
    // The row that could not be saved must not stay in memory either.
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(ShoppingFileName));
}

TEST_F(ShoppingList, AFaultAtEveryCallOfTheSaveLeavesTheOldFile)
{
    TShoppingList list = NewShopping();
    // The remainder keeps the categories at 0 to 9, below the fixed resistors at 10, where a part
    // such as PART10 would be refused as not a value.
    for (int i = 0; i < 200; ++i)
        list.Add(static_cast<uint8_t>(i % 10), "PART" + std::to_string(i), 1, "n");
    // Set after the list is filled, so only the saves under test run with 64-byte buffers. The
    // small buffer splits a save into many writes, each of which gets its own fault; the helper
    // expects more than 10.
    ScopedBufferSize buffer(64);
    // The probe is a second list because its change succeeds and is used only to count the calls.
    // It is loaded beforehand so that its first read is not counted.
    TShoppingList probe = NewShopping();
    probe.Load();
    // The change takes row 0 from 1 to 9. The undo sets it to 1 again, which must give back the
    // same bytes when a fault late in the save let the change through.
    ExpectEveryFaultOfTheSaveLeavesTheOldFile(
        ShoppingFileName, [&] { probe.SetQuantity(0, 9); }, [&] { list.SetQuantity(0, 9); },
        [&] { list.SetQuantity(0, 1); }, [&] { return Describe(list.Rows()); });
}

TEST_F(ShoppingList, RaiseToRaisesARowOrAddsOneButNeverLowers)
{
    struct Step
    {
        uint8_t category;
        const char* part;
        int quantity;
        const char* notes;
        TRaiseResult result;
        const char* expected; // the list afterwards
    };
    // The quantity is a target, not an addition: 3 and then 5 gives 5. Notes are taken over only
    // when the row is raised and they are not empty, so "lower" and "same" are dropped and "board
    // A" survives the raise to 6.
    const Step steps[] = {
        {DigitalICs, "7400", 3, "", TRaiseResult::Added, "0:7400x3 "},
        {DigitalICs, "7400", 2, "lower", TRaiseResult::Unchanged, "0:7400x3 "},
        {DigitalICs, "7400", 3, "same", TRaiseResult::Unchanged, "0:7400x3 "},
        {DigitalICs, "7400", 5, "board A", TRaiseResult::Raised, "0:7400x5(board A) "},
        {DigitalICs, "7400", 6, "", TRaiseResult::Raised, "0:7400x6(board A) "},
        {FixedResistors, "4700r", 32767, "", TRaiseResult::Added,
         "0:7400x6(board A) 10:4K70x32767 "},
    };
    TShoppingList list = NewShopping();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.part) + " to " + std::to_string(step.quantity));
        // Taken before each step, to tell whether the step wrote the file. At the first step there
        // is no file yet.
        const TFileIdentity before = FileIdentityOf(ShoppingFileName);
        EXPECT_EQ(list.RaiseTo(step.category, step.part, step.quantity, step.notes), step.result);
        EXPECT_EQ(Describe(list.Rows()), step.expected);
        // Nothing changed, nothing written.
        EXPECT_EQ(FileIdentityOf(ShoppingFileName) == before,
                  step.result == TRaiseResult::Unchanged);
    }
    EXPECT_EQ(Describe(NewShopping().Rows()), "0:7400x6(board A) 10:4K70x32767 ");

    // Many in one save; a refused one stops them all before anything changes.
    const std::vector<TRaiseResult> results = list.RaiseAll({{DigitalICs, "7400", 7, ""},
                                                             {DigitalICs, "CD4017", 1, ""},
                                                             {DigitalICs, "cd4017", 4, ""}});
    // The second CD4017 counts as added, not raised, because the part was not in the list before
    // the call. Both go into one row with the larger quantity, 4.
    EXPECT_EQ(results, (std::vector<TRaiseResult>{TRaiseResult::Raised, TRaiseResult::Added,
                                                  TRaiseResult::Added}));
    EXPECT_EQ(Describe(list.Rows()), "0:7400x7(board A) 10:4K70x32767 0:CD4017x4 ");
    // The first item is good and would raise 7400 to 9, but the zero quantity of the second
    // refuses the whole call; the row is still at 7 below.
    EXPECT_THROW(list.RaiseAll({{DigitalICs, "7400", 9, ""}, {DigitalICs, "X", 0, ""}}),
                 std::invalid_argument);
    EXPECT_THROW(list.RaiseTo(FixedResistors, "2N2", 1), std::invalid_argument);
    EXPECT_EQ(Describe(list.Rows()), "0:7400x7(board A) 10:4K70x32767 0:CD4017x4 ");
}

TEST_F(ShoppingList, AnotherProgramsChangeIsReadBeforeTheNextChange)
{
    TShoppingList list = NewShopping();
    list.Add(DigitalICs, "7400", 2);
    list.Add(DigitalICs, "74HC00", 1);
    // The list's own saves do not count as a change from outside.
    EXPECT_FALSE(list.ReadAgain());
    // A spreadsheet appends a row; the next Add keeps it.
    WriteBytes(ShoppingFileName, ReadBytes(ShoppingFileName) + "Zener Diodes,BZX5V1,3,,\r\n");
    list.Add(DigitalICs, "CD4017");
    EXPECT_TRUE(list.ReadAgain());
    // The foreign row stands before CD4017: the file was read first and the new row added after
    // it.
    EXPECT_EQ(Describe(list.Rows()), "0:7400x2 0:74HC00x1 14:BZX5V1x3 0:CD4017x1 ");
    EXPECT_EQ(Describe(NewShopping().Rows()), Describe(list.Rows()));
    list.Add(DigitalICs, "CD4017");
    // The answer is about the latest change only, so it is false again once a change finds the
    // file as the list left it.
    EXPECT_FALSE(list.ReadAgain());

    // A sync tool puts back an older version: a row given by its index is found
    // again by its part, and a part gone from the list is left alone.
    list.Remove({0});
    // The removed 7400x2 is kept for the undo further down, across two versions of the file from
    // outside.
    ASSERT_TRUE(list.CanUndoRemove());
    WriteBytes(ShoppingFileName, "Category,Part,Quantity\r\n"
                                 "Digital IC's,4017,1\r\n"
                                 "Digital IC's,74HC00,5\r\n");
    // Index 0 meant 74HC00 in the list the caller saw. In the new file that part is at index 1,
    // and it must get the 9, not 4017.
    list.SetQuantity(0, 9); // was 74HC00
    EXPECT_TRUE(list.ReadAgain());
    EXPECT_EQ(Describe(list.Rows()), "0:4017x1 0:74HC00x9 ");
    WriteBytes(ShoppingFileName, "Category,Part,Quantity\r\nDigital IC's,4017,1\r\n");
    list.SetNotes(1, "gone"); // 74HC00 is no longer there
    EXPECT_EQ(Describe(list.Rows()), "0:4017x1 ");
    // The removed row returns to index 0 with its old quantity, though the rest of the list has
    // been replaced since.
    list.UndoRemove();
    EXPECT_EQ(Describe(list.Rows()), "0:7400x2 0:4017x1 ");
    // The versions from outside could all be read whole, so no copy was kept of them.
    EXPECT_EQ(FolderNames(Dir()), std::vector<std::string>{ShoppingFileName});

    // A version that cannot be read whole any more is kept before it is written.
    const std::string damaged = ReadBytes(ShoppingFileName) + "Digital IC's,7400,lots\r\n";
    WriteBytes(ShoppingFileName, damaged);
    // The quantity "lots" cannot be read, so this save first keeps the file as it was found.
    list.Add(DigitalICs, "7400");
    EXPECT_TRUE(list.ReadAgain());
    EXPECT_EQ(ReadBytes("Shopping.csv.bak"), damaged);
    EXPECT_EQ(list.LastBackupPath(), (Dir() / "Shopping.csv.bak").string());
}

TEST_F(ShoppingList, ASpreadsheetsFileIsReadAsItWroteIt)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* rows;    // the list read
        const char* added;   // the Added of its first row
        const char* skipped; // "line:column " of the lines listed
    };
    const std::string longNotes(NotesLimit + 9, 'n');
    const Case cases[] = {
        {"semicolons, byte order mark, 3.0, a German date",
         "\xEF\xBB\xBF"
         "Category;Part;Quantity;Notes;Added\r\n"
         "Digital IC's;74HC00;3.0;a, b;25.12.2026\r\n"
         "Fixed Resistors;4K7;2,00;;\r\n",
         "0:74HC00x3(a, b) 10:4K70x2 ", "25.12.2026", ""},
        {"tabs, an American date",
         "Category\tPart\tQuantity\tAdded\n"
         "Digital IC's\t7400\t 4 \t12/25/2026\n",
         "0:7400x4 ", "12/25/2026", ""},
        {"a row refused only for its category, part or quantity",
         "Category,Part,Quantity,Notes,Added\r\n"
         "Digital IC's,7400,1,,"
         "yesterday\r\n"
         "Digital IC's,7401,2.5,,\r\n"
         "Digital IC's,,1,,\r\n"
         "Digital,7402,1,,\r\n"
         "Digital IC's,7403,1," +
             longNotes + ",\r\n",
         "0:7400x1 0:7403x1(", "yesterday", "3:Quantity 4:Part 5:Category 6:Notes "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(ShoppingFileName, c.bytes);
        TShoppingList list = NewShopping();
        std::string skipped;
        for (const TCsvProblem& p : list.Load().Skipped)
            skipped += std::to_string(p.Line) + ":" + p.Column + " ";
        // Only the start is compared, because the last case ends in notes too long to write out
        // here.
        EXPECT_TRUE(Describe(list.Rows()).starts_with(c.rows)) << Describe(list.Rows());
        ASSERT_FALSE(list.Rows().empty());
        EXPECT_EQ(list.Rows()[0].Added, c.added);
        EXPECT_EQ(skipped, c.skipped);
    }
    // Notes that do not fit are cut where they may be.
    TShoppingList list = NewShopping();
    // This list reads the file of the last case. Each n is one byte, so the cut falls exactly at
    // the limit.
    EXPECT_EQ(list.Rows()[1].Notes, std::string(NotesLimit, 'n'));
}

// --- Bought ----------------------------------------------------------------------

std::unique_ptr<TRecordList> LoadCategory(uint8_t category)
{
    auto list = CreateRecordList(Categories[category].Kind);
    // Several categories can share a kind, so the index has to be set before loading to tell which
    // data file is meant.
    list->CategoryIndex = category;
    list->LoadDataFile();
    return list;
}

// Writes each record as key=amount, then a slash and the notes if there are some. Lists without a
// text key show the number of the value instead, so 4K7 appears as 2047.
std::string Stock(const TRecordList& list)
{
    std::string text;
    for (int i = 0; i < list.Count(); ++i) {
        const TRecord& r = list.Items(i);
        text += (list.Info().KeyIsText() ? std::string(r.Text(list.Info().Key))
                                         : std::to_string(r.Number(Field::Value))) +
                "=" + std::to_string(r.Number(Field::Amount)) +
                (r.Text(Field::Notes).empty() ? "" : "/" + std::string(r.Text(Field::Notes))) + " ";
    }
    return text;
}

// Starts from an empty list, so the data file ends up with just the records that `fill` inserts.
void SaveCategory(uint8_t category, const std::function<void(TRecordList&)>& fill)
{
    auto list = CreateRecordList(Categories[category].Kind);
    list->CategoryIndex = category;
    fill(*list);
    list->SaveDataFile();
}

TEST_F(ShoppingList, BoughtPutsRowsIntoClosedCategoriesAndOpenLists)
{
    SaveCategory(DigitalICs, [](TRecordList& l) {
        l.InsertItem(TTipo1("74HC00", 5, "keep these notes"));
        l.InsertItem(TTipo1("7400", 32760, ""));
    });
    // One 4K7 in stock, with a wattage of 6 that the purchase must not touch.
    SaveCategory(FixedResistors, [](TRecordList& l) { l.InsertItem(TTipo2(2047, 1, 6)); });
    TShoppingList shopping = NewShopping();
    shopping.Add(DigitalICs, "74HC00", 3);
    shopping.Add(FixedResistors, "1K", 2);         // row 1, into the open list
    shopping.Add(DigitalICs, "7400", 10);          // saturates at 32767
    shopping.Add(Schematics, "PSU", 1);            // kind 7: a record with the name
    shopping.Add(FixedResistors, "4K7", 4);        // row 4, merges into the open list
    shopping.Add(DigitalICs, "CD4017", 1, "keep"); // row 5 is not bought

    auto resistors = LoadCategory(FixedResistors);
    // This flag is global and outlives the test, so it is cleared again right after the purchase.
    CategoryWindowOpen[FixedResistors] = true;
    resistors->CurrentIndex = 0; // on 4K7
    // The callback gives the list of an open category, or null for a closed one, whose rows then
    // go straight into its data file.
    const TBoughtResult result = BuyRows(shopping, {0, 1, 2, 3, 4}, [&](uint8_t category) {
        return category == FixedResistors ? resistors.get() : nullptr;
    });
    CategoryWindowOpen[FixedResistors] = false;

    EXPECT_EQ(result.RowsStocked, 5u);
    for (const auto& c : result.Categories)
        EXPECT_EQ(c.Error, "") << int(c.Category);
    EXPECT_EQ(Describe(shopping.Rows()), "0:CD4017x1(keep) ");
    EXPECT_EQ(Describe(NewShopping().Rows()), "0:CD4017x1(keep) ");
    // 5 + 3 gives 8 with the old notes kept, and 32760 + 10 stops at 32767.
    EXPECT_EQ(Stock(*LoadCategory(DigitalICs)), "7400=32767 74HC00=8/keep these notes ");
    // The name is recorded, but the bought quantity of 1 does not show as an amount for this kind.
    EXPECT_EQ(Stock(*LoadCategory(Schematics)), "PSU=0 ");
    // The open list took its rows; its window saves them when it closes.
    EXPECT_EQ(Stock(*resistors), "2047=5 3001=2 ");
    EXPECT_EQ(resistors->Items(0).Number(Field::Wattage), 6);
    // The new 1K record must not move the user's place in the open window: it stays on 4K7, with
    // its value in the edit field.
    EXPECT_EQ(resistors->CurrentIndex, 0);
    EXPECT_EQ(resistors->EditValue, 2047);
    EXPECT_FALSE(
        std::filesystem::exists(Categories[FixedResistors].DataFile.data() + std::string(".bak")));
}

TEST_F(ShoppingList, BoughtWhoseDataFileCannotBeSavedChangesNothing)
{
    SaveCategory(DigitalICs, [](TRecordList& l) { l.InsertItem(TTipo1("74HC00", 5, "")); });
    const std::string dataFile(Categories[DigitalICs].DataFile);
    const std::string dataBytes = ReadBytes(dataFile);
    TShoppingList shopping = NewShopping();
    shopping.Add(DigitalICs, "74HC00", 3);
    shopping.Add(ZenerDiodes, "BZX5V1", 2);

    TBoughtResult result;
    {
        // The first rename is the digital file's save.
        ScopedFileFault fault(FailNth(FileOp::Rename, 1));
        // No callback means that no category is open, so both rows go to data files.
        result = BuyRows(shopping, {0, 1}, nullptr);
    }
    ASSERT_EQ(result.Categories.size(), 2u);
    EXPECT_EQ(result.Categories[0].Error, "Error writing");
    EXPECT_EQ(result.Categories[1].Error, "");
    // One category failing does not stop the next: the Zener diode is stocked and leaves the list,
    // while 74HC00 stays on it to be bought later.
    EXPECT_EQ(result.RowsStocked, 1u);
    EXPECT_EQ(ReadBytes(dataFile), dataBytes);
    EXPECT_EQ(Describe(shopping.Rows()), "0:74HC00x3 ");
    EXPECT_EQ(Stock(*LoadCategory(ZenerDiodes)), "BZX5V1=2 ");

    // An open window's category is never written behind its back.
    CategoryWindowOpen[DigitalICs] = true;
    // The open window holds its own copy of the records and saves it on closing, so a write to the
    // file from here would be lost or clash with it.
    EXPECT_THROW(AddToStockFile(DigitalICs, {{"74HC00", 0, 1}}), std::logic_error);
    CategoryWindowOpen[DigitalICs] = false;
    EXPECT_EQ(ReadBytes(dataFile), dataBytes);
}

TEST_F(ShoppingList, StockAddsKeepTheRecordLimitAndTheCapacity)
{
    auto list = CreateRecordList(1);
    list->CategoryIndex = DigitalICs;
    std::vector<TStockItem> items;
    items.reserve(TRecordList::MaxListSize + 2);
    // Starting at 100000 gives the numbers equal length, so the keys sort in the order they are
    // made and P100000 is the first record.
    for (int i = 0; i < TRecordList::MaxListSize + 2; ++i)
        items.push_back({"P" + std::to_string(100000 + i), 0, 1});
    const TAddOutcome outcome = AddToStock(*list, items);
    EXPECT_EQ(outcome.Added, TRecordList::MaxListSize);
    EXPECT_TRUE(outcome.PassedRecordLimit);
    ASSERT_EQ(outcome.Refused.size(), 2u);
    // A refusal names the item by its zero-based index, so the first one past the limit has the
    // index MaxListSize.
    EXPECT_EQ(outcome.Refused[0].Item, static_cast<size_t>(TRecordList::MaxListSize));
    // A merge still goes in when the list is full.
    const TAddOutcome merge = AddToStock(*list, {{"P100000", 0, 32767}});
    EXPECT_EQ(merge.Merged, 1);
    // The record held 1, and 1 + 32767 stops at 32767.
    EXPECT_EQ(list->Items(0).Number(Field::Amount), 32767);
}

} // namespace
