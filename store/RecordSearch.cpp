// SPDX-License-Identifier: GPL-3.0-or-later

// The record list's search by key.

#include "store/RecordList.h"

#include <algorithm>
#include <limits>

using TIndexedKey = TKeyPrefixIndex::TKey;

TIndexedKey TRecordList::IndexedKey(const TRecord& record) const
{
    return m_info->KeyIsText() ? TKeyPrefixIndex::TextKey(record.KeyText())
                               : TIndexedKey{record.KeyPrefix(), 0, {}};
}

void TRecordList::BuildKeyIndex(uint64_t changes) const
{
    const TRecord* const records = Slots().data();
    const auto count = static_cast<size_t>(Count());
    // The key sizes lie in the records themselves: the rests' room is known
    // without reading a text.
    size_t restRoom = 0;
    if (m_info->KeyIsText())
        for (size_t i = 0; i < count; ++i)
            restRoom += TKeyPrefixIndex::RestRoom(records[i].KeyText().size());
    m_keyIndex.Rebuild(
        count, [&](size_t i) { return IndexedKey(records[i]); }, restRoom);
    m_keyChangesSeen = changes;
}

bool TRecordList::SearchKey(const TRecordKey& key, int16_t& index) const
{
    const bool text = m_info->KeyIsText();
    // A key with a zero byte orders unlike what the index holds of it, and
    // equal keys need the base class's rules.
    if (AllowDuplicates || (text && key.Text.find('\0') != std::string_view::npos))
        return TRecordSortedList::SearchKey(key, index);
    const TIndexedKey wanted =
        text ? TKeyPrefixIndex::TextKey(key.Text) : TIndexedKey{ValueKeyPrefix(key.Value), 0, {}};
    const auto count = static_cast<size_t>(Count());
    // A key changed in place (here or in any other list) since the index was
    // built may leave it holding an old key: it is built again.
    const uint64_t changes = KeyChanges();
    if (!m_keyIndex.InStep(count) || m_keyChangesSeen != changes)
        BuildKeyIndex(changes);
    // The index holds every key whole: the records are not read.
    TIndexedKey there;
    size_t at = m_keyIndex.LowerBound(wanted.Prefix, there);
    int c = at < count ? there.Compare(wanted) : 1;
    if (c < 0) {
        // Keys that begin with the key's four bytes, bisected. In a list whose
        // keys were put out of order in place, this still ends within it.
        size_t high = wanted.Prefix == std::numeric_limits<uint32_t>::max()
                          ? count
                          : std::min(count, m_keyIndex.LowerBound(wanted.Prefix + 1));
        size_t low = at + 1;
        while (low < high) {
            const size_t mid = low + (high - low) / 2;
            if (m_keyIndex.KeyAt(mid).Compare(wanted) < 0)
                low = mid + 1;
            else
                high = mid;
        }
        at = low;
        c = at < count ? m_keyIndex.KeyAt(at).Compare(wanted) : 1;
    }
    index = static_cast<int16_t>(at);
    return c == 0;
}

void TRecordList::ItemInserted(size_t index)
{
    if (m_keyIndex.InStep(static_cast<size_t>(Count()) - 1))
        m_keyIndex.Insert(index, IndexedKey(Slots()[index]));
    else
        m_keyIndex.Invalidate();
}

void TRecordList::ItemErased(size_t index)
{
    if (m_keyIndex.InStep(static_cast<size_t>(Count()) + 1))
        m_keyIndex.Erase(index);
    else
        m_keyIndex.Invalidate();
}

void TRecordList::ItemsReplaced()
{
    m_keyIndex.Invalidate();
}
