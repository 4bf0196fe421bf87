// SPDX-License-Identifier: GPL-3.0-or-later

// The part facts file read against Python's csv module reading the same file, in
// turns: each iteration reads Parts.csv of 50 000 rows with TPartFacts (read,
// every row checked and indexed), then has a Python process that was started
// beforehand read it with csv.reader into a list of rows, so that both see the
// same machine state. The iteration time is Vexal's; Python's mean is the
// counter python_ms.

#include "Bench.h"
#include "PythonCsv.h"

#include "store/Categories.h"
#include "store/PartFacts.h"
#include "store/ValueCodec.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

constexpr int PartRows = 50000;

// Parts.csv of `rows` rows over every category: keys of the category's kind,
// locations, minimums, and a datasheet link on every third row.
void WritePartsFile(int rows)
{
    TCsvWriter writer;
    writer.Record({"Category", "Part", "Location", "Minimum", "Datasheet"});
    for (int i = 0; i < rows; ++i) {
        const uint8_t category = static_cast<uint8_t>(i % CategoryCount);
        std::string part;
        const int rank = i / CategoryCount;
        if (Categories[category].Notation == NoNotation) {
            part = "PART-" + std::to_string(i);
        } else {
            // Mantissas that are no multiple of ten, so that no two codes are one value.
            const int k = rank / 10;
            const int mantissa = k + k / 9 + 1;
            part = ValueCodeToStr(static_cast<int16_t>(1000 * (rank % 10) + mantissa),
                                  CategoryNotation(category));
        }
        writer.Record(
            {std::string(Categories[category].Name), part,
             "Drawer " + std::to_string(i % 97) + ", cabinet \"B\"", std::to_string(i % 50),
             i % 3 ? "" : "https://parts.example/datasheets/" + std::to_string(i) + ".pdf"});
    }
    std::ofstream(PartFactsFileName, std::ios::binary | std::ios::trunc) << writer.Text();
}

void PartsRead(benchmark::State& state)
{
    WritePartsFile(PartRows);
    try {
        TPythonCsvReader python(PartFactsFileName);
        long rows = 0;
        python.Read(rows); // Python's first read warms its caches, as ours below does
        TPartFacts(PartFactsFileName).Load();
        double pythonSeconds = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            TPartFacts facts;
            const TSideTableReport& report = facts.Load();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!report.Complete() || facts.Rows().size() != static_cast<size_t>(PartRows)) {
                state.SkipWithError("Parts.csv did not load whole");
                return;
            }
            state.SetIterationTime(seconds);
            pythonSeconds += python.Read(rows);
            if (rows != PartRows + 1) {
                state.SkipWithError("python3 did not read every row");
                return;
            }
        }
        state.counters["python_ms"] =
            benchmark::Counter(pythonSeconds * 1e3, benchmark::Counter::kAvgIterations);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

void RegisterSideTableBenchmarks()
{
    benchmark::RegisterBenchmark(("parts_read/n" + std::to_string(PartRows)).c_str(), PartsRead)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(30);
}
