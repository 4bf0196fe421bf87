// SPDX-License-Identifier: GPL-3.0-or-later

// The part facts file read against Python's csv module reading the same file, in
// turns: each iteration reads Parts.csv of 50 000 rows with TPartFacts (read,
// every row checked and indexed), then has a Python process that was started
// beforehand read it with csv.reader into a list of rows, so that both see the
// same machine state. The iteration time is Vexal's; Python's mean is the
// counter python_ms.

#include "Bench.h"

#include "store/Categories.h"
#include "store/PartFacts.h"
#include "store/ValueCodec.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

extern char** environ;

namespace {

constexpr int PartRows = 50000;

// Python's side: one read of the file per line on its input, answered with the
// nanoseconds it took and the rows it read.
constexpr const char* PythonReader = R"(
import csv, sys, time
path = sys.argv[1]
for _ in sys.stdin:
    start = time.perf_counter_ns()
    with open(path, newline='', encoding='utf-8') as f:
        rows = list(csv.reader(f))
    print(time.perf_counter_ns() - start, len(rows), flush=True)
)";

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

class TPythonReader
{
public:
    TPythonReader()
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("no pipe for python3");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = "python3", dashC = "-c", script = PythonReader,
                    path = PartFactsFileName;
        char* argv[] = {program.data(), dashC.data(), script.data(), path.data(), nullptr};
        const int spawned = ::posix_spawnp(&m_pid, "python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_to = ::fdopen(in[1], "w");
        m_from = ::fdopen(out[0], "r");
        if (spawned != 0 || !m_to || !m_from)
            throw std::runtime_error("python3 could not be started");
    }
    ~TPythonReader()
    {
        std::fclose(m_to);
        std::fclose(m_from);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    TPythonReader(const TPythonReader&) = delete;
    TPythonReader& operator=(const TPythonReader&) = delete;

    // One read: its seconds, and the rows Python found (the header too).
    double Read(long& rows)
    {
        double nanoseconds = 0;
        if (std::fputs("go\n", m_to) < 0 || std::fflush(m_to) != 0 ||
            std::fscanf(m_from, "%lf %ld", &nanoseconds, &rows) != 2)
            throw std::runtime_error("python3 did not answer");
        return nanoseconds / 1e9;
    }

private:
    pid_t m_pid = 0;
    FILE* m_to = nullptr;
    FILE* m_from = nullptr;
};

void PartsRead(benchmark::State& state)
{
    WritePartsFile(PartRows);
    try {
        TPythonReader python;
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
