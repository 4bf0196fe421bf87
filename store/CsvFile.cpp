// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/CsvFile.h"

#include "store/Messages.h"
#include "store/PosixFile.h"
#include "store/Workers.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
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
    TLineEnds(std::string_view bytes, size_t from)
        : m_bytes(bytes), m_start(from), m_nextCr(Find(from, bytes.size(), '\r')),
          m_nextLf(Find(from, bytes.size(), '\n'))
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
    size_t m_start;
    size_t m_nextCr;
    size_t m_nextLf;
};

bool IsBlankLine(std::string_view line)
{
    return line.find_first_not_of("\r\n") == std::string_view::npos;
}

std::string_view WithoutByteOrderMark(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return bytes;
}

// Where a parser stopped, and what it met on the way.
struct TParserEnd
{
    size_t Pos = 0;       // the line it would read next
    int64_t Line = 0;     // that line's number
    size_t Refused = 0;   // records refused
    int Retries = 0;      // returns to the line after an open quote
    bool Overran = false; // the bytes ended inside a record that goes on after them
    bool Stopped = false; // a limit or the sink stopped it
    bool SinkStopped = false;
};

// Feeds one line at a time to libcsv, so that every record is known to start at
// the beginning of a line and its line number is the line's.
class TParser
{
public:
    // `bytes` end where this parser stops: the text's end, or (atTextEnd false)
    // the end of a piece of it, where a record still open is left to the caller.
    TParser(std::string_view bytes, bool atTextEnd, const CsvRecordSink& sink,
            std::vector<TCsvProblem>& problems, const TCsvLimits& limits, char separator)
        : m_bytes(bytes), m_atTextEnd(atTextEnd), m_sink(sink), m_problems(problems),
          m_limits(limits), m_separator(separator)
    {
    }
    ~TParser()
    {
        if (m_ready)
            csv_free(&m_csv);
    }
    TParser(const TParser&) = delete;
    TParser& operator=(const TParser&) = delete;

    // Stops after the first record the sink takes.
    void StopAfterOneRecord() { m_oneRecord = true; }
    // Goes on counting from where another parser stopped.
    void CountOnFrom(const TParserEnd& before)
    {
        m_refused = before.Refused;
        m_retries = before.Retries;
    }

    TParserEnd Run(size_t pos, int64_t line)
    {
        Reset();
        TLineEnds lineEnds(m_bytes, pos);
        while (!m_stopped) {
            if (pos == m_bytes.size()) {
                if (!m_pending)
                    break;
                if (!m_atTextEnd) {
                    m_overran = true;
                    break;
                }
                // The file ends inside a record.
                if (csv_fini(&m_csv, FieldDone, RecordDone, this) == 0 && !m_pending)
                    break;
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
                break;
            if (++m_retries > UnclosedQuoteRetries) {
                m_problems.push_back({m_quoteLine + 1, "",
                                      "too many quotes that are never closed: this line and "
                                      "the rest of the file were not read"});
                m_stopped = true;
                break;
            }
            pos = m_quoteLineEnd;
            line = m_quoteLine + 1;
        }
        return {pos, line, m_refused, m_retries, m_overran, m_stopped && !m_paused, m_sinkStopped};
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
        if (!parser.m_bad.empty()) {
            parser.Refuse(std::exchange(parser.m_bad, {}));
        } else if (!parser.m_stopped) {
            if (!parser.m_sink(parser.m_recordLine, parser.m_fields))
                parser.m_stopped = parser.m_sinkStopped = true;
            else if (parser.m_oneRecord)
                parser.m_stopped = parser.m_paused = true;
        }
        parser.m_fields.clear();
    }

    std::string_view m_bytes;
    bool m_atTextEnd;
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
    int m_retries = 0;
    bool m_stopped = false;
    bool m_sinkStopped = false;
    bool m_oneRecord = false;
    bool m_paused = false; // stopped after its one record
    bool m_overran = false;
};

// The quotes and the line ends (CR LF, LF, lone CR) of a text, counted from
// the front.
class TQuoteAndLineCount
{
public:
    TQuoteAndLineCount(std::string_view bytes, size_t from) : m_bytes(bytes), m_at(from) {}

    size_t At() const { return m_at; }
    bool OutsideQuotes() const { return m_quotes % 2 == 0; }
    int64_t LineEnds() const { return m_lineEnds; }

    // Counts on to `to`.
    void CountTo(size_t to)
    {
        const char* p = m_bytes.data();
        const size_t size = m_bytes.size();
        size_t i = m_at;
        // Blocks of 64 bytes (and one to look at after them) in small counters,
        // which the compiler turns into vector compares.
        for (; i + 64 <= to && i + 65 <= size; i += 64) {
            uint8_t quotes = 0;
            uint8_t ends = 0;
            for (size_t k = 0; k < 64; ++k) {
                const char c = p[i + k];
                quotes += c == '"';
                ends += (c == '\n') | ((c == '\r') & (p[i + k + 1] != '\n'));
            }
            m_quotes += quotes;
            m_lineEnds += ends;
        }
        for (; i < to; ++i) {
            const char c = p[i];
            m_quotes += c == '"';
            m_lineEnds += (c == '\n') | ((c == '\r') & (i + 1 == size || p[i + 1] != '\n'));
        }
        m_at = std::max(m_at, to);
    }

private:
    std::string_view m_bytes;
    size_t m_at;
    size_t m_quotes = 0;
    int64_t m_lineEnds = 0;
};

// A piece of the text and the number of its first line.
struct TPieceStart
{
    size_t Pos = 0;
    int64_t Line = 0;
};

// Cuts the text from `from` (line `line`, outside any record) into up to
// `pieces` pieces of about one size, each cut just after a LF with as many
// quotes before it as after the last cut: where a well-formed file holds no
// quoted field open. The last start is the text's end, with the number its
// line would have.
std::vector<TPieceStart> CutIntoPieces(std::string_view bytes, size_t from, int64_t line,
                                       size_t pieces)
{
    std::vector<TPieceStart> starts{{from, line}};
    TQuoteAndLineCount count(bytes, from);
    const size_t length = bytes.size() - from;
    for (size_t k = 1; k < pieces; ++k) {
        count.CountTo(from + length / pieces * k);
        bool cut = false;
        while (!cut) {
            const void* lf =
                std::memchr(bytes.data() + count.At(), '\n', bytes.size() - count.At());
            if (!lf)
                break;
            count.CountTo(static_cast<size_t>(static_cast<const char*>(lf) - bytes.data()) + 1);
            cut = count.OutsideQuotes();
        }
        if (!cut || count.At() == bytes.size())
            break;
        starts.push_back({count.At(), line + count.LineEnds()});
    }
    count.CountTo(bytes.size());
    starts.push_back({bytes.size(), line + count.LineEnds()});
    return starts;
}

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
    bytes = WithoutByteOrderMark(bytes);
    TParser(bytes, true, sink, problems, limits, separator).Run(0, 1);
}

void ParseCsvInPieces(std::string_view bytes, const CsvRecordSink& first,
                      const std::function<void(const std::vector<size_t>& lines)>& start,
                      const CsvPieceSink& rest, std::vector<TCsvProblem>& problems,
                      const TCsvLimits& limits, char separator)
{
    bytes = WithoutByteOrderMark(bytes);
    TParser head(bytes, true, first, problems, limits, separator);
    head.StopAfterOneRecord();
    const TParserEnd headEnd = head.Run(0, 1);
    if (headEnd.Stopped || headEnd.Pos == bytes.size())
        return;

    const size_t threads = limits.Threads > 0
                               ? limits.Threads
                               : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    const size_t wanted = std::clamp<size_t>(
        (bytes.size() - headEnd.Pos) / std::max<size_t>(limits.PieceBytes, 1), 1, threads);
    const std::vector<TPieceStart> starts = CutIntoPieces(bytes, headEnd.Pos, headEnd.Line, wanted);
    const size_t pieces = starts.size() - 1;
    struct TPiece
    {
        std::vector<TCsvProblem> Problems;
        TParserEnd End;
        std::exception_ptr Error;
    };
    std::vector<TPiece> read(pieces);
    const auto readPiece = [&](size_t i) {
        try {
            const CsvRecordSink sink = [&rest, i](int64_t line, std::vector<std::string>& fields) {
                return rest(i, line, fields);
            };
            TParser parser(bytes.substr(0, starts[i + 1].Pos), i + 1 == pieces, sink,
                           read[i].Problems, limits, separator);
            read[i].End = parser.Run(starts[i].Pos, starts[i].Line);
        } catch (...) {
            read[i].Error = std::current_exception();
        }
    };
    // The lines each piece begins, as many as the records it can hold at most.
    std::vector<size_t> lines(pieces);
    for (size_t i = 0; i < pieces; ++i)
        lines[i] = static_cast<size_t>(starts[i + 1].Line - starts[i].Line) + 1;
    start(lines);
    RunTasks(pieces, pieces, readPiece);

    // The pieces hold what one parser would have read when each ended outside
    // any record and the limits were not passed on the way; they count from where
    // the one before ended, as that parser would.
    size_t refused = headEnd.Refused;
    int retries = headEnd.Retries;
    size_t used = 0;
    bool whole = true;
    for (; used < pieces; ++used) {
        const TPiece& piece = read[used];
        if (piece.Error)
            std::rethrow_exception(piece.Error);
        refused += piece.End.Refused;
        retries += piece.End.Retries;
        if (piece.End.Overran || refused > limits.MaxProblems || retries > UnclosedQuoteRetries) {
            whole = false;
            break;
        }
        if (piece.End.SinkStopped) {
            ++used;
            break;
        }
    }
    if (whole) {
        for (size_t i = 0; i < used; ++i)
            for (TCsvProblem& problem : read[i].Problems)
                problems.push_back(std::move(problem));
        return;
    }
    // A cut fell inside a quoted field, or the limits end the reading inside a
    // piece: the text after the first record is read again by one parser.
    start({static_cast<size_t>(starts.back().Line - headEnd.Line) + 1});
    const CsvRecordSink sink = [&rest](int64_t line, std::vector<std::string>& fields) {
        return rest(0, line, fields);
    };
    TParser again(bytes, true, sink, problems, limits, separator);
    again.CountOnFrom(headEnd);
    again.Run(headEnd.Pos, headEnd.Line);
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
