// SPDX-License-Identifier: GPL-3.0-or-later

// Find in all categories: the matching rules on a table of cases, where the
// records come from (open list or file), when files are read again, and that a
// search neither writes nor shows anything.

#include "StoreTestSupport.h"

#include "store/Categories.h"
#include "store/CategorySearch.h"
#include "store/DataFile.h"
#include "store/PosixFile.h"
#include "store/RecordList.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"

#include <gmock/gmock.h>
#include <utf8proc.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

namespace {

struct Rec
{
    std::string Key{}; // the type or name, or the value in the category's notation
    std::string Notes{};
    int16_t Amount = 1;
    uint8_t Wattage = 0;
    std::string Description{};
    std::string Filename{};
};

void Fill(TRecordList& list, const Rec& r)
{
    const int notation = CategoryNotation(list.CategoryIndex);
    if (notation >= 0) {
        list.EditValue = StrToValueCode(r.Key, notation);
        ASSERT_EQ(ValueError, TMessage::None) << r.Key;
    } else if (list.Kind() == 7) {
        list.EditName = r.Key;
    } else {
        list.EditType = r.Key;
    }
    list.EditNotes = r.Notes;
    list.EditAmount = r.Amount;
    list.EditWattage = r.Wattage;
    list.EditDescription = r.Description;
    list.EditFilename = r.Filename;
}

std::unique_ptr<TRecordList> MakeList(uint8_t category, const std::vector<Rec>& records)
{
    auto list = CreateRecordList(Categories[category].Kind);
    list->CategoryIndex = category;
    for (const Rec& r : records) {
        Fill(*list, r);
        list->AddFromEditBuffer();
    }
    return list;
}

void SaveCategory(uint8_t category, const std::vector<Rec>& records)
{
    MakeList(category, records)->SaveDataFile();
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> FolderBytes(const std::filesystem::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

using HitSet = std::set<std::pair<int, std::string>>; // category, key as shown

HitSet Keys(const TSearchResult& result)
{
    HitSet keys;
    for (const TSearchHit& hit : result.Hits)
        keys.insert({hit.Category, std::string(hit.Key)});
    return keys;
}

class CategorySearchTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        SaveCategory(DigitalICs, {{"74HC00", "Quad NAND \xc3\x84\xc3\x96\xc3\x9c"}, // ÄÖÜ
                                  {"4K7NET", "resistor network"}});
        SaveCategory(RectifierDiodes, {{"1N4007", "", 5, 1u << 3}});
        SaveCategory(FixedResistors,
                     {{"4K7", "", 10, 1u << 1}, {"14K7", "", 3, 1u << 3}, {"4K", "", 2, 1u}});
        SaveCategory(VariableResistors, {{"4K7", "Trimmer Stra\xc3\x9f"
                                                 "e"},                 // Straße
                                         {"10K", "Caf\xe9 blau", 4}}); // Windows-1252 é
        SaveCategory(ZenerDiodes, {{"BZX55C5V1", "", 7, 1u << 2}});
        SaveCategory(FixedCapacitors, {{"2N2", "", 20}, {"22N", "", 1}});
        SaveCategory(Schematics,
                     {{"PSU", "line1\r\nline2", 0, 0, "Bench supply 4k7 pull", "psu.SCH"}});
    }
};

TEST_F(CategorySearchTest, MatchesTextsAndValuesInEveryCategory)
{
    struct Case
    {
        const char* Query;
        HitSet Expected;
    };
    const std::vector<Case> cases = {
        // A value word: by value in every category of a notation that takes it,
        // by text everywhere; never by the display text of another value (14K7).
        {"4k7",
         {{FixedResistors, "4K70"},
          {VariableResistors, "4K70"},
          {DigitalICs, "4K7NET"},
          {Schematics, "PSU"}}},
        {"4700R", {{FixedResistors, "4K70"}, {VariableResistors, "4K70"}}},
        {"4700", {{FixedResistors, "4K70"}, {VariableResistors, "4K70"}}},
        {"4.7k", {{FixedResistors, "4K70"}, {VariableResistors, "4K70"}}},
        {"2.2nF", {{FixedCapacitors, "2n20"}}},
        {"4K70", {{FixedResistors, "4K70"}, {VariableResistors, "4K70"}}},
        {"2n2", {{FixedCapacitors, "2n20"}}},
        {"2n20", {{FixedCapacitors, "2n20"}}},
        {"4k", {{FixedResistors, "4K"}, {DigitalICs, "4K7NET"}, {Schematics, "PSU"}}},
        // Full case folding, non-ASCII both ways, Windows-1252 bytes decoded.
        {"STRASSE", {{VariableResistors, "4K70"}}},
        {"stra\xc3\x9f"
         "e",
         {{VariableResistors, "4K70"}}},
        {"\xc3\xa4\xc3\xb6\xc3\xbc", {{DigitalICs, "74HC00"}}}, // äöü
        {"CAF\xc3\x89", {{VariableResistors, "10K"}}},          // CAFÉ
        {"caf\xe9", {{VariableResistors, "10K"}}},              // a Windows-1252 query
        // Every text field: type, notes, description, file name, wattage texts.
        {"74hc", {{DigitalICs, "74HC00"}}},
        {"NETWORK", {{DigitalICs, "4K7NET"}}},
        {"SUPPLY", {{Schematics, "PSU"}}},
        {"psu.sch", {{Schematics, "PSU"}}},
        {"1/4", {{FixedResistors, "4K70"}}},
        {"1/2", {{ZenerDiodes, "BZX55C5V1"}}},
        {"1n4007", {{RectifierDiodes, "1N4007"}}},
        // AND of words, blanks and control characters between them.
        {"bench  4K7", {{Schematics, "PSU"}}},
        {"nand\tquad", {{DigitalICs, "74HC00"}}},
        {"nand 4k7", {}},
        {"line1 line2", {{Schematics, "PSU"}}},
        // A word never spans two texts or two records.
        {"supply4k7", {}},
        {"pullpsu", {}},
        {"", {}},
        {"   ", {}},
    };
    TCategorySearch search;
    for (const Case& c : cases)
        EXPECT_EQ(Keys(search.Find(c.Query)), c.Expected) << "query \"" << c.Query << "\"";
    EXPECT_THAT(Shown, ::testing::IsEmpty());
}

TEST_F(CategorySearchTest, QuerySaysHowItReadItsWordsAsValues)
{
    EXPECT_EQ(TSearchQuery("4.7k").ValueReadings(), "4.7k as 4K70 ohm");
    EXPECT_EQ(TSearchQuery("1m NE555").ValueReadings(), "1m as 1M ohm or 1m farad");
    EXPECT_EQ(TSearchQuery("100nF 4700").ValueReadings(), "100nf as 100n farad; 4700 as 4K70 ohm");
    EXPECT_EQ(TSearchQuery("NE555 relay").ValueReadings(), "");
}

TEST_F(CategorySearchTest, HitCarriesKeyAmountAndTheMatchingTextOnOneLine)
{
    TCategorySearch search;
    const TSearchResult cafe = search.Find("blau");
    ASSERT_EQ(cafe.Hits.size(), 1u);
    const TSearchHit& hit = cafe.Hits[0];
    EXPECT_EQ(hit.Category, VariableResistors);
    EXPECT_EQ(hit.Key, "10K");
    EXPECT_EQ(hit.Value, StrToValueCode("10K", 0));
    EXPECT_EQ(hit.Amount, 4);
    EXPECT_EQ(hit.TextField, Field::Notes);
    EXPECT_EQ(hit.Text, "Caf\xc3\xa9 blau");

    const TSearchResult psu = search.Find("psu.sch");
    ASSERT_EQ(psu.Hits.size(), 1u);
    EXPECT_EQ(psu.Hits[0].KeyBytes, "PSU");
    EXPECT_EQ(psu.Hits[0].TextField, Field::Filename);
    EXPECT_EQ(psu.Hits[0].Text, "psu.SCH");

    const TSearchResult bench = search.Find("bench");
    ASSERT_EQ(bench.Hits.size(), 1u);
    EXPECT_EQ(bench.Hits[0].TextField, Field::Description);

    // Control characters are blanks.
    const TSearchResult lines = search.Find("line2");
    ASSERT_EQ(lines.Hits.size(), 1u);
    EXPECT_EQ(lines.Hits[0].TextField, Field::Notes);
    EXPECT_EQ(lines.Hits[0].Text, "line1  line2");

    // A match in the key shows the first text there is.
    const TSearchResult byType = search.Find("74hc");
    ASSERT_EQ(byType.Hits.size(), 1u);
    EXPECT_EQ(byType.Hits[0].TextField, Field::Notes);
    EXPECT_EQ(byType.Hits[0].Text, "Quad NAND \xc3\x84\xc3\x96\xc3\x9c");

    const TSearchResult noText = search.Find("1/4");
    ASSERT_EQ(noText.Hits.size(), 1u);
    EXPECT_EQ(noText.Hits[0].TextField, std::nullopt);
    EXPECT_EQ(noText.Hits[0].Text, "");
}

// The shown text is the first of notes, description and file name holding a
// word, whichever of them comes first in the record (a schematic's
// description lies before its notes).
TEST_F(CategorySearchTest, ShownTextIsTheFirstOfNotesDescriptionAndFileNameWithAWord)
{
    SaveCategory(Schematics, {{"AMP", "board spare", 0, 0, "supply board", "amp.sch"}});
    const struct
    {
        const char* Query;
        Field Shown;
    } cases[] = {
        {"board", Field::Notes},        // in the description first, in the notes too
        {"supply", Field::Description}, // only in the description
        {"supply spare", Field::Notes}, // the first word only in the description
        {"amp.sch board", Field::Notes}, {"amp", Field::Filename}, // the key and the file name
    };
    TCategorySearch search;
    for (const auto& c : cases) {
        const TSearchResult result = search.Find(c.Query);
        ASSERT_EQ(result.Hits.size(), 1u) << c.Query;
        EXPECT_EQ(result.Hits[0].TextField, c.Shown) << c.Query;
    }
}

// The fold folds runs of ASCII on its own and hands only the rest to the
// Unicode library: a combining mark after an ASCII letter, a fold that yields
// ASCII and bytes that are no UTF-8 must come out as one whole-text fold does.
TEST(FoldForSearch, FoldsAsOneUnicodeFoldOfTheWholeTextDoes)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Quad NAND 74HC00, 5 V", "quad nand 74hc00, 5 v"},
        {"Stra\xc3\x9f"
         "e",
         "strasse"},
        {"E\xcc\x81", "\xc3\xa9"},                 // E + combining acute: one composed letter
        {"CAFE\xcc\x81 BLAU", "caf\xc3\xa9 blau"}, // ... inside a text
        {"\xe2\x84\xaa"
         "elvin",
         "kelvin"},                 // Kelvin sign folds to ASCII
        {"Caf\xe9", "caf\xc3\xa9"}, // no UTF-8: read as Windows-1252
        {"\xc3\x84\xc3\x96\xc3\x9c", "\xc3\xa4\xc3\xb6\xc3\xbc"},
    };
    for (const auto& [text, folded] : cases)
        EXPECT_EQ(FoldForSearch(text), folded) << text;

    auto wholeFold = [](const std::string& text) {
        utf8proc_uint8_t* out = nullptr;
        const utf8proc_ssize_t n = utf8proc_map(
            reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
            static_cast<utf8proc_ssize_t>(text.size()), &out,
            static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
        std::string folded(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
        std::free(out);
        return folded;
    };
    // Letters, marks that compose with them or with each other, letters whose
    // fold is longer or ASCII, Hangul jamo that compose into syllables.
    const std::vector<std::string> pieces = {"a",
                                             "E",
                                             "k",
                                             "S",
                                             " ",
                                             "-",
                                             "\xcc\x81",
                                             "\xcc\x88",
                                             "\xcc\xa3",
                                             "\xc3\x9f",
                                             "\xe2\x84\xaa",
                                             "\xc3\x85",
                                             "\xce\xa3",
                                             "\xe1\x84\x80",
                                             "\xe1\x85\xa1",
                                             "\xef\xac\x81"};
    std::mt19937 random(17);
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k)
            text += pieces[random() % pieces.size()];
        ASSERT_EQ(FoldForSearch(text), wholeFold(text)) << text;
    }
}

// A word with a letter that is no ASCII is scanned for by that letter's last
// byte: a place where that byte stands without the word is passed over.
TEST(SearchQuery, ScanFindsTheFirstPlaceOfAWord)
{
    const std::string texts = "gr\xc3\xbcn m\xc3\xbcller\nm\xc3\xbcnchen\nstra\xc3\x9f"
                              "e ohne m\xc3\xbcnchen"; // grün müller, münchen, straße ohne münchen
    const struct
    {
        const char* Word;
        size_t At; // std::string::npos: nowhere
    } cases[] = {
        {"M\xc3\x9cNCHEN", 14}, // MÜNCHEN, after two ü that are not it
        {"m\xc3\xbcnchen", 14},
        {"stra\xc3\x9f"
         "e",
         std::string::npos}, // folded to "strasse", which the texts do not hold
        {"hen", 19},
        {"m\xc3\xbcnchenx", std::string::npos},
    };
    for (const auto& c : cases) {
        const TSearchQuery query(c.Word);
        const char* found = query.Scan(0, texts.data(), texts.size());
        EXPECT_EQ(found ? static_cast<size_t>(found - texts.data()) : std::string::npos, c.At)
            << c.Word;
    }
    // The last word of the texts, where they end.
    const TSearchQuery last("M\xc3\x9cNCHEN");
    const std::string_view tail = std::string_view(texts).substr(30);
    EXPECT_EQ(last.Scan(0, tail.data(), tail.size()), tail.data() + tail.size() - 8);

    // ASCII words, scanned by their first and last byte sixteen places a step:
    // the first place, wherever it lies (in a step, across two, in the rest
    // behind the last step), as a plain search finds it. Few letters, so that
    // the two ends stand often without the word between them.
    std::mt19937 random(21);
    for (int round = 0; round < 3000; ++round) {
        std::string haystack(random() % 80, ' ');
        for (char& c : haystack)
            c = "abab\n"[random() % 5];
        std::string word(1 + random() % 5, ' ');
        for (char& c : word)
            c = "ab"[random() % 2];
        const TSearchQuery query(word);
        const size_t from = haystack.empty() ? 0 : random() % haystack.size();
        const std::string_view scanned = std::string_view(haystack).substr(from);
        const char* found = query.Scan(0, scanned.data(), scanned.size());
        ASSERT_EQ(found ? static_cast<size_t>(found - scanned.data()) : std::string::npos,
                  scanned.find(word))
            << word << " in " << scanned;
    }
}

TEST_F(CategorySearchTest, OpenListIsSearchedAsItIsNowAndTheFileOnceItCloses)
{
    TCategorySearch search;
    auto list = MakeList(FixedResistors, {});
    list->LoadDataFile(); // what the window shows: the file's records
    Fill(*list, {"470R"});
    list->AddFromEditBuffer(); // an edit not saved
    search.SetOpenList(FixedResistors, list.get());
    EXPECT_EQ(Keys(search.Find("470R")), (HitSet{{FixedResistors, "470R"}}));

    // Changed, but not said: the capture before holds.
    Fill(*list, {"1K"});
    list->AddFromEditBuffer();
    EXPECT_THAT(search.Find("1K").Hits, ::testing::IsEmpty());
    search.OpenListChanged(FixedResistors);
    EXPECT_EQ(Keys(search.Find("1K")), (HitSet{{FixedResistors, "1K"}}));

    search.SetOpenList(FixedResistors, nullptr);
    EXPECT_THAT(search.Find("1K").Hits, ::testing::IsEmpty());
    EXPECT_EQ(Keys(search.Find("4k7")).count({FixedResistors, "4K70"}), 1u);
}

TEST_F(CategorySearchTest, FilesAreReadAgainOnlyWhenTheyChanged)
{
    TCategorySearch search;
    search.Find("4k7");
    const int cold = search.FileReads();
    EXPECT_EQ(cold, CategoryCount); // missing files are stamped too
    search.Find("2n2");
    search.Find("bench");
    EXPECT_EQ(search.FileReads(), cold);

    SaveCategory(FixedCapacitors, {{"2N2"}, {"3N3"}});
    EXPECT_EQ(Keys(search.Find("3n3")), (HitSet{{FixedCapacitors, "3n30"}}));
    EXPECT_EQ(search.FileReads(), cold + 1);

    // A file that appears where there was none.
    SaveCategory(OpticDevices, {{"BC547", "npn"}});
    EXPECT_EQ(Keys(search.Find("npn")).size(), 1u);
    EXPECT_EQ(search.FileReads(), cold + 2);
}

TEST_F(CategorySearchTest, DamagedFileIsSearchedQuietlyWithANoteAndNothingWritten)
{
    struct Case
    {
        const char* What;
        std::function<void(std::string&)> Damage;
        HitSet Expected;
    };
    const std::vector<Case> cases = {
        {"last record cut short",
         [](std::string& b) { b.resize(b.size() - 2); },
         {{FixedResistors, "4K70"}, {FixedResistors, "14K7"}}},
        {"bytes behind the records",
         [](std::string& b) { b += "xyz"; },
         {{FixedResistors, "4K"}, {FixedResistors, "4K70"}, {FixedResistors, "14K7"}}},
        {"foreign header", [](std::string& b) { b[4] = 0x7F; }, {}},
    };
    const std::string original = ReadBytes("ResFix.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::string bytes = original;
        c.Damage(bytes);
        WriteBytes("ResFix.dat", bytes);
        const auto before = FolderBytes(Dir());
        StoreError = TMessage::None;

        TCategorySearch search;
        const TSearchResult result = search.Find("w"); // every wattage text
        HitSet resistors;
        for (const auto& hit : Keys(result))
            if (hit.first == FixedResistors)
                resistors.insert(hit);
        EXPECT_EQ(resistors, c.Expected);
        EXPECT_EQ(result.IncompleteCategories, std::vector<uint8_t>{FixedResistors});
        EXPECT_EQ(result.Notes,
                  std::vector<std::string>{"some records of Fixed Resistors could not be read"});
        EXPECT_THAT(Shown, ::testing::IsEmpty());
        EXPECT_EQ(StoreError, TMessage::None);
        EXPECT_EQ(FolderBytes(Dir()), before); // no write, no backup, no temporary file
    }
}

// A data file of `category` whose header says `count` records, with `records`
// (each as its file holds it) and `tail` behind them.
std::string DataFileBytes(uint8_t category, int count, const std::vector<std::string>& records,
                          std::string_view tail = {})
{
    TFileHeader header;
    header.CategoryTag = static_cast<int16_t>(CategoryTagBase + category);
    header.RecordCount = static_cast<int16_t>(count);
    std::string bytes;
    AppendHeader(bytes, header);
    for (const std::string& record : records)
        bytes += record;
    return bytes += tail;
}

// The records of `category`, each as its data file holds it, in key order.
std::vector<std::string> RecordBytes(uint8_t category, const std::vector<Rec>& records)
{
    const auto list = MakeList(category, records);
    std::vector<std::string> bytes(static_cast<size_t>(list->Count()));
    for (int i = 0; i < list->Count(); ++i)
        list->WriteFileRecord(list->Items(i), bytes[static_cast<size_t>(i)]);
    return bytes;
}

// The quiet read of `category` as a search makes it: the records of a sound
// file go straight into `direct`.
TQuietRead ReadStraight(uint8_t category, std::unique_ptr<TSearchIndex>& direct)
{
    return ReadCategoryQuietly(category, [&](int count, const char* begin, const char* end) {
        direct = TSearchIndex::OfFileRecords(category, count, begin, end);
        return direct != nullptr;
    });
}

TEST_F(CategorySearchTest, FileReadStraightIntoTheIndexGivesWhatTheListsLoadGives)
{
    // One category of each kind; three records in key order each, with
    // capitals, UTF-8, Windows-1252, a control character and a wattage flag.
    const std::vector<uint8_t> categories = {DigitalICs,      FixedResistors,    RectifierDiodes,
                                             FixedCapacitors, VariableResistors, ZenerDiodes,
                                             Schematics};
    const auto recordsOf = [](uint8_t category) {
        const int notation = CategoryNotation(category);
        const auto key = [&](int n, const char* text) {
            return notation >= 0 ? std::to_string(n) + InputLetters(notation)[1] : text;
        };
        return RecordBytes(category, {{key(1, "A\tKEY"),
                                       "Gr\xc3\xb6\xc3\x9f"
                                       "e all",
                                       3, 1u << 2, "Board ALL", "a.SCH"},
                                      {key(22, "BC547 all"), "Caf\xe9 all", 5, 0, "", "b.sch"},
                                      {key(47, "Z80"), "", -7, 0x81, "Desc", ""}});
    };
    struct Case
    {
        const char* What;
        std::function<std::string(uint8_t, std::vector<std::string>)> Bytes;
        // Read straight into the index, not through a list (records of a fixed
        // size are read only as far as the header's count reaches).
        enum { No, Yes, FixedSize } Direct;
        bool TextKeysOnly = false;
    };
    const std::vector<Case> cases = {
        {"sound", [](uint8_t c, auto r) { return DataFileBytes(c, 3, r); }, Case::Yes},
        {"keys out of order",
         [](uint8_t c, auto r) {
             return DataFileBytes(c, 3, {r[1], r[0], r[2]});
         },
         Case::No},
        {"a key twice",
         [](uint8_t c, auto r) {
             return DataFileBytes(c, 3, {r[0], r[0], r[1]});
         },
         Case::No},
        {"last record cut short",
         [](uint8_t c, auto r) {
             std::string bytes = DataFileBytes(c, 3, r);
             bytes.pop_back();
             return bytes;
         },
         Case::No},
        {"bytes behind the records", [](uint8_t c, auto r) { return DataFileBytes(c, 3, r, "x"); },
         Case::FixedSize},
        {"more records than the header says",
         [](uint8_t c, auto r) { return DataFileBytes(c, 2, r); }, Case::FixedSize},
        {"fewer records than the header says",
         [](uint8_t c, auto r) { return DataFileBytes(c, 4, r); }, Case::No},
        {"header only", [](uint8_t c, auto) { return DataFileBytes(c, 0, {}); }, Case::No},
        {"no bytes", [](uint8_t, auto) { return std::string(); }, Case::No},
        {"foreign header",
         [](uint8_t c, auto r) { return DataFileBytes(static_cast<uint8_t>(c ^ 1), 3, r); },
         Case::No},
        {"key text one byte over its limit",
         [](uint8_t c, auto r) {
             const size_t limit = TextCapacity(KindInfo(Categories[c].Kind).FileFields[0]) - 1;
             r[1].insert(r[1].find('\0'), limit + 1 - r[1].find('\0'), 'x');
             return DataFileBytes(c, 3, r);
         },
         Case::No, true},
    };
    for (const uint8_t category : categories) {
        const std::vector<std::string> records = recordsOf(category);
        const std::string path(Categories[category].DataFile);
        for (const Case& c : cases) {
            if (c.TextKeysOnly && CategoryNotation(category) >= 0)
                continue;
            SCOPED_TRACE(std::string(Categories[category].Name) + ", " + c.What);
            WriteBytes(path, c.Bytes(category, records));

            std::unique_ptr<TSearchIndex> direct;
            const TQuietRead read = ReadStraight(category, direct);
            const TKindInfo& kind = KindInfo(Categories[category].Kind);
            const bool fixedSize =
                std::none_of(kind.FileFields.begin(), kind.FileFields.begin() + kind.FieldCount,
                             [](Field f) { return IsTextField(f); });
            EXPECT_EQ(read.Taken,
                      c.Direct == Case::Yes || (c.Direct == Case::FixedSize && fixedSize));
            const TQuietRead listRead = ReadCategoryQuietly(category);
            const TSearchIndex list(category, *listRead.List, listRead.Incomplete);
            if (read.Taken) {
                ASSERT_TRUE(direct);
                direct->SetIncomplete(read.Incomplete);
                const TSearchQuery query("all");
                EXPECT_EQ(direct->Count(), list.Count());
                EXPECT_EQ(direct->Incomplete(), list.Incomplete());
                EXPECT_EQ(direct->FoldedTexts(), list.FoldedTexts());
                for (int r = 0; r < std::min(direct->Count(), list.Count()); ++r) {
                    SCOPED_TRACE(r);
                    EXPECT_EQ(direct->Key(r), list.Key(r));
                    EXPECT_EQ(direct->KeyBytes(r), list.KeyBytes(r));
                    EXPECT_EQ(direct->Value(r), list.Value(r));
                    EXPECT_EQ(direct->Amount(r), list.Amount(r));
                    EXPECT_EQ(direct->ShownText(r, query), list.ShownText(r, query));
                }
            }

            // The search's note says what the list's load says.
            TCategorySearch search;
            const TSearchResult result = search.Find("all");
            EXPECT_EQ(std::count(result.IncompleteCategories.begin(),
                                 result.IncompleteCategories.end(), category),
                      list.Incomplete() ? 1 : 0);
            std::remove(path.c_str());
        }
    }
    EXPECT_THAT(Shown, ::testing::IsEmpty());
}

TEST_F(CategorySearchTest, FileReadStraightIntoTheIndexUpToTheListsCapacity)
{
    // Kind 1 records "Qnnnnn", amount 1, no notes: a list holds 16 368 of them.
    const auto file = [](int records) {
        std::vector<std::string> bytes;
        char key[16];
        for (int i = 0; i < records; ++i) {
            std::snprintf(key, sizeof key, "Q%05d", i);
            bytes.push_back(std::string(key) + '\0' + std::string("\x01\x00\x00", 3));
        }
        return DataFileBytes(DigitalICs, records, bytes);
    };
    for (const int records : {TRecordList::MaxListSize, TRecordList::MaxListSize + 1}) {
        SCOPED_TRACE(records);
        WriteBytes("Digital.dat", file(records));
        std::unique_ptr<TSearchIndex> direct;
        const TQuietRead read = ReadStraight(DigitalICs, direct);
        EXPECT_EQ(read.Taken, records <= TRecordList::MaxListSize);
        TCategorySearch search;
        const TSearchResult result = search.Find("q");
        EXPECT_EQ(result.Hits.size(), static_cast<size_t>(TRecordList::MaxListSize));
        EXPECT_EQ(result.IncompleteCategories.size(), records > TRecordList::MaxListSize ? 1u : 0u);
        if (direct) {
            EXPECT_EQ(direct->Count(), records);
        }
    }
}

TEST_F(CategorySearchTest, FindOnAWorkerThreadSeesTheCaptureAndLeavesThisThreadAlone)
{
    TCategorySearch search;
    auto list = MakeList(VariableResistors, {{"220R", "worker"}});
    search.SetOpenList(VariableResistors, list.get());
    search.CaptureOpenLists();
    StoreError = TMessage::RecordLimit;

    TSearchResult result;
    std::thread worker([&] { result = search.Find("worker"); });
    worker.join();
    EXPECT_EQ(Keys(result), (HitSet{{VariableResistors, "220R"}}));
    EXPECT_EQ(StoreError, TMessage::RecordLimit);

    std::atomic<bool> cancel{true};
    EXPECT_TRUE(search.Find("4k7", &cancel).Cancelled);
}

// Everything a result shows, hit by hit, and its notes.
using ShownHit = std::tuple<int, int, std::string, std::string, int, int, int, std::string>;
std::pair<std::vector<ShownHit>, std::vector<std::string>> Shows(const TSearchResult& result)
{
    std::vector<ShownHit> hits;
    for (const TSearchHit& hit : result.Hits)
        hits.emplace_back(hit.Category, hit.Record, hit.Key, hit.KeyBytes, hit.Value, hit.Amount,
                          hit.TextField ? static_cast<int>(*hit.TextField) : -1, hit.Text);
    return {hits, result.Notes};
}

TEST_F(CategorySearchTest, FilesReadSideBySideGiveWhatReadingThemOneByOneGives)
{
    // Every category on file, one of them damaged, one open in a window;
    // twelve categories keep notes.
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        const int notation = CategoryNotation(category);
        std::vector<Rec> records;
        for (int i = 1; i <= 30; ++i)
            records.push_back({notation >= 0 ? std::to_string(i) + InputLetters(notation)[1]
                                             : "PART" + std::to_string(i),
                               i % 3 ? "shared 4k7 " + std::to_string(i)
                                     : "Gr\xc3\xbc\xc3\x9f"
                                       "e shared",
                               static_cast<int16_t>(i), static_cast<uint8_t>(i % 5),
                               "desc " + std::to_string(category)});
        SaveCategory(category, records);
    }
    WriteBytes("ResFix.dat", ReadBytes("ResFix.dat") + "xyz");
    auto open = MakeList(VariableResistors, {{"4K7", "open shared"}});

    const auto search = [&](unsigned readers, std::string_view query) {
        TCategorySearch search;
        search.SetReaders(readers);
        search.SetOpenList(VariableResistors, open.get());
        const TSearchResult result = search.Find(query);
        EXPECT_FALSE(result.Cancelled);
        EXPECT_EQ(search.FileReads(), CategoryCount - 1);
        return Shows(result);
    };
    for (const char* query : {"shared", "4k7", "GRÜSSE", "desc 1", "nowhere"}) {
        SCOPED_TRACE(query);
        const auto oneByOne = search(1, query);
        EXPECT_EQ(search(8, query), oneByOne);
        if (std::string_view(query) == "shared") {
            EXPECT_EQ(oneByOne.first.size(), 11 * 30u + 1); // every record with notes
            EXPECT_EQ(oneByOne.second, std::vector<std::string>{
                                           "some records of Fixed Resistors could not be read"});
        }
    }

    // With a fault hook installed the file calls come one after another, as
    // their ordinals say, whatever the number of readers.
    const auto calls = [&](unsigned readers) {
        std::mutex seenMutex;
        std::vector<std::tuple<int, uint64_t, std::string>> seen;
        const ScopedFileFault hook([&](const FileCall& call) {
            {
                const std::lock_guard lock(seenMutex);
                seen.emplace_back(static_cast<int>(call.Op), call.Ordinal, call.Path);
            }
            // Long enough for other readers to overlap this one, were there any.
            if (call.Op == FileOp::Open)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return FileFault{};
        });
        search(readers, "shared");
        return seen;
    };
    const auto oneByOne = calls(1);
    EXPECT_FALSE(oneByOne.empty());
    EXPECT_EQ(calls(8), oneByOne);
}

} // namespace
