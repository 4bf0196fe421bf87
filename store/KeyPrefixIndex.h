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
// from its neighbours, from those two words alone; the bytes of a longer key
// past its tail (its rest) lie packed in one array of the index's own. A search
// thus never reads the list's items: they and their texts are many times the
// size of the index, which stays in the processor's caches far longer.
//
// The index holds the keys as the list was when it was told last; the list
// knows when that was (see TRecordList).

#include "store/Records.h"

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
    // low byte that is 1 where the text goes on beyond them (the key is
    // partial). Rest: a partial key's bytes after those; in a key given to the
    // index they are the caller's, in one that the index gives, the index's own
    // (valid until its next change). Two keys whose (Prefix, Tail) differ order
    // as those do (texts without a zero byte); equal ones are the same key
    // unless both are partial, and then their rests decide.
    struct TKey
    {
        uint32_t Prefix = 0;
        uint64_t Tail = 0;
        std::string_view Rest;
        // Whether the key's text goes on beyond its tail.
        bool Partial() const { return (Tail & 1) != 0; }
        // Negative, zero or positive as this key orders before, with or after
        // `other` as far as prefixes and tails go.
        int Order(const TKey& other) const
        {
            if (Prefix != other.Prefix)
                return Prefix < other.Prefix ? -1 : 1;
            if (Tail != other.Tail)
                return Tail < other.Tail ? -1 : 1;
            return 0;
        }
        // The same over the whole keys (the rests of partial ones too).
        int Compare(const TKey& other) const
        {
            const int c = Order(other);
            return c != 0 || !Partial() ? c : CompareTextKeys(Rest, other.Rest);
        }
    };
    // The tail of a text key (see TKey).
    static uint64_t TextTail(std::string_view text);
    // The bytes of a text key that its prefix and tail hold.
    static constexpr size_t HeldBytes = 4 + TailBytes;
    // A text key as the index holds it, its rest within `text`.
    static TKey TextKey(std::string_view text)
    {
        return {TextKeyPrefix(text), TextTail(text),
                text.size() > HeldBytes ? text.substr(HeldBytes) : std::string_view{}};
    }
    // The bytes that the rest of a text key of `length` bytes takes in the index.
    static constexpr size_t RestRoom(size_t length)
    {
        return length > HeldBytes ? length - HeldBytes + 1 : 0;
    }

    // `tails`: the index keeps the keys' tails (a list of text keys).
    explicit TKeyPrefixIndex(bool tails = false) : m_hasTails(tails) {}

    // Whether the index holds the keys of a list of `count` items (it was built
    // and told of every change since).
    bool InStep(size_t count) const { return m_valid && m_count == count; }
    size_t Count() const { return m_count; }

    // Builds the index from `count` keys in ascending order, keyAt(i) giving
    // the i-th as a TKey (whose rest may lie in this index: its old rests are
    // kept until the build is done). `restRoom`: the sum of RestRoom over the
    // keys' lengths where the caller knows it, so that the rests are allocated
    // once.
    template <typename KeyAt> void Rebuild(size_t count, KeyAt keyAt, size_t restRoom = 0)
    {
        std::vector<char> oldRests;
        oldRests.swap(m_rests);
        Clear();
        m_valid = false; // until done
        Reserve((count + BlockSize - 1) / BlockSize);
        if (m_hasTails)
            m_rests.reserve(restRoom);
        m_count = count;
        for (size_t i = 0; i < count; i += BlockSize) {
            const size_t used = count - i < BlockSize ? count - i : BlockSize;
            const uint32_t slot = NewBlock();
            uint32_t* prefixes = m_blocks[slot].Prefixes;
            TTailBlock* tails = m_hasTails ? &m_tails[slot] : nullptr;
            for (size_t j = 0; j < used; ++j) {
                const TKey key = keyAt(i + j);
                prefixes[j] = key.Prefix;
                if (tails) {
                    tails->Tails[j] = key.Tail;
                    tails->Rests[j] = key.Partial() ? KeepRest(key.Rest) : 0;
                }
            }
            m_first.push_back(prefixes[0]);
            m_start.push_back(static_cast<uint16_t>(i));
            m_used.push_back(static_cast<uint8_t>(used));
            m_slot.push_back(slot);
        }
        // Room grown by doubling would stay allocated for as long as the index lives.
        if (m_rests.capacity() > m_rests.size() + m_rests.size() / 4)
            m_rests.shrink_to_fit();
        m_valid = true;
    }
    // Forgets every key: the index is out of step until the next Rebuild.
    void Invalidate();

    // The list inserted an item with `key` at `index` (0..Count()); the key's
    // rest is copied.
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
    // The tails of one block's keys, in the same places, and where the rests
    // of its partial keys lie in m_rests.
    struct TTailBlock
    {
        uint64_t Tails[BlockSize];
        uint32_t Rests[BlockSize];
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
    // The key in place `offset` of the block in slot `slot`.
    TKey KeyIn(uint32_t slot, size_t offset) const;
    // Appends a rest to m_rests (its length byte, then its bytes) and returns
    // where it lies.
    uint32_t KeepRest(std::string_view rest);
    // A partial key's rest at `at` in m_rests.
    std::string_view RestAt(uint32_t at) const
    {
        const char* const bytes = m_rests.data() + at;
        return {bytes + 1, static_cast<unsigned char>(bytes[0])};
    }
    // m_rests with the rests in use only, in list order.
    void PackRests();

    // Per block in list order: its first prefix, its first position, how many
    // keys it holds, and where in m_blocks (and m_tails) it lies.
    std::vector<uint32_t> m_first;
    std::vector<uint16_t> m_start;
    std::vector<uint8_t> m_used;
    std::vector<uint32_t> m_slot;
    std::vector<TBlock> m_blocks;
    std::vector<TTailBlock> m_tails; // empty unless m_hasTails
    std::vector<uint32_t> m_freeSlots;
    // The rests of the partial keys, each after its length byte, in the order
    // they came (a build's in list order); m_restBytes of them are in use.
    std::vector<char> m_rests;
    size_t m_restBytes = 0;
    size_t m_count = 0;
    bool m_hasTails;
    bool m_valid = false;
};
