// SPDX-License-Identifier: GPL-3.0-or-later

// The record list's search by key.

#include "store/RecordList.h"

#include <algorithm>
#include <limits>

namespace {
// How `record` orders against `key`, whose prefix is `prefix`: its key prefix
// decides where the two differ, the texts (of a text kind) where they do not.
int OrderAgainst(const TRecord& record, uint32_t prefix, const TRecordKey& key, bool text)
{
    const uint32_t at = record.KeyPrefix();
    if (at != prefix)
        return at < prefix ? -1 : 1;
    return text ? CompareTextKeys(record.KeyText(), key.Text) : 0;
}
} // namespace

bool TRecordList::SearchKey(const TRecordKey& key, int16_t& index) const
{
    const bool text = m_info->KeyIsText();
    // A key with a zero byte orders unlike its prefix, and equal keys need the
    // base class's rules.
    if (AllowDuplicates || (text && key.Text.find('\0') != std::string_view::npos))
        return TRecordSortedList::SearchKey(key, index);
    const uint32_t prefix = text ? TextKeyPrefix(key.Text) : ValueKeyPrefix(key.Value);
    if (m_outOfOrder)
        return SearchRecords(key, prefix, index);
    const TRecord* const records = Slots().data();
    const auto count = static_cast<size_t>(Count());
    auto compare = [&](size_t i) { return OrderAgainst(records[i], prefix, key, text); };
    auto rebuild = [&] {
        m_keyIndex.Rebuild(count, [records](size_t i) { return records[i].KeyPrefix(); });
    };
    bool fresh = !m_keyIndex.InStep(count);
    if (fresh)
        rebuild();
    for (;;) {
        size_t at = m_keyIndex.LowerBound(prefix);
        int c = at < count ? compare(at) : 1;
        if (c < 0 && text) {
            // Keys that begin with the key's four bytes: bisected by their texts.
            size_t high = prefix == std::numeric_limits<uint32_t>::max()
                              ? count
                              : std::min(count, m_keyIndex.LowerBound(prefix + 1));
            size_t low = at + 1;
            while (low < high) {
                const size_t mid = low + (high - low) / 2;
                if (compare(mid) < 0)
                    low = mid + 1;
                else
                    high = mid;
            }
            at = low;
            c = at < count ? compare(at) : 1;
        }
        // The place holds when the record there does not order before the key
        // and the one before it does: then it is the key's place in the list.
        if (c >= 0 && (at == 0 || compare(at - 1) < 0)) {
            index = static_cast<int16_t>(at);
            return c == 0;
        }
        if (fresh)
            break;
        // A key changed in place since the index was built.
        rebuild();
        fresh = true;
    }
    m_outOfOrder = true;
    return SearchRecords(key, prefix, index);
}

bool TRecordList::SearchRecords(const TRecordKey& key, uint32_t prefix, int16_t& index) const
{
    const bool text = m_info->KeyIsText();
    const TRecord* const records = Slots().data();
    return Bisect([&](int i) { return OrderAgainst(records[i], prefix, key, text); }, true, index);
}

void TRecordList::ItemInserted(size_t index)
{
    m_outOfOrder = false;
    if (m_keyIndex.InStep(static_cast<size_t>(Count()) - 1))
        m_keyIndex.Insert(index, Slots()[index].KeyPrefix());
    else
        m_keyIndex.Invalidate();
}

void TRecordList::ItemErased(size_t index)
{
    m_outOfOrder = false;
    if (m_keyIndex.InStep(static_cast<size_t>(Count()) + 1))
        m_keyIndex.Erase(index);
    else
        m_keyIndex.Invalidate();
}

void TRecordList::ItemsReplaced()
{
    m_outOfOrder = false;
    m_keyIndex.Invalidate();
}
