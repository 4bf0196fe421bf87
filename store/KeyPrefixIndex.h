// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// TKeyPrefixIndex: the key prefixes of a sorted list, in the list's order, laid
// out so that finding where a prefix belongs touches few cache lines whatever
// the list's size. The prefixes lie in blocks of up to BlockSize (two cache
// lines each); a small top level holds each block's first prefix and the
// position of its first item. A search bisects the top level, which stays in
// the cache, and then counts within one block. An insert or an erase shifts the
// prefixes of one block and the top level's positions, not the whole list's
// prefixes as the list's array shifts its items.
//
// The index only says where a prefix belongs as the list was when it was told
// last; the list checks what it finds against its items (see TRecordList).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class TKeyPrefixIndex
{
public:
    static constexpr size_t BlockSize = 32;
    // The most items an index can follow (positions are 16-bit).
    static constexpr size_t MaxCount = 0xFFFF;

    // Whether the index holds the prefixes of a list of `count` items (it was
    // built and told of every change since).
    bool InStep(size_t count) const { return m_valid && m_count == count; }
    size_t Count() const { return m_count; }

    // Builds the index from `count` prefixes in ascending order, prefixAt(i)
    // giving the i-th.
    template <typename PrefixAt> void Rebuild(size_t count, PrefixAt prefixAt)
    {
        Clear();
        m_count = count;
        for (size_t i = 0; i < count; i += BlockSize) {
            const size_t used = count - i < BlockSize ? count - i : BlockSize;
            const uint32_t slot = NewBlock();
            uint32_t* prefixes = m_blocks[slot].Prefixes;
            for (size_t j = 0; j < used; ++j)
                prefixes[j] = prefixAt(i + j);
            m_first.push_back(prefixes[0]);
            m_start.push_back(static_cast<uint16_t>(i));
            m_used.push_back(static_cast<uint8_t>(used));
            m_slot.push_back(slot);
        }
        m_valid = true;
    }
    // Forgets every prefix: the index is out of step until the next Rebuild.
    void Invalidate();

    // The list inserted an item with `prefix` at `index` (0..Count()).
    void Insert(size_t index, uint32_t prefix);
    // The list erased the item at `index` (0..Count()-1).
    void Erase(size_t index);

    // The first position whose prefix is not below `prefix` (Count() when none is).
    size_t LowerBound(uint32_t prefix) const;

private:
    // The prefixes of one block; the unused places hold the largest prefix, so
    // that counting the smaller ones may count over the whole block.
    struct alignas(128) TBlock
    {
        uint32_t Prefixes[BlockSize];
    };
    static constexpr uint32_t Unused = std::numeric_limits<uint32_t>::max();

    void Clear();
    uint32_t NewBlock();
    // The block that holds position `index` (the last one whose first position
    // is not after it).
    size_t BlockOf(size_t index) const;
    // Moves the upper half of block `b` into a new block after it.
    void Split(size_t b);
    void RemoveBlock(size_t b);

    // Per block in list order: its first prefix, its first position, how many
    // prefixes it holds, and where in m_blocks it lies.
    std::vector<uint32_t> m_first;
    std::vector<uint16_t> m_start;
    std::vector<uint8_t> m_used;
    std::vector<uint32_t> m_slot;
    std::vector<TBlock> m_blocks;
    std::vector<uint32_t> m_freeSlots;
    size_t m_count = 0;
    bool m_valid = false;
};
