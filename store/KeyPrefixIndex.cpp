// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/KeyPrefixIndex.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
// Eight positions or four prefixes at once, whatever the optimiser would make
// of a plain loop.
using TPositions = uint16_t __attribute__((vector_size(16)));
using TPrefixes = uint32_t __attribute__((vector_size(16)));

// Adds `step` (1 or 0xFFFF, that is -1) to every position from `from` on.
void Shift(std::vector<uint16_t>& positions, size_t from, uint16_t step)
{
    uint16_t* at = positions.data() + from;
    uint16_t* const end = positions.data() + positions.size();
    constexpr size_t Lanes = sizeof(TPositions) / sizeof(uint16_t);
    for (; end - at >= static_cast<ptrdiff_t>(Lanes); at += Lanes) {
        TPositions lanes;
        std::memcpy(&lanes, at, sizeof lanes);
        lanes += step;
        std::memcpy(at, &lanes, sizeof lanes);
    }
    for (; at < end; ++at)
        *at = static_cast<uint16_t>(*at + step);
}
} // namespace

void TKeyPrefixIndex::Clear()
{
    m_first.clear();
    m_start.clear();
    m_used.clear();
    m_slot.clear();
    m_blocks.clear();
    m_tails.clear();
    m_freeSlots.clear();
    m_rests.clear();
    m_restBytes = 0;
    m_count = 0;
}

void TKeyPrefixIndex::Reserve(size_t blocks)
{
    m_first.reserve(blocks);
    m_start.reserve(blocks);
    m_used.reserve(blocks);
    m_slot.reserve(blocks);
    m_blocks.reserve(blocks);
    if (m_hasTails)
        m_tails.reserve(blocks);
}

void TKeyPrefixIndex::Invalidate()
{
    // The memory goes too: a list that was emptied keeps nothing of its index.
    std::vector<uint32_t>().swap(m_first);
    std::vector<uint16_t>().swap(m_start);
    std::vector<uint8_t>().swap(m_used);
    std::vector<uint32_t>().swap(m_slot);
    std::vector<TBlock>().swap(m_blocks);
    std::vector<TTailBlock>().swap(m_tails);
    std::vector<uint32_t>().swap(m_freeSlots);
    std::vector<char>().swap(m_rests);
    m_restBytes = 0;
    m_count = 0;
    m_valid = false;
}

uint32_t TKeyPrefixIndex::NewBlock()
{
    uint32_t slot = 0;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_blocks.size());
        m_blocks.emplace_back();
        if (m_hasTails)
            m_tails.emplace_back();
    }
    std::fill(std::begin(m_blocks[slot].Prefixes), std::end(m_blocks[slot].Prefixes), Unused);
    return slot;
}

size_t TKeyPrefixIndex::BlockOf(size_t index) const
{
    const auto after = std::upper_bound(m_start.begin(), m_start.end(), index);
    return static_cast<size_t>(after - m_start.begin()) - 1;
}

void TKeyPrefixIndex::Split(size_t b)
{
    const uint32_t slot = NewBlock(); // may move the blocks: no pointer into them before
    uint32_t* const from = m_blocks[m_slot[b]].Prefixes;
    uint32_t* const to = m_blocks[slot].Prefixes;
    const size_t used = m_used[b];
    const size_t kept = used / 2;
    std::copy(from + kept, from + used, to);
    std::fill(from + kept, from + used, Unused);
    if (m_hasTails) {
        const TTailBlock& tails = m_tails[m_slot[b]];
        std::copy(tails.Tails + kept, tails.Tails + used, m_tails[slot].Tails);
        std::copy(tails.Rests + kept, tails.Rests + used, m_tails[slot].Rests);
    }
    const auto at = static_cast<ptrdiff_t>(b + 1);
    m_first.insert(m_first.begin() + at, to[0]);
    m_start.insert(m_start.begin() + at, static_cast<uint16_t>(m_start[b] + kept));
    m_used.insert(m_used.begin() + at, static_cast<uint8_t>(used - kept));
    m_slot.insert(m_slot.begin() + at, slot);
    m_used[b] = static_cast<uint8_t>(kept);
}

void TKeyPrefixIndex::RemoveBlock(size_t b)
{
    m_freeSlots.push_back(m_slot[b]);
    const auto at = static_cast<ptrdiff_t>(b);
    m_first.erase(m_first.begin() + at);
    m_start.erase(m_start.begin() + at);
    m_used.erase(m_used.begin() + at);
    m_slot.erase(m_slot.begin() + at);
}

void TKeyPrefixIndex::Insert(size_t index, const TKey& key)
{
    if (m_first.empty()) {
        Rebuild(1, [&key](size_t) { return key; });
        return;
    }
    // First, as it may throw.
    const uint32_t rest = m_hasTails && key.Partial() ? KeepRest(key.Rest) : 0;
    size_t b = BlockOf(index);
    size_t offset = index - m_start[b];
    if (offset == 0 && b > 0 && m_used[b - 1] < BlockSize) {
        // At the end of the block before, which leaves this block's first prefix.
        --b;
        offset = m_used[b];
    }
    if (m_used[b] == BlockSize) {
        Split(b);
        if (offset > m_used[b]) {
            offset -= m_used[b];
            ++b;
        }
    }
    uint32_t* const prefixes = m_blocks[m_slot[b]].Prefixes;
    const size_t after = m_used[b] - offset;
    std::memmove(prefixes + offset + 1, prefixes + offset, after * sizeof(uint32_t));
    prefixes[offset] = key.Prefix;
    if (m_hasTails) {
        TTailBlock& tails = m_tails[m_slot[b]];
        std::memmove(tails.Tails + offset + 1, tails.Tails + offset, after * sizeof(uint64_t));
        std::memmove(tails.Rests + offset + 1, tails.Rests + offset, after * sizeof(uint32_t));
        tails.Tails[offset] = key.Tail;
        tails.Rests[offset] = rest;
    }
    ++m_used[b];
    if (offset == 0)
        m_first[b] = key.Prefix;
    Shift(m_start, b + 1, 1);
    ++m_count;
}

void TKeyPrefixIndex::Erase(size_t index)
{
    const size_t b = BlockOf(index);
    const size_t offset = index - m_start[b];
    uint32_t* const prefixes = m_blocks[m_slot[b]].Prefixes;
    const size_t used = m_used[b];
    const size_t after = used - offset - 1;
    std::memmove(prefixes + offset, prefixes + offset + 1, after * sizeof(uint32_t));
    prefixes[used - 1] = Unused;
    if (m_hasTails) {
        TTailBlock& tails = m_tails[m_slot[b]];
        if ((tails.Tails[offset] & 1) != 0)
            m_restBytes -= 1 + RestAt(tails.Rests[offset]).size();
        std::memmove(tails.Tails + offset, tails.Tails + offset + 1, after * sizeof(uint64_t));
        std::memmove(tails.Rests + offset, tails.Rests + offset + 1, after * sizeof(uint32_t));
    }
    --m_used[b];
    Shift(m_start, b + 1, 0xFFFF);
    --m_count;
    if (m_used[b] == 0)
        RemoveBlock(b);
    else if (offset == 0)
        m_first[b] = prefixes[0];
    // Erases that leave many blocks nearly empty would lengthen the top level:
    // packed again when it has four times the blocks a packed index has.
    if (m_first.size() > 4 * (m_count / BlockSize + 1)) {
        std::vector<TKey> all;
        all.reserve(m_count);
        for (size_t c = 0; c < m_first.size(); ++c)
            for (size_t j = 0; j < m_used[c]; ++j)
                all.push_back(KeyIn(m_slot[c], j));
        Rebuild(
            all.size(), [&all](size_t i) { return all[i]; }, m_restBytes);
    } else if (m_rests.size() - m_restBytes > m_restBytes / 4 + 4096) {
        // The rests of erased keys would be a good part of the array.
        PackRests();
    }
}

namespace {
// Room for `more` bytes after `size` in a key index's rests. Grown by an
// eighth, not doubled: an index is kept for as long as its list, and most lists
// grow by a few records at a time.
size_t RestsRoom(size_t size, size_t more)
{
    return size + more + size / 8 + 256;
}

// Appends `rest` to `rests` (its length byte, then its bytes), where there is room.
void AppendRest(std::vector<char>& rests, std::string_view rest)
{
    const size_t size = rests.size();
    rests.resize(size + 1 + rest.size());
    char* const to = rests.data() + size;
    to[0] = static_cast<char>(rest.size());
    std::memcpy(to + 1, rest.data(), rest.size());
}
} // namespace

uint32_t TKeyPrefixIndex::KeepRest(std::string_view rest)
{
    if (rest.size() > std::numeric_limits<unsigned char>::max())
        throw std::length_error("key too long for the key index");
    const size_t size = m_rests.size();
    if (m_rests.capacity() - size < 1 + rest.size())
        m_rests.reserve(RestsRoom(size, 1 + rest.size()));
    AppendRest(m_rests, rest);
    m_restBytes += 1 + rest.size();
    return static_cast<uint32_t>(size);
}

void TKeyPrefixIndex::PackRests()
{
    std::vector<char> packed;
    packed.reserve(RestsRoom(m_restBytes, 0));
    for (size_t c = 0; c < m_first.size(); ++c) {
        TTailBlock& tails = m_tails[m_slot[c]];
        for (size_t j = 0; j < m_used[c]; ++j) {
            if ((tails.Tails[j] & 1) == 0)
                continue;
            const std::string_view rest = RestAt(tails.Rests[j]);
            tails.Rests[j] = static_cast<uint32_t>(packed.size());
            AppendRest(packed, rest);
        }
    }
    m_rests.swap(packed);
}

size_t TKeyPrefixIndex::BlockFor(uint32_t prefix) const
{
    // The last block whose first prefix is below `prefix` (or the first): a
    // bisection without branches on the comparisons, whose outcome no
    // predictor could guess.
    size_t n = m_first.size();
    const uint32_t* base = m_first.data();
    while (n > 1) {
        const size_t half = n / 2;
        base = base[half] < prefix ? base + half : base;
        n -= half;
    }
    return static_cast<size_t>(base - m_first.data());
}

size_t TKeyPrefixIndex::CountBelow(size_t b, uint32_t prefix) const
{
    const uint32_t* const prefixes = m_blocks[m_slot[b]].Prefixes;
    // Each lane of a comparison is all ones (-1) where it holds.
    TPrefixes below{};
    constexpr size_t Lanes = sizeof(TPrefixes) / sizeof(uint32_t);
    for (size_t i = 0; i < BlockSize; i += Lanes) {
        TPrefixes lanes;
        std::memcpy(&lanes, prefixes + i, sizeof lanes);
        below -= reinterpret_cast<TPrefixes>(lanes < prefix);
    }
    return below[0] + below[1] + below[2] + below[3];
}

size_t TKeyPrefixIndex::LowerBound(uint32_t prefix) const
{
    if (m_first.empty() || m_first[0] >= prefix)
        return 0;
    const size_t b = BlockFor(prefix);
    return m_start[b] + CountBelow(b, prefix);
}

size_t TKeyPrefixIndex::LowerBound(uint32_t prefix, TKey& there) const
{
    if (m_first.empty())
        return 0;
    size_t b = 0;
    size_t offset = 0;
    if (m_first[0] < prefix) {
        b = BlockFor(prefix);
        offset = CountBelow(b, prefix);
        if (offset == m_used[b]) {
            // The place is the next block's first.
            if (++b == m_first.size())
                return m_count;
            offset = 0;
        }
    }
    there = KeyIn(m_slot[b], offset);
    return m_start[b] + offset;
}

TKeyPrefixIndex::TKey TKeyPrefixIndex::KeyAt(size_t index) const
{
    const size_t b = BlockOf(index);
    return KeyIn(m_slot[b], index - m_start[b]);
}

TKeyPrefixIndex::TKey TKeyPrefixIndex::KeyIn(uint32_t slot, size_t offset) const
{
    TKey key{m_blocks[slot].Prefixes[offset], 0, {}};
    if (m_hasTails) {
        const TTailBlock& tails = m_tails[slot];
        key.Tail = tails.Tails[offset];
        if (key.Partial())
            key.Rest = RestAt(tails.Rests[offset]);
    }
    return key;
}

uint64_t TKeyPrefixIndex::TextTail(std::string_view text)
{
    static_assert(TailBytes + 1 == sizeof(uint64_t));
    // Bytes 4..11 as one big-endian word, whose low byte then says whether the
    // text goes on past byte 10.
    unsigned char bytes[8] = {};
    if (text.size() >= 4 + sizeof bytes)
        std::memcpy(bytes, text.data() + 4, sizeof bytes);
    else
        for (size_t i = 4; i < text.size(); ++i)
            bytes[i - 4] = static_cast<unsigned char>(text[i]);
    uint64_t word = 0;
    for (const unsigned char b : bytes)
        word = word << 8 | b;
    return (word & ~uint64_t{0xFF}) | (text.size() > 4 + TailBytes ? 1u : 0u);
}
