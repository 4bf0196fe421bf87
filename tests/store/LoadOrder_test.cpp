// SPDX-License-Identifier: GPL-3.0-or-later

// Loading a file whatever order its records come in: the batch insert gives what
// inserting the items one by one gives, and a load from an unsorted file keeps
// the same records as from a sorted one (first under a key, first to fit).

#include "StoreTestSupport.h"

#include "store/RecordList.h"
#include "store/SortedList.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct TItem
{
    std::string Key;
    int Tag; // which insert brought it
};

class TTextList : public TSortedList<TItem, std::string>
{
public:
    int CompareKeys(const std::string& a, const std::string& b) const override
    {
        return a.compare(b);
    }
    std::string ItemKey(const TItem& item) const override { return item.Key; }

    using TSortedList::InsertItems;

    std::string Contents() const
    {
        std::string text;
        for (int i = 0; i < Count(); ++i)
            text += Items(i).Key + "#" + std::to_string(Items(i).Tag) + " ";
        return text;
    }
};

std::vector<std::unique_ptr<TItem>> Batch(const std::vector<std::string>& keys, int firstTag)
{
    std::vector<std::unique_ptr<TItem>> items;
    items.reserve(keys.size());
    for (const std::string& key : keys)
        items.push_back(std::make_unique<TItem>(TItem{key, firstTag++}));
    return items;
}

// The list after inserting `stored` one by one and then `batch`, either one by
// one (the reference) or as one batch.
std::string After(const std::vector<std::string>& stored, const std::vector<std::string>& batch,
                  bool asBatch)
{
    TTextList list;
    for (auto& item : Batch(stored, 0))
        list.InsertItem(std::move(item));
    auto items = Batch(batch, 100);
    if (asBatch) {
        list.InsertItems(items);
        EXPECT_TRUE(items.empty());
    } else {
        for (auto& item : items)
            list.InsertItem(std::move(item));
    }
    return list.Contents();
}

TEST(LoadOrder, BatchInsertGivesWhatOneByOneGives)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> stored, batch;
    };
    const Row rows[] = {
        {"ascending into empty", {}, {"A", "B", "C", "D"}},
        {"descending into empty", {}, {"D", "C", "B", "A"}},
        {"equal keys in the batch: the first wins", {}, {"B", "A", "B", "C", "A", "B"}},
        {"keys already stored win", {"B", "D"}, {"D", "A", "B", "C", "E"}},
        {"all before, all after, in between", {"M"}, {"Z", "A", "N", "L"}},
        {"a single item", {"A", "C"}, {"B"}},
        {"a single item under a stored key", {"A", "C"}, {"C"}},
        {"ascending after the stored ones", {"A", "B"}, {"C", "D", "D"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(After(row.stored, row.batch, true), After(row.stored, row.batch, false));
    }

    // And many random ones over a small alphabet, so that keys collide often.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> letter('A', 'H');
    std::uniform_int_distribution<int> size(0, 12);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> stored(static_cast<size_t>(size(random)));
        std::vector<std::string> batch(static_cast<size_t>(size(random)));
        for (auto* keys : {&stored, &batch})
            for (std::string& key : *keys)
                key = std::string(1, static_cast<char>(letter(random))) +
                      static_cast<char>(letter(random));
        ASSERT_EQ(After(stored, batch, true), After(stored, batch, false)) << "round " << round;
    }
}

// The record lists order a batch by their own means (SortBatch); inserting it
// must give what the list's CompareKeys gives, which is what inserting the
// records one by one gives while no key holds a zero byte.
template <typename List> class TBatchList : public List
{
public:
    using List::InsertItems;

    bool ByCompareKeys = false; // order the batch with the generic sort

    void SortBatch(const std::vector<TRecordKey>& keys, std::vector<uint32_t>& order) const override
    {
        if (ByCompareKeys)
            // The base class's generic sort, on purpose past the list's own.
            TRecordSortedList::SortBatch(keys, order); // NOLINT(bugprone-parent-virtual-call)
        else
            List::SortBatch(keys, order);
    }

    std::string Contents() const
    {
        std::string text;
        for (int i = 0; i < this->Count(); ++i) {
            const TRecord& record = this->Items(i);
            text += std::string(record.Text(Field::Type)) + "/" +
                    std::to_string(record.Number(Field::Value)) + "#" +
                    std::to_string(record.Number(Field::Amount)) + " ";
        }
        return text;
    }
};

std::string Word(int value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// FromFile: the records written in their order as the data file of category 0
// (kind 1) or 10 (kind 2), and loaded; it goes to the working directory.
enum class Insert { OneByOne, Batch, BatchByCompareKeys, FromFile };

template <typename List> std::string RecordsAfter(const std::vector<TRecord>& records, Insert how)
{
    TBatchList<List> list;
    list.ByCompareKeys = how == Insert::BatchByCompareKeys;
    if (how == Insert::FromFile) {
        list.CategoryIndex = list.Kind() == 1 ? 0 : 10;
        std::string bytes = Hex("19 05 10 27") + Word(1000 + list.CategoryIndex) +
                            Word(static_cast<int>(records.size()));
        for (const TRecord& record : records)
            bytes += record.Bytes();
        WriteBytes(list.DataFilePath(), bytes);
        list.LoadDataFile();
        return list.Contents();
    }
    std::vector<TRecord> items = records;
    if (how == Insert::OneByOne) {
        for (auto& item : items)
            list.InsertItem(std::move(item));
    } else {
        list.InsertItems(items);
    }
    return list.Contents();
}

using LoadOrderFile = StoreTest;

// And so must a load of the same records from a file in their order.
TEST_F(LoadOrderFile, RecordListsOrderABatchAsOneByOneInsertsWould)
{
    std::mt19937 random(11);
    // Texts that share their first bytes or begin one another, bytes above 0x7F,
    // and now and then a zero byte, which loaded records never hold.
    const std::vector<std::string> pieces = {
        "ABCDEF", "ABCDE", "A", "B", "\xC3\xA9", "\xFF", "\x80", "0", std::string(1, '\0')};
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> parts(0, 3);
    std::uniform_int_distribution<int> count(2, 60);
    const std::vector<int16_t> codes = {-32768, -32767, -257, -256, -1, 0, 1, 255, 256, 32767};
    std::uniform_int_distribution<size_t> code(0, codes.size() - 1);
    for (int round = 0; round < 300; ++round) {
        const bool withZero = round % 3 == 0;
        std::vector<TRecord> types, values;
        for (int i = count(random); i > 0; --i) {
            std::string type;
            for (int p = parts(random); p > 0; --p) {
                const std::string& next = pieces[piece(random)];
                if (withZero || next[0] != '\0')
                    type += next;
            }
            types.push_back(TTipo1("", static_cast<int16_t>(i), ""));
            types.back().SetText(Field::Type, type);
            values.push_back(TTipo2(codes[code(random)], static_cast<int16_t>(i), 0));
        }
        const std::string batch = RecordsAfter<TTipo1List>(types, Insert::Batch);
        ASSERT_EQ(batch, RecordsAfter<TTipo1List>(types, Insert::BatchByCompareKeys))
            << "round " << round;
        if (!withZero) {
            ASSERT_EQ(batch, RecordsAfter<TTipo1List>(types, Insert::OneByOne))
                << "round " << round;
            ASSERT_EQ(batch, RecordsAfter<TTipo1List>(types, Insert::FromFile))
                << "round " << round;
        }
        const std::string valueBatch = RecordsAfter<TTipo2List>(values, Insert::Batch);
        ASSERT_EQ(valueBatch, RecordsAfter<TTipo2List>(values, Insert::OneByOne))
            << "round " << round;
        ASSERT_EQ(valueBatch, RecordsAfter<TTipo2List>(values, Insert::FromFile))
            << "round " << round;
    }
}

TEST(LoadOrder, ABatchThatDoesNotFitChangesNothing)
{
    TTextList list;
    list.InsertItem(std::make_unique<TItem>(TItem{"A", 0}));
    std::vector<std::string> keys;
    keys.reserve(TTextList::MaxListSize);
    for (int i = 0; i < TTextList::MaxListSize; ++i)
        keys.push_back("K" + std::to_string(i));
    auto items = Batch(keys, 1);
    EXPECT_THROW(list.InsertItems(items), EListError);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(items.size(), keys.size());
}

TEST_F(LoadOrderFile, AnUnsortedFileLoadsSortedAndTheFirstRecordUnderAKeyWins)
{
    // Kind 1, category 0: C, B, A, B (amounts 1..4), written by some other tool.
    std::string bytes = Hex("19 05 10 27 E8 03") + Word(4);
    int amount = 1;
    for (const char* type : {"C", "B", "A", "B"})
        bytes += std::string(type) + '\0' + Word(amount++) + '\0';
    WriteBytes("Digital.dat", bytes);
    TTipo1List list;
    list.LoadDataFile();
    ASSERT_EQ(list.Count(), 3);
    std::string types;
    for (int i = 0; i < list.Count(); ++i)
        types += list.Items(i).Text(Field::Type);
    EXPECT_EQ(types, "ABC");
    EXPECT_EQ(list.Items(1).Number(Field::Amount), 2);
    EXPECT_TRUE(list.LoadWasIncomplete());
    EXPECT_TRUE(Shown.empty());
}

TEST_F(LoadOrderFile, ADescendingFileBeyondTheCapacityKeepsTheRecordsThatCameFirst)
{
    const int count = TTipo2List::MaxListSize + 1;
    std::string bytes = Hex("19 05 10 27 F2 03") + Word(count);
    for (int code = count; code >= 1; --code)
        bytes += Word(code) + Word(1) + '\x01';
    WriteBytes("ResFix.dat", bytes);
    TTipo2List list;
    list.CategoryIndex = 10;
    EXPECT_THROW(list.LoadDataFile(), EListError);
    ASSERT_EQ(list.Count(), TTipo2List::MaxListSize);
    EXPECT_EQ(list.Items(0).Number(Field::Value), 2); // code 1 came last and found no room
    EXPECT_EQ(list.Items(list.Count() - 1).Number(Field::Value), count);
    EXPECT_TRUE(list.LoadWasIncomplete());
}

} // namespace
