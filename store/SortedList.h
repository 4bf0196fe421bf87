// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// TSortedList: an owning array of heap items kept in ascending key order, found by
// bisection. Every record list of the store rests on it. A concrete list says how
// to get an item's key (ItemKey) and how two keys compare (CompareKeys).
//
// The list holds at most MaxListSize items: an insert past that throws EListError
// and leaves the item with the caller. MaxListSize is the last capacity that the
// reference array reaches by its growth steps (4, 8, then 16 references) without
// passing 16380 references. Asking for a position outside 0..Count()-1
// throws EListIndexError.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class EListError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class EListIndexError : public EListError
{
public:
    explicit EListIndexError(int index)
        : EListError("List index out of bounds (" + std::to_string(index) + ")")
    {
    }
};

// The last capacity reached when an array grows from empty by 4 references while
// its capacity is at most 4, by 8 while at most 8, and by 16 above that, with no
// capacity above `ceiling` allowed.
constexpr int LastListCapacity(int ceiling)
{
    int capacity = 0;
    for (;;) {
        const int step = capacity > 8 ? 16 : capacity > 4 ? 8 : 4;
        if (capacity + step > ceiling)
            return capacity;
        capacity += step;
    }
}

// Whether a `T` may be moved to another address by copying its bytes there and
// forgetting the old ones (neither moved from nor destroyed): true for a type
// that holds no pointer into itself and that nothing outside keeps the address
// of. The array then shifts its items with one memmove instead of one move
// assignment each. Types say so by specialising it.
template <typename T> struct TRelocatable : std::is_trivially_copyable<T>
{
};
template <typename T> struct TRelocatable<std::unique_ptr<T>> : std::true_type
{
};

// `Slot` is how the array holds an item: an owning pointer to a heap object (the
// default), or the item itself when Slot is Item (small items stored by value).
template <typename Item, typename Key, typename Slot = std::unique_ptr<Item>> class TSortedList
{
    static constexpr bool ByValue = std::is_same_v<Slot, Item>;
    static Item& Deref(Slot& slot)
    {
        if constexpr (ByValue)
            return slot;
        else
            return *slot;
    }
    static const Item& Deref(const Slot& slot)
    {
        if constexpr (ByValue)
            return slot;
        else
            return *slot;
    }

public:
    static constexpr int MaxListSize = LastListCapacity(16380);
    static_assert(MaxListSize == 16368);

    TSortedList() = default;
    TSortedList(const TSortedList&) = delete;
    TSortedList& operator=(const TSortedList&) = delete;
    virtual ~TSortedList() = default;

    // True: items with equal keys may coexist. No list of the store sets it.
    bool AllowDuplicates = false;
    // The cursor of a record list; nothing in this class reads or writes it.
    int16_t CurrentIndex = 0;

    int Count() const { return static_cast<int>(m_items.size()); }

    Item& Items(int index)
    {
        if (index < 0 || index >= Count())
            throw EListIndexError(index);
        return Deref(m_items[static_cast<size_t>(index)]);
    }
    const Item& Items(int index) const
    {
        if (index < 0 || index >= Count())
            throw EListIndexError(index);
        return Deref(m_items[static_cast<size_t>(index)]);
    }

    // Negative, zero or positive as key1 orders before, with or after key2.
    virtual int CompareKeys(const Key& key1, const Key& key2) const = 0;
    virtual Key ItemKey(const Item& item) const = 0;

    // The position of this very item, or -1.
    virtual int16_t IndexOfItem(const Item* item) const
    {
        int16_t i = 0;
        if (!item || !SearchKey(ItemKey(*item), i))
            return -1;
        if (AllowDuplicates) {
            // The scan deliberately runs past the end of the equal keys.
            while (i < Count() && &Deref(m_items[static_cast<size_t>(i)]) != item)
                ++i;
        }
        return i < Count() ? i : -1;
    }

    // Inserts at the sorted position, or destroys the item when its key is present
    // and duplicates are not allowed (the first item stored under a key wins).
    // Throws EListError when the list is full; `item` then still owns the item.
    virtual void InsertItem(Slot&& item)
    {
        int16_t i = 0;
        const bool found = SearchKey(ItemKey(Deref(item)), i);
        if (found && !AllowDuplicates) {
            Slot refused(std::move(item));
            return;
        }
        if (Count() >= MaxListSize)
            throw EListError("List capacity exceeded");
        InsertAt(static_cast<size_t>(i), std::move(item));
    }

    // True when an item with an equal key exists. `index` is always written: the
    // position of the equal item found, otherwise the insertion position (0..Count()).
    // With duplicates allowed it is the first of the equal items; without, the
    // search stops at the first equal item it meets.
    virtual bool SearchKey(const Key& key, int16_t& index) const
    {
        return Bisect(
            [&](int i) {
                return CompareKeys(ItemKey(Deref(m_items[static_cast<size_t>(i)])), key);
            },
            !AllowDuplicates, index);
    }

    // Destroys every item. CurrentIndex stays as it is.
    virtual void FreeItems()
    {
        m_items.clear();
        ItemsReplaced();
    }

protected:
    // InsertItem for an item whose place the caller has just searched: SearchKey
    // for its very key found nothing and gave `index`.
    void InsertItemAt(int16_t index, Slot&& item)
    {
        if (index < 0 || index > Count())
            throw EListIndexError(index);
        if (Count() >= MaxListSize)
            throw EListError("List capacity exceeded");
        InsertAt(static_cast<size_t>(index), std::move(item));
    }

    // Told of every change to the array, for a list that keeps something in step
    // with its items: one item inserted at `index`, the one at `index` erased, or
    // any number of them changed at once.
    virtual void ItemInserted(size_t /*index*/) {}
    virtual void ItemErased(size_t /*index*/) {}
    virtual void ItemsReplaced() {}

    // Inserts `items` with the outcome of InsertItem called for each of them in
    // their order (an item whose key is already present, in the list or earlier in
    // `items`, is destroyed), but in O(n log n) instead of one shift of the array
    // per item, so that the order they come in does not matter. They must fit:
    // Count() + items.size() <= MaxListSize, else EListError and nothing changes.
    // `items` is empty afterwards. With `ascending` the caller vouches that the
    // keys of `items` are in strictly ascending order, and they are not compared
    // again.
    void InsertItems(std::vector<Slot>& items, bool ascending = false)
    {
        if (Count() + items.size() > static_cast<size_t>(MaxListSize))
            throw EListError("List capacity exceeded");
        if (AllowDuplicates || items.size() == 1) {
            for (auto& item : items)
                InsertItem(std::move(item));
            items.clear();
            return;
        }
        if (items.empty())
            return;
        if (!ascending) {
            ascending = true;
            Key previous = ItemKey(Deref(items[0]));
            for (size_t i = 1; i < items.size() && ascending; ++i) {
                Key next = ItemKey(Deref(items[i]));
                ascending = CompareKeys(previous, next) < 0;
                previous = std::move(next);
            }
        }
        if (ascending && m_items.empty()) {
            // A file in key order into an empty list: every item is kept, in place.
            m_items.swap(items);
            items.clear();
            ItemsReplaced();
            return;
        }
        std::vector<Key> keys;
        keys.reserve(items.size());
        for (const auto& item : items)
            keys.push_back(ItemKey(Deref(item)));
        std::vector<uint32_t> order(items.size());
        std::iota(order.begin(), order.end(), 0u);
        if (!ascending)
            SortBatch(keys, order); // equal keys stay in their order: the first is kept below
        std::vector<Slot> merged;
        merged.reserve(m_items.size() + items.size());
        size_t stored = 0;
        bool kept = false;
        uint32_t last = 0;
        for (const uint32_t i : order) {
            if (kept && CompareKeys(keys[last], keys[i]) == 0)
                continue; // a later item under a key just taken
            int c = -1;
            while (stored < m_items.size() &&
                   (c = CompareKeys(ItemKey(Deref(m_items[stored])), keys[i])) < 0)
                merged.push_back(std::move(m_items[stored++]));
            kept = true;
            last = i;
            if (stored < m_items.size() && c == 0)
                continue; // the stored item wins
            merged.push_back(std::move(items[i]));
        }
        while (stored < m_items.size())
            merged.push_back(std::move(m_items[stored++]));
        m_items.swap(merged);
        items.clear();
        ItemsReplaced();
    }

    // Puts `order`, indices into `keys`, in ascending order of their keys, equal
    // keys in ascending order of their indices. A list whose keys can be ordered
    // faster than through CompareKeys may override it with the same order.
    virtual void SortBatch(const std::vector<Key>& keys, std::vector<uint32_t>& order) const
    {
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const int c = CompareKeys(keys[a], keys[b]);
            return c < 0 || (c == 0 && a < b);
        });
    }

    // SearchKey's bisection, `order(i)` telling how item i orders against the
    // key (negative, zero, positive); `stopAtEqual` ends it at the first equal
    // item it meets.
    template <typename Order> bool Bisect(Order order, bool stopAtEqual, int16_t& index) const
    {
        bool found = false;
        int low = 0;
        int high = Count() - 1;
        while (low <= high) {
            const int mid = static_cast<int>(static_cast<uint16_t>(low + high) >> 1);
            const int c = order(mid);
            if (c < 0) {
                low = mid + 1;
            } else {
                high = mid - 1;
                if (c == 0) {
                    found = true;
                    if (stopAtEqual)
                        low = mid;
                }
            }
        }
        index = static_cast<int16_t>(low);
        return found;
    }

    // Destroys the item at `index` and closes the gap.
    void DeleteItem(int index)
    {
        Items(index);
        EraseAt(static_cast<size_t>(index));
    }

    void Reserve(size_t count) { m_items.reserve(count); }

    // The items in order, for a pass over all of them without a bounds check each.
    const std::vector<Slot>& Slots() const { return m_items; }

private:
    void InsertAt(size_t index, Slot&& item)
    {
        if constexpr (TRelocatable<Slot>::value) {
            // The item goes to the end, and then, as bytes, to its place.
            m_items.push_back(std::move(item));
            Slot* const items = m_items.data();
            const size_t last = m_items.size() - 1;
            alignas(Slot) unsigned char moving[sizeof(Slot)];
            std::memcpy(moving, static_cast<void*>(items + last), sizeof(Slot));
            std::memmove(static_cast<void*>(items + index + 1), static_cast<void*>(items + index),
                         (last - index) * sizeof(Slot));
            std::memcpy(static_cast<void*>(items + index), moving, sizeof(Slot));
        } else {
            m_items.insert(m_items.begin() + static_cast<ptrdiff_t>(index), std::move(item));
        }
        ItemInserted(index);
    }

    void EraseAt(size_t index)
    {
        if constexpr (TRelocatable<Slot>::value) {
            // The item goes, as bytes, to the end, where it is destroyed.
            Slot* const items = m_items.data();
            const size_t last = m_items.size() - 1;
            alignas(Slot) unsigned char leaving[sizeof(Slot)];
            std::memcpy(leaving, static_cast<void*>(items + index), sizeof(Slot));
            std::memmove(static_cast<void*>(items + index), static_cast<void*>(items + index + 1),
                         (last - index) * sizeof(Slot));
            std::memcpy(static_cast<void*>(items + last), leaving, sizeof(Slot));
            m_items.pop_back();
        } else {
            m_items.erase(m_items.begin() + static_cast<ptrdiff_t>(index));
        }
        ItemErased(index);
    }

    std::vector<Slot> m_items;
};
