// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/CsvFile.h"

#include "store/Messages.h"
#include "store/PosixFile.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include <locale.h>
#include <wctype.h>

namespace {

// How many times a record refused after it ran on past the line its quote
// opened on sends the reader back to the line after that one; each return reads
// at most MaxRecordBytes again.
constexpr int UnclosedQuoteRetries = 100;

// The ends of the physical lines of a text: just past a line's CR LF, LF or lone
// CR, or the end of the text. The next CR and the next LF are found with memchr
// and kept until the reader passes them, so that each byte is looked at about
// once however the lines end; a reader that goes back searches only the bytes
// it went back over.
class TLineEnds
{
public:
    explicit TLineEnds(std::string_view bytes)
        : m_bytes(bytes), m_nextCr(Find(0, bytes.size(), '\r')),
          m_nextLf(Find(0, bytes.size(), '\n'))
    {
    }

    // The end of the line that begins at `pos` (< the text's size).
    size_t After(size_t pos)
    {
        // m_nextCr and m_nextLf are the first CR and LF at or after m_start.
        if (pos < m_start) {
            for (size_t* next : {&m_nextCr, &m_nextLf}) {
                const size_t nearer = Find(pos, m_start, next == &m_nextCr ? '\r' : '\n');
                if (nearer != Nowhere)
                    *next = nearer;
            }
        } else {
            if (m_nextCr != Nowhere && m_nextCr < pos)
                m_nextCr = Find(pos, m_bytes.size(), '\r');
            if (m_nextLf != Nowhere && m_nextLf < pos)
                m_nextLf = Find(pos, m_bytes.size(), '\n');
        }
        m_start = pos;
        if (m_nextCr < m_nextLf)
            return m_nextCr + 1 == m_nextLf ? m_nextLf + 1 : m_nextCr + 1;
        return m_nextLf == Nowhere ? m_bytes.size() : m_nextLf + 1;
    }

private:
    static constexpr size_t Nowhere = std::string_view::npos;

    // The first `c` in [from, to), or Nowhere.
    size_t Find(size_t from, size_t to, char c) const
    {
        if (from >= to)
            return Nowhere;
        const void* at = std::memchr(m_bytes.data() + from, c, to - from);
        return at ? static_cast<size_t>(static_cast<const char*>(at) - m_bytes.data()) : Nowhere;
    }

    std::string_view m_bytes;
    size_t m_start = 0;
    size_t m_nextCr;
    size_t m_nextLf;
};

bool IsBlankLine(std::string_view line)
{
    return line.find_first_not_of("\r\n") == std::string_view::npos;
}

// Feeds one line at a time to libcsv, so that every record is known to start at
// the beginning of a line and its line number is the line's.
class TParser
{
public:
    TParser(std::string_view bytes, const CsvRecordSink& sink, std::vector<TCsvProblem>& problems,
            const TCsvLimits& limits, char separator)
        : m_bytes(bytes), m_sink(sink), m_problems(problems), m_limits(limits),
          m_separator(separator)
    {
        if (m_bytes.starts_with("\xEF\xBB\xBF"))
            m_bytes.remove_prefix(3);
    }
    ~TParser()
    {
        if (m_ready)
            csv_free(&m_csv);
    }
    TParser(const TParser&) = delete;
    TParser& operator=(const TParser&) = delete;

    void Run()
    {
        Reset();
        TLineEnds lineEnds(m_bytes);
        size_t pos = 0;
        int64_t line = 1;
        int retries = 0;
        while (!m_stopped) {
            if (pos == m_bytes.size()) {
                if (!m_pending)
                    return;
                // The file ends inside a record.
                if (csv_fini(&m_csv, FieldDone, RecordDone, this) == 0 && !m_pending)
                    return;
                Refuse(QuoteOpened() + " is never closed; the lines after it were read on "
                                       "their own");
            } else {
                const size_t end = lineEnds.After(pos);
                const std::string_view text = m_bytes.substr(pos, end - pos);
                if (!m_pending) {
                    if (IsBlankLine(text)) {
                        pos = end;
                        ++line;
                        continue;
                    }
                    m_pending = true;
                    m_recordLine = line;
                    m_recordBytes = 0;
                    m_bad.clear();
                    m_quoteLine = line;
                    m_quoteLineEnd = end;
                }
                m_recordBytes += text.size();
                const size_t fieldsBefore = m_fields.size();
                const bool tooLong = m_recordBytes > m_limits.MaxRecordBytes;
                if (!tooLong && csv_parse(&m_csv, text.data(), text.size(), FieldDone, RecordDone,
                                          this) == text.size()) {
                    // A record still open holds a quoted field that began on this line
                    // when a field ended on it (or the record began on it).
                    if (m_pending && m_fields.size() != fieldsBefore) {
                        m_quoteLine = line;
                        m_quoteLineEnd = end;
                    }
                    pos = end;
                    ++line;
                    continue;
                }
                if (line == m_quoteLine) {
                    // One line, refused on its own.
                    Refuse(tooLong ? "the line is longer than " +
                                         std::to_string(m_limits.MaxRecordBytes) + " bytes"
                                   : "a quote stands where none may (quote the whole field and "
                                     "double the quotes inside it)");
                    m_pending = false;
                    Reset();
                    pos = end;
                    ++line;
                    continue;
                }
                Refuse(QuoteOpened() +
                       (tooLong ? " is not closed within " +
                                      std::to_string(m_limits.MaxRecordBytes) + " bytes"
                                : " is not closed before line " + std::to_string(line)) +
                       "; the lines after it were read on their own");
            }
            // The record took in the lines after the one its quote opened on:
            // they are read again, as records of their own, so that none is
            // lost unnamed.
            m_pending = false;
            Reset();
            if (m_stopped)
                return;
            if (++retries > UnclosedQuoteRetries) {
                m_problems.push_back({m_quoteLine + 1, "",
                                      "too many quotes that are never closed: this line and "
                                      "the rest of the file were not read"});
                return;
            }
            pos = m_quoteLineEnd;
            line = m_quoteLine + 1;
        }
    }

private:
    void Reset()
    {
        if (m_ready)
            csv_free(&m_csv);
        m_ready = csv_init(&m_csv, CSV_STRICT | CSV_STRICT_FINI) == 0;
        if (!m_ready)
            throw std::bad_alloc();
        // Blanks are data: nothing is trimmed.
        csv_set_space_func(&m_csv, [](unsigned char) { return 0; });
        csv_set_delim(&m_csv, static_cast<unsigned char>(m_separator));
        m_fields.clear();
    }

    // The open quote of the record refused, as its reason names it.
    std::string QuoteOpened() const
    {
        return m_quoteLine == m_recordLine
                   ? std::string("the quote opened on this line")
                   : "the quote opened on line " + std::to_string(m_quoteLine);
    }

    void Refuse(std::string reason)
    {
        m_fields.clear();
        if (m_stopped)
            return;
        if (++m_refused > m_limits.MaxProblems) {
            m_problems.push_back({m_recordLine, "",
                                  "too many damaged lines: this line and the rest of the file "
                                  "were not read"});
            m_stopped = true;
            return;
        }
        m_problems.push_back({m_recordLine, "", std::move(reason)});
    }

    static void FieldDone(void* data, size_t size, void* self)
    {
        auto& parser = *static_cast<TParser*>(self);
        if (parser.m_fields.size() == parser.m_limits.MaxFields) {
            parser.m_bad =
                "the line has more than " + std::to_string(parser.m_limits.MaxFields) + " fields";
            return;
        }
        parser.m_fields.emplace_back(data ? static_cast<const char*>(data) : "", data ? size : 0);
    }

    static void RecordDone(int, void* self)
    {
        auto& parser = *static_cast<TParser*>(self);
        parser.m_pending = false;
        if (!parser.m_bad.empty())
            parser.Refuse(std::exchange(parser.m_bad, {}));
        else if (!parser.m_stopped && !parser.m_sink(parser.m_recordLine, parser.m_fields))
            parser.m_stopped = true;
        parser.m_fields.clear();
    }

    std::string_view m_bytes;
    const CsvRecordSink& m_sink;
    std::vector<TCsvProblem>& m_problems;
    const TCsvLimits& m_limits;
    char m_separator;
    csv_parser m_csv{};
    bool m_ready = false;
    std::vector<std::string> m_fields;
    bool m_pending = false; // a record has begun and not ended
    int64_t m_recordLine = 0;
    int64_t m_quoteLine = 0;   // where the quoted field still open began
    size_t m_quoteLineEnd = 0; // the end of that line in the bytes
    size_t m_recordBytes = 0;
    std::string m_bad;
    size_t m_refused = 0;
    bool m_stopped = false;
};

locale_t UnicodeLocale()
{
    static const locale_t locale = [] {
        locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    }();
    return locale;
}

// The code point of the UTF-8 sequence at `pos` and its length, or length 0 when
// the bytes there are no well-formed sequence.
std::pair<char32_t, size_t> DecodeUtf8(std::string_view text, size_t pos)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80)
        return {lead, 1};
    size_t length = 0;
    char32_t min = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, cp = lead & 0x07;
    } else {
        return {0, 0};
    }
    if (pos + length > text.size())
        return {0, 0};
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return {0, 0};
        cp = cp << 6 | (byte(pos + i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0, 0};
    return {cp, length};
}

void EncodeUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string ReadCsvBytes(const std::string& path, const TCsvLimits& limits)
{
    const std::string where = AbsolutePath(path);
    try {
        // The reader opens without blocking and refuses what is not a regular file.
        TFileReader reader(path);
        std::string bytes;
        // Room for the whole file at once, as its size is now: no copies as it grows.
        std::error_code sizeError;
        const auto size = std::filesystem::file_size(path, sizeError);
        if (!sizeError)
            bytes.reserve(static_cast<size_t>(std::min<uintmax_t>(size, limits.MaxFileBytes)));
        const size_t chunk = std::max<size_t>(FileBufferSize, 1);
        while (true) {
            const size_t got = reader.Fill(chunk);
            if (got == 0)
                break;
            if (bytes.size() + got > limits.MaxFileBytes)
                throw ECsvFile(where + " is larger than " +
                               std::to_string(limits.MaxFileBytes >> 20) + " MB");
            bytes.append(reader.Peek(), got);
            reader.Skip(got);
        }
        return bytes;
    } catch (const std::system_error& error) {
        const int code = error.code().value();
        if (code == EISDIR)
            throw ECsvFile(where + " is a folder, not a file");
        if (code == EINVAL)
            throw ECsvFile(where + " is not a regular file");
        throw ECsvFile("cannot read " + where + ": " + std::strerror(code));
    } catch (const std::bad_alloc&) {
        throw ECsvFile(where + " is too large to read");
    }
}

void ParseCsv(std::string_view bytes, const CsvRecordSink& sink, std::vector<TCsvProblem>& problems,
              const TCsvLimits& limits, char separator)
{
    TParser parser(bytes, sink, problems, limits, separator);
    parser.Run();
}

char DetectCsvSeparator(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const size_t start = bytes.find_first_not_of("\r\n");
    if (start == std::string_view::npos)
        return ',';
    // Candidates in the order a tie goes: comma, semicolon, tab.
    constexpr std::array<char, 3> separators = {',', ';', '\t'};
    std::array<size_t, 3> counts{};
    bool quoted = false;
    for (size_t pos = start; pos < bytes.size(); ++pos) {
        const char c = bytes[pos];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            break;
        } else if (!quoted) {
            for (size_t i = 0; i < separators.size(); ++i)
                counts[i] += c == separators[i];
        }
    }
    size_t best = 0;
    for (size_t i = 1; i < separators.size(); ++i)
        if (counts[i] > counts[best])
            best = i;
    return separators[best];
}

void TCsvWriter::Field(std::string_view bytes)
{
    if (m_fieldWritten)
        m_text += ',';
    m_fieldWritten = true;
    // Quoted only where a reader could take it otherwise; blanks at either end
    // are quoted too, for spreadsheets that would trim them.
    const bool quote = bytes.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!bytes.empty() && (bytes.front() == ' ' || bytes.back() == ' ' ||
                                           bytes.front() == '\t' || bytes.back() == '\t'));
    if (!quote) {
        m_text += bytes;
        return;
    }
    const size_t start = m_text.size();
    m_text.resize(start + 2 * bytes.size() + 2);
    const size_t used =
        csv_write(m_text.data() + start, m_text.size() - start, bytes.data(), bytes.size());
    m_text.resize(start + used);
}

void TCsvWriter::EndRecord()
{
    m_text += "\r\n";
    m_fieldWritten = false;
}

void TCsvWriter::Record(const std::vector<std::string>& fields)
{
    for (const std::string& field : fields)
        Field(field);
    EndRecord();
}

void SaveCsvFile(const std::string& path, std::string_view text)
{
    const std::string where = AbsolutePath(path);
    try {
        TAtomicFile file(ResolveSymlinks(path));
        const bool complete = file.Writer().Write(text.data(), text.size()) == text.size();
        if (!complete || !file.Commit())
            throw EErro("Error writing " + where + ": the disk is full");
    } catch (const EErro&) {
        throw;
    } catch (const std::system_error& error) {
        throw EErro("Error writing " + where + ": " + std::strerror(error.code().value()));
    } catch (const std::exception& error) {
        throw EErro("Error writing " + where + ": " + error.what());
    }
}

std::string UpperCaseText(std::string_view text)
{
    // Most texts are ASCII, whose letters fold byte by byte, in one pass over a
    // copy; the first byte of another script sends the text to the fold below.
    std::string out(text);
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (ascii)
        return out;
    const locale_t locale = UnicodeLocale();
    out.clear();
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const auto [cp, length] = DecodeUtf8(text, pos);
        if (length == 0) {
            out += text[pos++];
            continue;
        }
        char32_t upper = cp;
        if (cp >= 'a' && cp <= 'z')
            upper = cp - 'a' + 'A';
        else if (cp >= 0x80 && cp < 0x10000 && locale) // one UTF-16 unit, as typed text folds
            upper = static_cast<char32_t>(::towupper_l(static_cast<wint_t>(cp), locale));
        if (upper >= 0x10000 || (upper >= 0xD800 && upper <= 0xDFFF))
            upper = cp;
        EncodeUtf8(upper, out);
        pos += length;
    }
    return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}
