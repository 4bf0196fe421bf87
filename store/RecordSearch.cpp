// SPDX-License-Identifier: GPL-3.0-or-later

// The record list's search by key.

#include "store/RecordList.h"

#include <algorithm>
#include <limits>

using TIndexedKey = TKeyPrefixIndex::TKey;

TIndexedKey TRecordList::IndexedKey(const TRecord& record) const
{
    return {record.KeyPrefix(),
            m_info->KeyIsText() ? TKeyPrefixIndex::TextTail(record.KeyText()) : 0};
}

void TRecordList::BuildKeyIndex(uint64_t changes) const
{
    const TRecord* const records = Slots().data();
    m_keyIndex.Rebuild(static_cast<size_t>(Count()),
                       [&](size_t i) { return IndexedKey(records[i]); });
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
        text ? TIndexedKey{TextKeyPrefix(key.Text), TKeyPrefixIndex::TextTail(key.Text)}
             : TIndexedKey{ValueKeyPrefix(key.Value), 0};
    const TRecord* const records = Slots().data();
    const auto count = static_cast<size_t>(Count());
    // A key changed in place (here or in any other list) since the index was
    // built may leave it holding an old key: it is built again.
    const uint64_t changes = KeyChanges();
    if (!m_keyIndex.InStep(count) || m_keyChangesSeen != changes)
        BuildKeyIndex(changes);
    // How the record at `i`, whose key the index holds as `held`, orders
    // against the key: its text is read only where the index cannot tell.
    auto order = [&](size_t i, const TIndexedKey& held) {
        const int c = held.Order(wanted);
        if (c != 0 || !held.Partial())
            return c;
        // Both go on past the bytes the index holds, which are alike.
        constexpr size_t Held = 4 + TKeyPrefixIndex::TailBytes;
        return CompareTextKeys(records[i].KeyText().substr(Held), key.Text.substr(Held));
    };
    TIndexedKey there;
    size_t at = m_keyIndex.LowerBound(wanted.Prefix, there);
    int c = at < count ? order(at, there) : 1;
    if (c < 0) {
        // Keys that begin with the key's four bytes, bisected. In a list whose
        // keys were put out of order in place, this still ends within it.
        size_t high = wanted.Prefix == std::numeric_limits<uint32_t>::max()
                          ? count
                          : std::min(count, m_keyIndex.LowerBound(wanted.Prefix + 1));
        size_t low = at + 1;
        while (low < high) {
            const size_t mid = low + (high - low) / 2;
            if (order(mid, m_keyIndex.KeyAt(mid)) < 0)
                low = mid + 1;
            else
                high = mid;
        }
        at = low;
        c = at < count ? order(at, m_keyIndex.KeyAt(at)) : 1;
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
