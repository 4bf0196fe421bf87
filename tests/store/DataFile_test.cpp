// SPDX-License-Identifier: GPL-3.0-or-later

// Data files: the field primitives and their statuses, every row of the load
// failure table as a small hex fixture, the worked examples byte for byte, round
// trips at the text limits, and speed.

#include "StoreTestSupport.h"

#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/PosixFile.h"
#include "store/RecordList.h"
#include "store/Records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <system_error>

#include <fcntl.h>

namespace {

using DataFile = StoreTest;

// The first six of the eight header bytes, each pair with its low byte first: signature 19 05,
// format tag 10 27, then E8 03 = 1000, which is 1000 plus the category index. Category 10 has F2
// 03 = 1010 in the same place. The two count bytes are left for the caller to add.
const char* const Kind1Header = "19 05 10 27 E8 03"; // category 0, Digital.dat

// A text field as it lies in a file: the bytes, then one zero.
std::string Text(std::string_view text)
{
    // The zero is added as a char. Added as the literal "\0" it would count as an empty C string
    // and append nothing.
    return std::string(text) + '\0';
}

// A 16-bit field, low byte first: 2047 = 0x07FF gives FF 07. Masking each half lets negative
// values through as two's complement, so -2 gives FE FF.
std::string Word(int value)
{
    // The braces choose the list-of-characters constructor, so a zero byte is kept like any other.
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// A kind-1 file of category 0: header with `count`, then the records given.
std::string Kind1File(int count, std::initializer_list<std::pair<std::string, int>> records)
{
    // `count` is written as given and not checked against `records`, which is how the fixtures
    // claim more or fewer records than they hold.
    std::string bytes = Hex(Kind1Header) + Word(count);
    // A record is the type with its zero, the amount word and an empty text. {"A", 1} becomes 41
    // 00 01 00 00, five bytes; the tests that fail a read at a chosen byte count on this length.
    for (const auto& [type, amount] : records)
        bytes += Text(type) + Word(amount) + Text("");
    return bytes;
}

// The list in its own order as "type:amount" joined by commas, such as "A:1,B:2", so that one
// comparison checks order, keys and amounts. An empty list gives "".
std::string Types(const TRecordList& list)
{
    std::string types;
    for (int i = 0; i < list.Count(); ++i)
        types += (i ? "," : "") + std::string(list.Items(i).Text(Field::Type)) + ":" +
                 std::to_string(list.Items(i).Number(Field::Amount));
    return types;
}

TEST_F(DataFile, FieldPrimitivesSetTheirStatus)
{
    struct Row
    {
        const char* name;
        std::string bytes;
        int status;
        std::string text; // text read, or the word in decimal
        int64_t position; // file position afterwards
    };
    // The text starts as "old" so that a failed read has to clear it: the rows with fsNoTerminator
    // expect "", not the former value or the bytes read so far.
    auto readText = [](TFileReader& file, size_t capacity) {
        std::string text = "old";
        ReadStringField(file, text, capacity);
        return text;
    };
    // The type field has room for 31 bytes, its zero included. Thirty characters fit and leave the
    // position at 31. With 31 characters the read gives up after those 31 bytes without looking at
    // the zero that follows, so the position is 31 again but the status differs.
    const Row rows[] = {
        {"text", Hex("41 42 00 43"), fsOk, "AB", 3},
        {"text at its limit", std::string(30, 'x') + '\0', fsOk, std::string(30, 'x'), 31},
        {"text over its limit", std::string(31, 'x') + '\0', fsNoTerminator, "", 31},
        {"text cut by the end", "AB", fsNoTerminator, "", 2},
        {"empty text", Hex("00 41"), fsOk, "", 1},
    };
    for (const Row& row : rows) {
        WriteBytes("f", row.bytes);
        TFileReader file("f");
        EXPECT_EQ(readText(file, TextCapacity(Field::Type)), row.text) << row.name;
        // The status is shared by all the field primitives and not returned by them, so it has to
        // be read before the next field call.
        EXPECT_EQ(FileStatus, row.status) << row.name;
        EXPECT_EQ(file.Position(), row.position) << row.name;
    }

    // FF 07 is the word 2047 and 06 the byte, which uses up the file; the second byte read then
    // finds nothing.
    WriteBytes("w", Hex("FF 07 06"));
    TFileReader words("w");
    int16_t word = 0;
    uint8_t byte = 0;
    ReadWordField(words, word);
    EXPECT_EQ(FileStatus, fsOk);
    EXPECT_EQ(word, 2047);
    ReadByteField(words, byte);
    EXPECT_EQ(byte, 6);
    ReadByteField(words, byte);
    EXPECT_EQ(FileStatus, fsShortRead);
    // Half a word counts as a short read too, just like no byte at all.
    WriteBytes("w", Hex("FF"));
    TFileReader half("w");
    ReadWordField(half, word);
    EXPECT_EQ(FileStatus, fsShortRead);

    // Each refused header differs from the good last one in a single place: one byte missing at
    // the end, the signature, the category number (E9 03 = 1001 where 1000 is asked for) and the
    // format tag. A wrong signature and another category's number both give fsForeign.
    const std::pair<const char*, int> headers[] = {
        {"19 05 10 27 E8 03 02", fsShortRead},  {"19 06 10 27 E8 03 02 00", fsForeign},
        {"19 05 10 27 E9 03 02 00", fsForeign}, {"19 05 11 27 E8 03 02 00", fsBadFormat},
        {"19 05 10 27 E8 03 02 00", fsOk},
    };
    for (const auto& [hex, status] : headers) {
        WriteBytes("h", Hex(hex));
        TFileReader file("h");
        int16_t count = 0;
        EXPECT_EQ(ReadHeader(file, 1000, count), status == fsOk) << hex;
        EXPECT_EQ(FileStatus, status) << hex;
        // Only an accepted header delivers its count; after a refusal the caller must still see 0.
        EXPECT_EQ(count, status == fsOk ? 2 : 0) << hex;
    }
}

TEST_F(DataFile, ShortWritesGiveStatus2AndDeviceErrorsThrow)
{
    // The faults below are placed by the ordinal of the write or read call, so each byte needs a
    // call of its own.
    const size_t oldSize = std::exchange(FileBufferSize, 1); // one call per byte
    {
        // The second write call takes no bytes. The first carries the byte field, so the fault
        // falls on the low byte of 2047.
        ScopedFileFault fault(ShortNth(FileOp::Write, 2, 0));
        TFileWriter file(::open("w", O_WRONLY | O_CREAT | O_TRUNC, 0600), "w");
        WriteByteField(file, 1);
        EXPECT_EQ(FileStatus, fsOk);
        WriteWordField(file, 2047);
        EXPECT_EQ(FileStatus, fsShortWrite);
        WriteStringField(file, "AB"); // the disk stays full
        EXPECT_EQ(FileStatus, fsShortWrite);
        // The failure is remembered up to the end: Finish reports it although the first field was
        // written.
        EXPECT_FALSE(file.Finish());
    }
    {
        // An error from the device is kept apart from a full disk: it throws and does not merely
        // set a status. The writer is declared after the fault and so is destroyed while the fault
        // is still in place.
        ScopedFileFault fault(FailNth(FileOp::Write, 1, EIO));
        TFileWriter file(::open("w", O_WRONLY | O_TRUNC), "w");
        EXPECT_THROW(WriteByteField(file, 1), std::system_error);
    }
    {
        WriteBytes("r", Hex("FF 07"));
        ScopedFileFault fault(FailNth(FileOp::Read, 1, EIO));
        TFileReader file("r");
        int16_t word;
        EXPECT_THROW(ReadWordField(file, word), std::system_error);
    }
    // Only non-fatal EXPECT checks stand between the exchange and this line, so a failed check
    // still restores the size. An ASSERT there would return early and skip it.
    FileBufferSize = oldSize;
}

TEST_F(DataFile, WorkedExamplesReadAndWriteByteForByte)
{
    struct Example
    {
        int category;
        const char* hex;
    };
    // In the first, 37 34 30 30 00 is "7400", 0C 00 the amount 12 and the last 00 an empty text.
    // In the second, FF 07 is the value 2047, 05 00 the amount 5 and 06 the wattage. Both headers
    // end in 01 00, one record.
    const Example examples[] = {
        {0, "19 05 10 27 E8 03 01 00 37 34 30 30 00 0C 00 00"},
        {10, "19 05 10 27 F2 03 01 00 FF 07 05 00 06"},
    };
    for (const Example& example : examples) {
        const std::string name(Categories[example.category].DataFile);
        WriteBytes(name, Hex(example.hex));
        // The kind selects the list class, while CategoryIndex selects the file and the number in
        // its header. It must be set before the load, as several categories can share a kind.
        auto list = CreateRecordList(Categories[example.category].Kind);
        list->CategoryIndex = static_cast<uint8_t>(example.category);
        list->LoadDataFile();
        ASSERT_EQ(list->Count(), 1);
        EXPECT_FALSE(list->LoadWasIncomplete());
        // With the fixture gone, the bytes compared below can only come from the save.
        std::filesystem::remove(name);
        list->SaveDataFile();
        EXPECT_EQ(ToHex(ReadBytes(name)), ToHex(Hex(example.hex)));
    }
    // And built from the edit buffer, as the windows do.
    TTipo1List chips;
    chips.EditType = "7400";
    chips.EditAmount = 12;
    chips.RunCursorCommand(cmAdd);
    TTipo2List resistors;
    resistors.CategoryIndex = 10;
    resistors.EditValue = 2047;
    resistors.EditAmount = 5;
    resistors.EditWattage = 0x06;
    resistors.RunCursorCommand(cmAdd);
    chips.SaveDataFile();
    resistors.SaveDataFile();
    // ToHex gives upper-case pairs with single spaces, the form the examples are typed in, so they
    // can be compared as plain strings.
    EXPECT_EQ(ToHex(ReadBytes("Digital.dat")), examples[0].hex);
    EXPECT_EQ(ToHex(ReadBytes("ResFix.dat")), examples[1].hex);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(DataFile, LoadFailureTable)
{
    // Loads means that the call returns, even if damage cost some records; Corrupted means that it
    // throws ECorrupted.
    enum Outcome { Loads, Corrupted, IoError };
    struct Row
    {
        const char* name;
        std::string bytes; // written as Digital.dat; "" with `missing` for none
        Outcome outcome;
        const char* loaded;
        std::vector<TMessage> shown;
        // Set when the file held more than the list took, or claimed to. It does not depend on a
        // message: a count of 1 before two records is silent and still incomplete.
        bool incomplete;
    };
    // One byte over the longest type, so no zero turns up within the field's 31 bytes.
    const std::string type31(31, 'T');
    // A bad header throws, leaves the list empty and shows no message. A damaged record stops the
    // load with a message and keeps those before it, so C after the overlong type is not reached.
    // A negative count behaves as 0. Of two records under one key the first in the file stays:
    // B:1, A:2, B:4 loads as "A:2,B:1", sorted, and the dropped B:4 makes the load incomplete
    // without a message.
    const Row rows[] = {
        {"empty file", "", Corrupted, "", {}, true},
        {"header cut short", Hex("19 05 10 27 E8 03 01"), Corrupted, "", {}, true},
        {"wrong signature", Hex("19 06 10 27 E8 03 00 00"), Corrupted, "", {}, true},
        {"wrong format tag", Hex("19 05 11 27 E8 03 00 00"), Corrupted, "", {}, true},
        {"another category's file", Hex("19 05 10 27 E9 03 00 00"), Corrupted, "", {}, true},
        {"count 0", Kind1File(0, {}), Loads, "", {}, false},
        {"negative count", Kind1File(-2, {}), Loads, "", {}, false},
        {"count larger than the records",
         Kind1File(3, {{"A", 1}, {"B", 2}}),
         Loads,
         "A:1,B:2",
         {TMessage::DataFileCorrupted},
         true},
        {"count smaller than the records",
         Kind1File(1, {{"A", 1}, {"B", 2}}),
         Loads,
         "A:1",
         {},
         true},
        {"type without its zero in 31 bytes",
         Kind1File(3, {{"A", 1}, {type31, 2}, {"C", 3}}),
         Loads,
         "A:1",
         {TMessage::DataFileCorrupted},
         true},
        {"record cut inside its amount",
         Kind1File(2, {{"A", 1}}) + Text("B") + "\x05",
         Loads,
         "A:1",
         {TMessage::DataFileCorrupted},
         true},
        {"two records under one key",
         Kind1File(3, {{"B", 1}, {"A", 2}, {"B", 4}}),
         Loads,
         "A:2,B:1",
         {},
         true},
        {"type of 30 bytes",
         Kind1File(1, {{std::string(30, 'T'), 7}}),
         Loads,
         "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT:7",
         {},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes("Digital.dat", row.bytes);
        TTipo1List list;
        // The list holds a record before the load, so the rows that expect "" also prove that a
        // failing load drops the former contents.
        list.EditType = "left";
        list.RunCursorCommand(cmAdd);
        // Messages from the setup must not be counted as the load's.
        Shown.clear();
        switch (row.outcome) {
        case Loads:
            EXPECT_NO_THROW(list.LoadDataFile());
            break;
        case Corrupted:
            // Caught by hand and not with EXPECT_THROW because the text of the error is checked as
            // well.
            try {
                list.LoadDataFile();
                ADD_FAILURE() << "no ECorrupted";
            } catch (const ECorrupted& error) {
                EXPECT_STREQ(error.what(), "Error reading data file.");
            }
            break;
        case IoError:
            EXPECT_THROW(list.LoadDataFile(), std::system_error);
            break;
        }
        EXPECT_EQ(Types(list), row.loaded);
        EXPECT_EQ(Shown, row.shown);
        // StoreError follows the message: a load that shows nothing must leave it at None, also
        // when it throws ECorrupted.
        EXPECT_EQ(StoreError, row.shown.empty() ? TMessage::None : TMessage::DataFileCorrupted);
        EXPECT_EQ(list.LoadWasIncomplete(), row.incomplete);
    }
}

TEST_F(DataFile, MissingUnopenableAndUnreadableFiles)
{
    TTipo1List list;
    list.LoadDataFile(); // no file: an empty list, nothing said
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.LoadWasIncomplete());
    EXPECT_TRUE(Shown.empty());

    WriteBytes("Digital.dat", Kind1File(2, {{"A", 1}, {"B", 2}}));
    {
        // The file exists but cannot be opened. Unlike a file that isn't there, this throws and
        // marks the load incomplete, so an empty list is not mistaken for an empty file.
        ScopedFileFault fault(FailNth(FileOp::Open, 1, EACCES));
        EXPECT_THROW(list.LoadDataFile(), std::system_error);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_TRUE(list.LoadWasIncomplete());
    }
    // A device error inside a record is a damaged record.
    const size_t oldSize = std::exchange(FileBufferSize, 1);
    {
        // One byte per read: eight for the header, five for record A, so read 14 is the first byte
        // of B. The primitives throw on a device error, as tested above, but the load turns it
        // into the damaged-record message and keeps A.
        ScopedFileFault fault(FailNth(FileOp::Read, 8 + 5 + 1));
        EXPECT_NO_THROW(list.LoadDataFile());
        EXPECT_EQ(Types(list), "A:1");
        EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::DataFileCorrupted});
    }
    // So is a file that ends early (a short read).
    {
        // The message of the previous block would otherwise be counted here too.
        Shown.clear();
        // Read 15, the zero that ends B's type, brings no bytes and so looks like the end of the
        // file.
        ScopedFileFault fault(ShortNth(FileOp::Read, 8 + 5 + 2, 0));
        list.LoadDataFile();
        EXPECT_EQ(Types(list), "A:1");
        EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::DataFileCorrupted});
    }
    FileBufferSize = oldSize;
}

TEST_F(DataFile, AFileBeyondTheListCapacityKeepsWhatFitted)
{
    TTipo2List list;
    list.CategoryIndex = 10;
    // The header claims one record more than the list can hold, and the loop, running up to and
    // including MaxListSize, writes that many.
    std::string bytes = Hex("19 05 10 27 F2 03") + Word(TTipo2List::MaxListSize + 1);
    for (int i = 0; i <= TTipo2List::MaxListSize; ++i)
        bytes += Word(i) + Word(1) + '\x01';
    WriteBytes("ResFix.dat", bytes);
    // The error leaves the records that fitted in place; the list is full, not cleared.
    EXPECT_THROW(list.LoadDataFile(), EListError);
    EXPECT_EQ(list.Count(), TTipo2List::MaxListSize);
    EXPECT_TRUE(list.LoadWasIncomplete());
    // Saving now would lose the record that did not fit, so the save of an incomplete list first
    // keeps the old file as .bak. The comparison with `bytes` shows that the copy holds the whole
    // original.
    list.SaveDataFile();
    EXPECT_EQ(list.LastBackupPath(), (Dir() / "ResFix.dat.bak").string());
    EXPECT_EQ(ReadBytes("ResFix.dat.bak"), bytes);
}

// Fills the edit buffer with the longest texts and extreme numbers. `key` leads the type and the
// name, and the value is lowest for "A" and highest for "B", so the two records differ and sort
// the same way whether a kind is ordered by text or by value.
void FillAtLimits(TRecordList& list, const std::string& key)
{
    // One character of two bytes. The limits count bytes, so NotesLimit - 2 letters plus this one
    // fill the notes exactly.
    const std::string e = "\xC3\xA9";
    list.EditType = key + std::string(TypeLimit - key.size(), 't');
    list.EditName = key + std::string(NameLimit - key.size(), 'n');
    list.EditNotes = std::string(NotesLimit - 2, 'o') + e;
    list.EditDescription = std::string(DescriptionLimit, 'd');
    // "/home/" takes six bytes of the limit.
    list.EditFilename = "/home/" + std::string(FilenameLimit - 6, 'f');
    list.EditValue = static_cast<int16_t>(key == "A" ? -32768 : 32767);
    list.EditAmount = static_cast<int16_t>(key == "A" ? -32768 : 32767);
    list.EditVoltage = -1;
    list.EditWattage = 0xFF;
}

TEST_F(DataFile, EveryKindRoundTripsAtItsTextLimits)
{
    for (uint8_t category : {0, 10, 8, 15, 11, 14, 17}) {
        SCOPED_TRACE(int(category));
        auto list = CreateRecordList(Categories[category].Kind);
        list->CategoryIndex = category;
        for (const char* key : {"A", "B"}) {
            FillAtLimits(*list, key);
            list->RunCursorCommand(cmAdd);
        }
        list->SaveDataFile();
        // Kept from the first save, since the second one further down writes to the same file.
        const std::string bytes = ReadBytes(std::string(Categories[category].DataFile));

        auto back = CreateRecordList(Categories[category].Kind);
        back->CategoryIndex = category;
        back->LoadDataFile();
        ASSERT_EQ(back->Count(), 2);
        EXPECT_FALSE(back->LoadWasIncomplete());
        for (int i = 0; i < 2; ++i) {
            const TRecord& a = list->Items(i);
            const TRecord& b = back->Items(i);
            // All kinds are compared over the same fields, including those a kind does not store.
            // The buffer was filled for each of them, so such a field has to read alike in the
            // list built here and in the one loaded.
            for (Field field :
                 {Field::Type, Field::Name, Field::Notes, Field::Description, Field::Filename})
                EXPECT_EQ(a.Text(field), b.Text(field));
            for (Field field : {Field::Value, Field::Amount, Field::Voltage, Field::Wattage})
                EXPECT_EQ(a.Number(field), b.Number(field));
        }
        // Loading and saving again must change nothing, which also catches a difference that the
        // field comparison cannot see.
        back->SaveDataFile();
        EXPECT_EQ(ReadBytes(std::string(Categories[category].DataFile)), bytes);
    }
    EXPECT_TRUE(Shown.empty());
}

TEST_F(DataFile, SchematicNameOf51BytesIsDamaged)
{
    // F9 03 is 1017, category 17, and the count is 2. It agrees with the records below, so the
    // damage reported can only come from the long name.
    const std::string header = Hex("19 05 10 27 F9 03 02 00");
    const std::string good = Text("S1") + Text("") + Text("") + Text(std::string(255, 'f'));
    // The second name has no zero within the room for a name, so its record is dropped and the
    // first one, with its 255-byte filename, stays.
    WriteBytes("Schema.dat",
               header + good + Text(std::string(51, 'N')) + Text("") + Text("") + Text(""));
    Ttipo7List list;
    list.CategoryIndex = 17;
    list.LoadDataFile();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).Text(Field::Filename).size(), 255u);
    EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::DataFileCorrupted});
}

TEST_F(DataFile, EmptyListSavesTheBareHeader)
{
    TTipo6List list;
    list.CategoryIndex = 14;
    list.SaveDataFile();
    // Eight bytes: the category number F6 03 = 1014 and a count of 0. This is a sound file and
    // loads silently, whereas a file of no bytes at all throws ECorrupted.
    EXPECT_EQ(ToHex(ReadBytes("zener.dat")), "19 05 10 27 F6 03 00 00");
    list.LoadDataFile();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(Shown.empty());
}

// A data file of `count` records of category `category`'s kind in key order:
// texts of many lengths, numbers whose bytes hold zeros. Returned with the
// offset where each record begins.
std::pair<std::string, std::vector<size_t>> VariedFile(uint8_t category, int count)
{
    auto list = CreateRecordList(Categories[category].Kind);
    list->CategoryIndex = category;
    const auto text = [](int i, size_t length) {
        std::string t(length, 'a');
        // The letters run on from `i`, so neighbouring records differ and a text taken from the
        // wrong record shows.
        for (size_t j = 0; j < length; ++j)
            t[j] = static_cast<char>('a' + (i + static_cast<int>(j)) % 26);
        return t;
    };
    for (int i = 0; i < count; ++i) {
        // Four digits after the K keep the text order equal to the number order, and the run of Qs
        // only varies the length: i = 2 gives K1002 and six Qs. The value below rises with i as
        // well, so kinds ordered by value are also in order.
        const std::string key = "K" + std::to_string(1000 + i) + std::string((i * 13) % 20, 'Q');
        list->EditType = key;
        list->EditName = key;
        list->EditValue = static_cast<int16_t>(i - 100);
        // 0, 256 (00 01) and -256 (00 FF) put zero bytes inside numbers, where a scan for the end
        // of a text must not stop.
        const int amounts[] = {0, 256, 1, -256, i};
        list->EditAmount = static_cast<int16_t>(amounts[i % 5]);
        list->EditVoltage = static_cast<int16_t>(amounts[(i + 2) % 5]);
        // Zero for every third record, otherwise i cut to a byte: 257 becomes 1.
        list->EditWattage = static_cast<uint8_t>(i % 3 == 0 ? 0 : i);
        list->EditNotes = text(i, static_cast<size_t>(i * 37) % 200);
        list->EditDescription = text(i + 1, static_cast<size_t>(i * 53) % 120);
        list->EditFilename = "/home/" + text(i + 2, static_cast<size_t>(i * 11) % 60);
        list->RunCursorCommand(cmAdd);
    }
    list->SaveDataFile();
    std::string bytes = ReadBytes(list->DataFilePath());
    std::vector<size_t> starts;
    // The records carry no length or separator, so each start is found by measuring the record
    // before it, beginning right after the header.
    for (size_t at = FileHeaderSize; at < bytes.size();) {
        starts.push_back(at);
        size_t size = 0;
        size_t keySize = 0;
        EXPECT_TRUE(
            MeasureRecord(list->Kind(), bytes.data() + at, bytes.size() - at, size, keySize));
        at += size;
    }
    return {bytes, starts};
}

// What a load leaves: the records, the edit buffer, what it said.
std::string LoadOutcome(uint8_t category)
{
    auto list = CreateRecordList(Categories[category].Kind);
    list->CategoryIndex = category;
    list->LoadDataFile();
    return Dump(*list) + "edit " + ToHex(list->EditType) + "|" + ToHex(list->EditName) + "|" +
           ToHex(list->EditNotes) + "|" + ToHex(list->EditDescription) + "|" +
           ToHex(list->EditFilename) + "|" + std::to_string(list->EditValue) + "|" +
           std::to_string(list->EditAmount) + "|" + std::to_string(list->EditVoltage) + "|" +
           std::to_string(list->EditWattage) + "\nerror " +
           std::to_string(static_cast<int>(StoreError)) + " incomplete " +
           std::to_string(list->LoadWasIncomplete()) + " count " + std::to_string(list->Count());
}

// The load scans the records as the reads bring their bytes: a record cut by
// a read waits for the next, a damaged or cut one deep in the file stops the
// load as it would if every byte came at once, and a pair out of order there
// still sorts the file.
TEST_F(DataFile, ALongFileLoadsAlikeWhateverEachReadBrings)
{
    constexpr int Count = 300;
    constexpr size_t Deep = 250; // far into the file: past many reads of the small sizes
    for (const uint8_t category : {0, 11, 14, 17}) {
        const auto [sound, starts] = VariedFile(category, Count);
        ASSERT_EQ(starts.size(), static_cast<size_t>(Count));
        const uint8_t kind = Categories[category].Kind;
        const size_t firstText = kind == 5 ? 4 : 0; // value and amount before the notes
        std::string damaged = sound;
        // 256 letters go in front of the first text of record 250, so no zero comes within its
        // limit. Records 0 to 249 stand before it, hence the 250 expected to load.
        damaged.insert(starts[Deep] + firstText, std::string(256, 'Z'));
        // Everything before record 250, then 251, then 250, then the rest from 252 on. No record
        // is damaged, so all of them must load and end up sorted.
        std::string swapped = sound.substr(0, starts[Deep]) +
                              sound.substr(starts[Deep + 1], starts[Deep + 2] - starts[Deep + 1]) +
                              sound.substr(starts[Deep], starts[Deep + 1] - starts[Deep]) +
                              sound.substr(starts[Deep + 2]);
        const struct
        {
            const char* name;
            std::string bytes;
            int loaded;
        } files[] = {
            {"sound", sound, Count},
            {"a text without its zero", damaged, static_cast<int>(Deep)},
            {"cut inside a record", sound.substr(0, starts[Deep] + 3), static_cast<int>(Deep)},
            {"two records out of order", swapped, Count},
        };
        for (const auto& file : files) {
            SCOPED_TRACE(std::to_string(category) + " " + file.name);
            const std::string path(Categories[category].DataFile);
            WriteBytes(path, file.bytes);
            // 16 MiB holds the whole file in one read; its outcome is the standard for the smaller
            // sizes.
            const size_t oldSize = std::exchange(FileBufferSize, size_t{1} << 24);
            const std::string whole = LoadOutcome(category);
            // Checks the standard itself, as otherwise all sizes could agree on a wrong result.
            EXPECT_NE(whole.find(" count " + std::to_string(file.loaded)), std::string::npos)
                << whole.substr(whole.size() - 40);
            // With 1 and 7 bytes the reads end at nearly every place inside a record: in a text,
            // before its zero, between the bytes of a number.
            for (const size_t size : {size_t{1}, size_t{7}, size_t{100}, size_t{65536}}) {
                SCOPED_TRACE(size);
                FileBufferSize = size;
                EXPECT_EQ(LoadOutcome(category), whole);
            }
            FileBufferSize = oldSize;
        }
    }
}

// A file that grows after the load has sized its block for it (another program
// finishing its write) is read to its end, and its records are those it ends
// with, not some pointing into the smaller block left behind.
TEST_F(DataFile, AFileThatGrowsWhileItIsReadLoadsWhole)
{
    const auto file = VariedFile(17, 200);
    const std::string& bytes = file.first;
    // Loads the complete file that VariedFile has just saved, so it has to come before the file is
    // cut below.
    const std::string whole = LoadOutcome(17);
    // Leaves the first 20 records whole while the header still claims 200.
    WriteBytes("Schema.dat", bytes.substr(0, file.second[20]));
    const size_t oldSize = std::exchange(FileBufferSize, size_t{100});
    {
        // The first read takes the header; the size is looked at before the second.
        ScopedFileFault grow([&](const FileCall& call) {
            // The complete file is put in place just before the second read. The callback injects
            // no error: it returns an empty fault for each call.
            if (call.Op == FileOp::Read && call.Ordinal == 2)
                WriteBytes("Schema.dat", bytes);
            return FileFault{};
        });
        EXPECT_EQ(LoadOutcome(17), whole);
    }
    FileBufferSize = oldSize;
}

TEST_F(DataFile, TenThousandRecordsLoadAndSaveInMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    TTipo1List list;
    for (int i = 0; i < RecordLimit; ++i) {
        // Six digits for each number keep the keys in ascending order, so every record is added at
        // the end of the list.
        list.EditType = "TYPE" + std::to_string(100000 + i);
        list.EditNotes = "a note of some length for the record";
        list.RunCursorCommand(cmAdd);
    }
    // Taken after the list is filled, so the time for the adds is not part of the save.
    const auto t0 = Clock::now();
    list.SaveDataFile();
    const auto t1 = Clock::now();
    TTipo1List back;
    back.LoadDataFile();
    const auto t2 = Clock::now();
    ASSERT_EQ(back.Count(), RecordLimit);
    // Milliseconds as a double, so that times below one millisecond are not cut to 0.
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("10000 records: save %.2f ms, load %.2f ms\n", ms(t1 - t0), ms(t2 - t1));
    // Generous bounds: they catch a call per field or a quadratic insert, not jitter.
    EXPECT_LT(ms(t1 - t0), 1000.0);
    EXPECT_LT(ms(t2 - t1), 1000.0);
}

} // namespace
