// SPDX-License-Identifier: GPL-3.0-or-later

// The record lists: key order, the cursor commands, add and merge, store and
// load of the current record, find, and the record limit.

#include "StoreTestSupport.h"

#include "store/RecordList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using RecordList = StoreTest;

// Fills the whole edit buffer: the key (type/name "BC547" or value 2047) and,
// for `version` 1 or 2, its own values of every other field.
void FillBuffer(TRecordList& list, int version)
{
    // Both forms of the key are set, the text BC547 and the value 2047, so one helper serves text
    // kinds and value kinds alike. Any `version` other than 1 gives the second set of values.
    list.EditType = "BC547";
    list.EditName = "BC547";
    list.EditValue = 2047;
    // The amounts 5 and 3 tell the outcomes apart: a store leaves 3, a merge leaves 5 + 3 = 8.
    list.EditAmount = version == 1 ? 5 : 3;
    list.EditNotes = version == 1 ? "X" : "Y";
    list.EditDescription = version == 1 ? "D1" : "D2";
    list.EditFilename = version == 1 ? "f1" : "f2";
    list.EditVoltage = version == 1 ? 12 : 24;
    list.EditWattage = version == 1 ? 0x02 : 0x40;
}

// The record at the cursor as "amount notes description filename voltage wattage".
std::string Current(TRecordList& list)
{
    // Blank the buffer before the load, so that a value left there by FillBuffer cannot pass for
    // one read from the record. A field the kind does not hold then shows as empty or 0.
    list.EditNotes = list.EditDescription = list.EditFilename = "";
    list.EditAmount = list.EditVoltage = 0;
    list.EditWattage = 0;
    list.LoadCurrentRecord();
    // Empty texts still get their separating spaces, so the number of spaces matters in the
    // expected strings. Amount 3 and notes "Y" with no description or filename give "3 Y", three
    // spaces, then "0 0".
    return std::to_string(list.EditAmount) + " " + list.EditNotes + " " + list.EditDescription +
           " " + list.EditFilename + " " + std::to_string(list.EditVoltage) + " " +
           std::to_string(list.EditWattage);
}

// Takes the same two buffers through both ways of changing a record. StoreCurrentRecord replaces
// the fields of the record at the cursor, while a second cmAdd with the same key merges into it
// and adds the amounts.
TEST_F(RecordList, EachKindStoresAndMergesItsOwnFields)
{
    struct Row
    {
        int kind;
        const char* afterStore; // record BC547 (v1) after storing v2 into it
        const char* afterMerge; // record BC547 (v1) after adding v2
    };
    // Kind 6 keeps the voltage on a merge; kind 7 has no amount to add.
    const Row table[] = {
        {1, "3 Y   0 0", "8 Y   0 0"},         {2, "3    0 64", "8    0 64"},
        {3, "3    0 64", "8    0 64"},         {4, "3    24 0", "8    24 0"},
        {5, "3 Y   0 0", "8 Y   0 0"},         {6, "3    24 64", "8    12 64"},
        {7, "0 Y D2 f2 0 0", "0 Y D2 f2 0 0"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.kind);
        auto list = CreateRecordList(static_cast<uint8_t>(row.kind));
        ASSERT_EQ(list->Kind(), row.kind);

        FillBuffer(*list, 1);
        list->RunCursorCommand(cmAdd);
        // The add left the cursor on the new record, so the store below writes version 2 over
        // version 1 without any search.
        FillBuffer(*list, 2);
        list->StoreCurrentRecord();
        EXPECT_EQ(Current(*list), row.afterStore);

        // A second list is needed because the first one now holds version 2, and the merge has to
        // start from version 1 again.
        auto merged = CreateRecordList(static_cast<uint8_t>(row.kind));
        FillBuffer(*merged, 1);
        merged->RunCursorCommand(cmAdd);
        FillBuffer(*merged, 2);
        merged->RunCursorCommand(cmAdd);
        // The equal key must not give a second record, and the cursor must end on the merged one,
        // since Current reads whatever the cursor is on.
        EXPECT_EQ(merged->Count(), 1);
        EXPECT_EQ(merged->CurrentIndex, 0);
        EXPECT_EQ(StoreError, TMessage::None);
        EXPECT_EQ(Current(*merged), row.afterMerge);
    }
    // Nothing clears Shown between the rows, so this one check covers the stores and merges of all
    // seven kinds.
    EXPECT_TRUE(Shown.empty());
}

TEST_F(RecordList, MergeChangesNameWhatAnAddWouldOverwriteAndKeepingLeavesOnlyTheAmount)
{
    struct Row
    {
        int kind;
        const char* changed; // fields MergeChanges lists for v2 over v1, as "field old>new"
    };
    // Kind 6's merge keeps the voltage, so it never counts as a change.
    const Row table[] = {
        {1, "Notes X>Y"},
        {2, "Wattage 2>64"},
        {3, "Wattage 2>64"},
        {4, "Voltage 12>24"},
        {5, "Notes X>Y"},
        {6, "Wattage 2>64"},
        {7, "Description D1>D2 Notes X>Y Filename f1>f2"},
    };
    // Turns the changes into one string in the order MergeChanges returned them, so the table
    // checks that order too: for kind 7, Description, Notes, Filename. The `names` array is
    // indexed by the numeric value of the field and must follow the order of the Field
    // enumeration.
    auto describe = [](const std::vector<TMergeChange>& changes) {
        static const char* const names[] = {"Type",        "Name",    "Value",   "Amount",  "Notes",
                                            "Description", "Voltage", "Wattage", "Filename"};
        std::string text;
        for (const TMergeChange& c : changes) {
            text += text.empty() ? "" : " ";
            text += names[static_cast<int>(c.Changed)];
            // A change carries its values either as texts or as numbers, and IsTextField decides
            // which pair is meaningful. The wattages 0x02 and 0x40 come out as "2>64".
            text += " " + (IsTextField(c.Changed) ? c.OldText : std::to_string(c.OldNumber)) + ">" +
                    (IsTextField(c.Changed) ? c.NewText : std::to_string(c.NewNumber));
        }
        return text;
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.kind);
        auto list = CreateRecordList(static_cast<uint8_t>(row.kind));
        FillBuffer(*list, 1);
        EXPECT_TRUE(list->MergeChanges().empty()) << "no record has the key yet";
        list->RunCursorCommand(cmAdd);
        // The buffer still holds what was just added, so there is nothing to overwrite, although
        // the key is now present.
        EXPECT_TRUE(list->MergeChanges().empty()) << "the same fields again";
        FillBuffer(*list, 2);
        list->EditType = list->EditName = "bc547"; // found as the add finds it
        // Index 1 is one past the only record. MergeChanges has to find the record by its key, and
        // the check below shows that it leaves the cursor where it was.
        list->CurrentIndex = 1;
        EXPECT_EQ(describe(list->MergeChanges()), row.changed);
        EXPECT_EQ(list->CurrentIndex, 1);

        // This brings the buffer's fields into line with the stored record, so no change is left
        // to list. The amount stays 3, and the add that follows still raises the stock from 5 to
        // 8.
        list->KeepFieldsOnMerge();
        EXPECT_TRUE(list->MergeChanges().empty());
        list->RunCursorCommand(cmAdd);
        EXPECT_EQ(list->Count(), 1);
        // Apart from the amount, these are version 1's values: notes "X", voltage 12, wattage 2.
        // Kind 7 keeps its three texts and shows amount 0. The cursor was left at 1, so reading
        // the record here also relies on the add having moved it to the match.
        EXPECT_EQ(Current(*list), row.kind == 7                    ? "0 X D1 f1 0 0"
                                  : row.kind == 1 || row.kind == 5 ? "8 X   0 0"
                                  : row.kind == 4                  ? "8    12 0"
                                  : row.kind == 6                  ? "8    12 2"
                                                                   : "8    0 2");
    }
}

// The rule looks at the stored value: filling in an empty text or a zero number loses nothing and
// is not listed. The opposite direction, from set flags to 0, does lose something and is listed.
TEST_F(RecordList, AnEmptyOrZeroFieldIsNoChangeToAskAbout)
{
    auto notes = CreateRecordList(1);
    notes->EditType = "BC547";
    notes->RunCursorCommand(cmAdd);
    notes->EditNotes = "new";
    EXPECT_TRUE(notes->MergeChanges().empty());

    auto flags = CreateRecordList(2);
    flags->EditValue = 2047;
    flags->RunCursorCommand(cmAdd);
    flags->EditWattage = 0x80;
    EXPECT_TRUE(flags->MergeChanges().empty());
    // The merge puts 0x80 into the record, which gives the next check a stored value that is not
    // zero.
    flags->RunCursorCommand(cmAdd);
    flags->EditWattage = 0;
    // An ASSERT rather than an EXPECT, because the next line reads element 0 and may only run when
    // there is one.
    ASSERT_EQ(flags->MergeChanges().size(), 1u) << "clearing set flags is a change";
    EXPECT_EQ(flags->MergeChanges()[0].OldNumber, 0x80);
}

TEST_F(RecordList, HasKeySearchesAsFindKeyWithoutMovingTheCursor)
{
    auto list = CreateRecordList(1);
    // The third key holds É as the single byte 0xC9. Keys are compared byte by byte, so the UTF-8
    // spelling 0xC3 0x89 probed below is a different key.
    for (const char* type : {"A", "BC547", "R\xC9SIST"}) {
        list->EditType = type;
        list->RunCursorCommand(cmAdd);
    }
    // None of the probes below belongs at index 0: "bc547" and "B" lead to 1, the two accented
    // ones to 2. A search that moved the cursor would therefore show in the final check.
    list->CurrentIndex = 0;
    EXPECT_TRUE(list->HasKey("bc547"));
    EXPECT_TRUE(list->HasKey("R\xC9SIST"));
    EXPECT_FALSE(list->HasKey("R\xC3\x89SIST"));
    EXPECT_FALSE(list->HasKey("B"));
    EXPECT_EQ(list->CurrentIndex, 0);
    EXPECT_FALSE(CreateRecordList(2)->HasKey("4K7")) << "a value kind has no text keys";
}

TEST_F(RecordList, KeysOrderByUnsignedBytesOrBySignedCode)
{
    // InsertItem takes finished records and bypasses the edit buffer and the merge of cmAdd, so
    // "BC547" and "bc547" both get in.
    TTipo1List types;
    // Inserted as a data file hands them over: two types that differ only in
    // letter case are two records.
    for (const char* type : {"BC547", "AC", "a", "ABC", "2N3055", "Z", "AB", "\xC3\xA9", "bc547"})
        types.InsertItem(TTipo1(type, 1, ""));
    std::string order;
    for (int i = 0; i < types.Count(); ++i)
        order += std::string(types.Items(i).Text(Field::Type)) + ",";
    // Bytes count as unsigned: digits come before capitals, capitals before small letters, and
    // 0xC3 last, where a signed comparison would put it first. A key that is the beginning of
    // another comes before it, as AB does before ABC.
    EXPECT_EQ(order, "2N3055,AB,ABC,AC,BC547,Z,a,bc547,\xC3\xA9,");

    TTipo2List values;
    // The smallest 16-bit value and several negative codes are included because an unsigned
    // comparison would sort them after 3001.
    for (int code : {3001, 5, -1005, 0, 2047, -32768, -1047, -1}) {
        values.EditValue = static_cast<int16_t>(code);
        values.RunCursorCommand(cmAdd);
    }
    std::vector<int> codes;
    codes.reserve(static_cast<size_t>(values.Count()));
    for (int i = 0; i < values.Count(); ++i)
        codes.push_back(values.Items(i).Number(Field::Value));
    EXPECT_EQ(codes, (std::vector<int>{-32768, -1047, -1005, -1, 0, 5, 2047, 3001}));
}

// The list's search decides by the key prefixes the records keep where they
// differ; it must give what comparing whole keys gives (the base class's search),
// also for keys that share their first bytes, short keys, and a key changed in
// place.
TEST_F(RecordList, PrefixSearchGivesWhatComparingWholeKeysGives)
{
    TTipo1List types;
    for (const char* type :
         {"ABCD", "ABCDE", "ABCDF", "ABC", "AB", "A", "ABCE", "ABCD\xC3\xA9", "\xC3\xA9", "Z"})
        types.InsertItem(TTipo1(type, 1, ""));
    // The last key is changed after its insertion, so the search must go by the record's present
    // key and not by a prefix taken when it was inserted.
    types.Items(types.Count() - 1).SetText(Field::Type, "\xC3\xA9TAGE"); // stays last
    // The probes include stored keys, gaps between them, beginnings and extensions of stored keys,
    // the empty text before the first record and 0xFF after the last.
    for (const char* probe :
         {"",         "A",         "AA",           "AB",           "ABC",
          "ABCC",     "ABCD",      "ABCDA",        "ABCDE",        "ABCDEF",
          "ABCDF",    "ABCDG",     "ABCD\xC3\xA9", "ABCE",         "B",
          "\xC3\xA9", "\xC3\xA9T", "\xC3\xA9TAG",  "\xC3\xA9TAGE", "\xC3\xA9TAGES",
          "\xFF"}) {
        int16_t fast = -1;
        int16_t whole = -1;
        const bool found = types.SearchKey({probe, 0}, fast);
        // Naming the base class in the call bypasses the override, so the same list is searched
        // both ways. The indexes are compared for missing keys as well, because the index is then
        // the place where the key would go.
        EXPECT_EQ(found, types.TRecordSortedList::SearchKey({probe, 0}, whole)) << probe;
        EXPECT_EQ(fast, whole) << probe;
    }

    TTipo2List values;
    // The codes lie where a byte-wise prefix is easiest to get wrong: 255 and 256 differ in both
    // bytes, as do -257 and -256, and between -1 and 0 the sign changes.
    for (int code : {-32768, -257, -256, -1, 0, 1, 255, 256, 30000}) {
        values.EditValue = static_cast<int16_t>(code);
        values.RunCursorCommand(cmAdd);
    }
    values.Items(values.Count() - 1).SetNumber(Field::Value, 32767); // stays last
    // 30000 is now a missing key, since its record was changed to 32767, and must lead to that
    // record's index.
    for (int code : {-32768, -32767, -257, -256, -2, -1, 0, 1, 2, 255, 256, 257, 30000, 32767}) {
        int16_t fast = -1;
        int16_t whole = -1;
        const TRecordKey key{{}, static_cast<int16_t>(code)};
        const bool found = values.SearchKey(key, fast);
        EXPECT_EQ(found, values.TRecordSortedList::SearchKey(key, whole)) << code;
        EXPECT_EQ(fast, whole) << code;
    }
}

// A random run of every change a list goes through (adds of new and present
// keys, deletes, keys changed in place, a save and a load, emptying), with
// FindKey checked after each against std::lower_bound over a copy of the keys:
// the key found or the place where it would go. Keys are drawn so that many
// share their first four bytes, and some are shorter than that.
TEST_F(RecordList, FindKeyAgreesWithAPlainSearchAfterEveryChange)
{
    // Keys alike in their first four bytes, and (the last stems) in more bytes
    // than the search's index holds of a key.
    const char* const stems[] = {"",          "A",    "AB",          "74HC",           "74HCT",
                                 "\xC3\x89T", "ZZZZ", "74HCT-BOARD", "74HCT-BOARD-REV"};
    const char suffixes[] = "0159~";
    // Nine border values; valueKey draws an index from 0 to 8, so a change to this list needs the
    // same change there.
    const int16_t codes[] = {-32768, -32767, -1, 0, 1, 255, 256, 32766, 32767};
    // Kind 1 has its text key in Type, kind 7 in Name, and kind 2 has a value key, so both FindKey
    // overloads and both text fields are used.
    for (const int kind : {1, 2, 7}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        std::unique_ptr<TRecordList> list = CreateRecordList(static_cast<uint8_t>(kind));
        const bool text = list->Info().KeyIsText();
        // A reference into the list object, valid as long as `list` keeps pointing at the same
        // one. Saving, loading and emptying act on that object and do not replace it.
        std::string& editKey = kind == 7 ? list->EditName : list->EditType;
        // The fixed seed makes a run repeatable, so a failure at a given step comes back at that
        // step with the same build.
        std::mt19937 random(static_cast<unsigned>(kind));
        auto chance = [&](int percent) {
            return std::uniform_int_distribution<int>(0, 99)(random) < percent;
        };
        // A stem with up to three suffix characters. The stems have no small ASCII letters, so
        // FindKey's folding leaves these probes alone and they can be compared with the stored
        // keys as they are. The index stops at 4 to leave out the terminating zero of `suffixes`.
        auto textKey = [&] {
            std::string key =
                stems[std::uniform_int_distribution<size_t>(0, std::size(stems) - 1)(random)];
            for (int n = std::uniform_int_distribution<int>(0, 3)(random); n > 0; --n)
                key += suffixes[std::uniform_int_distribution<size_t>(0, 4)(random)];
            return key;
        };
        auto valueKey = [&] {
            // One draw in five takes a border value. The rest come from only 601 values, so
            // repeated keys, and with them merges, are frequent.
            return chance(20) ? codes[std::uniform_int_distribution<size_t>(0, 8)(random)]
                              : static_cast<int16_t>(
                                    std::uniform_int_distribution<int>(-300, 300)(random));
        };
        // The reference search has to use the list's own key order, or std::lower_bound would run
        // over a sequence that is not sorted for it.
        auto less = [](const std::string& a, const std::string& b) {
            return CompareTextKeys(a, b) < 0;
        };
        // Copies the keys out of the records first, so the expected answers owe nothing to the
        // list's search or to any index it keeps.
        auto check = [&](const std::string& step) {
            std::vector<std::string> texts;
            std::vector<int16_t> values;
            for (int i = 0; i < list->Count(); ++i) {
                texts.emplace_back(list->Items(i).KeyText());
                values.push_back(list->Items(i).KeyValue());
            }
            for (int i = 0; i < 40 + 2 * list->Count(); ++i) {
                // About half the probes are keys known to be present; -1 stands for a freshly
                // drawn key, which may or may not be. Testing the count first keeps the
                // distribution from getting the range 0 to -1 on an empty list.
                const int stored =
                    list->Count() > 0 && chance(50)
                        ? std::uniform_int_distribution<int>(0, list->Count() - 1)(random)
                        : -1;
                size_t expected = 0;
                bool found = false;
                if (text) {
                    const std::string probe = stored >= 0 ? texts[size_t(stored)] : textKey();
                    const auto at = std::lower_bound(texts.begin(), texts.end(), probe, less);
                    expected = size_t(at - texts.begin());
                    found = at != texts.end() && *at == probe;
                    ASSERT_EQ(list->FindKey(probe), found) << step << ": " << probe;
                } else {
                    const int16_t probe = stored >= 0 ? values[size_t(stored)] : valueKey();
                    const auto at = std::lower_bound(values.begin(), values.end(), probe);
                    expected = size_t(at - values.begin());
                    found = at != values.end() && *at == probe;
                    ASSERT_EQ(list->FindKey(probe), found) << step << ": " << probe;
                }
                // Checked whether or not the key was found: the cursor must be on the record or at
                // the place where it would be inserted, which is Count() for a key after the last.
                ASSERT_EQ(list->CurrentIndex, static_cast<int16_t>(expected)) << step;
            }
        };

        for (int step = 0; step < 700; ++step) {
            // Mostly growing at first, then about as many deletes as adds.
            const int addPercent = step < 400 ? 75 : 48;
            // With 75 percent adds, 0 to 74 adds, 75 to 89 deletes, 90 to 96 changes a key, 97 and
            // 98 save and load, and 99 empties the list. From step 300 on, 99 changes nothing,
            // which leaves the list time to grow. An empty list always gets an add, so the other
            // branches can draw a record index.
            const int pick = std::uniform_int_distribution<int>(0, 99)(random);
            std::string name;
            if (pick < addPercent || list->Count() == 0) {
                name = "add";
                // Both forms of the key are filled, and the kind uses its own. A key that is
                // already there makes this a merge, which must leave the search intact too.
                editKey = textKey();
                list->EditValue = valueKey();
                list->RunCursorCommand(cmAdd);
            } else if (pick < 90) {
                name = "delete";
                list->CurrentIndex = static_cast<int16_t>(
                    std::uniform_int_distribution<int>(0, list->Count() - 1)(random));
                list->RunCursorCommand(cmDelete);
            } else if (pick < 97) {
                // A key changed in place to one between its neighbours' keys.
                name = "key changed";
                const int i = std::uniform_int_distribution<int>(0, list->Count() - 1)(random);
                TRecord& record = list->Items(i);
                const bool last = i + 1 == list->Count();
                if (text) {
                    // Appending "0" gives a key just after the old one. It is used only when it is
                    // still before the next key: "74HC" may become "74HC0" when "74HC1" follows,
                    // but not when "74HC0" does. Order and uniqueness both survive.
                    const std::string key = std::string(record.KeyText()) + "0";
                    if (last || less(key, std::string(list->Items(i + 1).KeyText())))
                        list->Items(i).SetText(list->Info().Key, key);
                } else if (record.KeyValue() < 32767 &&
                           (last || record.KeyValue() + 1 < list->Items(i + 1).KeyValue())) {
                    // The conditions leave room for the step: 5 followed by 7 becomes 6, 5
                    // followed by 6 stays, and 32767 is left alone because one more would not fit
                    // in 16 bits.
                    record.SetNumber(Field::Value, record.KeyValue() + 1);
                }
            } else if (pick < 99) {
                name = "saved and loaded";
                const int before = list->Count();
                list->SaveDataFile();
                list->LoadDataFile();
                ASSERT_EQ(list->Count(), before);
            } else if (step < 300) {
                name = "emptied";
                list->FreeItems();
            }
            check(name + " at step " + std::to_string(step));
        }
        EXPECT_GT(list->Count(), 20);

        // A key changed in place past its neighbours leaves the keys out of
        // order, where no search can promise to find them; FindKey still only
        // finds a record under its own key, and stays within the list. Once
        // that record is deleted, the list is searched as before.
        TRecord& first = list->Items(0);
        // Either key belongs at the far end: 0xC3 0xBF sorts after the highest stem, which starts
        // with 0xC3 0x89, and 32767 is the largest value. Record 0 is now out of place.
        if (text)
            first.SetText(list->Info().Key, "\xC3\xBF");
        else
            first.SetNumber(Field::Value, 32767);
        for (int i = 0; i < list->Count(); ++i) {
            const TRecordKey key = list->ItemKey(list->Items(i));
            const std::string probe(key.Text);
            const bool found = text ? list->FindKey(probe) : list->FindKey(key.Value);
            ASSERT_GE(list->CurrentIndex, 0);
            // Count() itself is allowed, since it is the insertion place after the last record.
            ASSERT_LE(list->CurrentIndex, list->Count());
            if (found) {
                const TRecordKey at = list->ItemKey(list->Items(list->CurrentIndex));
                EXPECT_EQ(text ? std::string(at.Text) == probe : at.Value == key.Value, true) << i;
            }
        }
        // The record is still at index 0 because changing a key does not move it, so it is deleted
        // by position and not looked up by its key.
        list->CurrentIndex = 0;
        list->RunCursorCommand(cmDelete);
        check("out-of-order key deleted");
    }
}

TEST_F(RecordList, CursorCommandsOnAnEmptyList)
{
    struct Row
    {
        uint8_t command;
        int index;
    };
    // On an empty list cmLast leaves the cursor at -1, which is Count() - 1, while the other three
    // leave it at 0.
    const Row table[] = {{cmFirst, 0}, {cmPrevious, 0}, {cmNext, 0}, {cmLast, -1}};
    for (int kind : {1, 3, 7}) {
        for (const Row& row : table) {
            auto list = CreateRecordList(static_cast<uint8_t>(kind));
            // Leftovers in the buffer show that a failed move clears it, so that no old record
            // seems to be the current one.
            list->EditType = "left over";
            list->EditAmount = 9;
            Shown.clear();
            StoreError = TMessage::None;
            list->RunCursorCommand(row.command);
            EXPECT_EQ(list->CurrentIndex, row.index) << kind << "/" << int(row.command);
            EXPECT_EQ(StoreError, TMessage::InternalError);
            EXPECT_EQ(list->EditType, "");
            EXPECT_EQ(list->EditAmount, 0);
            // Kind 3 clears the buffer without a message.
            EXPECT_EQ(Shown, kind == 3 ? std::vector<TMessage>{}
                                       : std::vector<TMessage>{TMessage::InternalError});
        }
    }
    TTipo1List list;
    // A delete without a record throws, unlike the cursor moves above, which set StoreError and
    // return.
    EXPECT_THROW(list.RunCursorCommand(cmDelete), EListIndexError);
    list.StoreCurrentRecord(); // nothing to store into, nothing reported
    // Codes that are not commands set StoreError but show no message.
    for (int command : {0, 199, 206, 255}) {
        StoreError = TMessage::None;
        Shown.clear();
        list.RunCursorCommand(static_cast<uint8_t>(command));
        EXPECT_EQ(StoreError, TMessage::InternalError);
        EXPECT_TRUE(Shown.empty());
    }
}

TEST_F(RecordList, CursorCommandsOnThreeRecords)
{
    TTipo1List list;
    for (const char* type : {"C", "A", "B"}) {
        list.EditType = type;
        list.RunCursorCommand(cmAdd);
    }
    list.RunCursorCommand(cmLast);
    EXPECT_EQ(list.EditType, "C");
    // The cursor is already on the last record, so cmNext cannot move it. Clearing the field
    // proves that the record is loaded again all the same.
    list.EditType.clear();
    list.RunCursorCommand(cmNext);
    EXPECT_EQ(list.CurrentIndex, 2);
    EXPECT_EQ(list.EditType, "C");
    list.RunCursorCommand(cmPrevious);
    EXPECT_EQ(list.EditType, "B");
    list.RunCursorCommand(cmFirst);
    list.RunCursorCommand(cmPrevious);
    EXPECT_EQ(list.CurrentIndex, 0);
    EXPECT_EQ(list.EditType, "A");

    list.RunCursorCommand(cmLast);
    list.RunCursorCommand(cmDelete);
    // Deleting the last record pulls the cursor back from 2 to 1, onto the new last one. After the
    // final delete it rests at 0, not at -1.
    EXPECT_EQ(list.CurrentIndex, 1);
    EXPECT_EQ(list.EditType, "C"); // delete does not reload the buffer
    list.RunCursorCommand(cmDelete);
    list.RunCursorCommand(cmDelete);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurrentIndex, 0);

    // A cursor that an owner moved off the list is reported, not followed.
    list.EditType = "A";
    list.RunCursorCommand(cmAdd);
    list.CurrentIndex = 4;
    list.StoreCurrentRecord();
    EXPECT_EQ(StoreError, TMessage::InternalError);
    // Exactly one message in the whole test, so none of the earlier moves, adds and deletes showed
    // any.
    EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::InternalError});
    EXPECT_THROW(list.RunCursorCommand(cmDelete), EListIndexError);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(RecordList, AddPutsANewRecordInPlaceAndTheCursorOnIt)
{
    TTipo1List list;
    for (const char* type : {"A", "C", "D"}) {
        list.EditType = type;
        list.RunCursorCommand(cmAdd);
    }
    list.EditType = "B";
    list.EditAmount = 4;
    list.RunCursorCommand(cmAdd);
    EXPECT_EQ(list.Count(), 4);
    // The cursor was on D at index 2; the add moves it to 1, where B belongs between A and C, and
    // C shifts up to 2.
    EXPECT_EQ(list.CurrentIndex, 1);
    EXPECT_EQ(list.Items(1).Text(Field::Type), "B");
    EXPECT_EQ(list.Items(2).Text(Field::Type), "C");
}

TEST_F(RecordList, MergedAmountsStopAtTheSixteenBitLimits)
{
    const int table[][3] = {
        {32767, 1, 32767},      {32000, 999, 32767}, {-32768, -1, -32768},
        {-32000, -999, -32768}, {100, -50, 50},      {-99, 99, 0},
    };
    // The first add creates the record with `stock`, the second merges `added` into it. 32000 +
    // 999 = 32999 does not fit and stops at 32767 instead of wrapping to a negative amount; 100 -
    // 50 = 50 is stored as it is.
    for (const auto& [stock, added, result] : table) {
        TTipo2List list;
        list.EditValue = 2047;
        list.EditAmount = static_cast<int16_t>(stock);
        list.RunCursorCommand(cmAdd);
        list.EditAmount = static_cast<int16_t>(added);
        list.RunCursorCommand(cmAdd);
        EXPECT_EQ(list.Items(0).Number(Field::Amount), result) << stock << " + " << added;
    }
}

TEST_F(RecordList, FindKeyFoldsOnlyAsciiLetters)
{
    TTipo1List list;
    for (const char* type : {"BC547", "\xC3\xA9T", "Z"}) {
        list.EditType = type;
        list.RunCursorCommand(cmAdd);
    }
    EXPECT_TRUE(list.FindKey("bc547"));
    EXPECT_EQ(list.CurrentIndex, 0);
    // Only the final "t" is folded; the two bytes of é pass unchanged and match the stored key.
    EXPECT_TRUE(list.FindKey("\xC3\xA9t"));
    EXPECT_FALSE(list.FindKey("\xC3\x89T")); // É is not é
    EXPECT_FALSE(list.FindKey("ZZ"));
    // The missing "ZZ" leaves the cursor at 2, its place between "Z" at 1 and the accented key.
    EXPECT_EQ(list.CurrentIndex, 2);
    EXPECT_FALSE(list.FindKey("\xFF"));
    EXPECT_EQ(list.CurrentIndex, list.Count());
    EXPECT_FALSE(list.FindKey(int16_t{2047})); // a text list has no value keys

    TTipo4List caps;
    caps.EditValue = 2022;
    caps.RunCursorCommand(cmAdd);
    EXPECT_TRUE(caps.FindKey(int16_t{2022}));
    EXPECT_FALSE(caps.FindKey(int16_t{2023}));
    EXPECT_EQ(caps.CurrentIndex, 1);
}

TEST_F(RecordList, ALowerCaseKeyFromAFileIsNeverFoundNorDoubled)
{
    TTipo1List list;
    list.EditType = "bc547";
    list.EditAmount = 5;
    list.RunCursorCommand(cmAdd); // as a data file could hold it
    // The add stored the key in small letters, but the search folds its probe to "BC547", so the
    // two never meet.
    EXPECT_FALSE(list.FindKey("bc547"));
    list.EditType = "bc547";
    list.EditAmount = 3;
    list.RunCursorCommand(cmAdd);
    EXPECT_EQ(list.Count(), 1);
    // The second add neither doubles the record nor merges into it: the amount stays 5 and does
    // not become 8.
    EXPECT_EQ(list.Items(0).Number(Field::Amount), 5);
}

TEST_F(RecordList, TextsAreCutToTheirByteLimitsWithoutSplittingACharacter)
{
    TTipo1List list;
    // A cut after 30 bytes would keep the first half of é, so the whole character goes and 29
    // bytes remain.
    list.EditType = std::string(29, 'T') + "\xC3\xA9"; // 31 bytes
    list.EditNotes = std::string(300, 'n');
    list.RunCursorCommand(cmAdd);
    EXPECT_EQ(list.Items(0).Text(Field::Type), std::string(29, 'T'));
    EXPECT_EQ(list.Items(0).Text(Field::Notes).size(), 254u);

    Ttipo7List schematics;
    schematics.EditName = std::string(60, 'N');
    schematics.EditFilename = std::string(256, 'f');
    // The length 5 is given because the constructor would otherwise stop at the zero byte and the
    // test would never pass it on. The stored text ends before that byte.
    schematics.EditDescription = std::string("ab\0cd", 5); // a zero the file cannot hold
    schematics.RunCursorCommand(cmAdd);
    EXPECT_EQ(schematics.Items(0).Text(Field::Name).size(), 50u);
    EXPECT_EQ(schematics.Items(0).Text(Field::Filename).size(), 255u);
    EXPECT_EQ(schematics.Items(0).Text(Field::Description), "ab");
    // Empty texts are empty texts.
    schematics.EditName = "E";
    schematics.EditDescription.clear();
    schematics.EditNotes.clear();
    schematics.RunCursorCommand(cmAdd);
    schematics.LoadCurrentRecord();
    EXPECT_EQ(schematics.EditName, "E");
    EXPECT_EQ(schematics.EditDescription, "");
}

TEST_F(RecordList, TheAddPastTheRecordLimitStaysAndReports13)
{
    TTipo2List list;
    // Every value is new, so each pass adds a record and none merges. The ASSERT stops at the
    // first early report and does not repeat it thousands of times.
    for (int i = 0; i < RecordLimit; ++i) {
        list.EditValue = static_cast<int16_t>(i);
        list.RunCursorCommand(cmAdd);
        ASSERT_EQ(StoreError, TMessage::None) << i;
    }
    ASSERT_EQ(list.Count(), RecordLimit);
    list.EditValue = 20000;
    list.RunCursorCommand(cmAdd);
    EXPECT_EQ(StoreError, TMessage::RecordLimit);
    // The code is a report, not a refusal: the record is in the list and can be found, so a caller
    // must not add it again.
    EXPECT_EQ(list.Count(), RecordLimit + 1);
    EXPECT_TRUE(list.FindKey(int16_t{20000}));

    // A merge into a list that holds that many records reports it as well.
    list.EditValue = 5;
    list.EditAmount = 2;
    list.RunCursorCommand(cmAdd);
    EXPECT_EQ(StoreError, TMessage::RecordLimit);
    EXPECT_EQ(list.Count(), RecordLimit + 1);
}

} // namespace
