// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The matching half of the search across categories: a query of words
// (TSearchQuery) and the prepared text of one category's records
// (TSearchIndex) that a query is matched against. CategorySearch.h keeps one
// index per category up to date and is what a window uses.
//
// Matching rules
// - A query is split into words at blanks and control characters; a record
//   matches when every word matches it (AND). A query without words matches
//   nothing.
// - A word matches a record when its case-folded text is a substring of the
//   case-folded text of one of the record's text fields: type, name, notes,
//   description, file name, or the caption of a wattage flag it has set
//   ("1/8 W" .. ">20 W"). Folding is full Unicode case folding after
//   composition (NFC), so "ß" matches "SS" and "straße" matches "STRASSE".
//   Stored bytes that are not valid UTF-8 are read as Windows-1252 first.
// - A word that reads as a value in a category's notation (ValueNotation.h)
//   also matches every record of that category with that value code: "4k7",
//   "4K7", "4.7k", "4700" and "4700R" find the same resistors, "2n2" and
//   "2.2nF" the capacitors of 2n20. The value's
//   display text is not searched as text, so "4K7" does not find 14K7.
//
// Thread safety: a TSearchQuery and a built TSearchIndex are immutable; any
// number of threads may use them at once. Building a query or an index changes
// no shared state (the value codec's error code is per thread and is restored).

#include "store/Records.h"
#include "store/ValueCodec.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TRecordList;

// Text folded for matching: `bytes` composed (NFC) and fully case-folded.
// Bytes that are no valid UTF-8 are first read as Windows-1252.
std::string FoldForSearch(std::string_view bytes);

class TSearchQuery
{
public:
    struct TWord
    {
        std::string Folded;
        // The value code the word stands for in each notation, where the codec accepts it.
        std::array<std::optional<int16_t>, NotationCount> Codes;
    };

    explicit TSearchQuery(std::string_view text);
    // The word searchers point into the words: a query is not copied.
    TSearchQuery(const TSearchQuery&) = delete;
    TSearchQuery& operator=(const TSearchQuery&) = delete;

    bool Empty() const { return m_words.empty(); }
    const std::vector<TWord>& Words() const { return m_words; }

    // How the words were read as values, for a search that found nothing:
    // "4.7k as 4K70 ohm; 1m as 1M ohm or 1m farad" ("" when none was).
    std::string ValueReadings() const;

    // Where word `word` first occurs in `folded`, or std::string_view::npos.
    size_t Find(size_t word, std::string_view folded) const;
    bool Occurs(size_t word, std::string_view folded) const
    {
        return Find(word, folded) != std::string_view::npos;
    }
    // Where word `word` first occurs in the `n` bytes at `from`, or nullptr:
    // one long scan, as Match makes for the first word.
    const char* Scan(size_t word, const char* from, size_t n) const;

private:
    using TSearcher = std::boyer_moore_horspool_searcher<const char*>;
    std::vector<TWord> m_words;
    // One per word, built once: a query scans megabytes and every call counts.
    std::vector<TSearcher> m_searchers;
    // For each word, where its last byte that is no ASCII lies (npos: none).
    // Such a byte is rare in stored texts: a scan looks for it alone.
    std::vector<size_t> m_rare;
};

// The folded texts of one category's records, in the list's order, taken
// once so that each query only scans them. What a result shows of a record
// (its key, its text on one line) is built from them when it is asked for:
// an ASCII text is its folded bytes with the letters that were capitals
// raised again, and only the few records with other texts keep their shown
// texts apart.
class TSearchIndex
{
public:
    // Reads every record of `list` (through one adapter, SearchRecordAt in the
    // .cpp). `incomplete`: the records come from a file that could not be read
    // in full.
    TSearchIndex(uint8_t category, const TRecordList& list, bool incomplete);
    // The index of `count` records of a data file of `category`, read straight
    // from the bytes behind the file's header (`begin` to `end`), without a
    // list; nullptr unless the bytes are exactly `count` sound records in
    // strictly ascending key order, 1 to the list's capacity of them (as the
    // list's load takes them: see TTakeRecords in RecordList.h), since only then
    // are they what a list of the file holds, and in its order.
    static std::unique_ptr<TSearchIndex> OfFileRecords(uint8_t category, int count,
                                                       const char* begin, const char* end);
    // Before the index is shared: its records come from a file that could not
    // be read in full.
    void SetIncomplete(bool incomplete) { m_incomplete = incomplete; }

    uint8_t Category() const { return m_category; }
    int Count() const { return static_cast<int>(m_starts.size()); }
    bool Incomplete() const { return m_incomplete; }

    // Where in a record's folded texts the first word was found, for
    // ShownText; Unknown when the record matched by its value.
    static constexpr uint16_t Unknown = 0xFFFF;

    // Appends the positions of the records that `query` matches, ascending,
    // and, with `firstAt`, for each where its first word occurs.
    // Returns false, with `records` partly filled, once `cancel` is set.
    bool Match(const TSearchQuery& query, std::vector<int>& records,
               const std::atomic<bool>* cancel = nullptr,
               std::vector<uint16_t>* firstAt = nullptr) const;
    // The same, handing each record and where its first word occurs to `found`.
    template <typename Found>
    bool MatchEach(const TSearchQuery& query, Found found,
                   const std::atomic<bool>* cancel = nullptr) const;

    // Every record's folded texts back to back, each text followed by a line
    // feed: what Match scans.
    std::string_view FoldedTexts() const { return m_folded.View(); }

    // The record's key as the category shows it (UTF-8; value kinds in the
    // category's notation).
    std::string Key(int record) const;
    // The key as stored: the key text's bytes (kinds 1, 3, 6, 7; empty for the
    // value kinds), for TRecordList::FindKey.
    std::string KeyBytes(int record) const;
    // The value code (kinds 2, 4, 5; 0 for the others), for TRecordList::FindKey.
    int16_t Value(int record) const;
    int16_t Amount(int record) const;

    // The text a result shows: the first of notes, description and file name
    // in which a word of `query` occurs, else the first of them that is not
    // empty; UTF-8 on one line (control characters are blanks). No field when
    // the record's kind has none of them or all are empty.
    // `firstAt` (from Match) spares looking for the first word again.
    std::pair<std::optional<Field>, std::string> ShownText(int record, const TSearchQuery& query,
                                                           uint16_t firstAt = Unknown) const;

private:
    // The notes, description and file name, in that order.
    static constexpr std::array<Field, 3> ShownFields = {Field::Notes, Field::Description,
                                                         Field::Filename};
    // The shown texts of a record kept apart, back to back in m_apart from At:
    // the key as shown, the key as stored, and the lines of ShownFields.
    enum : size_t { KeyLine, KeyStored, FirstLine, ShownCount = FirstLine + ShownFields.size() };
    struct TApart
    {
        uint32_t Record = 0;
        uint32_t At = 0;
        std::array<uint16_t, ShownCount> Length{};
    };

    // Bytes appended without being set first, in one block that doubles as it
    // fills: an index is written once, a few hundred kilobytes at a time.
    class TTextBuffer
    {
    public:
        size_t Size() const { return m_size; }
        std::string_view View() const { return {m_bytes.get(), m_size}; }
        const char* Data() const { return m_bytes.get(); }
        char* Data() { return m_bytes.get(); }
        void Reserve(size_t capacity);
        // Room for `n` more bytes, which the caller writes, at the end.
        char* Extend(size_t n)
        {
            if (m_capacity - m_size < n)
                Reserve(std::max(m_size + n, 2 * m_capacity));
            char* at = m_bytes.get() + m_size;
            m_size += n;
            return at;
        }
        void Append(std::string_view bytes)
        {
            if (!bytes.empty())
                std::memcpy(Extend(bytes.size()), bytes.data(), bytes.size());
        }
        void Append(char c) { *Extend(1) = c; }
        void Truncate(size_t size) { m_size = std::min(size, m_size); }

    private:
        struct TFree
        {
            void operator()(char* bytes) const;
        };
        std::unique_ptr<char[], TFree> m_bytes;
        size_t m_size = 0;
        size_t m_capacity = 0;
    };

    // The pieces of a record's folded texts, from its start: one for each of
    // the kind's text fields in file order (the wattage captions follow them).
    struct TPieces
    {
        std::array<uint32_t, 4> From{};
        std::array<uint32_t, 4> Length{};
    };
    TPieces PiecesOf(size_t record) const;
    std::string_view FoldedOf(size_t record) const;
    // Folded text `length` bytes long at `at` with its capitals raised again.
    std::string Raised(size_t at, size_t length) const;
    const TApart* ApartOf(size_t record) const;
    std::string ApartText(const TApart& apart, size_t item) const;
    // What record `record` shows as `item` (KeyLine, KeyStored or a line).
    std::string ShownItem(size_t record, const TPieces& pieces, size_t item) const;
    bool OtherWordsMatch(size_t record, const TSearchQuery& query) const;
    // An empty index of the category's kind.
    TSearchIndex(uint8_t category, uint8_t kind, bool incomplete);
    void ReserveFor(size_t count, size_t textBytes);
    // Appends the record whose bytes begin at `at` (the bytes end at `end`) and
    // returns where it ends; `key` becomes its key field's bytes. With Check,
    // nullptr when the bytes hold no sound record there.
    template <bool Check>
    const char* Append(const char* at, const char* end, std::string_view& key);
    // `fields`: the record's fields' bytes, texts without their zero.
    void KeepApart(const std::array<std::string_view, 4>& fields, uint32_t index);

    uint8_t m_category;
    uint8_t m_kind;
    int8_t m_notation;
    bool m_incomplete;
    // What the index takes from each field of the kind, in file order.
    enum class TUse : uint8_t { None, Text, Value, Amount, Wattage };
    struct TFieldUse
    {
        TUse Use = TUse::None;
        uint8_t Slot = NoSlot;  // in ShownFields
        uint8_t Piece = NoSlot; // among the record's folded texts
        uint16_t Capacity = 0;  // a text's bytes with its zero at most
    };
    static constexpr uint8_t NoSlot = 0xFF;
    const TKindInfo* m_info;
    std::array<TFieldUse, 4> m_uses{};
    uint8_t m_pieces = 0;
    // Which piece each of ShownFields is (NoSlot: the kind has no such field).
    std::array<uint8_t, ShownFields.size()> m_slotPiece{};
    // Every record's folded texts back to back, each followed by a line feed,
    // which no text holds (control characters are folded to blanks, and no
    // word holds one): a match never spans two texts.
    TTextBuffer m_folded;
    // A bit for each byte of m_folded: set where an ASCII text had a capital.
    std::vector<uint64_t> m_capitals;
    // The records whose shown texts are no ASCII on one line, in order.
    std::vector<TApart> m_apart;
    TTextBuffer m_apartTexts;
    // Where each record's folded texts begin in m_folded (they end where the
    // next record's begin), its value code (0 for the text kinds) and amount.
    // The scan reads only the starts and values, which it walks or halves on
    // every keystroke: kept apart, they stay in the cache.
    std::vector<uint32_t> m_starts;
    std::vector<int16_t> m_values;
    std::vector<int16_t> m_amounts;
};

template <typename Found>
bool TSearchIndex::MatchEach(const TSearchQuery& query, Found found,
                             const std::atomic<bool>* cancel) const
{
    if (query.Empty() || m_starts.empty())
        return true;
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };

    // The first word scans all texts at once; a hit is mapped to its record and
    // the scan goes on behind that record. Records with the first word's value
    // code come in between, in order. The other words test only those records.
    const TSearchQuery::TWord& first = query.Words().front();
    const auto notation = static_cast<unsigned char>(m_notation);
    const bool byCode = m_notation >= 0 && first.Codes[notation];
    const int16_t code = byCode ? *first.Codes[notation] : int16_t{0};
    const size_t count = m_starts.size();
    size_t byValue = 0; // the records before it have been tested for the code
    auto valuesBefore = [&](size_t end) {
        if (byCode)
            for (; byValue < end; ++byValue)
                if (m_values[byValue] == code && OtherWordsMatch(byValue, query))
                    found(static_cast<uint32_t>(byValue), Unknown);
        byValue = std::max(byValue, end);
    };

    const std::string_view folded = m_folded.View();
    size_t r = 0;
    for (size_t from = 0, hits = 1; from < folded.size(); ++hits) {
        const char* const hit = query.Scan(0, folded.data() + from, folded.size() - from);
        if (!hit)
            break;
        const auto at = static_cast<size_t>(hit - folded.data());
        // The hit's record: a few steps when hits are dense, else a binary search.
        for (int step = 0; step < 4 && r + 1 < count && m_starts[r + 1] <= at; ++step)
            ++r;
        if (r + 1 < count && m_starts[r + 1] <= at)
            r = static_cast<size_t>(
                    std::upper_bound(m_starts.begin() + static_cast<std::ptrdiff_t>(r) + 1,
                                     m_starts.end(), at) -
                    m_starts.begin()) -
                1;
        valuesBefore(r);
        byValue = r + 1;
        if (OtherWordsMatch(r, query))
            found(static_cast<uint32_t>(r),
                  static_cast<uint16_t>(std::min<size_t>(at - m_starts[r], Unknown)));
        from = r + 1 < count ? m_starts[r + 1] : folded.size();
        if (hits % 1024 == 0 && cancelled())
            return false;
    }
    if (byCode && cancelled())
        return false;
    valuesBefore(count);
    return true;
}
