// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/SearchIndex.h"

#include "store/Categories.h"
#include "store/Messages.h"
#include "store/RecordList.h"
#include "store/TextBytes.h"
#include "store/ValueNotation.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {
constexpr uint64_t EveryByte(unsigned char b)
{
    return 0x0101010101010101ull * b;
}
constexpr uint64_t HighBits = EveryByte(0x80);

uint64_t Load8(const char* at)
{
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void Store8(char* at, uint64_t word)
{
    std::memcpy(at, &word, sizeof word);
}

// Eight ASCII bytes with A..Z turned into a..z. (Each byte plus 0x3F reaches
// 0x80 from 'A' on, plus 0x25 from '[' on; no byte carries into the next.)
uint64_t LowerAscii8(uint64_t word)
{
    const uint64_t upper = (word + EveryByte(0x3F)) & ~(word + EveryByte(0x25)) & HighBits;
    return word | upper >> 2;
}

// Eight ASCII bytes that hold no C0 control and no DEL.
bool Printable8(uint64_t word)
{
    const uint64_t control = ~(word + EveryByte(0x60)) & HighBits;
    const uint64_t del = word ^ EveryByte(0x7F);
    return control == 0 && ((del - EveryByte(0x01)) & ~del & HighBits) == 0;
}

char LowerAsciiByte(unsigned char c)
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// An ASCII byte on a line: C0 controls and DEL are blanks.
char LineByte(unsigned char c)
{
    return c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
}

uint64_t LineAscii8(uint64_t word)
{
    if (Printable8(word))
        return word;
    char bytes[8];
    Store8(bytes, word);
    for (char& c : bytes)
        c = LineByte(static_cast<unsigned char>(c));
    return Load8(bytes);
}

// Hands the `n` bytes at `text` to `eight` (offset, word) eight at a time and
// the rest to `one` (offset, byte); false, once they are partly handed over,
// when one of them is no ASCII byte. Eight bytes a step: most stored texts are
// ASCII, and an index folds megabytes of them.
template <typename Eight, typename One>
bool EachAscii(const char* text, size_t n, Eight eight, One one)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t word = Load8(text + i);
        if (word & HighBits)
            return false;
        eight(i, word);
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            return false;
        one(i, c);
    }
    return true;
}

// Writes the `n` bytes at `text` to `out` with A..Z lowered; false when one
// of them is no ASCII byte.
bool LowerAscii(const char* text, size_t n, char* out)
{
    return EachAscii(
        text, n, [out](size_t i, uint64_t word) { Store8(out + i, LowerAscii8(word)); },
        [out](size_t i, unsigned char c) { out[i] = LowerAsciiByte(c); });
}

// The `n` bytes at `text` folded to `folded` (see LowerAscii) and as a line to
// `line` in one pass; false when one of them is no ASCII byte.
bool FoldAndLineAscii(const char* text, size_t n, char* folded, char* line)
{
    return EachAscii(
        text, n,
        [folded, line](size_t i, uint64_t word) {
            Store8(folded + i, LowerAscii8(word));
            Store8(line + i, LineAscii8(word));
        },
        [folded, line](size_t i, unsigned char c) {
            folded[i] = LowerAsciiByte(c);
            line[i] = LineByte(c);
        });
}

bool IsAscii(unsigned char c)
{
    return c < 0x80;
}

// Appends the full Unicode fold of valid UTF-8 `text`.
template <typename Buffer> void AppendUnicodeFold(Buffer& out, std::string_view text)
{
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
        static_cast<utf8proc_ssize_t>(text.size()), &folded,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    if (length < 0) {
        // Only an allocation can fail here: the text is valid UTF-8 by now.
        throw std::bad_alloc();
    }
    out.Append(
        std::string_view(reinterpret_cast<const char*>(folded), static_cast<size_t>(length)));
    std::free(folded);
}

// Appends `ascii` with A..Z lowered.
template <typename Buffer> void AppendLowerAscii(Buffer& out, std::string_view ascii)
{
    LowerAscii(ascii.data(), ascii.size(), out.Extend(ascii.size()));
}

// Appends valid UTF-8 `text` folded. Only the runs of non-ASCII characters,
// each with the ASCII character before it, take the Unicode path: an ASCII
// character never combines with what follows it unless that is a combining
// mark (no ASCII character is one), so cutting the text before every ASCII
// character changes neither composition nor folding.
template <typename Buffer> void AppendFoldedUtf8(Buffer& out, std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t run = i;
        while (run < text.size() && IsAscii(static_cast<unsigned char>(text[run])))
            ++run;
        if (run == text.size()) {
            AppendLowerAscii(out, text.substr(i));
            break;
        }
        const size_t begin = run > i ? run - 1 : run; // the base a mark may attach to
        size_t end = run;
        while (end < text.size() && !IsAscii(static_cast<unsigned char>(text[end])))
            ++end;
        AppendLowerAscii(out, text.substr(i, begin - i));
        AppendUnicodeFold(out, text.substr(begin, end - begin));
        i = end;
    }
}

// Appends `bytes` (no ASCII text: FoldAndLineAscii and LowerAscii take those)
// folded (see FoldForSearch).
template <typename Buffer> void AppendFoldedUnicode(Buffer& out, std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        AppendFoldedUtf8(out, bytes);
    else
        AppendFoldedUtf8(out, StoredTextToUtf8(bytes));
}

// Appends `bytes` (no ASCII text) as UTF-8 on one line: C0 controls, DEL and
// C1 controls become a blank each.
template <typename Buffer> void AppendUnicodeLine(Buffer& out, std::string_view bytes)
{
    const std::string text = StoredTextToUtf8(bytes);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) {
            out.Append(' ');
        } else if (b == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out.Append(' '); // U+0080..U+009F
            ++i;
        } else {
            out.Append(text[i]);
        }
    }
}

uint32_t Offset32(size_t offset)
{
    if (offset > std::numeric_limits<uint32_t>::max())
        throw std::length_error("search index too large");
    return static_cast<uint32_t>(offset);
}

uint16_t Length16(size_t length)
{
    if (length > std::numeric_limits<uint16_t>::max())
        throw std::length_error("search index record too large");
    return static_cast<uint16_t>(length);
}

bool IsWordBreak(char c)
{
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
}

// The wattage captions folded, each with its line feed.
const std::array<std::string, WattageCaptions.size()>& FoldedWattageCaptions()
{
    static const auto captions = [] {
        std::array<std::string, WattageCaptions.size()> folded;
        for (size_t bit = 0; bit < folded.size(); ++bit)
            folded[bit] = FoldForSearch(WattageCaptions[bit]) + '\n';
        return folded;
    }();
    return captions;
}

} // namespace

std::string FoldForSearch(std::string_view bytes)
{
    std::string folded(bytes.size(), '\0');
    if (LowerAscii(bytes.data(), bytes.size(), folded.data()))
        return folded;
    // The index's appends, into a string.
    struct TOut
    {
        std::string& Text;
        void Append(std::string_view more) { Text += more; }
        void Append(char c) { Text += c; }
        char* Extend(size_t n)
        {
            Text.resize(Text.size() + n);
            return Text.data() + Text.size() - n;
        }
    };
    folded.clear();
    TOut out{folded};
    AppendFoldedUnicode(out, bytes);
    return folded;
}

// --- the query -------------------------------------------------------------------

TSearchQuery::TSearchQuery(std::string_view text)
{
    // The codec keeps its verdict per thread; a search is no value entry.
    const TMessage valueError = ValueError;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsWordBreak(text[i]))
            ++i;
        const size_t begin = i;
        while (i < text.size() && !IsWordBreak(text[i]))
            ++i;
        if (i == begin)
            break;
        const std::string_view word = text.substr(begin, i - begin);
        TWord parsed;
        parsed.Folded = FoldForSearch(word);
        for (int notation = 0; notation < NotationCount; ++notation) {
            const TNotatedValue value = ParseValueNotation(word, notation);
            if (value.Ok)
                parsed.Codes[static_cast<size_t>(notation)] = value.Code;
        }
        m_words.push_back(std::move(parsed));
    }
    ValueError = valueError;
    m_searchers.reserve(m_words.size());
    for (const TWord& word : m_words)
        m_searchers.emplace_back(word.Folded.data(), word.Folded.data() + word.Folded.size());
}

std::string TSearchQuery::ValueReadings() const
{
    std::string readings;
    for (const TWord& word : m_words) {
        // Notations 0 and 1 read alike: one resistance, one capacitance at most.
        const auto& resistance = word.Codes[0];
        const auto& capacitance = word.Codes[NotationCount - 1];
        if (!resistance && !capacitance)
            continue;
        if (!readings.empty())
            readings += "; ";
        readings += word.Folded + " as ";
        if (resistance)
            readings += ValueCodeToStr(*resistance, 0) + " ohm";
        if (resistance && capacitance)
            readings += " or ";
        if (capacitance)
            readings += ValueCodeToStr(*capacitance, NotationCount - 1) + " farad";
    }
    return readings;
}

size_t TSearchQuery::Find(size_t word, std::string_view folded) const
{
    const char* const end = folded.data() + folded.size();
    const char* const at = m_searchers[word](folded.data(), end).first;
    return at == end ? std::string_view::npos : static_cast<size_t>(at - folded.data());
}

// --- the index -------------------------------------------------------------------

void TSearchIndex::TTextBuffer::Reserve(size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size > 0)
        std::memcpy(bytes.get(), m_bytes.get(), m_size);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
}

void TSearchIndex::TTextBuffer::ShrinkToFit()
{
    // A few per cent of room left costs less than copying the block again.
    if (m_capacity - m_size <= m_capacity / 16)
        return;
    auto bytes = std::make_unique_for_overwrite<char[]>(m_size);
    if (m_size > 0)
        std::memcpy(bytes.get(), m_bytes.get(), m_size);
    m_bytes = std::move(bytes);
    m_capacity = m_size;
}

TSearchIndex::TSearchIndex(uint8_t category, const TRecordList& list, bool incomplete)
    : m_category(category), m_kind(list.Kind()),
      m_notation(static_cast<int8_t>(CategoryNotation(category))), m_incomplete(incomplete),
      m_info(&KindInfo(m_kind))
{
    const TKindInfo& info = *m_info;
    // The shown texts in the order Append writes them: the key first (the
    // first field of every kind), then the lines as their fields come.
    uint8_t position = 0;
    m_shownOrder[KeyLine] = position++;
    m_shownOrder[KeyStored] = position++;
    for (size_t i = 0; i < info.FieldCount; ++i) {
        const Field field = info.FileFields[i];
        TFieldUse& use = m_uses[i];
        if (IsTextField(field)) {
            use.Use = TUse::Text;
            const auto shown = std::find(ShownFields.begin(), ShownFields.end(), field);
            if (shown != ShownFields.end()) {
                use.Slot = static_cast<uint8_t>(shown - ShownFields.begin());
                m_hasShown[use.Slot] = true;
                m_shownOrder[FirstLine + use.Slot] = position++;
            }
        } else {
            use.Use = field == Field::Value     ? TUse::Value
                      : field == Field::Amount  ? TUse::Amount
                      : field == Field::Wattage ? TUse::Wattage
                                                : TUse::None;
        }
    }
    for (size_t slot = 0; slot < ShownFields.size(); ++slot)
        if (!m_hasShown[slot])
            m_shownOrder[FirstLine + slot] = position++;

    const auto count = static_cast<size_t>(list.Count());
    // Room for what ASCII texts take, so that nothing is copied twice: every
    // text folded with its line feed (where its zero was), the wattage
    // captions, the shown lines and a second copy of the key.
    size_t bytes = 0;
    size_t keys = 0;
    for (size_t i = 0; i < count; ++i) {
        const TRecord& record = list.Items(static_cast<int>(i));
        bytes += record.Bytes().size();
        keys += record.KeyText().size();
    }
    m_rows.reserve(count);
    m_starts.reserve(count);
    m_values.reserve(count);
    m_folded.Reserve(bytes + (info.HasWattage() ? 8 * count : 0));
    m_shown.Reserve(bytes + keys + (info.KeyIsValue() ? 8 * count : 0));
    for (size_t i = 0; i < count; ++i)
        Append(list.Items(static_cast<int>(i)));
    m_folded.ShrinkToFit();
    m_shown.ShrinkToFit();
}

void TSearchIndex::Append(const TRecord& record)
{
    const TKindInfo& info = *m_info;
    const std::array<std::string_view, 4> fields = record.FieldBytes();
    TRow row;
    const uint32_t start = Offset32(m_folded.Size());
    int16_t value = 0;
    row.ShownAt = Offset32(m_shown.Size());
    auto shownSince = [this](size_t at) { return Length16(m_shown.Size() - at); };
    for (size_t i = 0; i < info.FieldCount; ++i) {
        const std::string_view bytes = fields[i];
        const TFieldUse use = m_uses[i];
        switch (use.Use) {
        case TUse::None:
            continue;
        case TUse::Value:
            value = static_cast<int16_t>(NumberOfBytes(bytes));
            if (i == 0) {
                const size_t at = m_shown.Size();
                m_shown.Append(ValueCodeToStr(value, m_notation));
                row.ShownLength[KeyLine] = shownSince(at);
            }
            continue;
        case TUse::Amount:
            row.Amount = static_cast<int16_t>(NumberOfBytes(bytes));
            continue;
        case TUse::Wattage:
            for (size_t bit = 0; bit < WattageCaptions.size(); ++bit)
                if (NumberOfBytes(bytes) & (1 << bit))
                    m_folded.Append(FoldedWattageCaptions()[bit]);
            continue;
        case TUse::Text:
            break;
        }
        const size_t foldedAt = m_folded.Size();
        const bool shown = i == 0 || use.Slot != NoSlot;
        if (!shown) {
            if (!LowerAscii(bytes.data(), bytes.size(), m_folded.Extend(bytes.size()))) {
                m_folded.Truncate(foldedAt);
                AppendFoldedUnicode(m_folded, bytes);
            }
        } else {
            const size_t shownAt = m_shown.Size();
            if (!FoldAndLineAscii(bytes.data(), bytes.size(), m_folded.Extend(bytes.size()),
                                  m_shown.Extend(bytes.size()))) {
                m_folded.Truncate(foldedAt);
                m_shown.Truncate(shownAt);
                AppendFoldedUnicode(m_folded, bytes);
                AppendUnicodeLine(m_shown, bytes);
            }
            if (i == 0) {
                row.ShownLength[KeyLine] = shownSince(shownAt);
                const size_t storedAt = m_shown.Size();
                m_shown.Append(bytes);
                row.ShownLength[KeyStored] = shownSince(storedAt);
            } else {
                row.ShownLength[FirstLine + use.Slot] = shownSince(shownAt);
                row.FoldedFrom[use.Slot] = Length16(foldedAt - start);
                row.FoldedLength[use.Slot] = Length16(m_folded.Size() - foldedAt);
            }
        }
        m_folded.Append('\n');
    }
    m_rows.push_back(row);
    m_starts.push_back(start);
    m_values.push_back(info.KeyIsText() ? int16_t{0} : value);
}

std::string_view TSearchIndex::FoldedOf(size_t record) const
{
    const size_t at = m_starts[record];
    const size_t end = record + 1 < m_starts.size() ? m_starts[record + 1] : m_folded.Size();
    return m_folded.View().substr(at, end - at);
}

std::string_view TSearchIndex::Shown(const TRow& row, size_t item) const
{
    size_t at = row.ShownAt;
    for (size_t i = 0; i < ShownCount; ++i)
        if (m_shownOrder[i] < m_shownOrder[item])
            at += row.ShownLength[i];
    return m_shown.View().substr(at, row.ShownLength[item]);
}

bool TSearchIndex::OtherWordsMatch(size_t record, const TSearchQuery& query) const
{
    for (size_t word = 1; word < query.Words().size(); ++word) {
        if (m_notation >= 0) {
            const auto& code = query.Words()[word].Codes[static_cast<unsigned char>(m_notation)];
            if (code && m_values[record] == *code)
                continue;
        }
        if (!query.Occurs(word, FoldedOf(record)))
            return false;
    }
    return true;
}

bool TSearchIndex::Match(const TSearchQuery& query, std::vector<int>& records,
                         const std::atomic<bool>* cancel, std::vector<uint16_t>* firstAt) const
{
    if (query.Empty() || m_rows.empty())
        return true;
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };

    // The first word scans all texts at once; a hit is mapped to its record and
    // the scan goes on behind that record. Records with the first word's value
    // code come in between, in order. The other words test only those records.
    const TSearchQuery::TWord& first = query.Words().front();
    const bool byCode = m_notation >= 0 && first.Codes[static_cast<unsigned char>(m_notation)];
    const int16_t code = byCode ? *first.Codes[static_cast<unsigned char>(m_notation)] : int16_t{0};
    size_t byValue = 0; // the records before it have been tested for the code
    auto valuesBefore = [&](size_t end) {
        if (byCode)
            for (; byValue < end; ++byValue)
                if (m_values[byValue] == code && OtherWordsMatch(byValue, query)) {
                    records.push_back(static_cast<int>(byValue));
                    if (firstAt)
                        firstAt->push_back(Unknown);
                }
        byValue = std::max(byValue, end);
    };
    auto rowStart = [this](size_t r) { return m_starts[r]; };

    const std::string_view folded = m_folded.View();
    size_t r = 0;
    for (size_t from = 0, hits = 1; from < folded.size(); ++hits) {
        // glibc's memmem is the faster for one long scan, the searcher for the
        // many short ones of the other words.
        const void* found = ::memmem(folded.data() + from, folded.size() - from,
                                     first.Folded.data(), first.Folded.size());
        if (!found)
            break;
        const auto at = static_cast<size_t>(static_cast<const char*>(found) - folded.data());
        // The hit's record: a few steps when hits are dense, else a binary search.
        for (int step = 0; step < 4 && r + 1 < m_rows.size() && rowStart(r + 1) <= at; ++step)
            ++r;
        if (r + 1 < m_starts.size() && rowStart(r + 1) <= at)
            r = static_cast<size_t>(
                    std::upper_bound(m_starts.begin() + static_cast<std::ptrdiff_t>(r) + 1,
                                     m_starts.end(), at) -
                    m_starts.begin()) -
                1;
        valuesBefore(r);
        byValue = r + 1;
        if (OtherWordsMatch(r, query)) {
            records.push_back(static_cast<int>(r));
            if (firstAt)
                firstAt->push_back(static_cast<uint16_t>(
                    std::min<size_t>(at - rowStart(r), Unknown))); // Unknown: never so far in
        }
        from = r + 1 < m_rows.size() ? rowStart(r + 1) : folded.size();
        if (hits % 1024 == 0 && cancelled())
            return false;
    }
    if (byCode && cancelled())
        return false;
    valuesBefore(m_rows.size());
    return true;
}

std::string_view TSearchIndex::Key(int record) const
{
    return Shown(m_rows.at(static_cast<size_t>(record)), KeyLine);
}

std::string_view TSearchIndex::KeyBytes(int record) const
{
    return Shown(m_rows.at(static_cast<size_t>(record)), KeyStored);
}

int16_t TSearchIndex::Value(int record) const
{
    return m_values.at(static_cast<size_t>(record));
}

int16_t TSearchIndex::Amount(int record) const
{
    return m_rows.at(static_cast<size_t>(record)).Amount;
}

std::pair<std::optional<Field>, std::string_view>
TSearchIndex::ShownText(int record, const TSearchQuery& query, uint16_t firstAt) const
{
    const auto r = static_cast<size_t>(record);
    const TRow& row = m_rows.at(r);
    // The slot the first word was first found in, if a shown one: the slots
    // before it in the file cannot hold that word, the slot itself does.
    size_t found = ShownFields.size();
    for (size_t slot = 0; slot < ShownFields.size() && firstAt != Unknown; ++slot)
        if (m_hasShown[slot] && firstAt >= row.FoldedFrom[slot] &&
            firstAt < row.FoldedFrom[slot] + row.FoldedLength[slot])
            found = slot;
    for (size_t slot = 0; slot < ShownFields.size(); ++slot) {
        if (!m_hasShown[slot])
            continue;
        if (slot == found)
            return {ShownFields[slot], Shown(row, FirstLine + slot)};
        const bool firstWordAbsent =
            found < ShownFields.size() && row.FoldedFrom[slot] < row.FoldedFrom[found];
        const std::string_view folded =
            m_folded.View().substr(m_starts[r] + row.FoldedFrom[slot], row.FoldedLength[slot]);
        for (size_t word = firstWordAbsent ? 1 : 0; word < query.Words().size(); ++word)
            if (query.Occurs(word, folded))
                return {ShownFields[slot], Shown(row, FirstLine + slot)};
    }
    for (size_t slot = 0; slot < ShownFields.size(); ++slot)
        if (m_hasShown[slot] && row.ShownLength[FirstLine + slot] > 0)
            return {ShownFields[slot], Shown(row, FirstLine + slot)};
    return {std::nullopt, {}};
}
