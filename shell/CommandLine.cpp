// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/CommandLine.h"

#include "store/CsvFile.h"
#include "store/PartFacts.h"
#include "store/PartsCheck.h"
#include "store/PartsList.h"
#include "windows/PartsChoices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Checks a parts list from a terminal, without opening a window. IsCommandLine decides from the
// first argument whether to come here; RunCommandLine then validates the arguments into a TRequest
// and passes it to CheckPartsList, which reads the data, prints the table and summary and picks
// the exit status. Failures on the way are thrown as exceptions and caught at the end of
// RunCommandLine, where they become a message and status 1.
constexpr std::string_view CheckParts = "check-parts";
// The text table cuts a longer designator list; the CSV keeps it whole.
constexpr size_t DesignatorsShown = 40;

// Characters, not bytes: the table is aligned for a terminal.
size_t Width(std::string_view text)
{
    size_t width = 0;
    // A UTF-8 continuation byte has the top bits 10 and is skipped, so a two-byte letter such as é
    // (C3 A9) counts as one.
    for (const char c : text)
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return width;
}

// The result is at most width characters long, dots included. With a width of 40 the loop stops at
// the first byte of the 38th character, which leaves 37 whole ones before the dots and splits no
// multi-byte character. The width must be at least 3, or the unsigned subtraction wraps round.
std::string Cut(const std::string& text, size_t width)
{
    if (Width(text) <= width)
        return text;
    size_t bytes = 0;
    for (size_t shown = 0; bytes < text.size(); ++bytes) {
        if ((static_cast<unsigned char>(text[bytes]) & 0xC0) != 0x80 && ++shown > width - 3)
            break;
    }
    return text.substr(0, bytes) + "...";
}

class ECommandLine : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Works in two passes: the first finds the widest cell of each column, headings included, and the
// second pads to it. No row may have more cells than PartsTableColumns, because widths is indexed
// without a check.
std::string TextTable(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<size_t> widths(PartsTableColumns.size(), 0);
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], Width(row[i]));
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            const size_t pad = widths[i] - Width(row[i]);
            // Line, Needed and In stock are numbers, right-aligned.
            const bool number = i == 0 || i == 3 || i == 4;
            if (i > 0)
                line += "  ";
            if (number)
                line += std::string(pad, ' ') + row[i];
            else if (i + 1 < row.size())
                line += row[i] + std::string(pad, ' ');
            else
                line += row[i];
        }
        // An empty last cell would leave the separator and earlier padding at the end of the line.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + '\n';
    }
    return text;
}

struct TRequest
{
    QString File;
    int Boards = 1;
    bool Csv = false;
    QString DataFolder;
};

QString DefaultDataFolder()
{
    // A variable that is set but empty counts as unset.
    const QString data = qEnvironmentVariable("VEXAL_DATA");
    return data.isEmpty() ? QDir::home().filePath(QStringLiteral("Vexal")) : data;
}

int CheckPartsList(const TRequest& request)
{
    // Made absolute before the folder changes below, or a relative name would be looked up in the
    // data folder instead of where the user typed it.
    const QString file = QFileInfo(request.File).absoluteFilePath();
    const QFileInfo folder(request.DataFolder);
    if (!folder.isDir())
        throw ECommandLine("the data folder " + request.DataFolder.toStdString() +
                           " is not there (name one with --data DIR)");
    // Neither the stock nor the facts are passed a folder, so this must come before both are read.
    if (!QDir::setCurrent(folder.absoluteFilePath()))
        throw ECommandLine("cannot enter the data folder " + request.DataFolder.toStdString());

    TPartsList list = ReadPartsListAsMapped(file);
    const TPartsStock stock;
    TPartsCheck check(std::move(list), stock, request.Boards);
    ApplyPartsChoices(file, check);

    TPartFacts facts;
    const TSideTableReport& report = facts.Load();
    for (const std::string& note : stock.Notes())
        std::fprintf(stderr, "vexal: note: %s\n", note.c_str());
    // A failed load is not fatal: the rows are then made with a null facts pointer, and the check
    // goes on.
    if (!report.FileError.empty())
        std::fprintf(stderr, "vexal: note: no locations: %s\n", report.FileError.c_str());

    std::vector<std::vector<std::string>> rows;
    rows.emplace_back(PartsTableColumns.begin(), PartsTableColumns.end());
    for (const TCheckedLine& line : check.Lines())
        rows.push_back(PartsTableRow(line, report.FileError.empty() ? &facts : nullptr));
    const std::string summary = check.Summary().Text();
    if (request.Csv) {
        TCsvWriter writer;
        for (const auto& row : rows)
            writer.Record(row);
        std::fputs(writer.Text().c_str(), stdout);
        // Standard output stays CSV alone.
        std::fprintf(stderr, "%s\n", summary.c_str());
    } else {
        // Row 0 holds the headings, so cutting starts at row 1.
        for (size_t i = 1; i < rows.size(); ++i)
            rows[i][1] = Cut(rows[i][1], DesignatorsShown);
        std::fputs(TextTable(rows).c_str(), stdout);
        std::printf("\n%s\n", summary.c_str());
    }
    std::fflush(stdout);
    // A shortage gives 2, so that a script can tell it from the 1 of an error.
    return check.Summary().AllEnough() ? 0 : 2;
}

} // namespace

// Only argv[1] is looked at, so the command has to come first: check-parts list.csv --boards 5 is
// taken, --boards 5 check-parts list.csv is not.
bool IsCommandLine(int argc, char** argv)
{
    if (argc < 2)
        return false;
    const std::string_view first = argv[1];
    return first == CheckParts || first == "--help" || first == "-h" || first == "-?" ||
           first == "--version" || first == "-v";
}

int RunCommandLine(int& argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vexal"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VEXAL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vexal, the inventory of a hobby electronics workshop. Without arguments "
                       "it opens its window in the current folder.\n\n"
                       "Commands:\n"
                       "  check-parts FILE  Check a parts list (CSV) against the stock: which "
                       "parts are there, short or missing.\n"
                       "                    Exit status 0 when every line is enough, 2 when "
                       "one is not, 1 on an error."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption boards(
        QStringLiteral("boards"), QStringLiteral("Check for N boards (1 to 1000; 1 if not given)."),
        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Print the table as CSV (the summary goes to "
                                                "standard error)."));
    const QCommandLineOption data(
        QStringLiteral("data"),
        QStringLiteral("The folder of the data files (else $VEXAL_DATA, else ~/Vexal)."),
        QStringLiteral("DIR"));
    parser.addOptions({boards, csv, data});
    parser.addPositionalArgument(QStringLiteral("check-parts"),
                                 QStringLiteral("The command: check a parts list."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The parts list: CSV with a header line."));

    try {
        // parse() reports a bad option by returning false, where process() would print and exit by
        // itself; help and version are therefore answered by hand below.
        if (!parser.parse(QCoreApplication::arguments()))
            throw ECommandLine(parser.errorText().toStdString());
        if (parser.isSet(help)) {
            std::fputs(qPrintable(parser.helpText()), stdout);
            return 0;
        }
        if (parser.isSet(version)) {
            std::printf("vexal %s\n", VEXAL_VERSION);
            return 0;
        }
        const QStringList arguments = parser.positionalArguments();
        // QLatin1String reads up to a terminating zero, which is there because CheckParts views a
        // whole literal.
        if (arguments.isEmpty() || arguments.front() != QLatin1String(CheckParts.data()))
            throw ECommandLine("unknown command (try vexal --help)");
        if (arguments.size() != 2)
            throw ECommandLine(arguments.size() < 2 ? "check-parts needs the parts list's file"
                                                    : "check-parts takes one file");
        TRequest request;
        request.File = arguments[1];
        bool number = false;
        request.Boards = parser.value(boards).toInt(&number);
        // toInt clears number for text such as 2.5 or abc and for a value too large for an int; 0
        // and negative numbers fail the range test. The default of 1 goes through the same test.
        if (!number || request.Boards < 1 || request.Boards > MaxBoards)
            throw ECommandLine("--boards takes a whole number of 1 to " +
                               std::to_string(MaxBoards) + ", not " +
                               parser.value(boards).toStdString());
        request.Csv = parser.isSet(csv);
        request.DataFolder = parser.isSet(data) ? parser.value(data) : DefaultDataFolder();
        return CheckPartsList(request);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vexal: %s\n", error.what());
        return 1;
    }
}
