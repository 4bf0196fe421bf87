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
// - For a user interface that stays on its own thread, FindIn searches one
//   category at a time: eighteen small slices instead of one call.
// - `cancel`, when given and set, ends a Find early with Cancelled set.

#include "store/Categories.h"
#include "store/PartFacts.h"
#include "store/SearchIndex.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class TRecordList;

// One record found. The string views point into the result's Sources and stay
// valid as long as the result lives (moving it keeps them valid).
struct TSearchHit
{
    uint8_t Category = 0;
    // The record's position in its list when the search ran. For an open list
    // it holds only until the list changes: open the record by its key.
    int Record = 0;
    std::string_view Key;      // as the category shows it, UTF-8
    std::string_view KeyBytes; // the stored key text (text kinds), for FindKey
    int16_t Value = 0;         // the value code (value kinds), for FindKey
    int16_t Amount = 0;
    // Notes, description or file name: where a word occurs, else the first
    // that is not empty; UTF-8 on one line. No field: the record has no such text.
    std::optional<Field> TextField;
    std::string_view Text;
};

struct TSearchResult
{
    // By category (table order), then in the category's key order.
    std::vector<TSearchHit> Hits;
    // Categories searched from a file that could not be read in full, with
    // the note to show for each: "some records of Fixed Resistors could not be read".
    std::vector<uint8_t> IncompleteCategories;
    std::vector<std::string> Notes;
    bool Cancelled = false;
    // Keeps the texts the hits point into.
    std::vector<std::shared_ptr<const TSearchIndex>> Sources;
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
    void FindIn(uint8_t category, const TSearchQuery& query, TSearchResult& result,
                const std::atomic<bool>* cancel = nullptr);

    // Any thread: the hits of the records of `parts` (a category and a key
    // each: the parts kept at a location that matched), shown as `query` shows
    // a hit, in the order Find gives its hits. A part without a record is left out.
    TSearchResult FindParts(const std::vector<TPartKey>& parts, std::string_view query,
                            const std::atomic<bool>* cancel = nullptr);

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
    // What TSearchIndex::Match found in one category.
    struct TMatched
    {
        std::vector<int> Records;
        std::vector<uint16_t> FirstAt;
    };
    static void AppendHits(std::shared_ptr<const TSearchIndex> index, const TMatched& matched,
                           const TSearchQuery& query, TSearchResult& result);
    static TFileStamp StampOf(uint8_t category);
    // The category's records: the open list's capture, or the file's, read
    // again when it changed. Call with m_findMutex held.
    std::shared_ptr<const TSearchIndex> Source(uint8_t category);
    std::shared_ptr<const TSearchIndex> ReadFile(uint8_t category);

    const std::thread::id m_owner;
    mutable std::mutex m_openMutex; // m_open
    std::array<TOpenSlot, CategoryCount> m_open;
    std::mutex m_findMutex; // m_files, m_fileReads
    std::array<TFileSlot, CategoryCount> m_files;
    std::atomic<int> m_fileReads{0};
};
