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

private:
    using TSearcher = std::boyer_moore_horspool_searcher<const char*>;
    std::vector<TWord> m_words;
    // One per word, built once: a query scans megabytes and every call counts.
    std::vector<TSearcher> m_searchers;
};

// The folded and the displayable texts of one category's records, in the
// list's order, taken once so that each query only scans them.
class TSearchIndex
{
public:
    // Reads every record of `list` (through one adapter, SearchRecordAt in the
    // .cpp). `incomplete`: the records come from a file that could not be read
    // in full.
    TSearchIndex(uint8_t category, const TRecordList& list, bool incomplete);

    uint8_t Category() const { return m_category; }
    int Count() const { return static_cast<int>(m_rows.size()); }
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

    // Every record's folded texts back to back, each text followed by a line
    // feed: what Match scans.
    std::string_view FoldedTexts() const { return m_folded.View(); }

    // The record's key as the category shows it (UTF-8; value kinds in the
    // category's notation).
    std::string_view Key(int record) const;
    // The key as stored: the key text's bytes (kinds 1, 3, 6, 7; empty for the
    // value kinds), for TRecordList::FindKey.
    std::string_view KeyBytes(int record) const;
    // The value code (kinds 2, 4, 5; 0 for the others), for TRecordList::FindKey.
    int16_t Value(int record) const;
    int16_t Amount(int record) const;

    // The text a result shows: the first of notes, description and file name
    // in which a word of `query` occurs, else the first of them that is not
    // empty; UTF-8 on one line (control characters are blanks). No field when
    // the record's kind has none of them or all are empty.
    // `firstAt` (from Match) spares looking for the first word again.
    std::pair<std::optional<Field>, std::string_view>
    ShownText(int record, const TSearchQuery& query, uint16_t firstAt = Unknown) const;

private:
    // The notes, description and file name, in that order.
    static constexpr std::array<Field, 3> ShownFields = {Field::Notes, Field::Description,
                                                         Field::Filename};
    // A row's texts in m_shown, back to back from ShownAt in the order their
    // fields lie in the file (m_shownOrder): the key as shown, the key as
    // stored, and the lines of ShownFields.
    enum : size_t { KeyLine, KeyStored, FirstLine, ShownCount = FirstLine + ShownFields.size() };
    // What a result shows of a record. The scan reads only m_starts and
    // m_values, which it walks or halves on every keystroke: kept apart, they
    // stay in the cache.
    struct TRow
    {
        uint32_t ShownAt = 0;
        std::array<uint16_t, ShownCount> ShownLength{};
        // The folded ShownFields, from the record's start in m_folded.
        std::array<uint16_t, ShownFields.size()> FoldedFrom{};
        std::array<uint16_t, ShownFields.size()> FoldedLength{};
        int16_t Amount = 0;
    };

    // Bytes appended without being set first, in one block that doubles as it
    // fills: an index is written once, a few megabytes at a time.
    class TTextBuffer
    {
    public:
        size_t Size() const { return m_size; }
        std::string_view View() const { return {m_bytes.get(), m_size}; }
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
        void ShrinkToFit();

    private:
        std::unique_ptr<char[]> m_bytes;
        size_t m_size = 0;
        size_t m_capacity = 0;
    };

    std::string_view FoldedOf(size_t record) const;
    std::string_view Shown(const TRow& row, size_t item) const;
    bool OtherWordsMatch(size_t record, const TSearchQuery& query) const;
    void Append(const TRecord& record);

    uint8_t m_category;
    uint8_t m_kind;
    int8_t m_notation;
    bool m_incomplete;
    // What the index takes from each field of the kind, in file order.
    enum class TUse : uint8_t { None, Text, Value, Amount, Wattage };
    struct TFieldUse
    {
        TUse Use = TUse::None;
        uint8_t Slot = NoSlot; // in ShownFields
    };
    static constexpr uint8_t NoSlot = 0xFF;
    const TKindInfo* m_info;
    std::array<TFieldUse, 4> m_uses{};
    // Which of ShownFields the kind has.
    std::array<bool, ShownFields.size()> m_hasShown{};
    // Where each of a row's shown texts stands among them.
    std::array<uint8_t, ShownCount> m_shownOrder{};
    // Every record's folded texts back to back, each followed by a line feed,
    // which no word holds: a match never spans two texts.
    TTextBuffer m_folded;
    TTextBuffer m_shown;
    std::vector<TRow> m_rows;
    // Where each record's folded texts begin in m_folded (they end where the
    // next record's begin), and its value code (0 for the text kinds).
    std::vector<uint32_t> m_starts;
    std::vector<int16_t> m_values;
};
