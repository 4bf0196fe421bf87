// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// TKeyPrefixIndex: the keys of a sorted list, in the list's order, as far as
// their first bytes go, laid out so that finding where a key belongs touches
// few cache lines whatever the list's size. The key prefixes lie in blocks of
// up to BlockSize (two cache lines each); a small top level holds each block's
// first prefix and the position of its first item. A search bisects the top
// level, which stays in the cache, and then counts within one block. An insert
// or an erase shifts the prefixes of one block and the top level's positions,
// not the whole list's prefixes as the list's array shifts its items.
//
// An index of text keys also keeps each key's next bytes (its tail) beside its
// prefix, so that a key of up to TailBytes + 4 bytes is found, and told apart
// from its neighbours, without reading the list's items at all.
//
// The index holds the keys as the list was when it was told last; the list
// knows when that was (see TRecordList).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

class TKeyPrefixIndex
{
public:
    static constexpr size_t BlockSize = 32;
    // The most items an index can follow (positions are 16-bit).
    static constexpr size_t MaxCount = 0xFFFF;
    // The bytes of a text key after its prefix that its tail holds.
    static constexpr size_t TailBytes = 7;

    // A key as the index holds it. Prefix: the text's first four bytes as
    // TextKeyPrefix gives them, or the value code's ValueKeyPrefix. Tail (text
    // keys, else 0): the next TailBytes bytes, zero-padded, big-endian, above a
    // low byte that is 1 where the text goes on beyond them. Two keys whose
    // (Prefix, Tail) differ order as those do (texts without a zero byte); equal
    // ones are the same key unless the tail says that both go on.
    struct TKey
    {
        uint32_t Prefix = 0;
        uint64_t Tail = 0;
        // Whether the key's text goes on beyond what the index holds of it.
        bool Partial() const { return (Tail & 1) != 0; }
        // Negative, zero or positive as this key orders before, with or after
        // `other` as far as the index holds them.
        int Order(const TKey& other) const
        {
            if (Prefix != other.Prefix)
                return Prefix < other.Prefix ? -1 : 1;
            if (Tail != other.Tail)
                return Tail < other.Tail ? -1 : 1;
            return 0;
        }
    };
    // The tail of a text key (see TKey).
    static uint64_t TextTail(std::string_view text);

    // `tails`: the index keeps the keys' tails (a list of text keys).
    explicit TKeyPrefixIndex(bool tails = false) : m_hasTails(tails) {}

    // Whether the index holds the keys of a list of `count` items (it was built
    // and told of every change since).
    bool InStep(size_t count) const { return m_valid && m_count == count; }
    size_t Count() const { return m_count; }

    // Builds the index from `count` keys in ascending order, keyAt(i) giving
    // the i-th as a TKey.
    template <typename KeyAt> void Rebuild(size_t count, KeyAt keyAt)
    {
        Clear();
        Reserve((count + BlockSize - 1) / BlockSize);
        m_count = count;
        for (size_t i = 0; i < count; i += BlockSize) {
            const size_t used = count - i < BlockSize ? count - i : BlockSize;
            const uint32_t slot = NewBlock();
            uint32_t* prefixes = m_blocks[slot].Prefixes;
            uint64_t* tails = m_hasTails ? m_tails[slot].Tails : nullptr;
            for (size_t j = 0; j < used; ++j) {
                const TKey key = keyAt(i + j);
                prefixes[j] = key.Prefix;
                if (tails)
                    tails[j] = key.Tail;
            }
            m_first.push_back(prefixes[0]);
            m_start.push_back(static_cast<uint16_t>(i));
            m_used.push_back(static_cast<uint8_t>(used));
            m_slot.push_back(slot);
        }
        m_valid = true;
    }
    // Forgets every key: the index is out of step until the next Rebuild.
    void Invalidate();

    // The list inserted an item with `key` at `index` (0..Count()).
    void Insert(size_t index, const TKey& key);
    // The list erased the item at `index` (0..Count()-1).
    void Erase(size_t index);

    // The first position whose prefix is not below `prefix` (Count() when none is).
    size_t LowerBound(uint32_t prefix) const;
    // The same, and the key at that position when it is below Count().
    size_t LowerBound(uint32_t prefix, TKey& there) const;
    // The key at `index` (0..Count()-1).
    TKey KeyAt(size_t index) const;

private:
    // The prefixes of one block; the unused places hold the largest prefix, so
    // that counting the smaller ones may count over the whole block.
    struct alignas(128) TBlock
    {
        uint32_t Prefixes[BlockSize];
    };
    // The tails of one block's keys, in the same places.
    struct TTailBlock
    {
        uint64_t Tails[BlockSize];
    };
    static constexpr uint32_t Unused = std::numeric_limits<uint32_t>::max();

    void Clear();
    // Room for `blocks` blocks in every per-block array: a build allocates each
    // one once, at its size.
    void Reserve(size_t blocks);
    uint32_t NewBlock();
    // The block that holds position `index` (the last one whose first position
    // is not after it).
    size_t BlockOf(size_t index) const;
    // The block in which LowerBound(prefix) lies.
    size_t BlockFor(uint32_t prefix) const;
    // LowerBound(prefix) within block `b`, counted from the block's start.
    size_t CountBelow(size_t b, uint32_t prefix) const;
    // Moves the upper half of block `b` into a new block after it.
    void Split(size_t b);
    void RemoveBlock(size_t b);

    // Per block in list order: its first prefix, its first position, how many
    // keys it holds, and where in m_blocks (and m_tails) it lies.
    std::vector<uint32_t> m_first;
    std::vector<uint16_t> m_start;
    std::vector<uint8_t> m_used;
    std::vector<uint32_t> m_slot;
    std::vector<TBlock> m_blocks;
    std::vector<TTailBlock> m_tails; // empty unless m_hasTails
    std::vector<uint32_t> m_freeSlots;
    size_t m_count = 0;
    bool m_hasTails;
    bool m_valid = false;
};
