// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/CategorySearch.h"

#include "store/PartCheck.h"

#include "store/DataFile.h"
#include "store/Messages.h"
#include "store/PosixFile.h"
#include "store/RecordList.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>

#include <sys/stat.h>

namespace {

// Guards the unchecked array subscripts that follow in the callers: a uint8_t can hold up to 255,
// but the arrays have 18 places.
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

namespace {
// Adds to both vectors together, so the note at a position belongs to the category at the same
// position.
void NoteIfIncomplete(uint8_t category, const TSearchIndex& index, TSearchResult& result)
{
    if (index.Incomplete()) {
        result.IncompleteCategories.push_back(category);
        result.Notes.push_back(IncompleteNote(category));
    }
}
} // namespace

// The constructing thread becomes the owner. hardware_concurrency() may return 0 when the count is
// unknown, and the clamp turns that into one reader; 16 cores give 4.
TCategorySearch::TCategorySearch()
    : m_owner(std::this_thread::get_id()),
      m_readers(std::clamp(std::thread::hardware_concurrency(), 1u, MaxReaders))
{
}

// Zero becomes one, but a larger number is not held to MaxReaders. The value is atomic, and a Find
// loads it once when its reads begin.
void TCategorySearch::SetReaders(unsigned readers)
{
    m_readers = std::max(readers, 1u);
}

void TCategorySearch::SetOpenList(uint8_t category, const TRecordList* list)
{
    CheckCategory(category);
    const std::lock_guard lock(m_openMutex);
    TOpenSlot& slot = m_open[category];
    slot.List = list;
    slot.Changed = list != nullptr;
    // Drops the capture of the previous list. Until CaptureOpenLists makes a new one, Current
    // falls back to the data file.
    slot.Index.reset();
}

void TCategorySearch::OpenListChanged(uint8_t category)
{
    CheckCategory(category);
    const std::lock_guard lock(m_openMutex);
    // Only marks the slot: the old capture keeps serving searches until the next CaptureOpenLists.
    // Without a registered list the mark stays false, as there is nothing to capture.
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
        // A search still using the previous capture holds its own shared pointer, so replacing it
        // here is harmless to that search. Changed is cleared only after the index is built: if
        // building throws, the next capture tries again.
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
        // A missing file is a known state, so its empty index can be kept until the file appears.
        // After any other stat error the stamp stays unknown and the next search reads again.
        stamp.Known = errno == ENOENT;
        return stamp;
    }
    stamp.Known = true;
    stamp.Exists = true;
    stamp.Device = static_cast<uint64_t>(info.st_dev);
    stamp.Inode = static_cast<uint64_t>(info.st_ino);
    stamp.Size = static_cast<int64_t>(info.st_size);
    // Seconds and nanoseconds join in one number: 5 s and 20 ns give 5,000,000,020, so two writes
    // within the same second can still differ.
    stamp.ModifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                       static_cast<int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

// The list's own load does the reading, so that the search sees exactly the
// records a window would show; the list is never saved, so the file is never
// written and never backed up. The records of a sound file in key order (what
// the program writes) are what such a list holds, in the file's order: they are
// indexed straight from the bytes read, and the list is never built.
std::shared_ptr<const TSearchIndex> TCategorySearch::ReadFile(uint8_t category)
{
    ++m_fileReads;
    std::unique_ptr<TSearchIndex> direct;
    const TQuietRead read =
        ReadCategoryQuietly(category, [&](int count, const char* begin, const char* end) {
            direct = TSearchIndex::OfFileRecords(category, count, begin, end);
            return direct != nullptr;
        });
    // The direct index is used only if it was built and the reader also reports the bytes as
    // taken; otherwise the index is built from read.List.
    if (read.Taken && direct) {
        // The incomplete flag must be set here, while the index is still mutable; the return
        // converts it to a shared const index that several searches may read.
        direct->SetIncomplete(read.Incomplete);
        return direct;
    }
    return std::make_shared<const TSearchIndex>(category, *read.List, read.Incomplete);
}

std::shared_ptr<const TSearchIndex> TCategorySearch::Current(uint8_t category, TFileStamp& stamp)
{
    {
        const std::lock_guard lock(m_openMutex);
        const TOpenSlot& open = m_open[category];
        // Returns without filling in the stamp; callers use the stamp only when they get a null
        // pointer.
        if (open.List && open.Index)
            return open.Index;
    }
    const TFileSlot& file = m_files[category];
    // Stamped before the read: a change while reading is seen next time.
    stamp = StampOf(category);
    // Known is tested separately because two failed stats compare equal, and equality alone would
    // then accept an index of unknown age.
    if (!file.Index || !stamp.Known || !(stamp == file.Stamp))
        return nullptr;
    return file.Index;
}

std::shared_ptr<const TSearchIndex> TCategorySearch::Source(uint8_t category)
{
    TFileStamp stamp;
    if (auto index = Current(category, stamp))
        return index;
    TFileSlot& file = m_files[category];
    // If the read throws, the slot keeps its old index and old stamp together, so the pair still
    // matches.
    file.Index = ReadFile(category);
    file.Stamp = stamp;
    return file.Index;
}

// The calling thread and its helpers take categories from a shared counter until none is left, a
// read fails or the search is cancelled. Each category may appear only once in the vector: its
// places in the two arrays are written without a lock.
void TCategorySearch::ReadFiles(
    const std::vector<uint8_t>& categories,
    std::array<std::shared_ptr<const TSearchIndex>, CategoryCount>& indexes,
    const std::atomic<bool>* cancel)
{
    // Each read works on a list of its own and the store's error codes and
    // quiet messages are per thread; only a fault hook's ordinals are shared,
    // and they keep the order of one reader.
    const size_t threads =
        FileFaultHookInstalled() ? 1 : std::min<size_t>(m_readers.load(), categories.size());
    std::array<std::exception_ptr, CategoryCount> errors;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    const auto read = [&] {
        // fetch_add hands each position to exactly one thread, whichever is free, so one large
        // file does not hold up the others.
        for (size_t i = 0; (i = next.fetch_add(1)) < categories.size();) {
            if (stop.load() || (cancel && cancel->load(std::memory_order_relaxed)))
                return;
            const uint8_t category = categories[i];
            try {
                indexes[category] = ReadFile(category);
            } catch (...) {
                // An exception leaving a helper thread would end the program, so it is stored and
                // rethrown on the calling thread after the join.
                errors[category] = std::current_exception();
                stop = true; // as one reader would, start no further file
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        // The caller is one of the readers: four threads mean three helpers. With nothing to read
        // the count is 0, and the test keeps the unsigned subtraction from wrapping.
        helpers.reserve(threads > 0 ? threads - 1 : 0);
        for (size_t t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back(read);
            } catch (const std::system_error&) {
                break; // no more threads to be had: those running share the rest
            }
        }
        read();
    } // joins the helpers
    // When several reads failed, the first in the vector's order is reported, not the first in
    // time.
    for (const uint8_t category : categories)
        if (errors[category])
            std::rethrow_exception(errors[category]);
}

std::shared_ptr<const TSearchIndex> TCategorySearch::IndexFor(uint8_t category,
                                                              TSearchResult& result)
{
    CheckCategory(category);
    if (std::this_thread::get_id() == m_owner)
        CaptureOpenLists();
    std::shared_ptr<const TSearchIndex> index;
    {
        // The lock covers looking up and reading the file, not the matching that follows; the
        // shared pointer keeps the index alive after the slot is given a newer one.
        const std::lock_guard lock(m_findMutex);
        index = Source(category);
    }
    NoteIfIncomplete(category, *index, result);
    return index;
}

// Builds the strings anew on each call, so keep the result instead of indexing repeatedly. An
// index out of range throws. Find, FindIn and FindParts set m_query before adding hits, so it can
// be dereferenced here.
TSearchHit TSearchHits::operator[](size_t i) const
{
    const THit& found = m_hits.at(i);
    const TSearchIndex& index = *m_sources[found.Source];
    const auto r = static_cast<int>(found.Record);
    TSearchHit hit;
    hit.Category = found.Category;
    hit.Record = r;
    hit.Key = index.Key(r);
    hit.KeyBytes = index.KeyBytes(r);
    hit.Value = index.Value(r);
    hit.Amount = index.Amount(r);
    std::tie(hit.TextField, hit.Text) = index.ShownText(r, *m_query, found.FirstAt);
    return hit;
}

void TSearchHits::Merge(TSearchHits more)
{
    if (more.m_hits.empty())
        return;
    // THit::Source has eight bits, so positions 0 to 255 are all it can name. Checked before
    // anything is changed, so the hits here stay intact when this throws.
    if (m_sources.size() + more.m_sources.size() > 0x100)
        throw std::length_error("too many search sources");
    // The other sources are appended after these, so their numbers move up: with three sources
    // here, a hit from source 1 of `more` becomes source 4.
    const auto shift = static_cast<uint8_t>(m_sources.size());
    for (THit& hit : more.m_hits)
        hit.Source = static_cast<uint8_t>(hit.Source + shift);
    for (auto& source : more.m_sources)
        m_sources.push_back(std::move(source));
    if (!m_query)
        m_query = std::move(more.m_query);
    // std::merge needs both inputs sorted by this same order, which is the order the searches
    // append in.
    const auto before = [](const THit& a, const THit& b) {
        return a.Category != b.Category ? a.Category < b.Category : a.Record < b.Record;
    };
    std::vector<THit> merged;
    merged.reserve(m_hits.size() + more.m_hits.size());
    std::merge(m_hits.begin(), m_hits.end(), more.m_hits.begin(), more.m_hits.end(),
               std::back_inserter(merged), before);
    // std::merge puts equal hits from this object first and std::unique keeps the first, so a
    // duplicate retains the hit already here, with its own source and FirstAt.
    merged.erase(std::unique(merged.begin(), merged.end(),
                             [](const THit& a, const THit& b) {
                                 return a.Category == b.Category && a.Record == b.Record;
                             }),
                 merged.end());
    m_hits = std::move(merged);
}

bool TCategorySearch::MatchInto(std::shared_ptr<const TSearchIndex> index, TSearchResult& result,
                                const std::atomic<bool>* cancel)
{
    TSearchHits& hits = result.Hits;
    const size_t before = hits.m_hits.size();
    const uint8_t category = index->Category();
    // The position the index will take if it yields a hit. It is appended only then, so a category
    // without hits uses no source number.
    const auto source = static_cast<uint8_t>(hits.m_sources.size());
    const bool done = index->MatchEach(
        *hits.m_query,
        [&](uint32_t record, uint16_t firstAt) {
            hits.m_hits.push_back({record, firstAt, category, source});
        },
        cancel);
    // Also done after a cancel part way, because the hits already added need their source.
    if (hits.m_hits.size() > before)
        hits.m_sources.push_back(std::move(index));
    return done;
}

void TCategorySearch::FindIn(uint8_t category, std::shared_ptr<const TSearchQuery> query,
                             TSearchResult& result, const std::atomic<bool>* cancel)
{
    std::shared_ptr<const TSearchIndex> index = IndexFor(category, result);
    // The first query stays for the whole result and is the one matched below, so every FindIn
    // into the same result must pass the same query.
    if (!result.Hits.m_query)
        result.Hits.m_query = std::move(query);
    if (!MatchInto(std::move(index), result, cancel))
        result.Cancelled = true;
}

TSearchResult TCategorySearch::Find(std::string_view query, const std::atomic<bool>* cancel)
{
    TSearchResult result;
    result.Hits.m_query = std::make_shared<const TSearchQuery>(query);
    if (std::this_thread::get_id() == m_owner)
        CaptureOpenLists();
    // Every category's records first, the files that must be read side by
    // side; then the matching in category order.
    std::array<std::shared_ptr<const TSearchIndex>, CategoryCount> indexes;
    {
        // Held from the stamps until the new indexes are stored, so two searches do not read the
        // same changed file twice. Matching runs after the release and can overlap with other
        // searches.
        const std::lock_guard lock(m_findMutex);
        std::array<TFileStamp, CategoryCount> stamps;
        std::vector<uint8_t> reads;
        for (uint8_t category = 0; category < CategoryCount; ++category)
            if (!(indexes[category] = Current(category, stamps[category])))
                reads.push_back(category);
        ReadFiles(reads, indexes, cancel);
        for (const uint8_t category : reads) {
            // A read that was cancelled left this place empty; the slot then keeps its old index
            // and stamp, and the file is read by a later search.
            if (!indexes[category])
                continue;
            m_files[category].Index = indexes[category];
            m_files[category].Stamp = stamps[category];
        }
    }
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        std::shared_ptr<const TSearchIndex>& index = indexes[category];
        // A failed read has already thrown from ReadFiles, so an empty place here means the cancel
        // came before that file was read.
        const bool cancelled = (cancel && cancel->load(std::memory_order_relaxed)) || !index;
        if (!cancelled)
            NoteIfIncomplete(category, *index, result);
        if (cancelled || !MatchInto(std::move(index), result, cancel)) {
            result.Cancelled = true;
            // A cancelled Find gives up all its hits, whereas FindIn and FindParts leave those
            // found so far in the result.
            result.Hits = {};
            return result;
        }
    }
    return result;
}

int TCategorySearch::FileReads() const
{
    return m_fileReads.load();
}

TSearchResult TCategorySearch::FindParts(const std::vector<TPartKey>& parts, std::string_view query,
                                         const std::atomic<bool>* cancel)
{
    TSearchResult result;
    result.Hits.m_query = std::make_shared<const TSearchQuery>(query);
    // One set per category drops repeated parts and lets each record be looked up by its key.
    // Parts with a category outside the table are ignored.
    std::array<std::set<TPartKey>, CategoryCount> wanted;
    for (const TPartKey& part : parts)
        if (part.Category < CategoryCount)
            wanted[part.Category].insert(part);
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        if (wanted[category].empty())
            continue;
        // Looked at between categories only: once a category's walk has begun it runs to the end.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.Cancelled = true;
            break;
        }
        std::shared_ptr<const TSearchIndex> index = IndexFor(category, result);
        const bool valueKeys = CategoryHasValueKey(category);
        TSearchHits& hits = result.Hits;
        const auto source = static_cast<uint8_t>(hits.m_sources.size());
        // One walk of the category's records: the parts are few beside them.
        for (int r = 0; r < index->Count(); ++r) {
            // The key must be built the way the category stores it, from the value code or from
            // the stored key bytes, or it would not equal the wanted part.
            const TPartKey key = valueKeys ? PartKeyOfCode(category, index->Value(r))
                                           : PartKeyOfText(category, index->KeyBytes(r));
            if (wanted[category].contains(key))
                hits.m_hits.push_back(
                    {static_cast<uint32_t>(r), TSearchIndex::Unknown, category, source});
        }
        // `source` was the next free number, so the last hit carries it only if this category
        // added one. The size test comes first because back() needs a hit.
        if (hits.m_hits.size() > 0 && hits.m_hits.back().Source == source)
            hits.m_sources.push_back(std::move(index));
    }
    return result;
}
