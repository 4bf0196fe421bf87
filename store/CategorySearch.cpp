// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/CategorySearch.h"

#include "store/PartCheck.h"

#include "store/DataFile.h"
#include "store/Messages.h"
#include "store/RecordList.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

#include <sys/stat.h>

namespace {

void CheckCategory(uint8_t category)
{
    if (category >= CategoryCount)
        throw std::out_of_range("no category " + std::to_string(category));
}
} // namespace

std::string IncompleteNote(uint8_t category)
{
    return "some records of " + std::string(Categories.at(category).Name) + " could not be read";
}

TCategorySearch::TCategorySearch() : m_owner(std::this_thread::get_id())
{
}

void TCategorySearch::SetOpenList(uint8_t category, const TRecordList* list)
{
    CheckCategory(category);
    const std::lock_guard lock(m_openMutex);
    TOpenSlot& slot = m_open[category];
    slot.List = list;
    slot.Changed = list != nullptr;
    slot.Index.reset();
}

void TCategorySearch::OpenListChanged(uint8_t category)
{
    CheckCategory(category);
    const std::lock_guard lock(m_openMutex);
    m_open[category].Changed = m_open[category].List != nullptr;
}

void TCategorySearch::CaptureOpenLists()
{
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        const TRecordList* list = nullptr;
        {
            const std::lock_guard lock(m_openMutex);
            if (m_open[category].Changed)
                list = m_open[category].List;
        }
        if (!list)
            continue;
        // Read without the lock: only this thread changes the list and the slot's
        // list, and a Find meanwhile searches the capture before.
        auto index = std::make_shared<const TSearchIndex>(category, *list, false);
        const std::lock_guard lock(m_openMutex);
        m_open[category].Index = std::move(index);
        m_open[category].Changed = false;
    }
}

TCategorySearch::TFileStamp TCategorySearch::StampOf(uint8_t category)
{
    TFileStamp stamp;
    struct stat info
    {
    };
    const std::string path(Categories[category].DataFile);
    if (::stat(path.c_str(), &info) != 0) {
        stamp.Known = errno == ENOENT;
        return stamp;
    }
    stamp.Known = true;
    stamp.Exists = true;
    stamp.Device = static_cast<uint64_t>(info.st_dev);
    stamp.Inode = static_cast<uint64_t>(info.st_ino);
    stamp.Size = static_cast<int64_t>(info.st_size);
    stamp.ModifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                       static_cast<int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

// The list's own load does the reading, so that the search sees exactly the
// records a window would show; the list is never saved, so the file is never
// written and never backed up.
std::shared_ptr<const TSearchIndex> TCategorySearch::ReadFile(uint8_t category)
{
    ++m_fileReads;
    const TQuietRead read = ReadCategoryQuietly(category);
    return std::make_shared<const TSearchIndex>(category, *read.List, read.Incomplete);
}

std::shared_ptr<const TSearchIndex> TCategorySearch::Source(uint8_t category)
{
    {
        const std::lock_guard lock(m_openMutex);
        const TOpenSlot& open = m_open[category];
        if (open.List && open.Index)
            return open.Index;
    }
    TFileSlot& file = m_files[category];
    const TFileStamp stamp = StampOf(category);
    if (!file.Index || !stamp.Known || !(stamp == file.Stamp)) {
        // Stamped before the read: a change while reading is seen next time.
        file.Index = ReadFile(category);
        file.Stamp = stamp;
    }
    return file.Index;
}

std::shared_ptr<const TSearchIndex> TCategorySearch::IndexFor(uint8_t category,
                                                              TSearchResult& result)
{
    CheckCategory(category);
    if (std::this_thread::get_id() == m_owner)
        CaptureOpenLists();
    std::shared_ptr<const TSearchIndex> index;
    {
        const std::lock_guard lock(m_findMutex);
        index = Source(category);
    }
    if (index->Incomplete()) {
        result.IncompleteCategories.push_back(category);
        result.Notes.push_back(IncompleteNote(category));
    }
    return index;
}

void TCategorySearch::AppendHits(std::shared_ptr<const TSearchIndex> index, const TMatched& matched,
                                 const TSearchQuery& query, TSearchResult& result)
{
    const std::vector<int>& records = matched.Records;
    if (records.empty())
        return;
    // Grown by half again at least: an exact reserve for each category would
    // copy the hits of the categories before it every time.
    const size_t needed = result.Hits.size() + records.size();
    if (needed > result.Hits.capacity())
        result.Hits.reserve(std::max(needed, result.Hits.capacity() * 3 / 2));
    for (size_t i = 0; i < records.size(); ++i) {
        const int r = records[i];
        TSearchHit& hit = result.Hits.emplace_back();
        hit.Category = index->Category();
        hit.Record = r;
        hit.Key = index->Key(r);
        hit.KeyBytes = index->KeyBytes(r);
        hit.Value = index->Value(r);
        hit.Amount = index->Amount(r);
        std::tie(hit.TextField, hit.Text) = index->ShownText(r, query, matched.FirstAt[i]);
    }
    result.Sources.push_back(std::move(index));
}

void TCategorySearch::FindIn(uint8_t category, const TSearchQuery& query, TSearchResult& result,
                             const std::atomic<bool>* cancel)
{
    std::shared_ptr<const TSearchIndex> index = IndexFor(category, result);
    TMatched matched;
    if (!index->Match(query, matched.Records, cancel, &matched.FirstAt)) {
        result.Cancelled = true;
        return;
    }
    AppendHits(std::move(index), matched, query, result);
}

TSearchResult TCategorySearch::Find(std::string_view query, const std::atomic<bool>* cancel)
{
    const TSearchQuery parsed(query);
    TSearchResult result;
    // Every category matched first, so that the hits are laid out once, at
    // their full size: a word in every record finds a hundred thousand.
    std::array<std::shared_ptr<const TSearchIndex>, CategoryCount> indexes;
    std::array<TMatched, CategoryCount> matched;
    size_t hits = 0;
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.Cancelled = true;
            return result;
        }
        indexes[category] = IndexFor(category, result);
        TMatched& m = matched[category];
        if (!indexes[category]->Match(parsed, m.Records, cancel, &m.FirstAt)) {
            result.Cancelled = true;
            return result;
        }
        hits += m.Records.size();
    }
    result.Hits.reserve(hits);
    for (uint8_t category = 0; category < CategoryCount; ++category)
        AppendHits(std::move(indexes[category]), matched[category], parsed, result);
    return result;
}

int TCategorySearch::FileReads() const
{
    return m_fileReads.load();
}

TSearchResult TCategorySearch::FindParts(const std::vector<TPartKey>& parts, std::string_view query,
                                         const std::atomic<bool>* cancel)
{
    const TSearchQuery parsed(query);
    TSearchResult result;
    std::array<std::set<TPartKey>, CategoryCount> wanted;
    for (const TPartKey& part : parts)
        if (part.Category < CategoryCount)
            wanted[part.Category].insert(part);
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        if (wanted[category].empty())
            continue;
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.Cancelled = true;
            break;
        }
        std::shared_ptr<const TSearchIndex> index = IndexFor(category, result);
        const bool valueKeys = CategoryHasValueKey(category);
        TMatched matched;
        // One walk of the category's records: the parts are few beside them.
        for (int r = 0; r < index->Count(); ++r) {
            const TPartKey key = valueKeys ? PartKeyOfCode(category, index->Value(r))
                                           : PartKeyOfText(category, index->KeyBytes(r));
            if (wanted[category].contains(key)) {
                matched.Records.push_back(r);
                matched.FirstAt.push_back(TSearchIndex::Unknown);
            }
        }
        AppendHits(std::move(index), matched, parsed, result);
    }
    return result;
}
