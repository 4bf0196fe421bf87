// SPDX-License-Identifier: GPL-3.0-or-later

// The part facts: keys as the categories store them, the file they live in (round
// trip, damaged and spreadsheet-written files, another program's change, hostile
// files in its place), locations in natural order, and parts below their minimum
// put on the shopping list.

#include "SafetySupport.h"

#include "store/Categories.h"
#include "store/PartFacts.h"
#include "store/ShoppingList.h"
#include "tests/CategoryIndexes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using PartFacts = StoreTest;

// Turns typed text into a part key by the parser itself, so the tests name parts as a user types
// them ("4700r", "74hc00"). A text the parser refuses is reported with its reason, but the test
// goes on with whatever the key then holds, since EXPECT does not stop it.
TPartKey Key(uint8_t category, std::string_view typed)
{
    TPartKey key;
    std::string reason;
    EXPECT_TRUE(ParsePartKey(category, typed, key, reason)) << typed << ": " << reason;
    return key;
}

// Flattens the rows, in the order Rows() gives them, into one comparable string such as
// "0:7400@Drawer 1/1 ": category, part as shown, location, minimum, and the datasheet when there
// is one. Rows() on an object that has not been loaded reads the file first, so passing a fresh
// TPartFacts describes what is on disk.
std::string Describe(TPartFacts& facts)
{
    std::string text;
    for (const TPartFactsRow& row : facts.Rows())
        text += std::to_string(row.Part.Category) + ":" + ShownPart(row.Part) + "@" +
                row.Facts.Location + "/" + std::to_string(row.Facts.Minimum) +
                (row.Facts.Datasheet.empty() ? "" : "/" + row.Facts.Datasheet) + " ";
    return text;
}

TEST_F(PartFacts, FactsAreKeyedAsTheCategoryStoresThePart)
{
    {
        // The inner scope ends this object before the file is checked, so `again` below can know
        // the facts from the file alone.
        TPartFacts facts;
        EXPECT_EQ(facts.Facts(Key(FixedResistors, "4K7")), TFacts{}); // no file, no row
        facts.SetFacts(Key(FixedResistors, "4700r"), {"Drawer 2", 10, ""});
        // The blanks around the location are trimmed before it is stored. The quotes and the comma
        // left inside it make the written field a quoted one with its inner quotes doubled.
        facts.SetFacts(Key(DigitalICs, "74hc00"),
                       {"  Box \"A\", shelf 1 ", 0, "https://x.test/a?b=1"});
        facts.SetFacts(Key(Schematics, "power supply"), {"", 0, "/home/me/psu.pdf"});
        // "2n2" and "2N2" parse to the same key, so the empty facts on the next line hit this row
        // and no capacitor appears in the file.
        facts.SetFacts(Key(FixedCapacitors, "2n2"), {"Drawer 2", 5, ""});
        facts.SetFacts(Key(FixedCapacitors, "2N2"), {}); // all empty: the row goes
        // The object's own saves must not count as a change made by someone else.
        EXPECT_FALSE(facts.ReadAgain());
    }
    // Rows stay in the order they were first set, not sorted by category or part, and lines end in
    // CR LF. A minimum of zero is written as 0, not left blank.
    EXPECT_EQ(ReadBytes(PartFactsFileName),
              "Category,Part,Location,Minimum,Datasheet\r\n"
              "Fixed Resistors,4K70,Drawer 2,10,\r\n"
              "Digital IC's,74HC00,\"Box \"\"A\"\", shelf 1\",0,https://x.test/a?b=1\r\n"
              "Schematics,POWER SUPPLY,,0,/home/me/psu.pdf\r\n");

    TPartFacts again;
    EXPECT_TRUE(again.Load().Complete());
    // The record's own key finds them: a value code, a stored key text.
    EXPECT_EQ(again.Facts(PartKeyOfCode(FixedResistors, 2047)), (TFacts{"Drawer 2", 10, ""}));
    EXPECT_EQ(again.Facts(PartKeyOfText(DigitalICs, "74HC00")).Location, "Box \"A\", shelf 1");
    EXPECT_EQ(again.Facts(PartKeyOfText(Schematics, "POWER SUPPLY")).Datasheet, "/home/me/psu.pdf");
    // A code the colour-band wizard assembled with trailing zeros (1470 for 4K7,
    // 2047) is the same part, and so is a row written for one (2100, 10K).
    EXPECT_EQ(again.Facts(PartKeyOfCode(FixedResistors, 1470)), (TFacts{"Drawer 2", 10, ""}));
    // In a value code the last three digits are multiplied by ten to the power of the digits
    // before them: 2100 is 100 x 10^2 = 10000, and 1470 and 2047 both give 4700. Codes that differ
    // but give one value must therefore meet in one row.
    again.SetFacts(PartKeyOfCode(FixedResistors, 2100), {"Drawer 10", 0, ""});
    // A new object has to read the file, so this shows that the row survives being written as text
    // and parsed back.
    EXPECT_EQ(TPartFacts().Facts(PartKeyOfCode(FixedResistors, 2100)).Location, "Drawer 10");
    // The same key in another category is another part.
    EXPECT_EQ(again.Facts(PartKeyOfCode(FixedCapacitors, 2047)), TFacts{});

    // The data files never change because of the facts.
    EXPECT_EQ(FolderNames(Dir()), std::vector<std::string>{PartFactsFileName});
}

TEST_F(PartFacts, EveryPartIsFoundAmongThousandsOfRows)
{
    // The same key texts in two categories, values 1R..999R: rows added one
    // after another as one change, then read from the file.
    std::vector<TPartFactsRow> rows;
    // Makes 999 x 3 = 2997 rows. The location is never empty, so no row is dropped for having no
    // facts, even where the minimum is 0 (i divisible by 7).
    for (int i = 1; i < 1000; ++i) {
        const TFacts facts{"Box " + std::to_string(i % 50), static_cast<int16_t>(i % 7),
                           i % 3 ? "" : "https://x.test/" + std::to_string(i) + ".pdf"};
        for (uint8_t category : {DigitalICs, Schematics})
            rows.push_back({Key(category, "IC" + std::to_string(i)), facts});
        rows.push_back({Key(FixedResistors, std::to_string(i) + "R"), facts});
    }
    // Compares the object with `rows`, whatever that holds at the time. A part whose expected
    // facts are empty must not be found, which is how the removal below is checked. An ASSERT that
    // fails in here leaves the lambda, not the test.
    const auto expectEveryRow = [&](TPartFacts& facts, const char* when) {
        SCOPED_TRACE(when);
        for (const TPartFactsRow& row : rows)
            ASSERT_EQ(facts.Facts(row.Part), row.Facts) << ShownPart(row.Part);
        // Near misses find nothing: another key, another category.
        EXPECT_EQ(facts.Facts(Key(DigitalICs, "IC1001")), TFacts{});
        EXPECT_EQ(facts.Facts(Key(LowPowerTransistors, "IC1")), TFacts{});
        // The resistor 1R and a capacitor may share the same code number, so the lookup must take
        // the category into account as well.
        EXPECT_EQ(facts.Facts(PartKeyOfCode(FixedCapacitors, Key(FixedResistors, "1R").Code)),
                  TFacts{});
    };
    TPartFacts facts;
    // The return value counts the parts changed; all of them are new here.
    EXPECT_EQ(facts.SetFactsOfParts(rows), rows.size());
    expectEveryRow(facts, "as set");

    // Every third taken away: the rest are found where they moved to.
    std::vector<TPartKey> gone;
    // The rows were added in threes (digital, schematic, resistor), so a step of 3 from index 0
    // removes exactly the digital ICs. Their twins in Schematics, with the same key texts, must
    // stay.
    for (size_t i = 0; i < rows.size(); i += 3)
        gone.push_back(rows[i].Part);
    facts.RemoveParts(gone);
    for (size_t i = 0; i < rows.size(); i += 3)
        rows[i].Facts = {};
    expectEveryRow(facts, "after a removal");
    // ...and a part added after them.
    facts.MoveToLocation({Key(DigitalICs, "IC1000")}, "Tray");
    EXPECT_EQ(facts.Facts(Key(DigitalICs, "IC1000")).Location, "Tray");

    TPartFacts read;
    ASSERT_TRUE(read.Load().Complete());
    // A part that gets its row by being moved has a minimum of 0 and no datasheet.
    rows.push_back({Key(DigitalICs, "IC1000"), {"Tray", 0, ""}});
    expectEveryRow(read, "read from the file");
}

TEST_F(PartFacts, PartsOfTeraohmsAndFaradsReadBackAsTheyAreWritten)
{
    // The display's letter for 10^12 (T, F) is no letter of the value field.
    const struct
    {
        uint8_t category;
        // The digits before the last three are the power of ten: 12001 is 1 x 10^12 ohms, 1T, and
        // 11047 is 47 x 10^11, 4T70. Capacitors count in picofarads, so the same 12001 is 1F.
        int16_t code;
        const char* shown;
    } parts[] = {
        {FixedResistors, 12001, "1T"},         {FixedResistors, 11047, "4T70"},
        {FixedResistors, 12999, "999T"},       {AdjustableResistors, 11999, "99T9"},
        {FixedCapacitors, 12001, "1F"},        {FixedCapacitors, 11047, "4F70"},
        {AdjustableCapacitors, 13022, "220F"},
    };
    std::string rows;
    {
        TPartFacts facts;
        // Each part gets its own minimum, so facts read back under the wrong part would show. The
        // count starts again at 1 for the second pass, which must follow the same order.
        int16_t minimum = 1;
        for (const auto& p : parts) {
            facts.SetFacts(PartKeyOfCode(p.category, p.code), {"Vault", minimum++, ""});
            rows += std::string(Categories.at(p.category).Name) + "," + p.shown + ",Vault," +
                    std::to_string(minimum - 1) + ",\r\n";
        }
    }
    EXPECT_EQ(ReadBytes(PartFactsFileName), "Category,Part,Location,Minimum,Datasheet\r\n" + rows);
    TPartFacts again;
    EXPECT_TRUE(again.Load().Complete());
    int16_t minimum = 1;
    for (const auto& p : parts) {
        SCOPED_TRACE(p.shown);
        EXPECT_EQ(again.Facts(PartKeyOfCode(p.category, p.code)), (TFacts{"Vault", minimum++, ""}));
    }
}

TEST_F(PartFacts, FactsThatCannotBeKeptAreRefusedAndChangeNothing)
{
    TPartFacts facts;
    facts.SetFacts(Key(DigitalICs, "7400"), {"Drawer 1", 1, ""});
    const std::string before = ReadBytes(PartFactsFileName);
    const TFacts refused[] = {
        {std::string(LocationLimit + 1, 'L'), 0, ""},
        {"Drawer\n2", 0, ""},
        {"Drawer 1", -1, ""},
        {"Drawer 1", 0, "https://x.test/\r\nb"},
        {"Drawer 1", 0, std::string(DatasheetLimit + 1, 'd')},
    };
    for (const TFacts& bad : refused) {
        // The cut keeps the overlong location from filling the message.
        SCOPED_TRACE(bad.Location.substr(0, 12) + " " + std::to_string(bad.Minimum));
        EXPECT_THROW(facts.SetFacts(Key(DigitalICs, "7400"), bad), std::invalid_argument);
    }
    // This key is built by hand because the parser is not meant to yield a category past the last
    // one. It fails with another exception type than bad facts do.
    EXPECT_THROW(facts.SetFacts({CategoryCount, "X", 0}, {"Drawer 1", 0, ""}), std::out_of_range);
    // Many parts at once: one refused, none changed.
    EXPECT_THROW(facts.SetFactsOfParts({{Key(DigitalICs, "7400"), {"Drawer 9", 1, ""}},
                                        {Key(DigitalICs, "7402"), {"Drawer\n3", 0, ""}}}),
                 std::invalid_argument);
    // Both the file and the rows in memory must be as they were before the refusals.
    EXPECT_EQ(ReadBytes(PartFactsFileName), before);
    EXPECT_EQ(Describe(facts), "0:7400@Drawer 1/1 ");
}

TEST_F(PartFacts, LocationsSortNaturallyAndMoveTogether)
{
    struct Order
    {
        const char* a;
        const char* b;
        int expected;
    };
    // Runs of digits compare as numbers (2 before 10) and letters without regard to case: by bytes
    // alone "drawer 3" would come after "Drawer 4". Texts that differ just in leading zeros still
    // get an order, "Box 007" first, so they do not count as the same location.
    const Order orders[] = {
        {"Drawer 2", "Drawer 10", -1},   {"Drawer 10", "Drawer 9", 1}, {"drawer 3", "Drawer 4", -1},
        {"Box 007", "Box 7", -1},        {"Box 7", "Box 7a", -1},      {"A", "B", -1},
        {"Shelf 1/2", "Shelf 1/10", -1}, {"Drawer", "Drawer", 0},      {"Bag", "Bag 1", -1},
    };
    for (const Order& o : orders) {
        EXPECT_EQ(CompareLocations(o.a, o.b), o.expected) << o.a << " vs " << o.b;
        // Swapping the arguments must flip the sign, which a sort relies on.
        EXPECT_EQ(CompareLocations(o.b, o.a), -o.expected) << o.b << " vs " << o.a;
    }

    TPartFacts facts;
    facts.SetFacts(Key(DigitalICs, "7400"), {"Drawer 10", 0, ""});
    facts.SetFacts(Key(DigitalICs, "74HC00"), {"Drawer 2", 0, ""});
    facts.SetFacts(Key(FixedResistors, "4K7"), {"Drawer 10", 3, ""});
    // A part with a minimum but no location is kept, yet adds no entry to Locations().
    facts.SetFacts(Key(FixedResistors, "1K"), {"", 3, ""});
    auto counts = [&] {
        std::string text;
        for (const TLocationCount& l : facts.Locations())
            text += l.Location + "=" + std::to_string(l.Parts) + " ";
        return text;
    };
    EXPECT_EQ(counts(), "Drawer 2=1 Drawer 10=2 ");
    std::string at;
    for (const TPartFactsRow& row : facts.PartsAt("Drawer 10"))
        at += ShownPart(row.Part) + " ";
    EXPECT_EQ(at, "7400 4K70 ");

    // Renaming to a location in use merges the two: the 2 parts from Drawer 10 join the 1 in
    // Drawer 2, which makes 3. The return value counts the parts moved.
    EXPECT_EQ(facts.RenameLocation("Drawer 10", "Drawer 2"), 2u);
    EXPECT_EQ(counts(), "Drawer 2=3 ");
    // A part without facts gets a row; one already there is not counted again.
    EXPECT_EQ(facts.MoveToLocation(
                  {Key(DigitalICs, "CD4017"), Key(DigitalICs, "7400"), Key(FixedResistors, "1K")},
                  " Box 1 "),
              3u);
    // The earlier " Box 1 " was trimmed when stored, so this move changes nothing and returns 0.
    EXPECT_EQ(facts.MoveToLocation({Key(DigitalICs, "CD4017")}, "Box 1"), 0u);
    EXPECT_EQ(counts(), "Box 1=3 Drawer 2=2 ");
    // Taking the location away drops a row that has nothing else.
    EXPECT_EQ(facts.RenameLocation("Box 1", ""), 3u);
    EXPECT_EQ(Describe(facts), "0:74HC00@Drawer 2/0 10:4K70@Drawer 2/3 10:1K@/3 ");
    // Describe takes a non-const reference, which a plain temporary cannot bind to. The object
    // behind the temporary unique_ptr can be passed and lives to the end of the statement.
    EXPECT_EQ(Describe(facts), Describe(*std::make_unique<TPartFacts>()));
    // A key that has no row, like NONE, is passed over without an error.
    facts.RemoveParts({Key(FixedResistors, "4K7"), Key(DigitalICs, "NONE")});
    EXPECT_EQ(Describe(facts), "0:74HC00@Drawer 2/0 10:1K@/3 ");
}

TEST_F(PartFacts, ADamagedOrSpreadsheetFileLoadsItsGoodRowsAndIsKeptOnTheNextSave)
{
    // The header sets both the separator and the column order, names match in any case, and the
    // missing Datasheet column is no fault. "3,0" is read as a minimum of 3.
    const std::string damaged = "\xEF\xBB\xBFpart;CATEGORY;Minimum;Location\r\n" // 1: BOM, ;
                                "4700r;Fixed Resistors;3,0;Drawer 2\r\n"         // 2
                                "BC547;Transistors;1;\r\n"                       // 3: category
                                "12X;Fixed Resistors;1;\r\n"                     // 4: part
                                "74HC00;Digital IC's;many;\r\n"                  // 5: minimum
                                "74HC00;Digital IC's;-1;\r\n"                    // 6: minimum
                                "4K7;fixed resistors;9;Drawer 9\r\n"             // 7: line 2's
                                "7400;Digital IC\"s;1;\r\n"                      // 8: quoting
                                "7400;Digital IC's; 2 ;\"Box;1\"\r\n"            // 9
                                "CD4017;Digital IC's;;\r\n";                     // 10: no facts
    WriteBytes(PartFactsFileName, damaged);
    TPartFacts facts;
    std::vector<std::pair<int64_t, std::string>> skipped;
    for (const TCsvProblem& p : facts.Load().Skipped)
        skipped.emplace_back(p.Line, p.Column);
    EXPECT_EQ(
        skipped,
        (std::vector<std::pair<int64_t, std::string>>{
            {3, "Category"}, {4, "Part"}, {5, "Minimum"}, {6, "Minimum"}, {7, "Part"}, {8, ""}}));
    EXPECT_EQ(Describe(facts), "10:4K70@Drawer 2/3 0:7400@Box;1/2 ");

    facts.SetFacts(Key(DigitalICs, "7400"), {"Box 1", 2, ""});
    // The first save after an incomplete load would lose the skipped rows, so the old file is kept
    // byte for byte under a new name.
    EXPECT_EQ(ReadBytes("Parts.csv.bak"), damaged);
    EXPECT_EQ(facts.LastBackupPath(), (Dir() / "Parts.csv.bak").string());
    facts.SetFacts(Key(DigitalICs, "7400"), {"Box 2", 2, ""});
    // The file now on disk is the object's own, with nothing skipped in it, so this save makes no
    // backup and the path is cleared.
    EXPECT_EQ(facts.LastBackupPath(), "");

    // No header naming Category and Part: nothing is read, and the file is kept.
    WriteBytes(PartFactsFileName, "Fixed Resistors,4K7,Drawer 2\r\n");
    TPartFacts headless;
    EXPECT_NE(headless.Load().FileError.find("naming Category and Part"), std::string::npos);
    headless.SetFacts(Key(DigitalICs, "7400"), {"Box 1", 0, ""});
    // Parts.csv.bak is taken by the first damaged file, so a number goes into the name instead of
    // overwriting that backup.
    EXPECT_EQ(ReadBytes("Parts.csv.1.bak"), "Fixed Resistors,4K7,Drawer 2\r\n");

    // Binary junk: nothing read, nothing lost.
    std::mt19937 random(18);
    // The fixed seed gives the same junk on each run. The added end makes sure that zero bytes and
    // a quoted line break occur, whatever the random part holds.
    const std::string junk = RandomText(random, 4096) + std::string(3, '\0') + "\"\r\n\"";
    WriteBytes(PartFactsFileName, junk);
    TPartFacts binary;
    EXPECT_FALSE(binary.Load().Complete());
    EXPECT_TRUE(binary.Rows().empty());
    binary.SetFacts(Key(DigitalICs, "7400"), {"Box 1", 0, ""});
    EXPECT_EQ(ReadBytes("Parts.csv.2.bak"), junk);
    EXPECT_EQ(Describe(*std::make_unique<TPartFacts>()), "0:7400@Box 1/0 ");
}

TEST_F(PartFacts, AChangeByAnotherProgramIsReadBeforeTheNextChange)
{
    TPartFacts facts;
    facts.SetFacts(Key(DigitalICs, "7400"), {"Box 1", 0, ""});
    EXPECT_EQ(facts.Facts(Key(DigitalICs, "74HC00")), TFacts{});
    // A spreadsheet adds a row and saves (the size changes, as may the inode).
    WriteBytes(PartFactsFileName,
               ReadBytes(PartFactsFileName) + "Digital IC's,74HC00,Box 2,4,\r\n");
    // The change is applied on top of the file as it is now: the spreadsheet's row is read first,
    // then 1K is added, so all three rows remain.
    facts.SetFacts(Key(FixedResistors, "1K"), {"Box 3", 0, ""});
    EXPECT_TRUE(facts.ReadAgain());
    EXPECT_EQ(Describe(facts), "0:7400@Box 1/0 0:74HC00@Box 2/4 10:1K@Box 3/0 ");
    EXPECT_EQ(Describe(facts), Describe(*std::make_unique<TPartFacts>()));
    facts.SetFacts(Key(FixedResistors, "1K"), {"Box 4", 0, ""});
    EXPECT_FALSE(facts.ReadAgain());
    // Neither change needed a backup: nothing of the other program's was lost.
    EXPECT_EQ(FolderNames(Dir()), std::vector<std::string>{PartFactsFileName});

    // Same size, same second: the nanoseconds tell the versions apart.
    const std::string mine = ReadBytes(PartFactsFileName);
    std::string theirs = mine;
    // The replacement has the same length, so the file size cannot give the change away.
    theirs.replace(theirs.find("Box 4"), 5, "Box 5");
    struct stat before
    {
    };
    ASSERT_EQ(::stat(PartFactsFileName, &before), 0);
    WriteBytes(PartFactsFileName, theirs);
    // The access time is kept and the modification time moves by one nanosecond. The modulo holds
    // the field below 10^9: 999999999 becomes 0, still within the same second and still different.
    const timespec times[2] = {before.st_atim,
                               {before.st_mtim.tv_sec, (before.st_mtim.tv_nsec + 1) % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, PartFactsFileName, times, 0), 0);
    facts.SetFacts(Key(DigitalICs, "7400"), {"Box 6", 0, ""});
    EXPECT_TRUE(facts.ReadAgain());
    // Box 5 was written by the other side alone, so finding it proves that the file was read
    // before Box 6 was set.
    EXPECT_EQ(facts.Facts(Key(FixedResistors, "1K")).Location, "Box 5");
}

TEST_F(PartFacts, ComingBackToAWindowReadsOnlyAnotherVersion)
{
    TPartFacts facts;
    EXPECT_FALSE(facts.ReadIfChanged()) << "not read yet: the first use reads it";
    facts.SetFacts(Key(DigitalICs, "7400"), {"Box 1", 0, ""});
    EXPECT_FALSE(facts.ReadIfChanged()) << "its own save";
    WriteBytes(PartFactsFileName,
               ReadBytes(PartFactsFileName) + "Digital IC's,74HC00,Box 2,4,\r\n");
    const uint64_t readings = facts.Readings();
    EXPECT_TRUE(facts.ReadIfChanged());
    EXPECT_EQ(facts.Readings(), readings + 1);
    EXPECT_EQ(Describe(facts), "0:7400@Box 1/0 0:74HC00@Box 2/4 ");
    EXPECT_FALSE(facts.ReadIfChanged());

    // No file in its place: the rows stay, and it is looked at once, not at
    // every coming back.
    std::filesystem::remove(PartFactsFileName);
    // Opening a fifo for reading in the ordinary way waits until a writer comes, and none does
    // here, so a reader that did so would hang the test.
    ASSERT_EQ(::mkfifo(PartFactsFileName, 0600), 0);
    EXPECT_FALSE(facts.ReadIfChanged());
    EXPECT_EQ(Describe(facts), "0:7400@Box 1/0 0:74HC00@Box 2/4 ");
    // Taken after the first look at the fifo, so it does not matter how that look was counted; the
    // second one must add nothing.
    const uint64_t fifoRead = facts.Readings();
    EXPECT_FALSE(facts.ReadIfChanged());
    EXPECT_EQ(facts.Readings(), fifoRead);
}

TEST_F(PartFacts, SomethingElseInPlaceOfTheFileIsNeverReplaced)
{
    struct Case
    {
        const char* name;
        std::function<void()> make;
        const char* message;
    };
    const Case cases[] = {
        {"folder", [] { std::filesystem::create_directory(PartFactsFileName); }, "is a folder"},
        {"fifo", [] { ASSERT_EQ(::mkfifo(PartFactsFileName, 0600), 0); }, "not a regular file"},
        {"100 MB",
         [] {
             // The comma operator writes the header first and then yields the path, which
             // resize_file stretches to 100 x 2^20 bytes. The start is a valid header, so the size
             // alone is the reason to refuse it.
             std::filesystem::resize_file(
                 (WriteBytes(PartFactsFileName, "Category,Part\r\n"), PartFactsFileName),
                 100 << 20);
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left a folder or a fifo, and on the first pass there is nothing
        // to remove; remove_all copes with each of these.
        std::filesystem::remove_all(PartFactsFileName);
        c.make();
        const auto identity = FileIdentityOf(PartFactsFileName);
        TPartFacts facts;
        EXPECT_NE(facts.Load().FileError.find(c.message), std::string::npos)
            << facts.LoadReport().FileError;
        // The try block is there to look at the message, which must give the same cause as the
        // load did.
        try {
            facts.SetFacts(Key(DigitalICs, "7400"), {"Box 1", 0, ""});
            ADD_FAILURE() << "the change went through";
        } catch (const EErro& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // The refused change must not linger in memory, and the checks after it show that the
        // thing in place is the same one, with no backup or temporary file beside it.
        EXPECT_EQ(facts.Facts(Key(DigitalICs, "7400")), TFacts{});
        EXPECT_EQ(FileIdentityOf(PartFactsFileName), identity);
        EXPECT_EQ(FolderNames(Dir()), std::vector<std::string>{PartFactsFileName});
    }
}

TEST_F(PartFacts, AFaultAtEveryCallOfTheSaveLeavesTheOldFile)
{
    TPartFacts facts;
    // Categories 0 to 9 take free text as a key, so names like PART10 parse; from 10 on come the
    // resistors, which want a value.
    for (int i = 0; i < 200; ++i)
        facts.SetFacts(Key(static_cast<uint8_t>(i % 10), "PART" + std::to_string(i)),
                       {"Drawer " + std::to_string(i % 7), static_cast<int16_t>(i), ""});
    // Set after the 200 saves above, so these run with the usual size. The file is far longer than
    // 64 bytes and cannot pass through such a buffer in one go.
    ScopedBufferSize buffer(64);
    TPartFacts probe;
    probe.Load();
    const TPartKey part = Key(DigitalICs, "PART0");
    ExpectEveryFaultOfTheSaveLeavesTheOldFile(
        PartFactsFileName,
        [&] {
            probe.SetFacts(part, {"Box 9", 9, ""});
        },
        [&] {
            facts.SetFacts(part, {"Box 9", 9, ""});
        },
        [&] {
            // Puts PART0 back to what the loop gave it (0 % 7 and a minimum of 0), so that the
            // same change can be made again.
            facts.SetFacts(part, {"Drawer 0", 0, ""});
        },
        [&] { return Describe(facts); });
}

TEST_F(PartFacts, PartsBelowTheirMinimumGoOnTheShoppingListForTheDifference)
{
    auto digital = NewList(1); // kept in its data file, its window closed
    digital->InsertItem(TTipo1("7400", 2, ""));
    digital->InsertItem(TTipo1("74HC00", 9, ""));
    // Saved because the callback below returns null for this category, so its amounts have to come
    // from the data file. The resistors are never saved and can be seen only through the callback.
    digital->SaveDataFile();
    auto resistors = CreateRecordList(Categories[FixedResistors].Kind); // an open window's
    resistors->CategoryIndex = FixedResistors;
    resistors->InsertItem(TTipo2(2047, 1, 0));

    TPartFacts facts;
    facts.SetFacts(Key(DigitalICs, "7400"), {"", 5, ""});    // 3 missing
    facts.SetFacts(Key(DigitalICs, "74HC00"), {"", 9, ""});  // enough
    facts.SetFacts(Key(DigitalICs, "CD4017"), {"", 2, ""});  // no record: 2 missing
    facts.SetFacts(Key(FixedResistors, "4K7"), {"", 4, ""}); // 3 missing, row at 10 stays
    facts.SetFacts(Key(FixedResistors, "1K"), {"A", 0, ""}); // no minimum
    facts.SetFacts(Key(Schematics, "PSU"), {"", 3, ""});     // no amounts: left out

    std::string shortages;
    // Covers just the category of the list passed in. 1K has no record either, but an amount of 0
    // is not below a minimum of 0.
    for (const TShortage& s : facts.BelowMinimum(*resistors))
        shortages += ShownPart(s.Part) + ":" + std::to_string(s.Amount) + "<" +
                     std::to_string(s.Minimum) + " ";
    EXPECT_EQ(shortages, "4K70:1<4 ");

    TShoppingList shopping;
    shopping.Add(FixedResistors, "4K7", 10);
    shopping.Add(DigitalICs, "7400", 1, "for the clock");
    // The callback hands over the list of an open window, whose amounts may differ from the file,
    // or null when there is none.
    const TBelowMinimumResult result = AddBelowMinimum(shopping, facts, [&](uint8_t category) {
        return category == FixedResistors ? resistors.get() : nullptr;
    });
    EXPECT_EQ(result.Added, 1u);
    EXPECT_EQ(result.Raised, 1u);
    EXPECT_TRUE(result.Unread.empty());
    std::string rows;
    for (const TShoppingRow& row : shopping.Rows())
        rows += row.Part + "x" + std::to_string(row.Quantity) + "(" + row.Notes + ") ";
    // An existing row is raised to the shortage, not by it: 7400 lacks 5 - 2 = 3 and goes from 1
    // to 3, keeping its note. 4K70 lacks 3 and stays at 10.
    EXPECT_EQ(rows, "4K70x10() 7400x3(for the clock) CD4017x2() ");
    // A second time finds every row high enough.
    const TBelowMinimumResult again = AddBelowMinimum(shopping, facts, nullptr);
    EXPECT_EQ(again.Added + again.Raised, 0u);
}

} // namespace
