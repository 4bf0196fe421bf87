// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Find in all categories: one query over the records of all eighteen
// categories, for the window that lists what it finds. The matching rules are
// in SearchIndex.h.
//
// Where the records come from
// - A category whose window is open is searched as its list holds it now,
//   edits included: the window registers its list with SetOpenList and says
//   OpenListChanged after each change (add, merge, delete, store, load).
// - Every other category is read from its data file in the working directory,
//   read only: nothing is written, no backup is made and no message is shown
//   (the read runs under TQuietMessages). A file that could not be read in full
//   is searched for the records that could be read, and the result carries a
//   note "some records of <caption> could not be read". A missing file is an
//   empty category.
// - What was read is kept per category and read again only when the file
//   changed on disk (device, inode, size or modification time in ns differ),
//   or, for an open list, after OpenListChanged.
//
// Threads
// - The thread that owns the open lists (the user interface's; the one that
//   created this object) calls SetOpenList, OpenListChanged and
//   CaptureOpenLists. CaptureOpenLists reads the lists marked changed and costs
//   nothing when none is; call it before handing a query to another thread.
// - Find and FindIn may run on any thread, also while the owner thread goes on
//   with the calls above; several may run at once (their file reads take turns).
//   Find called on the owner thread captures the open lists itself.
// - A Find that runs on a worker thread does not disturb the owner thread: the
//   store's error codes (StoreError, FileStatus, ValueError) are per thread.
//   Installing a file fault hook (PosixFile.h) while a Find reads is not safe.
// - Find reads the data files it needs side by side on a few threads of its
//   own (SetReaders); the hits and notes come in category order all the same.
//   While a file fault hook is installed it reads them one after another.
// - For a user interface that stays on its own thread, FindIn searches one
//   category at a time: eighteen small slices instead of one call.
// - `cancel`, when given and set, ends a Find early with Cancelled set.

#include "store/Categories.h"
#include "store/PartFacts.h"
#include "store/SearchIndex.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class TRecordList;

// One record found, with what a result shows of it.
struct TSearchHit
{
    uint8_t Category = 0;
    // The record's position in its list when the search ran. For an open list
    // it holds only until the list changes: open the record by its key.
    int Record = 0;
    std::string Key;      // as the category shows it, UTF-8
    std::string KeyBytes; // the stored key text (text kinds), for FindKey
    int16_t Value = 0;    // the value code (value kinds), for FindKey
    int16_t Amount = 0;
    // Notes, description or file name: where a word occurs, else the first
    // that is not empty; UTF-8 on one line. No field: the record has no such text.
    std::optional<Field> TextField;
    std::string Text;
};

// The records a search found: eight bytes each, by category (table order),
// then in the category's key order. What a hit shows (TSearchHit) is built
// when it is asked for, from the texts the search read, which the hits keep:
// a word in every record finds a hundred thousand, and a window shows twenty.
class TSearchHits
{
public:
    size_t size() const { return m_hits.size(); }
    bool empty() const { return m_hits.empty(); }
    // Hit `i` with what it shows.
    TSearchHit operator[](size_t i) const;
    uint8_t Category(size_t i) const { return m_hits[i].Category; }
    int Record(size_t i) const { return static_cast<int>(m_hits[i].Record); }

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TSearchHit;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TSearchHit;
        const_iterator() = default;
        const_iterator(const TSearchHits* hits, size_t at) : m_hits(hits), m_at(at) {}
        TSearchHit operator*() const { return (*m_hits)[m_at]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        const TSearchHits* m_hits = nullptr;
        size_t m_at = 0;
    };
    using iterator = const_iterator;
    using value_type = TSearchHit;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_hits.size()}; }

    // Adds the hits of `more` (for the same query) that these lack, keeping
    // the order of category, then record.
    void Merge(TSearchHits more);

private:
    friend class TCategorySearch;
    struct THit
    {
        uint32_t Record = 0;
        uint16_t FirstAt = 0; // see TSearchIndex::Match
        uint8_t Category = 0;
        uint8_t Source = 0; // in m_sources
    };
    static_assert(sizeof(THit) == 8);
    std::vector<THit> m_hits;
    // The indexes the hits were found in, and the query that found them: what
    // a hit shows is built from both.
    std::vector<std::shared_ptr<const TSearchIndex>> m_sources;
    std::shared_ptr<const TSearchQuery> m_query;
};

struct TSearchResult
{
    TSearchHits Hits;
    // Categories searched from a file that could not be read in full, with
    // the note to show for each: "some records of Fixed Resistors could not be read".
    std::vector<uint8_t> IncompleteCategories;
    std::vector<std::string> Notes;
    bool Cancelled = false;
};

// "some records of <caption> could not be read"
std::string IncompleteNote(uint8_t category);

class TCategorySearch
{
public:
    TCategorySearch();
    TCategorySearch(const TCategorySearch&) = delete;
    TCategorySearch& operator=(const TCategorySearch&) = delete;

    // Owner thread. `list` (nullptr: the window closed) must stay alive until
    // it is replaced or unregistered; the category is then searched from it.
    void SetOpenList(uint8_t category, const TRecordList* list);
    // Owner thread, cheap: the open list of `category` changed.
    void OpenListChanged(uint8_t category);
    // Owner thread: takes the open lists that changed since the last capture.
    void CaptureOpenLists();

    // Any thread. An empty query (no words) finds nothing but brings every
    // category's data up to date (a warm-up).
    TSearchResult Find(std::string_view query, const std::atomic<bool>* cancel = nullptr);
    // Any thread: appends the hits of one category to `result`.
    void FindIn(uint8_t category, std::shared_ptr<const TSearchQuery> query, TSearchResult& result,
                const std::atomic<bool>* cancel = nullptr);

    // Any thread: the hits of the records of `parts` (a category and a key
    // each: the parts kept at a location that matched), shown as `query` shows
    // a hit, in the order Find gives its hits. A part without a record is left out.
    TSearchResult FindParts(const std::vector<TPartKey>& parts, std::string_view query,
                            const std::atomic<bool>* cancel = nullptr);

    // How many threads a Find reads data files on at most (1: one after
    // another on the calling thread). By default the machine's cores, at most
    // MaxReaders: each read holds a category's list until its index is built.
    void SetReaders(unsigned readers);
    static constexpr unsigned MaxReaders = 4;

    // How often a data file was read since construction (for checking that a
    // file is read again only after it changed).
    int FileReads() const;

private:
    struct TFileStamp
    {
        bool Known = false; // false: stat failed; the next search reads again
        bool Exists = false;
        uint64_t Device = 0;
        uint64_t Inode = 0;
        int64_t Size = 0;
        int64_t ModifiedNs = 0;
        bool operator==(const TFileStamp&) const = default;
    };
    struct TOpenSlot
    {
        const TRecordList* List = nullptr;
        bool Changed = false;
        std::shared_ptr<const TSearchIndex> Index;
    };
    struct TFileSlot
    {
        TFileStamp Stamp;
        std::shared_ptr<const TSearchIndex> Index;
    };

    // The category's records to search, its note added to `result` when they
    // are incomplete.
    std::shared_ptr<const TSearchIndex> IndexFor(uint8_t category, TSearchResult& result);
    // Appends the hits of `query` in `index` to `result`; false once `cancel` is set.
    static bool MatchInto(std::shared_ptr<const TSearchIndex> index, TSearchResult& result,
                          const std::atomic<bool>* cancel);
    static TFileStamp StampOf(uint8_t category);
    // The category's records: the open list's capture, or the file's, read
    // again when it changed. Call with m_findMutex held.
    std::shared_ptr<const TSearchIndex> Source(uint8_t category);
    // The open list's capture or a file's index that is up to date; nullptr
    // when the file must be read, with `stamp` to keep beside what is read.
    // Call with m_findMutex held.
    std::shared_ptr<const TSearchIndex> Current(uint8_t category, TFileStamp& stamp);
    // Reads the files of `categories` on up to m_readers threads into their
    // places in `indexes`; a place stays empty when `cancel` came first.
    void ReadFiles(const std::vector<uint8_t>& categories,
                   std::array<std::shared_ptr<const TSearchIndex>, CategoryCount>& indexes,
                   const std::atomic<bool>* cancel);
    std::shared_ptr<const TSearchIndex> ReadFile(uint8_t category);

    const std::thread::id m_owner;
    mutable std::mutex m_openMutex; // m_open
    std::array<TOpenSlot, CategoryCount> m_open;
    std::mutex m_findMutex; // m_files, m_fileReads
    std::array<TFileSlot, CategoryCount> m_files;
    std::atomic<int> m_fileReads{0};
    std::atomic<unsigned> m_readers;
};
