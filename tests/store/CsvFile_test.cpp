// SPDX-License-Identifier: GPL-3.0-or-later

// The CSV layer: records and the lines they start on, bad records skipped one by
// one, the writer's quoting read back, and files that must be refused whole.

#include "SafetySupport.h"

#include "store/CsvFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CsvFile = StoreTest;

struct TParsed
{
    std::vector<std::pair<int64_t, std::vector<std::string>>> Records;
    std::vector<int64_t> ProblemLines;
};

TParsed Parse(std::string_view text, const TCsvLimits& limits = {})
{
    TParsed parsed;
    std::vector<TCsvProblem> problems;
    ParseCsv(
        text,
        [&](int64_t line, std::vector<std::string>& fields) {
            parsed.Records.emplace_back(line, fields);
            return true;
        },
        problems, limits);
    for (const TCsvProblem& p : problems)
        parsed.ProblemLines.push_back(p.Line);
    return parsed;
}

using Records = std::vector<std::pair<int64_t, std::vector<std::string>>>;

TEST_F(CsvFile, RecordsAndTheLinesTheyStartOn)
{
    struct Case
    {
        const char* name;
        std::string text;
        Records records;
        std::vector<int64_t> problems;
    };
    const Case cases[] = {
        {"plain, CR LF", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}, {}},
        {"LF, lone CR, no final break", "a\nb\rc", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}}, {}},
        {"quoted comma, doubled quote, blanks kept",
         "\"x,y\",\"say \"\"hi\"\"\", b \n",
         {{1, {"x,y", "say \"hi\"", " b "}}},
         {}},
        {"line break inside quotes counts lines",
         "\"one\r\ntwo\",1\r\nnext,2\r\n",
         {{1, {"one\r\ntwo", "1"}}, {3, {"next", "2"}}},
         {}},
        {"blank lines hold no record", "\r\n\na\r\n\r\nb\n", {{3, {"a"}}, {5, {"b"}}}, {}},
        {"byte order mark dropped", "\xEF\xBB\xBFname\n", {{1, {"name"}}}, {}},
        {"empty fields", ",,\n", {{1, {"", "", ""}}}, {}},
        {"quote inside an unquoted field", "a,b\"c\ngood\n", {{2, {"good"}}}, {1}},
        {"text after a closing quote", "\"a\"b,c\ngood\n", {{2, {"good"}}}, {1}},
        {"quote never closed: the lines after it still read",
         "ok\n\"open,1\nx,2\ny,3\n",
         {{1, {"ok"}}, {3, {"x", "2"}}, {4, {"y", "3"}}},
         {2}},
        {"non-ASCII and binary bytes are data",
         "\xC3\xA4\xFF,\x01\n",
         {{1, {"\xC3\xA4\xFF", "\x01"}}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TParsed parsed = Parse(c.text);
        EXPECT_EQ(parsed.Records, c.records);
        EXPECT_EQ(parsed.ProblemLines, c.problems);
    }
}

TEST_F(CsvFile, AQuoteLeftOpenNamesItsLineAndTheLinesItTookInAreReadAgain)
{
    struct Case
    {
        const char* name;
        std::string text;
        Records records;
        int64_t problemLine;
        const char* reason; // a part of the problem's reason
        size_t maxRecordBytes = TCsvLimits{}.MaxRecordBytes;
    };
    const Case cases[] = {
        {"closed lines later with text after it",
         "a,1,\"x\nb,2,y\nc,3,\"z\"\nd,4\n",
         {{2, {"b", "2", "y"}}, {3, {"c", "3", "z"}}, {4, {"d", "4"}}},
         1,
         "the quote opened on this line is not closed before line 3"},
        {"never closed before the record limit",
         "a,\"x\nb,2\nc,3\nd,4\ne,5\n",
         {{2, {"b", "2"}}, {3, {"c", "3"}}, {4, {"d", "4"}}, {5, {"e", "5"}}},
         1,
         "is not closed within 16 bytes",
         16},
        {"opened on the second line of a record",
         "a,\"two\nlines\",\"open\nb,2\n",
         {{3, {"b", "2"}}},
         1,
         "the quote opened on line 2 is never closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records records;
        std::vector<TCsvProblem> problems;
        ParseCsv(
            c.text,
            [&](int64_t line, std::vector<std::string>& fields) {
                records.emplace_back(line, fields);
                return true;
            },
            problems, TCsvLimits{.MaxRecordBytes = c.maxRecordBytes});
        EXPECT_EQ(records, c.records);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].Line, c.problemLine);
        EXPECT_NE(problems[0].Reason.find(c.reason), std::string::npos) << problems[0].Reason;
    }

    // Quotes that open on every line: reading ends after a bounded number of
    // returns, and the last problem says where the rest of the file began.
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "\"a\n\"b\"c\n";
    std::vector<TCsvProblem> problems;
    ParseCsv(
        many, [](int64_t, std::vector<std::string>&) { return true; }, problems);
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.back().Reason.find("the rest of the file were not read"), std::string::npos);
}

// Everything a reading gives, in order: the records with their lines, then the
// problems with their lines and reasons.
using TReading = std::pair<Records, std::vector<std::pair<int64_t, std::string>>>;

std::vector<std::pair<int64_t, std::string>> Problems(const std::vector<TCsvProblem>& problems)
{
    std::vector<std::pair<int64_t, std::string>> out;
    out.reserve(problems.size());
    for (const TCsvProblem& p : problems)
        out.emplace_back(p.Line, p.Reason);
    return out;
}

TReading ReadWhole(std::string_view text, const TCsvLimits& limits)
{
    TReading reading;
    std::vector<TCsvProblem> problems;
    ParseCsv(
        text,
        [&](int64_t line, std::vector<std::string>& fields) {
            reading.first.emplace_back(line, fields);
            return true;
        },
        problems, limits);
    reading.second = Problems(problems);
    return reading;
}

// The same text read in pieces, the pieces' records joined in piece order;
// `pieces` counts the pieces that were read and kept (0 when they were read
// again as one).
TReading ReadInPieces(std::string_view text, const TCsvLimits& limits, size_t& pieces)
{
    TReading reading;
    std::vector<Records> parts;
    std::vector<TCsvProblem> problems;
    pieces = 0;
    ParseCsvInPieces(
        text,
        [&](int64_t line, std::vector<std::string>& fields) {
            reading.first.emplace_back(line, fields);
            return true;
        },
        [&](const std::vector<size_t>& lines) {
            pieces = parts.empty() ? lines.size() : 0;
            parts.assign(lines.size(), {});
        },
        [&](size_t piece, int64_t line, std::vector<std::string>& fields) {
            parts.at(piece).emplace_back(line, fields);
            return true;
        },
        problems, limits);
    for (const Records& part : parts)
        reading.first.insert(reading.first.end(), part.begin(), part.end());
    reading.second = Problems(problems);
    return reading;
}

// Read in pieces on several threads, a text gives what one reader gives,
// wherever the cuts fall: inside quoted line breaks, among damaged lines and
// quotes left open, past the problem limit.
TEST_F(CsvFile, ReadingInPiecesGivesWhatOneReaderGives)
{
    std::string openQuotes; // more returns to an open quote's line than the reader makes
    for (int i = 0; i < 150; ++i)
        openQuotes += "a,\"x\nb\"c\nok\n";
    const std::vector<std::string> fixed = {
        "h\n",
        openQuotes,
        "h\na,1\n\"two\nlines\",2\nb,3\n\"x\r\ny\",4\r\nc,5\r\n",
        "h\na,\"open\nb,2\nc,3\nd,4\ne,5\nf,6\n",
        "h\r\n\r\na,b\"c\r\ngood\rlone\rcr\n\n\"q\"\"q\",1\n",
        "\xEF\xBB\xBF\xEF\xBB\xBFh\nr1\nr2\nr3\nr4\n",
        "\"h\nstill h\",x\nr1\nr2\n\"r3\nr3\"\n",
    };
    std::mt19937 random(11);
    const std::string alphabet = "a,\"\r\n ";
    size_t kept = 0;
    size_t readAgain = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        if (round < static_cast<int>(fixed.size())) {
            text = fixed[static_cast<size_t>(round)];
        } else {
            text.resize(random() % 300);
            for (char& c : text)
                c = alphabet[random() % alphabet.size()];
        }
        TCsvLimits limits;
        limits.PieceBytes = 1 + random() % 24;
        limits.Threads = 2 + random() % 5;
        if (round % 4 == 0)
            limits.MaxProblems = random() % 6;
        if (round % 7 == 0)
            limits.MaxRecordBytes = 8;
        SCOPED_TRACE(testing::PrintToString(text));
        size_t pieces = 0;
        ASSERT_EQ(ReadInPieces(text, limits, pieces), ReadWhole(text, limits));
        kept += pieces > 1;
        readAgain += pieces == 0;
    }
    // Both ways of ending were taken, many times.
    EXPECT_GT(kept, 300u);
    EXPECT_GT(readAgain, 300u);
}

TEST_F(CsvFile, TheSeparatorIsTheOneTheHeaderUses)
{
    struct Case
    {
        const char* text;
        char separator;
    };
    const Case cases[] = {
        {"Type,Amount,Notes\r\n", ','},
        {"Type;Amount;Notes\r\nBC547;5;a, b, c, d\r\n", ';'},
        {"Type\tAmount\tNotes\n", '\t'},
        {"\xEF\xBB\xBF\r\n\"Notes; more\";Type;Amount\n", ';'},
        {"\"a;b;c\",d\n", ','},
        {"Type\n", ','},
        {"", ','},
        {"a;b,c\n", ','},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectCsvSeparator(c.text), c.separator) << c.text;

    std::vector<TCsvProblem> problems;
    Records records;
    ParseCsv(
        "Type;Notes\r\nBC547;\"in; the box\"\r\n",
        [&](int64_t line, std::vector<std::string>& fields) {
            records.emplace_back(line, fields);
            return true;
        },
        problems, {}, ';');
    EXPECT_EQ(records, (Records{{1, {"Type", "Notes"}}, {2, {"BC547", "in; the box"}}}));
    EXPECT_TRUE(problems.empty());
}

TEST_F(CsvFile, WrittenFieldsReadBackByteForByte)
{
    const std::vector<std::string> fields = {"",
                                             "plain",
                                             "comma, inside",
                                             "\"quoted\"",
                                             "line\r\nbreak",
                                             "lone\rcr",
                                             " leading",
                                             "trailing\t",
                                             "Widerstände ±5 % µF",
                                             "\xFF\xFE not UTF-8",
                                             "x\"\"y\"",
                                             std::string(300, 'q')};
    TCsvWriter writer;
    writer.Record(fields);
    writer.Record({"second"});
    EXPECT_EQ(writer.Text().substr(0, 7), ",plain,");
    const TParsed parsed = Parse(writer.Text());
    ASSERT_EQ(parsed.Records.size(), 2u);
    EXPECT_EQ(parsed.Records[0].second, fields);
    // The CR LF and the lone CR inside quotes are two line breaks of the file.
    EXPECT_EQ(parsed.Records[1], (std::pair<int64_t, std::vector<std::string>>{4, {"second"}}));
    EXPECT_TRUE(parsed.ProblemLines.empty());
}

TEST_F(CsvFile, HostileRecordsCostOnlyThemselves)
{
    // A line of 1 MB, a record of too many fields, then good lines.
    std::string text = "first\n" + std::string(1 << 20, 'x') + "\n";
    text += std::string(2000, ',') + "\nlast,1\n";
    const TParsed parsed = Parse(text);
    EXPECT_EQ(parsed.Records, (Records{{1, {"first"}}, {4, {"last", "1"}}}));
    EXPECT_EQ(parsed.ProblemLines, (std::vector<int64_t>{2, 3}));

    // A quoted field that never closes and grows past the record limit.
    const TParsed open = Parse("\"" + std::string(100 << 10, 'y') + "\nz\n");
    EXPECT_EQ(open.ProblemLines, (std::vector<int64_t>{1}));

    // Junk: bounded problems, the run ends quickly, nothing crashes.
    std::mt19937 random(7);
    std::string junk(8 << 20, '\0');
    for (char& c : junk)
        c = static_cast<char>(random() % 7 == 0 ? '"' : random());
    const auto start = std::chrono::steady_clock::now();
    std::vector<TCsvProblem> problems;
    size_t records = 0;
    ParseCsv(
        junk, [&](int64_t, std::vector<std::string>&) { return ++records, true; }, problems);
    EXPECT_LE(problems.size(), TCsvLimits{}.MaxProblems + 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(CsvFile, FilesThatAreRefusedWhole)
{
    auto refusal = [](const std::string& path) {
        try {
            ReadCsvBytes(path);
        } catch (const ECsvFile& error) {
            return std::string(error.what());
        }
        return std::string("read");
    };
    // A FIFO must not block the open.
    ASSERT_EQ(::mkfifo("pipe.csv", 0600), 0);
    EXPECT_NE(refusal("pipe.csv").find("not a regular file"), std::string::npos);
    std::filesystem::create_directory("folder.csv");
    EXPECT_NE(refusal("folder.csv").find("is a folder"), std::string::npos);
    EXPECT_NE(refusal("missing.csv").find("No such file"), std::string::npos);

    // 100 MB (sparse, so that the test is cheap).
    const int fd = ::open("big.csv", O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 100 << 20), 0);
    ::close(fd);
    EXPECT_NE(refusal("big.csv").find("larger than 64 MB"), std::string::npos);
    EXPECT_NE(refusal("big.csv").find(std::filesystem::absolute("big.csv").string()),
              std::string::npos);

    WriteBytes("small.csv", "a,b\n");
    EXPECT_EQ(refusal("small.csv"), "read");
}

TEST_F(CsvFile, SaveReplacesTheFileInOneStep)
{
    WriteBytes("out.csv", "old");
    SaveCsvFile("out.csv", "new,text\r\n");
    EXPECT_EQ(ReadBytes("out.csv"), "new,text\r\n");
    {
        ScopedFileFault fault(FailNth(FileOp::Rename, 1));
        EXPECT_THROW(SaveCsvFile("out.csv", "newer"), EErro);
    }
    EXPECT_EQ(ReadBytes("out.csv"), "new,text\r\n");
    EXPECT_EQ(FolderNames(Dir()), std::vector<std::string>{"out.csv"});
}

TEST_F(CsvFile, UpperCaseFoldsLettersAndKeepsOtherBytes)
{
    EXPECT_EQ(UpperCaseText("bc547b"), "BC547B");
    EXPECT_EQ(UpperCaseText("\xC3\xA4rger \xC3\xB8"), "\xC3\x84RGER \xC3\x98"); // äø -> ÄØ
    EXPECT_EQ(UpperCaseText("a\xFF"
                            "b"),
              "A\xFF"
              "B");                                                   // not UTF-8
    EXPECT_EQ(UpperCaseText("\xF0\x90\x90\xA8"), "\xF0\x90\x90\xA8"); // beyond one UTF-16 unit
}

} // namespace
