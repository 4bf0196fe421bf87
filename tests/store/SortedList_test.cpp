// SPDX-License-Identifier: GPL-3.0-or-later

// The ordering machinery under every record list: bisection with its tie rule,
// insert-or-destroy, the capacity limit and index errors.

#include "store/SortedList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives TSortedList through a small concrete list whose items count their own destruction.
// TTextList supplies the comparison and the key, Add hands an item over while keeping its raw
// address, and Keys joins the stored keys so that an order can be checked as one string. The tests
// tell equal-keyed items apart by address and read the counters to see when an item was deleted. A
// counter has to be alive still when its item is deleted, because the destructor writes through
// the pointer.
struct TItem
{
    TItem(std::string key, int* destroyed = nullptr) : Key(std::move(key)), Destroyed(destroyed) {}
    ~TItem()
    {
        if (Destroyed)
            ++*Destroyed;
    }
    std::string Key;
    int* Destroyed;
};

class TTextList : public TSortedList<TItem, std::string>
{
public:
    // Set before the first insertion, so one tie rule holds for the whole life of the list.
    explicit TTextList(bool duplicates) { AllowDuplicates = duplicates; }
    int CompareKeys(const std::string& a, const std::string& b) const override
    {
        return a.compare(b);
    }
    std::string ItemKey(const TItem& item) const override { return item.Key; }

    TItem* Add(const std::string& key, int* destroyed = nullptr)
    {
        auto item = std::make_unique<TItem>(key, destroyed);
        // The address is taken before the move empties the pointer. When the list refuses a
        // duplicate, the item is already destroyed on return, so the result may then not be
        // dereferenced.
        TItem* raw = item.get();
        InsertItem(std::move(item));
        return raw;
    }
    std::string Keys() const
    {
        std::string keys;
        for (int i = 0; i < Count(); ++i)
            keys += Items(i).Key;
        return keys;
    }
};

TEST(SortedList, SearchKeyFollowsTheTieRule)
{
    struct Case
    {
        bool duplicates;
        std::vector<std::string> stored;
        std::string key;
        bool found;
        int index;
    };
    // A key that is found gives the first of its equals; a missing one gives the place to insert
    // it. "B" in A, C gives 1, and "D" behind A, B, C gives 3, the count.
    const Case cases[] = {
        {false, {}, "B", false, 0},
        {false, {"A", "B", "C"}, "0", false, 0},
        {false, {"A", "B", "C"}, "D", false, 3},
        {false, {"A", "B", "C"}, "B", true, 1},
        {false, {"A", "C"}, "B", false, 1},
        {true, {"A", "B", "B", "C"}, "B", true, 1},
        {true, {"B", "B", "B", "B", "B"}, "B", true, 0},
        {true, {"A", "A", "B", "B", "B", "B", "C"}, "B", true, 2},
    };
    for (const Case& c : cases) {
        TTextList list(c.duplicates);
        for (const std::string& key : c.stored)
            list.Add(key);
        ASSERT_EQ(list.Count(), static_cast<int>(c.stored.size()));
        // No row expects -7, so a search that leaves the index unset fails.
        int16_t index = -7;
        EXPECT_EQ(list.SearchKey(c.key, index), c.found) << list.Keys() << " / " << c.key;
        EXPECT_EQ(index, c.index) << list.Keys() << " / " << c.key;
    }
}

TEST(SortedList, WithoutDuplicatesTheFirstItemUnderAKeyWins)
{
    TTextList list(false);
    int destroyed = 0;
    TItem* first = list.Add("B");
    list.Add("C");
    list.Add("A");
    list.Add("B", &destroyed);
    EXPECT_EQ(list.Keys(), "ABC");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(&list.Items(1), first);
}

TEST(SortedList, WithDuplicatesANewEqualItemGoesBeforeTheOlderOnes)
{
    TTextList list(true);
    list.Add("A");
    TItem* older = list.Add("B");
    list.Add("C");
    // The search stops at the first equal key, index 1, so the new item goes there and the older
    // one moves to 2.
    TItem* newer = list.Add("B");
    EXPECT_EQ(list.Keys(), "ABBC");
    EXPECT_EQ(&list.Items(1), newer);
    EXPECT_EQ(&list.Items(2), older);
}

TEST(SortedList, IndexOfItem)
{
    TTextList unique(false);
    unique.Add("A");
    unique.Add("B");
    TItem stranger("B");
    // Without duplicates the position of the equal key is taken as it is.
    EXPECT_EQ(unique.IndexOfItem(&stranger), 1);
    TItem absent("Q");
    EXPECT_EQ(unique.IndexOfItem(&absent), -1);

    TTextList many(true);
    many.Add("A");
    TItem* b1 = many.Add("B");
    TItem* b2 = many.Add("B");
    TItem* c = many.Add("C");
    // b2 was added last and stands before b1. With duplicates the address decides, which is why
    // the stranger is not found below although its key is.
    EXPECT_EQ(many.IndexOfItem(b2), 1);
    EXPECT_EQ(many.IndexOfItem(b1), 2);
    EXPECT_EQ(many.IndexOfItem(c), 3);
    EXPECT_EQ(many.IndexOfItem(&stranger), -1);
}

TEST(SortedList, CapacityLimitLeavesTheItemWithTheCaller)
{
    TTextList list(false);
    for (int i = 0; i < TTextList::MaxListSize; ++i) {
        char key[8];
        // Zero padding makes text order equal number order and keeps the keys distinct, so no item
        // is refused on the way to the limit.
        std::snprintf(key, sizeof key, "%05d", i);
        list.Add(key);
    }
    ASSERT_EQ(list.Count(), 16368);

    int destroyed = 0;
    auto item = std::make_unique<TItem>("99999", &destroyed);
    // std::move is only a cast: the pointer stays filled as long as InsertItem throws before
    // taking from it.
    EXPECT_THROW(list.InsertItem(std::move(item)), EListError);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(list.Count(), 16368);

    // A refused duplicate needs no room: it is destroyed, nothing is thrown.
    list.Add("00000", &destroyed);
    EXPECT_EQ(destroyed, 1);
}

TEST(SortedList, IndexOutsideTheListThrowsAListIndexError)
{
    TTextList list(false);
    // In an empty list index 0 already equals the count, the first index outside.
    EXPECT_THROW(list.Items(0), EListIndexError);
    list.Add("A");
    EXPECT_THROW(list.Items(-1), EListIndexError);
    EXPECT_THROW(list.Items(1), EListIndexError);
    EXPECT_NO_THROW(list.Items(0));
}

TEST(SortedList, FreeItemsDestroysAllAndKeepsTheCursor)
{
    TTextList list(false);
    list.CurrentIndex = 5;
    list.FreeItems();
    EXPECT_EQ(list.Count(), 0);
    int destroyed = 0;
    list.Add("A", &destroyed);
    list.Add("B", &destroyed);
    list.FreeItems();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurrentIndex, 5);
}

} // namespace
