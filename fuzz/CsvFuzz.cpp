// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: the input is a CSV file. Its first byte picks the category; the
// rest is read as an import into that category and as the shopping list. Nothing
// may crash, and what is read must come back the same through the writer: the
// records an import takes, exported and imported again, are the same records
// with no line refused, and export them again gives the same text; the shopping
// rows read, written and read again are the same rows. And the text read in
// small pieces on several threads gives, line for line, what one reader gives.

#include "FuzzSupport.h"

#include "store/Categories.h"
#include "store/CsvFile.h"
#include "store/Messages.h"
#include "store/RecordCsv.h"
#include "store/ShoppingList.h"

#include <cstdint>
#include <fstream>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<TRecordList> EmptyList(uint8_t category)
{
    auto list = CreateRecordList(Categories[category].Kind);
    list->CategoryIndex = category;
    return list;
}

void ImportRoundTrip(uint8_t category, std::string_view text)
{
    auto first = EmptyList(category);
    TImportPreview preview;
    try {
        preview = PreviewImportText(text, category, first.get());
    } catch (const ECsvFile&) {
        return;
    }
    FUZZ_CHECK(preview.NewRecords + preview.Merges == static_cast<int>(preview.Rows.size()));
    const TAddOutcome outcome = ApplyImport(*first, preview);
    FUZZ_CHECK(outcome.Added == preview.NewRecords && outcome.Merged == preview.Merges);
    FUZZ_CHECK(outcome.Refused.empty());
    FUZZ_CHECK(first->Count() == preview.NewRecords);

    const std::string exported = RecordsCsvText(*first);
    auto second = EmptyList(category);
    const TImportPreview again = PreviewImportText(exported, category, second.get());
    FUZZ_CHECK(again.Refused.empty());
    FUZZ_CHECK(again.Merges == 0);
    ApplyImport(*second, again);
    FUZZ_CHECK(Dump(*second) == Dump(*first));
    FUZZ_CHECK(RecordsCsvText(*second) == exported);
}

bool SameRows(const std::vector<TShoppingRow>& a, const std::vector<TShoppingRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Category != b[i].Category || a[i].Part != b[i].Part || a[i].Key != b[i].Key ||
            a[i].Code != b[i].Code || a[i].Quantity != b[i].Quantity || a[i].Notes != b[i].Notes ||
            a[i].Added != b[i].Added)
            return false;
    return true;
}

void ShoppingRoundTrip(std::string_view text)
{
    EmptyWorkingFolder();
    {
        std::ofstream out(ShoppingFileName, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    TShoppingList list;
    list.Load();
    const std::vector<TShoppingRow> rows = list.Rows();
    const std::string written = ShoppingCsvText(rows);
    std::ofstream(ShoppingFileName, std::ios::binary | std::ios::trunc) << written;
    TShoppingList again;
    FUZZ_CHECK(again.Load().Complete());
    FUZZ_CHECK(SameRows(again.Rows(), rows));
}

// A reading as a list of what came out in order: records with their lines,
// then the problems with theirs.
using TReading = std::vector<std::pair<int64_t, std::vector<std::string>>>;

void AddProblems(TReading& reading, const std::vector<TCsvProblem>& problems)
{
    for (const TCsvProblem& problem : problems)
        reading.push_back({problem.Line, {problem.Column, problem.Reason}});
}

// The byte after the category picks the cut size and the number of threads,
// so that cuts fall everywhere in the small texts a fuzzer makes.
void PiecesReadAsOne(uint8_t choice, std::string_view text)
{
    TCsvLimits limits;
    limits.PieceBytes = 1 + choice % 32;
    limits.Threads = 2 + choice / 32 % 4;
    if (choice & 0x80)
        limits.MaxProblems = choice % 5;

    TReading whole;
    std::vector<TCsvProblem> problems;
    ParseCsv(
        text,
        [&](int64_t line, std::vector<std::string>& fields) {
            whole.emplace_back(line, fields);
            return true;
        },
        problems, limits);
    AddProblems(whole, problems);

    TReading inPieces;
    std::vector<TReading> pieces;
    problems.clear();
    ParseCsvInPieces(
        text,
        [&](int64_t line, std::vector<std::string>& fields) {
            inPieces.emplace_back(line, fields);
            return true;
        },
        [&](const std::vector<size_t>& lines) { pieces.assign(lines.size(), {}); },
        [&](size_t piece, int64_t line, std::vector<std::string>& fields) {
            pieces.at(piece).emplace_back(line, fields);
            return true;
        },
        problems, limits);
    for (TReading& piece : pieces)
        for (auto& record : piece)
            inPieces.push_back(std::move(record));
    AddProblems(inPieces, problems);
    FUZZ_CHECK(inPieces == whole);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnterPrivateFolderOnce([](TMessage) {});
    if (size == 0)
        return 0;
    const uint8_t category = data[0] % CategoryCount;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    ImportRoundTrip(category, text);
    ShoppingRoundTrip(text);
    if (!text.empty())
        PiecesReadAsOne(static_cast<uint8_t>(text[0]), text.substr(1));
    return 0;
}
