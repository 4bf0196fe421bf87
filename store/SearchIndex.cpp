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
bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Appends `text` folded. Most stored texts are ASCII, where folding is A..Z to
// a..z; only the others take the full Unicode path.
void AppendFolded(std::string& out, std::string_view bytes)
{
    if (IsAscii(bytes)) {
        for (char c : bytes)
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return;
    }
    const std::string text = StoredTextToUtf8(bytes);
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
        static_cast<utf8proc_ssize_t>(text.size()), &folded,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    if (length < 0) {
        // Only an allocation can fail here: the text is valid UTF-8 by now.
        throw std::bad_alloc();
    }
    out.append(reinterpret_cast<const char*>(folded), static_cast<size_t>(length));
    std::free(folded);
}

// Appends `bytes` as UTF-8 on one line: C0 controls, DEL and C1 controls
// become a blank each.
void AppendLine(std::string& out, std::string_view bytes)
{
    const std::string text = StoredTextToUtf8(bytes);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) {
            out += ' ';
        } else if (b == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out += ' '; // U+0080..U+009F
            ++i;
        } else {
            out += text[i];
        }
    }
}

uint32_t Offset(const std::string& text)
{
    if (text.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("search index too large");
    return static_cast<uint32_t>(text.size());
}

bool IsWordBreak(char c)
{
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
}

} // namespace

std::string FoldForSearch(std::string_view bytes)
{
    std::string folded;
    AppendFolded(folded, bytes);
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

TSearchIndex::TSearchIndex(uint8_t category, const TRecordList& list, bool incomplete)
    : m_category(category), m_kind(list.Kind()),
      m_notation(static_cast<int8_t>(CategoryNotation(category))), m_incomplete(incomplete)
{
    const int count = list.Count();
    m_rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        Append(list.Items(i));
    m_folded.shrink_to_fit();
    m_shown.shrink_to_fit();
}

void TSearchIndex::Append(const TRecord& record)
{
    const TKindInfo& info = KindInfo(m_kind);
    TRow row;
    row.FoldedAt = Offset(m_folded);
    const auto value = static_cast<int16_t>(record.Number(Field::Value));
    row.Value = info.KeyIsText() ? int16_t{0} : value;
    row.Amount = static_cast<int16_t>(record.Number(Field::Amount));

    auto span = [this](auto&& append) {
        TSpan s;
        s.At = Offset(m_shown);
        append();
        s.Length = Offset(m_shown) - s.At;
        return s;
    };
    if (info.KeyIsText()) {
        const std::string_view key = record.Text(info.Key);
        row.Key = span([&] { AppendLine(m_shown, key); });
        row.KeyBytes = span([&] { m_shown += key; });
    } else {
        row.Key = span([&] { m_shown += ValueCodeToStr(value, m_notation); });
    }

    for (size_t i = 0; i < info.FieldCount; ++i) {
        const Field field = info.FileFields[i];
        if (field == Field::Wattage) {
            const auto wattage = static_cast<unsigned>(record.Number(Field::Wattage));
            for (size_t bit = 0; bit < WattageCaptions.size(); ++bit) {
                if (wattage & (1u << bit)) {
                    AppendFolded(m_folded, WattageCaptions[bit]);
                    m_folded += '\n';
                }
            }
            continue;
        }
        if (!IsTextField(field))
            continue;
        const std::string_view text = record.Text(field);
        const uint32_t foldedAt = Offset(m_folded);
        AppendFolded(m_folded, text);
        const auto shown = std::find(ShownFields.begin(), ShownFields.end(), field);
        if (shown != ShownFields.end()) {
            const auto slot = static_cast<size_t>(shown - ShownFields.begin());
            row.Folded[slot] = {foldedAt, Offset(m_folded) - foldedAt};
            row.Lines[slot] = span([&] { AppendLine(m_shown, text); });
        }
        m_folded += '\n';
    }
    m_rows.push_back(row);
}

std::string_view TSearchIndex::FoldedOf(int record) const
{
    const size_t at = m_rows[static_cast<size_t>(record)].FoldedAt;
    const size_t end = static_cast<size_t>(record) + 1 < m_rows.size()
                           ? m_rows[static_cast<size_t>(record) + 1].FoldedAt
                           : m_folded.size();
    return std::string_view(m_folded).substr(at, end - at);
}

bool TSearchIndex::WordMatches(int record, const TSearchQuery& query, size_t word) const
{
    if (m_notation >= 0) {
        const auto& code = query.Words()[word].Codes[static_cast<unsigned char>(m_notation)];
        if (code && m_rows[static_cast<size_t>(record)].Value == *code)
            return true;
    }
    return query.Occurs(word, FoldedOf(record));
}

bool TSearchIndex::Match(const TSearchQuery& query, std::vector<int>& records,
                         const std::atomic<bool>* cancel) const
{
    if (query.Empty() || m_rows.empty())
        return true;
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };

    // The first word scans all texts at once; a hit is mapped to its record and
    // the scan goes on behind that record. The other words test only the records
    // the first one found.
    const TSearchQuery::TWord& first = query.Words().front();
    std::vector<uint8_t> hit(m_rows.size(), 0);
    if (m_notation >= 0 && first.Codes[static_cast<unsigned char>(m_notation)]) {
        const int16_t code = *first.Codes[static_cast<unsigned char>(m_notation)];
        for (size_t r = 0; r < m_rows.size(); ++r)
            hit[r] = m_rows[r].Value == code;
    }
    const std::string_view folded(m_folded);
    size_t r = 0;
    for (size_t from = 0, hits = 1; from < folded.size(); ++hits) {
        // glibc's memmem is the faster for one long scan, the searcher for the
        // many short ones below.
        const void* found = ::memmem(folded.data() + from, folded.size() - from,
                                     first.Folded.data(), first.Folded.size());
        if (!found)
            break;
        const size_t at =
            static_cast<size_t>(static_cast<const char*>(found) - folded.data()) - from;
        // Hits come in ascending order: the walk to each one's row costs O(n) in all.
        while (r + 1 < m_rows.size() && m_rows[r + 1].FoldedAt <= from + at)
            ++r;
        hit[r] = 1;
        from = r + 1 < m_rows.size() ? m_rows[r + 1].FoldedAt : folded.size();
        if (hits % 1024 == 0 && cancelled())
            return false;
    }

    for (r = 0; r < m_rows.size(); ++r) {
        if (!hit[r])
            continue;
        bool all = true;
        for (size_t w = 1; w < query.Words().size() && all; ++w)
            all = WordMatches(static_cast<int>(r), query, w);
        if (all)
            records.push_back(static_cast<int>(r));
        if ((r & 1023) == 0 && cancelled())
            return false;
    }
    return true;
}

std::string_view TSearchIndex::Key(int record) const
{
    const TSpan& s = m_rows.at(static_cast<size_t>(record)).Key;
    return std::string_view(m_shown).substr(s.At, s.Length);
}

std::string_view TSearchIndex::KeyBytes(int record) const
{
    const TSpan& s = m_rows.at(static_cast<size_t>(record)).KeyBytes;
    return std::string_view(m_shown).substr(s.At, s.Length);
}

int16_t TSearchIndex::Value(int record) const
{
    return m_rows.at(static_cast<size_t>(record)).Value;
}

int16_t TSearchIndex::Amount(int record) const
{
    return m_rows.at(static_cast<size_t>(record)).Amount;
}

std::pair<std::optional<Field>, std::string_view>
TSearchIndex::ShownText(int record, const TSearchQuery& query) const
{
    const TRow& row = m_rows.at(static_cast<size_t>(record));
    const TKindInfo& info = KindInfo(m_kind);
    auto line = [&](size_t slot) {
        return std::string_view(m_shown).substr(row.Lines[slot].At, row.Lines[slot].Length);
    };
    for (size_t slot = 0; slot < ShownFields.size(); ++slot) {
        if (!info.Has(ShownFields[slot]))
            continue;
        const std::string_view folded =
            std::string_view(m_folded).substr(row.Folded[slot].At, row.Folded[slot].Length);
        for (size_t word = 0; word < query.Words().size(); ++word)
            if (query.Occurs(word, folded))
                return {ShownFields[slot], line(slot)};
    }
    for (size_t slot = 0; slot < ShownFields.size(); ++slot)
        if (info.Has(ShownFields[slot]) && row.Lines[slot].Length > 0)
            return {ShownFields[slot], line(slot)};
    return {std::nullopt, {}};
}
