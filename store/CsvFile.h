// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// CSV files (RFC 4180, UTF-8) over the libcsv parser: the shopping list and the
// export and import of categories read and write through here.
//
// Reading takes a whole file into memory (a regular file of at most
// MaxFileBytes; a FIFO, a folder or a larger file is refused before anything is
// parsed) and hands each record to a sink with the physical line it starts on
// (1-based; CR LF, LF and a lone CR each end a line). A record that cannot be
// parsed (a quote inside an unquoted field, text after a closing quote, a quote
// never closed, a record longer than MaxRecordBytes or with more than MaxFields
// fields) is reported as a problem with its line, and reading goes on with the
// line after it, so that one bad record costs only itself. A record refused
// after it ran on past the line where its last quoted field opened (a quote
// never closed, or closed in the wrong place lines later) names that line, and
// reading goes on with the line after it: the lines the quote took in are read
// again as records of their own, never lost unnamed. Blank lines hold no
// record. Fields are taken byte for byte: blanks are kept, a leading UTF-8 byte
// order mark of the file is dropped.
//
// Writing builds the text in memory (fields quoted only where they must be,
// records ended by CR LF) and replaces the file in one step with the store's
// atomic save.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A file the reader refuses as a whole; what() says which file and why.
class ECsvFile : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TCsvLimits
{
    size_t MaxFileBytes = size_t{64} << 20;
    size_t MaxRecordBytes = size_t{64} << 10;
    size_t MaxFields = 1024;
    // After this many refused records reading stops, with one more problem
    // that says the rest of the file was not read.
    size_t MaxProblems = 1000;
    // ParseCsvInPieces reads pieces of at least this many bytes at once, on at
    // most Threads threads (0: one a core, up to 8).
    size_t PieceBytes = size_t{32} << 10;
    size_t Threads = 0;
};

// A line that was not taken, and why. Column is the header name of the field at
// fault ("" when the line as a whole is).
struct TCsvProblem
{
    int64_t Line = 0;
    std::string Column;
    std::string Reason;
};

// Receives one record: the line it starts on and its fields (the sink may move
// them away). Returns false to stop reading.
using CsvRecordSink = std::function<bool(int64_t line, std::vector<std::string>& fields)>;

// The bytes of the file at `path`. Throws ECsvFile when it cannot be read, is not
// a regular file, or is larger than the limit; std::system_error never leaves.
std::string ReadCsvBytes(const std::string& path, const TCsvLimits& limits = {});

// Parses `bytes`, its fields separated by `separator`, calling `sink` for every
// record in order and appending a problem for every record that could not be
// parsed.
void ParseCsv(std::string_view bytes, const CsvRecordSink& sink, std::vector<TCsvProblem>& problems,
              const TCsvLimits& limits = {}, char separator = ',');

// Receives the records of one piece of a text (0, 1, ... in file order) as
// CsvRecordSink does, on the thread that reads that piece: the sinks of
// different pieces run at the same time.
using CsvPieceSink =
    std::function<bool(size_t piece, int64_t line, std::vector<std::string>& fields)>;

// Parses `bytes` as ParseCsv does, into the same records on the same lines and
// the same problems in the same order, with the text after the first record
// read in pieces at once: the first record (a header) goes to `first` on the
// calling thread; then `start` is called with the number of lines each piece
// begins (the most records it can hold), and each piece's records go to `rest`
// with the piece's number. The text is cut just after line ends outside
// quotes, as far as its quotes tell; where a cut turns out to fall inside a
// record (a quote that a later line closes, or left open), or the problems of
// the pieces together pass the limits, what the pieces gave is void: `start` is
// called again with one piece and the text after the first record is read once
// more, by one parser on the calling thread. A sink that returns false stops
// the reading as in ParseCsv; the pieces after its own may have been read all
// the same. Nothing is called after `first` when it returns false or when the
// text ends with it. An exception of a sink leaves once every piece has ended.
void ParseCsvInPieces(std::string_view bytes, const CsvRecordSink& first,
                      const std::function<void(const std::vector<size_t>& lines)>& start,
                      const CsvPieceSink& rest, std::vector<TCsvProblem>& problems,
                      const TCsvLimits& limits = {}, char separator = ',');

// The separator of a file that a spreadsheet may have written with its
// country's list separator: the comma, semicolon or tab found most often
// outside quotes on the first line that is not blank (the header), a comma
// when none is (a tie goes to the comma, then the semicolon).
char DetectCsvSeparator(std::string_view bytes);

// Builds CSV text record by record.
class TCsvWriter
{
public:
    void Field(std::string_view bytes);
    void EndRecord();
    void Record(const std::vector<std::string>& fields);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    bool m_fieldWritten = false;
};

// Replaces the file at `path` by `text` with the atomic save (temporary file,
// fsync, rename; a symbolic link is followed). A failure leaves the file as it
// was and throws EErro, whose text names the file and the cause.
void SaveCsvFile(const std::string& path, std::string_view text);

// Letters folded to upper case, as the key fields fold what is typed: every
// character of well-formed UTF-8 by its simple Unicode upper-case mapping; bytes
// that are not UTF-8 stay as they are.
std::string UpperCaseText(std::string_view text);

// ASCII letters compared without regard to case.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
