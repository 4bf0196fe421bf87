// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/SearchIndex.h"

#include "store/Categories.h"
#include "store/Messages.h"
#include "store/RecordList.h"
#include "store/TextBytes.h"
#include "store/ValueNotation.h"

#include <utf8proc.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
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
// The high bit of each of eight ASCII bytes that is one of A..Z.
uint64_t CapitalBits8(uint64_t word)
{
    return (word + EveryByte(0x3F)) & ~(word + EveryByte(0x25)) & HighBits;
}

uint64_t LowerAscii8(uint64_t word)
{
    return word | CapitalBits8(word) >> 2;
}

char LowerAsciiByte(unsigned char c)
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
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

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Bit `at` onwards of `bits` (a bit a byte of folded text) ORed with `set`,
// sixteen bits at most.
void SetBits(uint64_t* bits, size_t at, uint64_t set)
{
    if (set == 0)
        return;
    const size_t shift = at % 64;
    bits[at / 64] |= set << shift;
    if (shift > 48)
        bits[at / 64 + 1] |= set >> (64 - shift);
}

void ClearBits(uint64_t* bits, size_t at, size_t n)
{
    for (size_t i = at; i < at + n;) {
        const size_t shift = i % 64;
        const size_t take = std::min<size_t>(64 - shift, at + n - i);
        const uint64_t mask = take == 64 ? ~uint64_t{0} : ((uint64_t{1} << take) - 1) << shift;
        bits[i / 64] &= ~mask;
        i += take;
    }
}

// The high bit of each of eight ASCII bytes that is a C0 control or DEL (and
// perhaps of bytes above a DEL, which a caller looks at one by one anyway).
uint64_t ControlBits8(uint64_t word)
{
    const uint64_t del = word ^ EveryByte(0x7F);
    return (~(word + EveryByte(0x60)) | ((del - EveryByte(0x01)) & ~del)) & HighBits;
}

constexpr size_t NotAscii = std::numeric_limits<size_t>::max();

// Folds the text at `text`, which ends at its zero byte (or at `end`), to
// `out` as the index keeps it: A..Z lowered, control characters blanks. Sets
// the bit of each capital in `capitals` from bit `at` on, and `controls` when
// there was a control character. Returns the text's length, or NotAscii, once
// partly written, when it holds a byte that is no ASCII. Eight bytes a step,
// finding the zero on the way: most stored texts are ASCII, and an index folds
// megabytes of them. `out` has room for the text and eight bytes more.
size_t FoldZeroEnded(const char* text, const char* end, char* out, uint64_t* capitals, size_t at,
                     bool& controls)
{
    const auto n = static_cast<size_t>(end - text);
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step where the machine has the instructions for it.
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i del = _mm_set1_epi8(0x7F);
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // A - 'A' below 26 (unsigned), taken signed: capitals only.
        const __m128i capital =
            _mm_cmplt_epi8(_mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>('A' ^ 0x80))),
                           _mm_set1_epi8(static_cast<char>(-128 + 26)));
        __m128i folded = _mm_or_si128(bytes, _mm_and_si128(capital, _mm_set1_epi8(0x20)));
        // Below a blank, taken signed: a control character (the zero among
        // them) or a byte that is no ASCII. Most steps have none and no DEL.
        const __m128i control =
            _mm_or_si128(_mm_cmplt_epi8(bytes, space), _mm_cmpeq_epi8(bytes, del));
        const auto odd = static_cast<unsigned>(_mm_movemask_epi8(control));
        const auto capitalBits = static_cast<unsigned>(_mm_movemask_epi8(capital));
        if (odd == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), folded);
            SetBits(capitals, at + i, capitalBits);
            continue;
        }
        const auto zeros =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        const unsigned valid = zeros ? static_cast<unsigned>(std::countr_zero(zeros)) : 16;
        const unsigned keep = (1u << valid) - 1;
        if (static_cast<unsigned>(_mm_movemask_epi8(bytes)) & keep)
            return NotAscii;
        if (odd & keep) {
            controls = true;
            folded = _mm_or_si128(_mm_and_si128(control, space), _mm_andnot_si128(control, folded));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), folded);
        SetBits(capitals, at + i, capitalBits & keep);
        if (valid < 16)
            return i + valid;
    }
#endif
    for (;; i += 8) {
        uint64_t word = 0;
        if (i + 8 <= n) {
            word = Load8(text + i);
        } else {
            char last[8] = {}; // zeros behind the record's last bytes
            std::memcpy(last, text + i, n - i);
            word = Load8(last);
        }
        const uint64_t zero = (word - EveryByte(0x01)) & ~word & HighBits;
        const size_t valid = zero ? static_cast<size_t>(std::countr_zero(zero)) / 8 : 8;
        const uint64_t keep = valid < 8 ? (uint64_t{1} << (8 * valid)) - 1 : ~uint64_t{0};
        word &= keep;
        if (word & HighBits)
            return NotAscii;
        const uint64_t upper = CapitalBits8(word);
        uint64_t folded = word | upper >> 2;
        if (ControlBits8(word) & keep) {
            char bytes[8];
            Store8(bytes, folded);
            for (size_t k = 0; k < valid; ++k)
                if (IsControl(static_cast<unsigned char>(bytes[k]))) {
                    bytes[k] = ' ';
                    controls = true;
                }
            folded = Load8(bytes);
        }
        Store8(out + i, folded);
        if (upper != 0)
            SetBits(capitals, at + i,
                    ((upper >> 7) * 0x0102040810204080ull) >> 56); // byte k to bit k
        if (valid < 8)
            return i + valid;
    }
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

// Appends `run`, an ASCII character perhaps and then characters that are no
// ASCII, folded, when all of those are Latin-1 letters (U+00C0..U+00FF, the
// accented letters of most stored texts); false, with nothing appended,
// otherwise. Such a letter is composed already, composes with nothing but a
// mark (which would be part of the run) and folds to its small letter, or, for
// "ß", to "ss".
template <typename Buffer> bool AppendLatinLettersFolded(Buffer& out, std::string_view run)
{
    const size_t first = !run.empty() && IsAscii(static_cast<unsigned char>(run[0])) ? 1 : 0;
    if ((run.size() - first) % 2 != 0)
        return false;
    for (size_t k = first; k < run.size(); k += 2)
        if (run[k] != '\xC3')
            return false;
    if (first)
        out.Append(LowerAsciiByte(static_cast<unsigned char>(run[0])));
    for (size_t k = first; k < run.size(); k += 2) {
        const auto c = static_cast<unsigned char>(run[k + 1]);
        if (c == 0x9F) {
            out.Append("ss");
            continue;
        }
        const bool capital = c <= 0x9E && c != 0x97; // À..Þ, not ×
        out.Append('\xC3');
        out.Append(static_cast<char>(capital ? c + 0x20 : c));
    }
    return true;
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
        if (!AppendLatinLettersFolded(out, text.substr(begin, end - begin)))
            AppendUnicodeFold(out, text.substr(begin, end - begin));
        i = end;
    }
}

// Appends `bytes` (no ASCII text: FoldZeroEnded and LowerAscii take those)
// folded (see FoldForSearch).
template <typename Buffer> void AppendFoldedUnicode(Buffer& out, std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        AppendFoldedUtf8(out, bytes);
    else
        AppendFoldedUtf8(out, StoredTextToUtf8(bytes));
}

// Appends `bytes` as UTF-8 on one line: C0 controls, DEL and C1 controls
// become a blank each.
template <typename Buffer> void AppendUnicodeLine(Buffer& out, std::string_view bytes)
{
    const std::string text = StoredTextToUtf8(bytes);
    // A line is never longer than its text.
    const size_t start = out.Size();
    char* const line = out.Extend(text.size());
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) {
            line[n++] = ' ';
        } else if (b == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            line[n++] = ' '; // U+0080..U+009F
            ++i;
        } else {
            line[n++] = text[i];
        }
    }
    out.Truncate(start + n);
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

// Where ASCII `word` (not empty) first occurs in the `n` bytes at `from`, or
// nullptr. Sixteen places a step are tested for the word's first and last
// byte at once, and only where both stand is the rest compared: a word's two
// ends seldom stand at the right distance, so a long scan costs little more
// than reading the texts once. The rest, shorter than a step, goes to memmem.
const char* ScanAscii(const char* from, size_t n, std::string_view word)
{
    const size_t m = word.size();
    if (m == 1)
        return static_cast<const char*>(std::memchr(from, word[0], n));
    size_t i = 0;
#if defined(__SSE2__)
    {
        const __m128i first = _mm_set1_epi8(word[0]);
        const __m128i last = _mm_set1_epi8(word[m - 1]);
        for (; i + (m - 1) + 16 <= n; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + m - 1));
            auto both = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            for (; both != 0; both &= both - 1) {
                const char* const at = from + i + static_cast<unsigned>(std::countr_zero(both));
                if (std::memcmp(at + 1, word.data() + 1, m - 2) == 0)
                    return at;
            }
        }
    }
#endif
    return static_cast<const char*>(::memmem(from + i, n - i, word.data(), m));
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
    for (const TWord& word : m_words) {
        m_searchers.emplace_back(word.Folded.data(), word.Folded.data() + word.Folded.size());
        size_t rare = std::string::npos;
        for (size_t i = 0; i < word.Folded.size(); ++i)
            if (!IsAscii(static_cast<unsigned char>(word.Folded[i])))
                rare = i;
        m_rare.push_back(rare);
    }
}

const char* TSearchQuery::Scan(size_t word, const char* from, size_t n) const
{
    const std::string& folded = m_words[word].Folded;
    const size_t rare = m_rare[word];
    if (rare == std::string::npos)
        return ScanAscii(from, n, folded);
    // What memmem spends on a word with such a byte grows with where each scan
    // begins (one that goes on behind the record it found paid up to half as
    // much again); memchr finds the rare byte at its full speed wherever.
    if (n < folded.size())
        return nullptr;
    const char* const lastBegin = from + (n - folded.size());
    const char* at = from + rare;
    while (at <= lastBegin + rare) {
        const auto* hit = static_cast<const char*>(
            std::memchr(at, folded[rare], static_cast<size_t>(lastBegin + rare - at) + 1));
        if (!hit)
            return nullptr;
        const char* const begin = hit - rare;
        if (std::memcmp(begin, folded.data(), folded.size()) == 0)
            return begin;
        at = hit + 1;
    }
    return nullptr;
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

void TSearchIndex::TTextBuffer::TFree::operator()(char* bytes) const
{
    std::free(bytes);
}

void TSearchIndex::TTextBuffer::Reserve(size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    // realloc: a block of its own pages grows without a copy.
    auto* bytes = static_cast<char*>(std::realloc(m_bytes.get(), capacity));
    if (!bytes)
        throw std::bad_alloc();
    (void)m_bytes.release();
    m_bytes.reset(bytes);
    m_capacity = capacity;
}

TSearchIndex::TSearchIndex(uint8_t category, uint8_t kind, bool incomplete)
    : m_category(category), m_kind(kind),
      m_notation(static_cast<int8_t>(CategoryNotation(category))), m_incomplete(incomplete),
      m_info(&KindInfo(m_kind))
{
    const TKindInfo& info = *m_info;
    m_slotPiece.fill(NoSlot);
    for (size_t i = 0; i < info.FieldCount; ++i) {
        const Field field = info.FileFields[i];
        TFieldUse& use = m_uses[i];
        if (IsTextField(field)) {
            use.Use = TUse::Text;
            use.Piece = m_pieces++;
            use.Capacity = static_cast<uint16_t>(TextCapacity(field));
            const auto shown = std::find(ShownFields.begin(), ShownFields.end(), field);
            if (shown != ShownFields.end()) {
                use.Slot = static_cast<uint8_t>(shown - ShownFields.begin());
                m_slotPiece[use.Slot] = use.Piece;
            }
        } else {
            use.Use = field == Field::Value     ? TUse::Value
                      : field == Field::Amount  ? TUse::Amount
                      : field == Field::Wattage ? TUse::Wattage
                                                : TUse::None;
        }
    }
}

void TSearchIndex::ReserveFor(size_t count, size_t textBytes)
{
    // Room for what ASCII texts take, so that nothing is copied twice: every
    // text folded with its line feed (where its zero was) and the wattage
    // captions. The room left over is never written, so it takes no memory;
    // giving it back would cost more than it saves.
    const size_t bytes = textBytes + (m_info->HasWattage() ? 8 * count : 0) + 16;
    m_starts.reserve(count);
    m_values.reserve(count);
    m_amounts.reserve(count);
    m_folded.Reserve(bytes);
    m_capitals.resize(bytes / 64 + 2);
}

TSearchIndex::TSearchIndex(uint8_t category, const TRecordList& list, bool incomplete)
    : TSearchIndex(category, list.Kind(), incomplete)
{
    const auto count = static_cast<size_t>(list.Count());
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i)
        bytes += list.Items(static_cast<int>(i)).Bytes().size();
    ReserveFor(count, bytes);
    std::string_view key;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view record = list.Items(static_cast<int>(i)).Bytes();
        (void)Append<false>(record.data(), record.data() + record.size(), key);
    }
}

std::unique_ptr<TSearchIndex> TSearchIndex::OfFileRecords(uint8_t category, int count,
                                                          const char* begin, const char* end)
{
    if (count < 1 || count > TRecordList::MaxListSize)
        return nullptr;
    std::unique_ptr<TSearchIndex> index(
        new TSearchIndex(category, Categories.at(category).Kind, false));
    index->ReserveFor(static_cast<size_t>(count), static_cast<size_t>(end - begin));
    const bool textKey = index->m_info->KeyIsText();
    const char* at = begin;
    std::string_view key;
    std::string_view previous;
    for (int i = 0; i < count; ++i) {
        at = index->Append<true>(at, end, key);
        if (!at)
            return nullptr;
        // Strictly ascending, as a list orders its keys: a key text by its bytes
        // (a shorter text first), a value by its code.
        if (i > 0) {
            const bool after = textKey ? TextKeyBefore(previous, key)
                                       : NumberOfBytes(previous) < NumberOfBytes(key);
            if (!after)
                return nullptr;
        }
        previous = key;
    }
    if (at != end)
        return nullptr;
    return index;
}

template <bool Check>
const char* TSearchIndex::Append(const char* at, const char* end, std::string_view& key)
{
    constexpr bool check = Check;
    const TKindInfo& info = *m_info;
    // The fields in file order: texts up to their zero, numbers of one or two
    // little-endian bytes. A list holds only sound records; the bytes of a
    // file are checked with `check` as the list's load checks them.
    const uint32_t start = Offset32(m_folded.Size());
    std::array<std::string_view, 4> fields;
    int16_t value = 0;
    int16_t amount = 0;
    unsigned wattage = 0;
    // Whether what the record shows cannot be raised from its folded texts.
    bool apart = false;
    const size_t fieldCount = info.FieldCount;
    // Unrolled: each field's place is then a constant.
#pragma GCC unroll 4
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i == fieldCount)
            break;
        const auto room = static_cast<size_t>(end - at);
        if (room == 0) {
            if (check)
                return nullptr;
            break;
        }
        const TFieldUse& use = m_uses[i];
        if (use.Use != TUse::Text) {
            const size_t width = use.Use == TUse::Wattage ? 1 : 2;
            if (check && room < width)
                return nullptr;
            fields[i] = {at, std::min(width, room)};
            const auto number = NumberOfBytes(fields[i]);
            if (use.Use == TUse::Value)
                value = static_cast<int16_t>(number);
            else if (use.Use == TUse::Amount)
                amount = static_cast<int16_t>(number);
            else if (use.Use == TUse::Wattage)
                wattage = static_cast<unsigned>(number);
            at += width;
            continue;
        }
        // A checked text has its zero within its capacity; the fold may look
        // further (up to the bytes' end) and reads sixteen bytes a step.
        const size_t span = check ? std::min<size_t>(room, use.Capacity) : room;
        const size_t look = check ? std::min<size_t>(room, use.Capacity + size_t{32}) : room;
        const size_t folded = m_folded.Size();
        if ((folded + look) / 64 + 2 > m_capitals.size())
            m_capitals.resize(std::max((folded + look) / 64 + 2, 2 * m_capitals.size()));
        bool controls = false;
        size_t length = FoldZeroEnded(at, at + look, m_folded.Extend(look + 8), m_capitals.data(),
                                      folded, controls);
        if (length != NotAscii) {
            if (check && length >= span)
                return nullptr;
            m_folded.Truncate(folded + length);
            apart = apart || (controls && i == 0); // the key as stored is not the key as shown
        } else {
            const auto* zero = static_cast<const char*>(std::memchr(at, 0, span));
            if (check && !zero)
                return nullptr;
            length = zero ? static_cast<size_t>(zero - at) : span;
            ClearBits(m_capitals.data(), folded, look + 8);
            m_folded.Truncate(folded);
            AppendFoldedUnicode(m_folded, {at, length});
            char* const texts = m_folded.Data();
            for (size_t k = folded; k < m_folded.Size(); ++k)
                if (IsControl(static_cast<unsigned char>(texts[k])))
                    texts[k] = ' ';
            apart = apart || i == 0 || use.Slot != NoSlot;
        }
        fields[i] = {at, length};
        m_folded.Append('\n');
        at += std::min(length + 1, room);
    }
    for (; wattage != 0; wattage &= wattage - 1)
        m_folded.Append(FoldedWattageCaptions()[static_cast<size_t>(std::countr_zero(wattage))]);
    if (m_capitals.size() < m_folded.Size() / 64 + 2)
        m_capitals.resize(std::max(m_folded.Size() / 64 + 2, 2 * m_capitals.size()));
    if (apart)
        KeepApart(fields, Offset32(m_starts.size()));
    m_starts.push_back(start);
    m_values.push_back(info.KeyIsText() ? int16_t{0} : value);
    m_amounts.push_back(amount);
    key = fields[0];
    return at;
}

void TSearchIndex::KeepApart(const std::array<std::string_view, 4>& fields, uint32_t index)
{
    TApart apart;
    apart.Record = index;
    apart.At = Offset32(m_apartTexts.Size());
    auto add = [&](size_t item, auto&& write) {
        const size_t at = m_apartTexts.Size();
        write();
        apart.Length[item] = Length16(m_apartTexts.Size() - at);
    };
    // In the order of the items, so that each begins where the one before ends.
    if (m_info->KeyIsText()) {
        add(KeyLine, [&] { AppendUnicodeLine(m_apartTexts, fields[0]); });
        add(KeyStored, [&] { m_apartTexts.Append(fields[0]); });
    }
    for (size_t slot = 0; slot < ShownFields.size(); ++slot)
        for (size_t i = 0; i < m_info->FieldCount; ++i)
            if (m_uses[i].Slot == slot)
                add(FirstLine + slot, [&] { AppendUnicodeLine(m_apartTexts, fields[i]); });
    m_apart.push_back(apart);
}

std::string_view TSearchIndex::FoldedOf(size_t record) const
{
    const size_t at = m_starts[record];
    const size_t end = record + 1 < m_starts.size() ? m_starts[record + 1] : m_folded.Size();
    return m_folded.View().substr(at, end - at);
}

TSearchIndex::TPieces TSearchIndex::PiecesOf(size_t record) const
{
    TPieces pieces;
    const std::string_view folded = FoldedOf(record);
    size_t at = 0;
    for (uint8_t piece = 0; piece < m_pieces; ++piece) {
        const size_t end = folded.find('\n', at);
        pieces.From[piece] = static_cast<uint32_t>(at);
        pieces.Length[piece] = static_cast<uint32_t>(end - at);
        at = end + 1;
    }
    return pieces;
}

std::string TSearchIndex::Raised(size_t at, size_t length) const
{
    std::string text(m_folded.View().substr(at, length));
    for (size_t i = 0; i < length; ++i)
        if (m_capitals[(at + i) / 64] >> ((at + i) % 64) & 1)
            text[i] = static_cast<char>(text[i] ^ 0x20);
    return text;
}

const TSearchIndex::TApart* TSearchIndex::ApartOf(size_t record) const
{
    const auto found =
        std::lower_bound(m_apart.begin(), m_apart.end(), record,
                         [](const TApart& apart, size_t r) { return apart.Record < r; });
    return found != m_apart.end() && found->Record == record ? &*found : nullptr;
}

std::string TSearchIndex::ApartText(const TApart& apart, size_t item) const
{
    size_t at = apart.At;
    for (size_t i = 0; i < item; ++i)
        at += apart.Length[i];
    return std::string(m_apartTexts.View().substr(at, apart.Length[item]));
}

std::string TSearchIndex::ShownItem(size_t record, const TPieces& pieces, size_t item) const
{
    if (const TApart* apart = ApartOf(record))
        return ApartText(*apart, item);
    const size_t piece = item < FirstLine ? 0 : m_slotPiece[item - FirstLine];
    return Raised(m_starts[record] + pieces.From[piece], pieces.Length[piece]);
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
    return MatchEach(
        query,
        [&](uint32_t record, uint16_t at) {
            records.push_back(static_cast<int>(record));
            if (firstAt)
                firstAt->push_back(at);
        },
        cancel);
}

std::string TSearchIndex::Key(int record) const
{
    const auto r = static_cast<size_t>(record);
    if (!m_info->KeyIsText())
        return ValueCodeToStr(m_values.at(r), m_notation);
    return ShownItem(r, PiecesOf(r), KeyLine);
}

std::string TSearchIndex::KeyBytes(int record) const
{
    const auto r = static_cast<size_t>(record);
    if (!m_info->KeyIsText())
        return {};
    return ShownItem(r, PiecesOf(r), KeyStored);
}

int16_t TSearchIndex::Value(int record) const
{
    return m_values.at(static_cast<size_t>(record));
}

int16_t TSearchIndex::Amount(int record) const
{
    return m_amounts.at(static_cast<size_t>(record));
}

std::pair<std::optional<Field>, std::string>
TSearchIndex::ShownText(int record, const TSearchQuery& query, uint16_t firstAt) const
{
    const auto r = static_cast<size_t>(record);
    (void)m_starts.at(r);
    const TPieces pieces = PiecesOf(r);
    auto has = [this](size_t slot) { return m_slotPiece[slot] != NoSlot; };
    auto from = [&](size_t slot) { return pieces.From[m_slotPiece[slot]]; };
    auto length = [&](size_t slot) { return pieces.Length[m_slotPiece[slot]]; };
    auto line = [&](size_t slot) {
        return std::pair<std::optional<Field>, std::string>{ShownFields[slot],
                                                            ShownItem(r, pieces, FirstLine + slot)};
    };
    // The slot the first word was first found in, if a shown one: the slots
    // before it in the file cannot hold that word, the slot itself does.
    size_t found = ShownFields.size();
    for (size_t slot = 0; slot < ShownFields.size() && firstAt != Unknown; ++slot)
        if (has(slot) && firstAt >= from(slot) && firstAt < from(slot) + length(slot))
            found = slot;
    const std::string_view texts = FoldedOf(r);
    for (size_t slot = 0; slot < ShownFields.size(); ++slot) {
        if (!has(slot))
            continue;
        if (slot == found)
            return line(slot);
        const bool firstWordAbsent = found < ShownFields.size() && from(slot) < from(found);
        const std::string_view folded = texts.substr(from(slot), length(slot));
        for (size_t word = firstWordAbsent ? 1 : 0; word < query.Words().size(); ++word)
            if (query.Occurs(word, folded))
                return line(slot);
    }
    // A text folds to nothing only when it is empty.
    for (size_t slot = 0; slot < ShownFields.size(); ++slot)
        if (has(slot) && length(slot) > 0)
            return line(slot);
    return {std::nullopt, {}};
}
