// SPDX-License-Identifier: GPL-3.0-or-later

// The benchmark program: every measurement in one run, then one table of the
// figures and their ratios, with the targets they are held to.
//
// Runs in a private temporary folder (its working directory, home and
// configuration folder); VEXAL_BENCH_KEEP=1 keeps that folder afterwards.

#include "Bench.h"

#include "shell/VexalApplication.h"
#include "store/CategorySearch.h"
#include "store/Messages.h"
#include "windows/RecordWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs as one of three things: a store child, a window child or the full measurement. The full run
// sets up a folder, registers the benchmarks and runs the set several times through one
// TableReporter, which files every figure under its benchmark's name. Table then looks those names
// up, prints the tables and judges the targets. The names are the one link between a registered
// benchmark and its place in the output, so renaming one side alone turns its figures into
// unmeasured ones. Times are held in nanoseconds until they are printed.
extern char** environ;

namespace {

// Empty until main has made the folder. A child process returns from main before that, so there it
// stays empty.
std::string g_folder;

// Collects the real time per iteration of every benchmark by its registered
// name, one figure a round (the whole set of benchmarks is run in rounds, so
// that a figure and its floor, registered next to each other, run close
// together in every round), while printing as usual.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    // Appends to the maps and never clears them, so calling it once a round with the same names
    // builds up the list of figures per name.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The library keeps arguments and settings such as the minimum time in separate parts
            // of the name. Taking this part alone gives the plain string the table looks up.
            const std::string name = run.run_name.function_name;
            if (run.error_occurred) {
                // A failed run adds no figure. A later error of the same name replaces the earlier
                // message, and a single entry here makes the program return 1.
                errors[name] = run.error_message;
                continue;
            }
            // Aggregates such as the mean over repetitions are computed from runs already counted
            // here and would enter the median a second time.
            if (run.run_type == Run::RT_Aggregate)
                continue;
            // The adjusted time is in the run's own unit and the multiplier is units per second,
            // so 2.5 ms becomes 2.5 / 1000 * 1e9 = 2 500 000 ns.
            rounds[name].push_back(run.GetAdjustedRealTime() /
                                   benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9);
            for (const auto& [counter, value] : run.counters) {
                // A counter whose name ends in _ms is filed as a time, turned into nanoseconds, so
                // that Ns, Paired and Ms work on it like on a benchmark. A python_ms of 12 in
                // parts_read/n50000 becomes 12 000 000 under parts_read/n50000#python_ms.
                if (counter.size() > 3 && counter.compare(counter.size() - 3, 3, "_ms") == 0)
                    rounds[name + "#" + counter].push_back(value.value * 1e6);
                else
                    counterRounds[name + "#" + counter].push_back(value.value);
            }
        }
    }

    // Figures in nanoseconds, by round; other counters by round.
    std::map<std::string, std::vector<double>> rounds;
    // Keyed as benchmark, then #, then counter, in the counter's own unit.
    std::map<std::string, std::vector<double>> counterRounds;
    std::map<std::string, std::string> errors;
};

// Takes a copy because it sorts. The list must not be empty, which FigureOf and Counter check
// first. An even number of values averages the middle two: 1, 2, 4, 9 gives 3.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A figure's median over the rounds and its least and greatest.
struct TFigure
{
    // Empty when nothing was measured; Least and Greatest are then 0 and carry no meaning.
    std::optional<double> Median;
    double Least = 0;
    double Greatest = 0;
};

TFigure FigureOf(const std::vector<double>& values)
{
    if (values.empty())
        return {};
    return {Median(values), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end())};
}

// The import of a full category into its open window, paired with Python's csv.
std::string ImportIntoWindow(int kind)
{
    return "import_dialog/k" + std::to_string(kind) + "/n" +
           std::to_string(TRecordList::MaxListSize) + "/window";
}

// Keeps a reference to the reporter, which must outlive it. Target gathers its lines and the
// number of misses in the members, and Print writes them out at its end, so Print is good for one
// call per object: a second would add every target again.
class Table
{
public:
    Table(const TableReporter& reporter, int rounds) : r(reporter), m_rounds(rounds) {}

    // A name that was not measured gives an empty value, not zero, and that emptiness travels
    // through Ratio, Ms and X to come out as "-".
    std::optional<double> Ns(const std::string& name) const { return Figure(name).Median; }

    TFigure Figure(const std::string& name) const
    {
        // Looked up with find because the reporter is const here and a missing name must not
        // create an entry.
        const auto it = r.rounds.find(name);
        return it == r.rounds.end() ? TFigure{} : FigureOf(it->second);
    }

    // Serves counters other than the _ms ones, which ReportRuns files with the times and which are
    // read through Ns.
    std::optional<double> Counter(const std::string& name) const
    {
        const auto it = r.counterRounds.find(name);
        if (it == r.counterRounds.end() || it->second.empty())
            return std::nullopt;
        return Median(it->second);
    }

    // The ratio a / b in each round where both were measured: their median
    // and spread.
    TFigure Paired(const std::string& a, const std::string& b) const
    {
        const auto ia = r.rounds.find(a);
        const auto ib = r.rounds.find(b);
        if (ia == r.rounds.end() || ib == r.rounds.end())
            return {};
        // The median of ratios can differ from the ratio of medians. With a = 10, 20, 30 and b =
        // 10, 10, 30 the ratios are 1, 2, 1 and their median is 1, while the medians give 20 / 10
        // = 2. A disturbance that slows both sides of one round cancels out this way.
        std::vector<double> ratios;
        // Pairs by position and stops at the shorter list. A divisor of zero is left out, as it
        // has no ratio.
        for (size_t k = 0; k < std::min(ia->second.size(), ib->second.size()); ++k)
            if (ib->second[k] > 0)
                ratios.push_back(ia->second[k] / ib->second[k]);
        return FigureOf(ratios);
    }

    // "0.95-1.10": the least and greatest of a figure over the rounds.
    static std::string Spread(const TFigure& figure, double scale = 1)
    {
        // An unmeasured figure still holds 0 for both ends, which would read like a real spread.
        if (!figure.Median)
            return "";
        char text[48];
        std::snprintf(text, sizeof text, "%s-%s", X(figure.Least / scale).c_str(),
                      X(figure.Greatest / scale).c_str());
        return text;
    }

    static std::string Ms(std::optional<double> ns)
    {
        if (!ns)
            return "-";
        char text[32];
        const double ms = *ns / 1e6;
        // Keeps roughly the same number of useful digits: 0.5 prints as 0.500, 12.5 as 12.50 and
        // 250.4 as 250.
        std::snprintf(text, sizeof text, ms < 1 ? "%.3f" : ms < 100 ? "%.2f" : "%.0f", ms);
        return text;
    }

    static std::optional<double> Ratio(std::optional<double> a, std::optional<double> b)
    {
        // A divisor of zero or less gives no ratio, so the table shows "-" and not an infinity.
        if (!a || !b || *b <= 0)
            return std::nullopt;
        return *a / *b;
    }

    static std::string X(std::optional<double> ratio)
    {
        if (!ratio)
            return "-";
        char text[32];
        // Two decimals below 10 and one from there on: 9.5 prints as 9.50 and 22.99 as 23.0. It
        // also formats plain numbers such as milliseconds and megabytes.
        std::snprintf(text, sizeof text, *ratio < 10 ? "%.2f" : "%.1f", *ratio);
        return text;
    }

    // The two other target functions end up here. It appends a line to targets and prints nothing
    // itself, so the order of the calls is the order of the lines.
    void Target(const std::string& what, std::optional<double> value, double limit, bool strict,
                const char* unit, const std::string& spread = "")
    {
        std::string verdict = "not measured";
        // Compares the unrounded value: 1.2004 against an inclusive limit of 1.2 prints as 1.20
        // and still reads MISSED.
        if (value)
            verdict = (strict ? *value < limit : *value <= limit) ? "holds" : "MISSED";
        char text[320];
        std::snprintf(text, sizeof text, "  %-52s %10s %-3s %s %-7g %-7s %s\n", what.c_str(),
                      value ? X(value).c_str() : "-", unit, strict ? "< " : "<=", limit,
                      verdict.c_str(), spread.c_str());
        targets += text;
        // An unmeasured target counts as well, so a run of a few filtered benchmarks ends with a
        // high number.
        if (verdict != "holds")
            ++missed;
    }

    // A target on the paired ratio a / b, with its spread over the rounds.
    void Target(const std::string& what, const TFigure& ratio, double limit)
    {
        Target(what, ratio.Median, limit, false, "x", Spread(ratio));
    }

    // A target on a time in ms, with its spread over the rounds.
    void TargetMs(const std::string& what, const TFigure& ns, double limit, bool strict)
    {
        // The figure is in nanoseconds and the limit in milliseconds, so the value is divided here
        // and the spread by its scale argument.
        const std::optional<double> ms =
            ns.Median ? std::optional<double>(*ns.Median / 1e6) : std::nullopt;
        Target(what, ms, limit, strict, "ms", Spread(ns, 1e6));
    }

    // Prints the tables from the collected figures, then evaluates the targets, and writes their
    // lines last. Nothing is measured here; a benchmark that did not run leaves gaps but does not
    // stop the output.
    void Print()
    {
        const std::vector<int> sizes = FileSizes;
        std::printf(
            "\nVexal speed: one run of %d rounds, Release build, %u cores "
            "(std::thread::hardware_concurrency).\n"
            "Each figure is the median of its rounds; a ratio is the median of the rounds'\n"
            "ratios, each taken within one round, and the targets give the least and the\n"
            "greatest of them.\n",
            m_rounds, std::thread::hardware_concurrency());

        std::printf("\nLoad (ms). x floor, x SQLite: load of a key-order file against reading its "
                    "bytes and\n"
                    "walking its fields, and against SQLite reading the rows in key order.\n");
        std::printf("%-4s %6s %9s %9s %9s %9s %9s %8s %8s %8s %8s\n", "kind", "n", "key", "reverse",
                    "random", "floor", "SQLite", "x floor", "x SQLite", "rev/key", "rand/key");
        for (int kind : FileKinds)
            for (int n : sizes) {
                // The names are put together from pieces, here for example /k1/n1000, and have to
                // match the registered ones letter for letter.
                const std::string tail = "/k" + std::to_string(kind) + "/n" + std::to_string(n);
                const auto key = Ns("load" + tail + "/key");
                const auto rev = Ns("load" + tail + "/reverse");
                const auto rnd = Ns("load" + tail + "/random");
                const auto floor = Ns("floor_read" + tail);
                const auto peer = Ns("sqlite_read" + tail);
                // The ratios in this table divide two medians. The targets further down use
                // Paired, so the two can differ a little for the same pair.
                std::printf("%-4d %6d %9s %9s %9s %9s %9s %8s %8s %8s %8s\n", kind, n,
                            Ms(key).c_str(), Ms(rev).c_str(), Ms(rnd).c_str(), Ms(floor).c_str(),
                            Ms(peer).c_str(), X(Ratio(key, floor)).c_str(),
                            X(Ratio(key, peer)).c_str(), X(Ratio(rev, key)).c_str(),
                            X(Ratio(rnd, key)).c_str());
            }

        std::printf(
            "\nSave (ms). Floor: the same bytes written with the store's durability (temporary "
            "file,\n"
            "fsync, rename, folder fsync) and without (write, close). SQLite: all rows replaced "
            "in\n"
            "one transaction. The save's list came from a key-order, reverse or random file.\n");
        std::printf("%-4s %6s %9s %9s %9s %9s %9s %9s %8s %8s %8s\n", "kind", "n", "key", "reverse",
                    "random", "fl.fsync", "fl.plain", "SQLite", "x fl.fs", "x fl.pl", "x SQLite");
        for (int kind : FileKinds)
            for (int n : sizes) {
                const std::string tail = "/k" + std::to_string(kind) + "/n" + std::to_string(n);
                const auto key = Ns("save" + tail + "/key");
                const auto rev = Ns("save" + tail + "/reverse");
                const auto rnd = Ns("save" + tail + "/random");
                const auto durable = Ns("floor_write_sync" + tail);
                const auto plain = Ns("floor_write_nosync" + tail);
                const auto peer = Ns("sqlite_write" + tail);
                // The three ratios are taken on the key-order save; the reverse and random columns
                // stand for comparison by eye.
                std::printf("%-4d %6d %9s %9s %9s %9s %9s %9s %8s %8s %8s\n", kind, n,
                            Ms(key).c_str(), Ms(rev).c_str(), Ms(rnd).c_str(), Ms(durable).c_str(),
                            Ms(plain).c_str(), Ms(peer).c_str(), X(Ratio(key, durable)).c_str(),
                            X(Ratio(key, plain)).c_str(), X(Ratio(key, peer)).c_str());
            }

        std::printf("\nCold, load and free, memory, save on tmpfs (ms). Cold: the first load (or "
                    "read and walk)\n"
                    "in a fresh process, with its minor page faults. Load+free: open to close "
                    "without the save.\n"
                    "Memory: how far that process's resident memory grew with the list open, per "
                    "record and x the file.\n"
                    "Tmpfs: the save and its durable floor in /dev/shm, where fsync costs "
                    "nothing.\n");
        std::printf("%-4s %6s %8s %8s %7s %7s %8s %8s %8s %8s %8s %8s\n", "kind", "n", "cold",
                    "c.floor", "x floor", "faults", "ld+free", "mem/rec", "x file", "save", "floor",
                    "x floor");
        for (int kind : FileKinds)
            for (int n : sizes) {
                const std::string tail = "/k" + std::to_string(kind) + "/n" + std::to_string(n);
                const auto cold = Ns("cold_load" + tail);
                const auto coldFloor = Ns("cold_floor" + tail);
                const auto faults = Counter("cold_load" + tail + "#faults");
                // These counters are in bytes: the growth of the child's resident memory and the
                // size of the file it loaded. Their ratio is the "x file" column.
                const auto resident = Counter("cold_load" + tail + "#resident_bytes");
                const auto file = Counter("cold_load" + tail + "#file_bytes");
                const auto save = Ns("save_tmpfs" + tail);
                const auto saveFloor = Ns("floor_write_tmpfs" + tail);
                // Starts as "-" so that a missing counter looks the same as the gaps Ms and X
                // print.
                char faultText[16] = "-";
                if (faults)
                    std::snprintf(faultText, sizeof faultText, "%.0f", *faults);
                char perRecord[16] = "-";
                // Bytes per record: the whole growth is shared out over the n records of the file.
                if (resident)
                    std::snprintf(perRecord, sizeof perRecord, "%.0f", *resident / n);
                std::printf(
                    "%-4d %6d %8s %8s %7s %7s %8s %8s %8s %8s %8s %8s\n", kind, n, Ms(cold).c_str(),
                    Ms(coldFloor).c_str(), X(Ratio(cold, coldFloor)).c_str(), faultText,
                    Ms(Ns("load_free" + tail)).c_str(), perRecord, X(Ratio(resident, file)).c_str(),
                    Ms(save).c_str(), Ms(saveFloor).c_str(), X(Ratio(save, saveFloor)).c_str());
            }

        // 16368 x 13.999 over 1000 x 9.966 comes to about 23.0. The growth targets for load and
        // save below use the same number as their limit.
        const double nlogn = (16368.0 * std::log2(16368.0)) / (1000.0 * std::log2(1000.0));
        std::printf("\nGrowth from 1 000 to 16 368 records: time(16 368) / time(1 000); n log n "
                    "allows x%.1f,\n"
                    "linear x16.4.\n",
                    nlogn);
        std::printf("%-4s %9s %9s %9s %9s\n", "kind", "load key", "load rev", "load rnd", "save");
        for (int kind : FileKinds) {
            // Takes the order as a separate argument because it is the last part of the name,
            // after the size.
            auto growth = [&](const std::string& what, const std::string& order) {
                const std::string k = "/k" + std::to_string(kind);
                return Ratio(Ns(what + k + "/n16368/" + order), Ns(what + k + "/n1000/" + order));
            };
            std::printf("%-4d %9s %9s %9s %9s\n", kind, X(growth("load", "key")).c_str(),
                        X(growth("load", "reverse")).c_str(), X(growth("load", "random")).c_str(),
                        X(growth("save", "key")).c_str());
        }

        // n finds in n log n leave log n for one call: 13.999 / 9.966, about 1.40.
        const double logGrowth = std::log2(16368.0) / std::log2(1000.0);
        std::printf("FindKey per call, 1 000 -> 16 368 records (n finds in n log n allow x%.2f "
                    "per call):",
                    logGrowth);
        for (int kind : FileKinds)
            std::printf(" kind %d x%s", kind,
                        X(Ratio(Ns("findkey/k" + std::to_string(kind) + "/n16368"),
                                Ns("findkey/k" + std::to_string(kind) + "/n1000")))
                            .c_str());
        std::printf("\n");

        std::printf("\nPer call on a list of 10 000 records (ns)\n");
        std::printf("%-4s %10s %10s %10s\n", "kind", "FindKey", "add merge", "add insert");
        for (int kind : {1, 2, 7}) {
            const std::string tail = "/k" + std::to_string(kind) + "/n10000";
            auto ns = [&](const std::string& what) {
                const auto v = Ns(what + tail);
                char text[32];
                // The 0.0 merely gives the format a number when the figure is missing; the next
                // line then returns "-" in its place.
                std::snprintf(text, sizeof text, "%.0f", v ? *v : 0.0);
                return v ? std::string(text) : std::string("-");
            };
            std::printf("%-4d %10s %10s %10s\n", kind, ns("findkey").c_str(),
                        ns("add_merge").c_str(), ns("add_insert").c_str());
        }
        std::printf("Value codec per call (ns): ");
        for (int notation : {0, 2}) {
            const std::string tail = "/notation" + std::to_string(notation);
            const auto to = Ns("codec_to_str" + tail);
            const auto from = Ns("codec_from_str" + tail);
            // Both notations share one output line: the first ends in a semicolon, the second in
            // the line break. A missing figure prints as 0 here.
            std::printf("notation %d: ValueCodeToStr %.0f, StrToValueCode %.0f%s", notation,
                        to ? *to : 0.0, from ? *from : 0.0, notation == 0 ? "; " : "\n");
        }

        std::printf(
            "\nFind in all categories, 18 categories of 10 000 records (ms). First search:\n"
            "files in the page cache, a new search object, against reading the files,\n"
            "folding their texts (A..Z) and one memmem scan. A keystroke: against memmem\n"
            "over the same folded texts for every word, and against SQLite FTS5 (trigram\n"
            "tokenizer, the same texts, its index built beforehand).\n");
        std::printf("  first search %s, floor %s, x floor %s (rounds %s)\n",
                    Ms(Ns("search_cold/18x10000")).c_str(),
                    Ms(Ns("search_cold_floor/18x10000")).c_str(),
                    X(Paired("search_cold/18x10000", "search_cold_floor/18x10000").Median).c_str(),
                    Spread(Paired("search_cold/18x10000", "search_cold_floor/18x10000")).c_str());
        // hardware_concurrency may return 0 when the number is unknown, so it is raised to 1
        // before it is capped at MaxReaders.
        std::printf(
            "  (the floor reads on one thread, the search on up to %u; on one: %s, x floor %s,"
            " rounds %s)\n",
            std::min(std::max(std::thread::hardware_concurrency(), 1u),
                     TCategorySearch::MaxReaders),
            Ms(Ns("search_cold_one_reader/18x10000")).c_str(),
            X(Paired("search_cold_one_reader/18x10000", "search_cold_floor/18x10000").Median)
                .c_str(),
            Spread(Paired("search_cold_one_reader/18x10000", "search_cold_floor/18x10000"))
                .c_str());
        // Each word needs three registered benchmarks: search_keystroke, search_scan and
        // search_fts5. The keystroke targets below walk the same list, so a word added here is
        // also held to a limit.
        const std::vector<std::string> keystrokes = {"value", "one", "and", "unicode", "every"};
        std::printf("  %-8s %9s %9s %9s %8s %8s %13s\n", "query", "Vexal", "memmem", "FTS5",
                    "x memmem", "x FTS5", "x memmem rng");
        for (const std::string& q : keystrokes) {
            const std::string key = "search_keystroke/18x10000/" + q;
            const std::string scan = "search_scan/18x10000/" + q;
            const std::string fts = "search_fts5/18x10000/" + q;
            std::printf("  %-8s %9s %9s %9s %8s %8s %13s\n", q.c_str(), Ms(Ns(key)).c_str(),
                        Ms(Ns(scan)).c_str(), Ms(Ns(fts)).c_str(),
                        X(Paired(key, scan).Median).c_str(), X(Paired(key, fts).Median).c_str(),
                        Spread(Paired(key, scan)).c_str());
        }
        // Nanoseconds divided by 1e3 are microseconds, and X is used just for its number format.
        // Missing figures print as 0.00.
        std::printf("  one category, 1 000 / 16 368 records (us): index %s / %s, match %s / %s\n",
                    X(Ns("search_build/k1/n1000").value_or(0) / 1e3).c_str(),
                    X(Ns("search_build/k1/n16368").value_or(0) / 1e3).c_str(),
                    X(Ns("search_match/k1/n1000").value_or(0) / 1e3).c_str(),
                    X(Ns("search_match/k1/n16368").value_or(0) / 1e3).c_str());

        const auto partsRead = Ns("parts_read/n50000");
        // A counter of the parts_read benchmark itself. Its _ms ending put it among the times, so
        // Ns finds it and Ms can print it.
        const auto pythonRead = Ns("parts_read/n50000#python_ms");
        std::printf("\nParts.csv of 50 000 rows read, in turns with Python's csv module reading "
                    "the same file (ms):\n"
                    "  Vexal (read, checked, indexed) %s, Python (csv.reader to a list) %s, "
                    "ratio %s\n",
                    Ms(partsRead).c_str(), Ms(pythonRead).c_str(),
                    X(Ratio(partsRead, pythonRead)).c_str());

        std::printf("\nCSV import of %d rows into the open window of its category, in turns with "
                    "Python's csv\nmodule reading the same file (ms). Vexal: from Check to the "
                    "import done (read, every row\nchecked, the preview shown, the records added "
                    "and the window showing its record).\nPython: open, csv.reader into a list of "
                    "rows, in a process started beforehand.\n",
                    TRecordList::MaxListSize);
        for (int kind : FileKinds) {
            // Ends in /window, and with #python_ms added it also names the Python time measured by
            // the same benchmark.
            const std::string name = ImportIntoWindow(kind);
            std::printf("  kind %d: Vexal %s, Python %s, ratio %s (rounds %s)\n", kind,
                        Ms(Ns(name)).c_str(), Ms(Ns(name + "#python_ms")).c_str(),
                        X(Paired(name, name + "#python_ms").Median).c_str(),
                        Spread(Paired(name, name + "#python_ms")).c_str());
        }

        const auto bare = Ns("startup/bare");
        const auto bareMenu = Ns("startup/bare_menu");
        const auto vexal = Ns("startup/vexal");
        std::printf("\nThe program, offscreen platform (ms)\n");
        // The whole_ms counters come from the same start-up benchmarks as the first-frame times
        // above, so the two lines describe the same runs.
        const auto bareWhole = Ns("startup/bare#whole_ms");
        const auto vexalWhole = Ns("startup/vexal#whole_ms");
        std::printf("  start to first frame painted: Vexal %s, bare Qt window %s, ratio %s;\n"
                    "    bare window with a menu bar and a status label %s, ratio %s\n",
                    Ms(vexal).c_str(), Ms(bare).c_str(), X(Ratio(vexal, bare)).c_str(),
                    Ms(bareMenu).c_str(), X(Ratio(vexal, bareMenu)).c_str());
        std::printf("  start to the process gone again: Vexal %s, bare Qt window %s, ratio %s\n",
                    Ms(vexalWhole).c_str(), Ms(bareWhole).c_str(),
                    X(Ratio(vexalWhole, bareWhole)).c_str());
        std::printf("  category window on 10 000 records, opened and painted: kind 1 %s, kind 2 "
                    "%s, kind 7 %s\n",
                    Ms(Ns("window/k1/n10000")).c_str(), Ms(Ns("window/k2/n10000")).c_str(),
                    Ms(Ns("window/k7/n10000")).c_str());
        std::printf(
            "  listing of 10 000 records, filled and painted: kind 1 %s, kind 2 %s, kind 7 %s\n",
            Ms(Ns("listing/k1/n10000")).c_str(), Ms(Ns("listing/k2/n10000")).c_str(),
            Ms(Ns("listing/k7/n10000")).c_str());
        std::printf("  printing the listing of 1 000 records to PDF: kind 1 %s, kind 7 %s\n",
                    Ms(Ns("print/k1/n1000")).c_str(), Ms(Ns("print/k7/n1000")).c_str());
        std::printf(
            "  memory a category window on 10 000 records adds, opened from the menu in the\n"
            "  frame and painted (MB, 10^6 bytes): resident (VmRSS), of it private (RssAnon),\n"
            "  heap in use (mallinfo2); after a window of another kind was opened and\n"
            "  closed, as the first window of the run, and after its own category's was:\n"
            "  %-4s %7s %9s %9s %9s %11s %11s %11s %11s\n",
            "kind", "file", "resident", "private", "heap", "1st: resid.", "1st: heap",
            "again: res.", "again: heap");
        for (int kind : FileKinds) {
            // The prefix already ends in #, so adding a bare counter name gives the full key.
            const std::string w = "window_memory/k" + std::to_string(kind) + "/n10000#";
            auto mb = [&](const char* counter) {
                const auto bytes = Counter(w + counter);
                char text[32] = "-";
                // Bytes to units of 10^6 bytes, so 1 310 720 prints as 1.31. A missing counter
                // leaves the "-".
                if (bytes)
                    std::snprintf(text, sizeof text, "%.2f", *bytes / 1e6);
                return std::string(text);
            };
            std::printf("  %-4d %7s %9s %9s %9s %11s %11s %11s %11s\n", kind,
                        mb("file_bytes").c_str(), mb("resident_bytes").c_str(),
                        mb("private_bytes").c_str(), mb("heap_bytes").c_str(),
                        mb("first_resident_bytes").c_str(), mb("first_heap_bytes").c_str(),
                        mb("again_resident_bytes").c_str(), mb("again_heap_bytes").c_str());
        }

        // From here on nothing is printed until the heading "Targets": each call adds a line and,
        // unless it holds, raises missed.
        for (int kind : FileKinds) {
            const std::string n = std::to_string(kind);
            const std::string k = "/k" + n;
            const std::string t = k + "/n10000";
            // The limit depends on the kind: kind 2 may take 10 times its floor, the text kinds
            // twice theirs.
            Target("load 10 000, kind " + n + ", / floor",
                   Paired("load" + t + "/key", "floor_read" + t), kind == 2 ? 10 : 2);
            Target("cold load 10 000, kind " + n + ", / cold floor",
                   Paired("cold_load" + t, "cold_floor" + t), 4);
            Target("save on tmpfs 10 000, kind " + n + ", / floor",
                   Paired("save_tmpfs" + t, "floor_write_tmpfs" + t), 2);
            // A logarithmic search grows by about 1.40 between these sizes and passes. One that
            // walks the whole list would grow by about 16.4 and miss.
            Target("FindKey per call, 16 368 / 1 000 records, kind " + n,
                   Paired("findkey" + k + "/n16368", "findkey" + k + "/n1000"), 2);
            // 0.2 asks for at most a fifth of SQLite's time.
            Target("load 10 000, kind " + n + ", / SQLite",
                   Paired("load" + t + "/key", "sqlite_read" + t), 0.2);
            Target("save 10 000, kind " + n + ", / floor (same durability)",
                   Paired("save" + t + "/key", "floor_write_sync" + t), 5);
            Target("save 10 000, kind " + n + ", / SQLite",
                   Paired("save" + t + "/key", "sqlite_write" + t), 0.2);
            for (const char* order : {"reverse", "random"})
                Target("load 16 368, kind " + n + ", " + order + " / key order",
                       Paired("load" + k + "/n16368/" + order, "load" + k + "/n16368/key"), 3);
            // Held to the factor of about 23.0 computed above. Work growing with the square of the
            // size would come to 16.368 squared, about 268, and miss clearly, while linear work at
            // 16.4 passes.
            for (const char* order : {"key", "reverse", "random"})
                Target("load growth 1 000 -> 16 368, kind " + n + ", " + order,
                       Paired("load" + k + "/n16368/" + order, "load" + k + "/n1000/" + order),
                       nlogn);
            Target("save growth 1 000 -> 16 368, kind " + n,
                   Paired("save" + k + "/n16368/key", "save" + k + "/n1000/key"), nlogn);
        }
        Target("Parts.csv of 50 000 rows read / Python's csv module",
               Paired("parts_read/n50000", "parts_read/n50000#python_ms"), 2);
        TargetMs("load and free 16 368, kind 7", Figure("load_free/k7/n16368"), 1.5, false);
        // Both values are counters, which Paired does not look at. So this divides their medians
        // through Ratio and calls the long form of Target, without a spread.
        Target("memory with 16 368 kind-7 records open / file size",
               Ratio(Counter("cold_load/k7/n16368#resident_bytes"),
                     Counter("cold_load/k7/n16368#file_bytes")),
               1.5, false, "x");
        for (int kind : FileKinds) {
            const std::string w = "window_memory/k" + std::to_string(kind) + "/n10000#";
            const auto file = Counter(w + "file_bytes");
            for (const char* what : {"private", "heap"}) {
                const auto added = Counter(w + what + "_bytes");
                // The file's size is taken off first, so the limit applies to what the window
                // needs beyond the data: 1.3 MB added for a file of 1.0 MB gives 0.3 and holds. A
                // negative difference holds too. If either counter is missing the target is not
                // measured.
                Target("memory a window adds, kind " + std::to_string(kind) + ", " + what +
                           ", above its file",
                       added && file ? std::optional<double>((*added - *file) / 1e6) : std::nullopt,
                       0.5, false, "MB");
            }
        }
        Target("start-up / bare window with menu bar and status label",
               Paired("startup/vexal", "startup/bare_menu"), 1.2);
        for (int kind : {1, 2, 7}) {
            const std::string k = "/k" + std::to_string(kind) + "/n10000";
            // Strict, so a window that takes exactly 50 ms misses.
            TargetMs("window on 10 000 records, kind " + std::to_string(kind), Figure("window" + k),
                     50, true);
            TargetMs("listing of 10 000 records, kind " + std::to_string(kind),
                     Figure("listing" + k), 100, true);
        }
        // Spells out the registered name for both destinations; with "window" it is the same
        // string ImportIntoWindow returns.
        for (int kind : {1, 2, 7})
            for (const char* into : {"file", "window"})
                TargetMs("CSV import of a full category, kind " + std::to_string(kind) + ", " +
                             into,
                         Figure("import_dialog/k" + std::to_string(kind) + "/n" +
                                std::to_string(TRecordList::MaxListSize) + "/" + into),
                         1000, true);
        // 1.0 means no slower than Python on the same file, in the median of the rounds.
        for (int kind : FileKinds)
            Target("CSV import into a window, kind " + std::to_string(kind) + ", / Python's csv",
                   Paired(ImportIntoWindow(kind), ImportIntoWindow(kind) + "#python_ms"), 1.0);
        // Showing the facts may add at most a fifth to the time without them: 1.2.
        for (int kind : {1, 2, 7})
            Target("record shown with its facts / without, kind " + std::to_string(kind),
                   Paired("show_record/k" + std::to_string(kind) + "/facts",
                          "show_record/k" + std::to_string(kind) + "/no_facts"),
                   1.2);
        Target("shown and painted, with facts / without, kind 2",
               Paired("show_record/k2/facts/painted", "show_record/k2/no_facts/painted"), 1.2);
        Target("first search / read-fold-scan floor",
               Paired("search_cold/18x10000", "search_cold_floor/18x10000"), 1.5);
        // Held to the same limit as the search with several readers. As the floor also reads on
        // one thread, this pair compares the work itself without the gain from threads.
        Target("first search on one reader / read-fold-scan floor",
               Paired("search_cold_one_reader/18x10000", "search_cold_floor/18x10000"), 1.5);
        TargetMs("find in all categories, first search", Figure("search_cold/18x10000"), 300, true);
        for (const std::string& q : keystrokes) {
            Target("a keystroke (" + q + ") / memmem scan",
                   Paired("search_keystroke/18x10000/" + q, "search_scan/18x10000/" + q), 1.3);
            TargetMs("find in all categories, a keystroke (" + q + ")",
                     Figure("search_keystroke/18x10000/" + q), 50, true);
        }
        // The same value as nlogn above, about 23.0, here for building and matching the index of
        // one category.
        const double searchNlogn = (16368.0 * std::log2(16368.0)) / (1000.0 * std::log2(1000.0));
        for (const char* what : {"search_build", "search_match"})
            Target(std::string(what) + " growth 1 000 -> 16 368",
                   Paired(std::string(what) + "/k1/n16368", std::string(what) + "/k1/n1000"),
                   searchNlogn);
        // The parts-list check: read to every table row, against reading the data files.
        TargetMs("parts list of 500 lines checked, read to table", Figure("parts_check/500"), 50,
                 true);
        // Both sides are benchmarks of their own. The check has to finish within the time of
        // reading the data files.
        Target("parts list check / reading the data files",
               Paired("parts_check/500", "parts_stock_read/18x10000"), 1.0);
        TargetMs("parts list of 500 lines counted for other boards", Figure("parts_boards/500"), 5,
                 true);
        std::printf("\nTargets\n%s", targets.c_str());
        // Names in this list also explain gaps in the tables, as a failed run leaves no figure.
        if (!r.errors.empty()) {
            std::printf("\nFailed benchmarks\n");
            for (const auto& [name, message] : r.errors)
                std::printf("  %s: %s\n", name.c_str(), message.c_str());
        }
        std::printf("\n%d target(s) missed or not measured.\n", missed);
    }

private:
    const TableReporter& r;
    int m_rounds;
    std::string targets;
    int missed = 0;
};

// The rounds of the whole set of benchmarks (VEXAL_BENCH_ROUNDS, 5 unless set).
int Rounds()
{
    // Unset gives 5. Text that does not start with a number reads as 0, and this and negative
    // numbers are raised to 1, so at least one round runs.
    const char* text = std::getenv("VEXAL_BENCH_ROUNDS");
    const int rounds = text ? std::atoi(text) : 5;
    return rounds > 0 ? rounds : 1;
}

} // namespace

const std::string& BenchFolder()
{
    return g_folder;
}

// The output file is the one channel for the child's figures. The call succeeds only if the child
// exited normally with status 0 and all count numbers could be read; the parent blocks until the
// child has ended.
std::vector<double> RunBenchChild(const std::string& argument, const std::string& output,
                                  size_t count, const std::string& what)
{
    // Removes what an earlier child left, so that its figures cannot pass for this one's if the
    // new child writes nothing.
    std::remove(output.c_str());
    // This path names the running program whatever the working directory is, and main has changed
    // that directory by now. The two strings give argv the writable memory it needs and live until
    // the spawn has returned.
    std::string self = "/proc/self/exe";
    std::string given = argument;
    char* argv[] = {self.data(), given.data(), nullptr};
    pid_t pid = 0;
    // Without file actions or attributes the child inherits the working directory and the
    // environment, and so the same private folder, home and platform setting.
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0)
        throw std::runtime_error("the child measuring " + what + " could not be started");
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::vector<double> figures(count);
    FILE* in = std::fopen(output.c_str(), "r");
    size_t read = 0;
    // Stops at the first thing that is not a number. A file that could not be opened leaves read
    // at 0, which the count check below turns into a failure.
    while (in && read < count && std::fscanf(in, "%lf", &figures[read]) == 1)
        ++read;
    if (in)
        std::fclose(in);
    // Checked after the file is closed, so the throw leaks no handle. Even a complete set of
    // figures is rejected when the child ended badly.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || read != count)
        throw std::runtime_error("the child measuring " + what + " failed");
    return figures;
}

// Returns 0 when no benchmark reported an error, 1 when one did, and 2 when the folder could not
// be made or entered. Missed targets appear in the output but do not change the result. In child
// mode the child's own return value is passed through.
int main(int argc, char** argv)
{
    // A child of the cold benchmarks: nothing else of the program may run first.
    const std::string childFlag = "--store-child=";
    // rfind with position 0 tests for the prefix. RunBenchChild passes exactly one argument, so
    // any other number of arguments means a normal run.
    if (argc == 2 && std::string(argv[1]).rfind(childFlag, 0) == 0)
        return StoreChildMain(std::string(argv[1]).substr(childFlag.size()));
    const std::string windowFlag = "--window-child=";
    // Receives argc and argv as well, unlike the store child.
    if (argc == 2 && std::string(argv[1]).rfind(windowFlag, 0) == 0)
        return WindowChildMain(std::string(argv[1]).substr(windowFlag.size()), argc, argv);

    // Has to be set before the application object below is built, because Qt picks its platform
    // plugin then. A platform given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The six X are the part mkdtemp replaces.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexal-bench-XXXXXX";
    // Writes the real name into the string in place, which is why it gets data() and why pattern
    // is the folder's path afterwards.
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    g_folder = pattern;
    std::filesystem::create_directories(g_folder + "/.config");
    // Both are set before the application starts, so settings looked up through them come from the
    // private folder and not from the user's own. Child processes inherit them.
    qputenv("HOME", g_folder.c_str());
    qputenv("XDG_CONFIG_HOME", (g_folder + "/.config").c_str());
    if (::chdir(g_folder.c_str()) != 0) {
        std::perror("chdir");
        return 2;
    }

    // Declared outside the block so that it outlives it. The block destroys the application before
    // the folder is removed.
    int result = 0;
    {
        TVexalApplication app(argc, argv);
        std::map<TMessage, int> messages; // by message, to say which ones
        // While this is installed, a message is counted and not presented. The lambda refers to
        // messages, so the old presenter must be back before that map is gone, which the end of
        // the block sees to.
        const MessagePresenter oldPresenter =
            InstallMessagePresenter([&](TMessage code) { ++messages[code]; });
        // Errors passed on during the run are dropped; the previous handler returns after the
        // results are printed.
        const ErrorPassOn oldPassOn = InstallErrorPassOn([](const std::exception_ptr&) {});

        // Takes the library's own options, such as a filter, out of argc and argv, and must come
        // before the run for them to count.
        benchmark::Initialize(&argc, argv);
        RegisterStoreBenchmarks();
        RegisterPartsCheckBenchmarks();
        RegisterSideTableBenchmarks();
        RegisterUiBenchmarks();
        RegisterStartupBenchmarks();
        RegisterWindowMemoryBenchmarks();
        // One reporter for all rounds: with 5 rounds a benchmark that runs once in each ends up
        // with 5 figures under its name. A reporter made inside the loop would lose the earlier
        // ones.
        TableReporter reporter;
        const int rounds = Rounds();
        for (int round = 0; round < rounds; ++round)
            benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();

        Table(reporter, rounds).Print();
        for (const auto& [code, count] : messages) {
            const std::string_view text = ErrorMessageText(code);
            // A string_view need not end in a zero, so its length is passed along with the
            // pointer.
            std::printf("store message %d shown %d time(s) during the run: %.*s\n", int(code),
                        count, int(text.size()), text.data());
        }
        result = reporter.errors.empty() ? 0 : 1;
        InstallErrorPassOn(oldPassOn);
        InstallMessagePresenter(oldPresenter);
    }

    // Any value that is not empty keeps the folder, even 0; a variable set to an empty text counts
    // as unset.
    if (qEnvironmentVariableIsEmpty("VEXAL_BENCH_KEEP")) {
        // With an error code remove_all reports a failure there and does not throw it, and a
        // folder that cannot be removed leaves the result as it is.
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
    } else {
        std::printf("Working folder kept: %s\n", g_folder.c_str());
    }
    return result;
}
