// SPDX-License-Identifier: GPL-3.0-or-later

// The store against its floor and against SQLite: load and save of data files,
// find and add on a large list, the value codec per call, and the search across
// all eighteen categories.

#include "Bench.h"
#include "BenchData.h"

#include "store/Categories.h"
#include "store/CategorySearch.h"
#include "store/DataFile.h"
#include "store/Messages.h"
#include "store/RecordCsv.h"
#include "store/RecordList.h"
#include "store/ShoppingList.h"
#include "store/ValueCodec.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>

namespace {

// --- data sets ---------------------------------------------------------------

const std::vector<BenchRecord>& Sorted(int kind, int count)
{
    static std::map<std::pair<int, int>, std::vector<BenchRecord>> cache;
    auto& slot = cache[{kind, count}];
    if (slot.empty())
        slot = MakeRecords(kind, count);
    return slot;
}

const std::string& FileBytes(int kind, int count, FileOrder order)
{
    static std::map<std::tuple<int, int, FileOrder>, std::string> cache;
    auto& slot = cache[{kind, count, order}];
    if (slot.empty())
        slot = EncodeFile(kind, Arrange(Sorted(kind, count), order));
    return slot;
}

std::string CategoryFile(int kind)
{
    return std::string(Categories.at(BenchCategory(kind)).DataFile);
}

// Puts the file of (kind, count, order) where the kind's list loads it from.
void PlaceDataFile(int kind, int count, FileOrder order)
{
    WriteWholeFile(CategoryFile(kind), FileBytes(kind, count, order));
}

std::unique_ptr<TRecordList> NewList(int kind)
{
    auto list = CreateRecordList(static_cast<uint8_t>(kind));
    list->CategoryIndex = BenchCategory(kind);
    return list;
}

bool Loaded(benchmark::State& state, const TRecordList& list, int count)
{
    if (list.Count() != count || list.LoadWasIncomplete() || StoreError != TMessage::None) {
        state.SkipWithError("the load did not give every record");
        return false;
    }
    return true;
}

// --- the store ---------------------------------------------------------------

void LoadFile(benchmark::State& state, int kind, int count, FileOrder order)
{
    PlaceDataFile(kind, count, order);
    for (auto _ : state) {
        auto list = NewList(kind);
        list->LoadDataFile();
        state.PauseTiming();
        const bool ok = Loaded(state, *list, count);
        list->FreeItems();
        list.reset();
        state.ResumeTiming();
        if (!ok)
            break;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(FileBytes(kind, count, order).size()));
}

// What the user pays from opening a window to closing it, beside the save: the
// load, and the records and their bytes freed again.
void LoadAndFree(benchmark::State& state, int kind, int count)
{
    PlaceDataFile(kind, count, FileOrder::Key);
    for (auto _ : state) {
        auto list = NewList(kind);
        list->LoadDataFile();
        if (list->Count() != count) {
            state.SkipWithError("the load did not give every record");
            break;
        }
        list->FreeItems();
        list.reset();
    }
}

void SaveFile(benchmark::State& state, int kind, int count, FileOrder order)
{
    PlaceDataFile(kind, count, order);
    auto list = NewList(kind);
    list->LoadDataFile();
    if (!Loaded(state, *list, count))
        return;
    for (auto _ : state)
        list->SaveDataFile();
    list->FreeItems();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(FileBytes(kind, count, order).size()));
}

// --- the floor -----------------------------------------------------------------

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The file at `path` read whole with open and read, as a load reads it.
std::pair<std::unique_ptr<char[]>, size_t> ReadBytes(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail("open " + path);
    struct stat info
    {
    };
    ::fstat(fd, &info);
    const auto size = static_cast<size_t>(info.st_size);
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.get() + got, size - got);
        if (n <= 0)
            Fail("read " + path);
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return {std::move(bytes), size};
}

// Reads the kind's data file whole and walks its fields: the records found.
int ReadAndWalk(int kind)
{
    const auto [bytes, size] = ReadBytes(CategoryFile(kind));
    return WalkFields(kind, bytes.get(), size);
}

void FloorRead(benchmark::State& state, int kind, int count)
{
    PlaceDataFile(kind, count, FileOrder::Key);
    for (auto _ : state) {
        const int walked = ReadAndWalk(kind);
        benchmark::DoNotOptimize(walked);
        if (walked != count) {
            state.SkipWithError("the walk did not find every record");
            break;
        }
    }
}

// --- cold: the first load in a fresh process -----------------------------------
// The benchmark program runs itself as a child (StoreChildMain) that loads the
// file once, or reads and walks it once, and reports the time, its minor page
// faults and how far its resident memory grew.

struct TChildFigures
{
    double Nanoseconds = 0;
    double Faults = 0;
    double ResidentBytes = 0;
};

long ResidentPages()
{
    long size = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident;
}

TChildFigures RunChild(const std::string& mode, int kind, int count)
{
    const std::string output = "child.out";
    const std::vector<double> figures =
        RunBenchChild("--store-child=" + mode + "," + std::to_string(kind) + "," +
                          std::to_string(count) + "," + output,
                      output, 3, mode);
    return {figures[0], figures[1], figures[2]};
}

void Cold(benchmark::State& state, const std::string& mode, int kind, int count)
{
    PlaceDataFile(kind, count, FileOrder::Key);
    double faults = 0;
    double resident = 0;
    for (auto _ : state) {
        const TChildFigures figures = RunChild(mode, kind, count);
        state.SetIterationTime(figures.Nanoseconds / 1e9);
        faults += figures.Faults;
        resident += figures.ResidentBytes;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["faults"] = faults / n;
    state.counters["resident_bytes"] = resident / n;
    state.counters["file_bytes"] =
        static_cast<double>(FileBytes(kind, count, FileOrder::Key).size());
}

void WriteAll(int fd, const std::string& bytes, const std::string& path)
{
    size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n <= 0)
            Fail("write " + path);
        put += static_cast<size_t>(n);
    }
}

// With `durable`, what the store's save does for durability: a temporary file
// written and fsynced, renamed over the target, and the folder fsynced.
// Without, the bytes written to the file and the file closed.
void FloorWrite(benchmark::State& state, int kind, int count, bool durable)
{
    const std::string& bytes = FileBytes(kind, count, FileOrder::Key);
    const std::string target = "floor.dat";
    const std::string temporary = ".floor.dat.tmp";
    for (auto _ : state) {
        if (durable) {
            const int fd =
                ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0)
                Fail("open " + temporary);
            WriteAll(fd, bytes, temporary);
            if (::fsync(fd) != 0)
                Fail("fsync " + temporary);
            ::close(fd);
            if (::rename(temporary.c_str(), target.c_str()) != 0)
                Fail("rename " + target);
            const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::fsync(dir);
            ::close(dir);
        } else {
            // A fresh file: truncating an old one would make the file system
            // flush it first.
            state.PauseTiming();
            ::unlink(target.c_str());
            state.ResumeTiming();
            const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
                Fail("open " + target);
            WriteAll(fd, bytes, target);
            ::close(fd);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}

// Runs `body` with a private folder on tmpfs as the working directory, where
// fsync costs nothing: what is left of a save there is its own work.
template <typename Body> void OnTmpfs(benchmark::State& state, Body body)
{
    const std::filesystem::path back = std::filesystem::current_path();
    std::string folder = "/dev/shm/vexal-bench-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no folder on /dev/shm");
        return;
    }
    std::filesystem::current_path(folder);
    try {
        body();
    } catch (...) {
        std::filesystem::current_path(back);
        std::filesystem::remove_all(folder);
        throw;
    }
    std::filesystem::current_path(back);
    std::filesystem::remove_all(folder);
}

void SaveOnTmpfs(benchmark::State& state, int kind, int count)
{
    OnTmpfs(state, [&] { SaveFile(state, kind, count, FileOrder::Key); });
}

void FloorWriteOnTmpfs(benchmark::State& state, int kind, int count)
{
    OnTmpfs(state, [&] { FloorWrite(state, kind, count, true); });
}

// --- the peer: SQLite ---------------------------------------------------------
// One database per kind and size, one table with the key as its primary key
// (text keys in a WITHOUT ROWID table, so that the rows lie in key order, as an
// integer key's rows do). Default journal and synchronous settings: a commit
// syncs, like a save.

void Check(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

std::string DatabasePath(int kind, int count)
{
    return "peer-k" + std::to_string(kind) + "-n" + std::to_string(count) + ".db";
}

const char* CreateSql(int kind)
{
    switch (kind) {
    case 1:
        return "CREATE TABLE IF NOT EXISTS kind1 (type TEXT PRIMARY KEY, amount INTEGER, notes "
               "TEXT) WITHOUT ROWID";
    case 2:
        return "CREATE TABLE IF NOT EXISTS kind2 (value INTEGER PRIMARY KEY, amount INTEGER, "
               "wattage INTEGER)";
    default:
        return "CREATE TABLE IF NOT EXISTS kind7 (name TEXT PRIMARY KEY, description TEXT, notes "
               "TEXT, filename TEXT) WITHOUT ROWID";
    }
}

const char* InsertSql(int kind)
{
    switch (kind) {
    case 1:
        return "INSERT INTO kind1 VALUES (?1, ?2, ?3)";
    case 2:
        return "INSERT INTO kind2 VALUES (?1, ?2, ?3)";
    default:
        return "INSERT INTO kind7 VALUES (?1, ?2, ?3, ?4)";
    }
}

const char* SelectSql(int kind)
{
    switch (kind) {
    case 1:
        return "SELECT type, amount, notes FROM kind1 ORDER BY type";
    case 2:
        return "SELECT value, amount, wattage FROM kind2 ORDER BY value";
    default:
        return "SELECT name, description, notes, filename FROM kind7 ORDER BY name";
    }
}

sqlite3* OpenDatabase(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("sqlite open " + path + ": " + message);
    }
    return db;
}

void BindText(sqlite3_stmt* statement, int column, const std::string& text)
{
    sqlite3_bind_text(statement, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Replaces the table's rows by `records` in one transaction.
void WriteTable(sqlite3* db, int kind, const std::vector<BenchRecord>& records)
{
    Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
    Check(db,
          sqlite3_exec(db,
                       kind == 1   ? "DELETE FROM kind1"
                       : kind == 2 ? "DELETE FROM kind2"
                                   : "DELETE FROM kind7",
                       nullptr, nullptr, nullptr),
          "delete");
    sqlite3_stmt* insert = nullptr;
    Check(db, sqlite3_prepare_v2(db, InsertSql(kind), -1, &insert, nullptr), "prepare insert");
    for (const BenchRecord& r : records) {
        if (kind == 2) {
            sqlite3_bind_int(insert, 1, r.Value);
            sqlite3_bind_int(insert, 2, r.Amount);
            sqlite3_bind_int(insert, 3, r.Wattage);
        } else if (kind == 1) {
            BindText(insert, 1, r.Text1);
            sqlite3_bind_int(insert, 2, r.Amount);
            BindText(insert, 3, r.Text2);
        } else {
            BindText(insert, 1, r.Text1);
            BindText(insert, 2, r.Text2);
            BindText(insert, 3, r.Text3);
            BindText(insert, 4, r.Text4);
        }
        Check(db, sqlite3_step(insert), "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
}

void PrepareDatabase(int kind, int count)
{
    static std::set<std::pair<int, int>> ready;
    if (ready.count({kind, count}))
        return;
    sqlite3* db =
        OpenDatabase(DatabasePath(kind, count), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    Check(db, sqlite3_exec(db, CreateSql(kind), nullptr, nullptr, nullptr), "create");
    WriteTable(db, kind, Sorted(kind, count));
    sqlite3_close(db);
    ready.insert({kind, count});
}

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// Opens the database, reads every row in key order into records, closes it:
// what a load does with its file.
void PeerRead(benchmark::State& state, int kind, int count)
{
    PrepareDatabase(kind, count);
    const std::string path = DatabasePath(kind, count);
    for (auto _ : state) {
        sqlite3* db = OpenDatabase(path, SQLITE_OPEN_READONLY);
        sqlite3_stmt* select = nullptr;
        Check(db, sqlite3_prepare_v2(db, SelectSql(kind), -1, &select, nullptr), "prepare select");
        std::vector<BenchRecord> rows;
        rows.reserve(static_cast<size_t>(count));
        while (sqlite3_step(select) == SQLITE_ROW) {
            BenchRecord r;
            if (kind == 2) {
                r.Value = static_cast<int16_t>(sqlite3_column_int(select, 0));
                r.Amount = static_cast<int16_t>(sqlite3_column_int(select, 1));
                r.Wattage = static_cast<uint8_t>(sqlite3_column_int(select, 2));
            } else if (kind == 1) {
                r.Text1 = ColumnText(select, 0);
                r.Amount = static_cast<int16_t>(sqlite3_column_int(select, 1));
                r.Text2 = ColumnText(select, 2);
            } else {
                r.Text1 = ColumnText(select, 0);
                r.Text2 = ColumnText(select, 1);
                r.Text3 = ColumnText(select, 2);
                r.Text4 = ColumnText(select, 3);
            }
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(select);
        sqlite3_close(db);
        if (rows.size() != static_cast<size_t>(count)) {
            state.SkipWithError("the peer did not give every row");
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

// Opens the database, replaces every row in one transaction, closes it: what a
// save does with its file.
void PeerWrite(benchmark::State& state, int kind, int count)
{
    PrepareDatabase(kind, count);
    const std::string path = DatabasePath(kind, count);
    const std::vector<BenchRecord>& records = Sorted(kind, count);
    for (auto _ : state) {
        sqlite3* db = OpenDatabase(path, SQLITE_OPEN_READWRITE);
        WriteTable(db, kind, records);
        sqlite3_close(db);
    }
}

// --- find, add, codec ----------------------------------------------------------

constexpr int ListSize = 10000;

std::unique_ptr<TRecordList> LoadedList(benchmark::State& state, int kind, int size = ListSize)
{
    PlaceDataFile(kind, size, FileOrder::Key);
    auto list = NewList(kind);
    list->LoadDataFile();
    if (!Loaded(state, *list, size))
        return nullptr;
    return list;
}

void FindKey(benchmark::State& state, int kind, int size)
{
    auto list = LoadedList(state, kind, size);
    if (!list)
        return;
    // The stored keys in random order, each pass over them shuffled anew, for
    // as many probes whatever the list's size: a processor learns the branches
    // of a short sequence that repeats (FindKey on 1 000 records took half the
    // time with the same 1 000 probes over and over as with 16 368 drawn from
    // them), which would time its memory rather than the list. A caller's key is
    // at hand (just typed or read), so the probes lie one after another in one
    // block: reading the next one costs no cache miss, where keys scattered over
    // the heap would add one that grows with the list's size.
    const std::vector<BenchRecord>& sorted = Sorted(kind, size);
    std::vector<const BenchRecord*> records;
    std::vector<const BenchRecord*> pass;
    for (const BenchRecord& r : sorted)
        pass.push_back(&r);
    const auto probes = static_cast<size_t>(FileSizes.back());
    std::mt19937 random(42);
    while (records.size() < probes) {
        std::shuffle(pass.begin(), pass.end(), random);
        const size_t taken = std::min(pass.size(), probes - records.size());
        records.insert(records.end(), pass.begin(), pass.begin() + static_cast<ptrdiff_t>(taken));
    }
    std::vector<int16_t> values;
    std::string texts;
    std::vector<std::string_view> keys;
    for (const BenchRecord* r : records) {
        values.push_back(r->Value);
        texts += r->Text1;
    }
    // Text keys are looked up as typed: in lower case, which the find folds.
    for (char& c : texts)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (size_t at = 0; const BenchRecord* r : records) {
        keys.emplace_back(texts.data() + at, r->Text1.size());
        at += r->Text1.size();
    }
    size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        found += kind == 2 ? list->FindKey(values[i]) : list->FindKey(keys[i]);
        if (++i == records.size())
            i = 0;
    }
    if (found != static_cast<int>(state.iterations()))
        state.SkipWithError("a find missed a stored key");
    list->FreeItems();
}

void FillEditBuffer(TRecordList& list, int kind, const BenchRecord& r)
{
    if (kind == 2) {
        list.EditValue = r.Value;
        list.EditAmount = 1;
        list.EditWattage = r.Wattage;
    } else if (kind == 1) {
        list.EditType = r.Text1;
        list.EditAmount = 1;
        list.EditNotes = r.Text2;
    } else {
        list.EditName = r.Text1;
        list.EditDescription = r.Text2;
        list.EditNotes = r.Text3;
        list.EditFilename = r.Text4;
    }
}

// An add that merges into a stored record: the count stays.
void AddMerge(benchmark::State& state, int kind)
{
    auto list = LoadedList(state, kind);
    if (!list)
        return;
    const std::vector<BenchRecord> probes = Arrange(Sorted(kind, ListSize), FileOrder::Random);
    size_t i = 0;
    for (auto _ : state) {
        FillEditBuffer(*list, kind, probes[i]);
        list->AddFromEditBuffer();
        if (++i == probes.size())
            i = 0;
    }
    if (list->Count() != ListSize)
        state.SkipWithError("a merge changed the count");
    list->FreeItems();
}

// Keys that the list of ListSize records does not hold, spread over its range.
std::vector<BenchRecord> AbsentKeys(int kind)
{
    std::vector<BenchRecord> absent;
    if (kind == 2) {
        std::set<int16_t> present;
        for (const BenchRecord& r : Sorted(kind, ListSize))
            present.insert(r.Value);
        for (int e = 0; e <= 16; ++e)
            for (int m = 1; m <= 999; ++m) {
                const auto code = static_cast<int16_t>(1000 * e + m);
                if (!present.count(code)) {
                    BenchRecord r;
                    r.Value = code;
                    absent.push_back(r);
                }
            }
    } else {
        // A key with "~" behind it orders right after the key and is not stored.
        for (BenchRecord r : Sorted(kind, ListSize)) {
            r.Text1 = r.Text1.substr(0, kind == 1 ? 29 : 49) + "~";
            absent.push_back(std::move(r));
        }
    }
    std::mt19937 random(7);
    std::shuffle(absent.begin(), absent.end(), random);
    return absent;
}

// An add of a new key into the list of ListSize records; the delete that keeps
// the list at that size is not timed.
void AddInsert(benchmark::State& state, int kind)
{
    auto list = LoadedList(state, kind);
    if (!list)
        return;
    const std::vector<BenchRecord> probes = AbsentKeys(kind);
    size_t i = 0;
    for (auto _ : state) {
        FillEditBuffer(*list, kind, probes[i]);
        list->AddFromEditBuffer();
        state.PauseTiming();
        if (list->Count() != ListSize + 1) {
            state.SkipWithError("an insert did not add a record");
            break;
        }
        list->RunCursorCommand(cmDelete);
        if (++i == probes.size())
            i = 0;
        state.ResumeTiming();
    }
    list->FreeItems();
}

std::vector<int16_t> SomeCodes()
{
    std::vector<int16_t> codes;
    for (int e = -3; e <= 12; ++e)
        for (int m : {1, 10, 22, 47, 100, 220, 470, 999})
            codes.push_back(static_cast<int16_t>(e >= 0 ? 1000 * e + m : 1000 * e - m));
    return codes;
}

void CodeToStr(benchmark::State& state, int notation)
{
    const std::vector<int16_t> codes = SomeCodes();
    size_t i = 0;
    for (auto _ : state) {
        std::string text = ValueCodeToStr(codes[i], notation);
        benchmark::DoNotOptimize(text.data());
        if (++i == codes.size())
            i = 0;
    }
}

void StrToCode(benchmark::State& state, int notation)
{
    // The display texts that are also input (the largest units are display only),
    // and one typed in lower case, which folds.
    std::vector<std::string> texts;
    for (int16_t code : SomeCodes()) {
        std::string text = ValueCodeToStr(code, notation);
        if (StrToValueCode(text, notation) == code && ValueError == TMessage::None)
            texts.push_back(std::move(text));
    }
    texts.push_back(notation == 2 ? "2n2" : "4k7");
    if (texts.size() < 50) {
        state.SkipWithError("the codec takes back too few of its own texts");
        return;
    }
    size_t i = 0;
    int rejected = 0;
    for (auto _ : state) {
        const int16_t code = StrToValueCode(texts[i], notation);
        benchmark::DoNotOptimize(code);
        rejected += ValueError != TMessage::None;
        if (++i == texts.size())
            i = 0;
    }
    if (rejected)
        state.SkipWithError("the codec refused a text");
}

// --- find in all categories ------------------------------------------------------

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data file of `category` with `count` records of workshop-like texts (one
// in fifty with non-ASCII letters), made by the store's own list and save.
const std::string& SearchFileBytes(uint8_t category, int count)
{
    static std::map<std::pair<int, int>, std::string> cache;
    std::string& bytes = cache[{category, count}];
    if (!bytes.empty())
        return bytes;
    auto list = CreateRecordList(Categories[category].Kind);
    list->CategoryIndex = category;
    const int8_t notation = Categories[category].Notation;
    const std::vector<int16_t> codes =
        notation >= 0 ? ValueCodes(notation, count) : std::vector<int16_t>{};
    if (notation >= 0 && static_cast<int>(codes.size()) < count)
        throw std::runtime_error("too few value codes for the search data");
    char text[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "TYPE-%05d", i);
        list->EditType = text;
        list->EditName = text;
        std::snprintf(text, sizeof text,
                      "part %d: general purpose, %s pull-up, see datasheet rev %d", i,
                      i % 3 ? "10k" : "4k7", i % 7);
        list->EditNotes = text;
        if (i % 50 == 0)
            list->EditNotes += " Gr\xc3\xb6\xc3\x9f"
                               "e M\xc3\xbcnchen";
        std::snprintf(text, sizeof text, "Power supply board %d with linear regulator", i);
        list->EditDescription = text;
        std::snprintf(text, sizeof text, "/home/workshop/schematics/board%05d.sch", i);
        list->EditFilename = text;
        list->EditValue = notation >= 0 ? codes[static_cast<size_t>(i)] : 0;
        list->EditAmount = static_cast<int16_t>(i % 100);
        list->EditVoltage = static_cast<int16_t>(i % 50);
        list->EditWattage = static_cast<uint8_t>(1u << (i % 8));
        list->AddFromEditBuffer();
    }
    list->SaveDataFile();
    bytes = ReadWholeFile(list->DataFilePath());
    return bytes;
}

constexpr int SearchRecords = 10000;

// Every category's data file with SearchRecords records.
void PlaceSearchFiles()
{
    for (uint8_t category = 0; category < CategoryCount; ++category)
        WriteWholeFile(std::string(Categories[category].DataFile),
                       SearchFileBytes(category, SearchRecords));
}

// The first search: every file read, folded and matched, the files on as many
// threads as a search takes by default, or on `readers`.
void SearchCold(benchmark::State& state, unsigned readers)
{
    PlaceSearchFiles();
    size_t hits = 0;
    for (auto _ : state) {
        TCategorySearch search;
        if (readers > 0)
            search.SetReaders(readers);
        hits = search.Find("4k7").Hits.size();
    }
    if (hits == 0)
        state.SkipWithError("the search found nothing");
}

// A keystroke: the files are read already and have not changed.
void SearchKeystroke(benchmark::State& state, std::string query)
{
    PlaceSearchFiles();
    TCategorySearch search;
    search.Find("");
    size_t hits = 0;
    for (auto _ : state)
        hits = search.Find(query).Hits.size();
    state.counters["hits"] = static_cast<double>(hits);
    if (hits == 0)
        state.SkipWithError("the search found nothing");
}

// --- the first search's floor, a keystroke's floor, and SQLite's full-text search --

// What a first search cannot do without: every category's data file read
// whole, its texts found by walking its records' fields, lower-cased (A..Z)
// into one buffer with a line feed after each, and the places where `word`
// occurs counted. No records, no index kept, no Unicode.
size_t ReadFoldScan(std::string_view word)
{
    size_t hits = 0;
    std::string folded;
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        const auto [bytes, size] = ReadBytes(std::string(Categories[category].DataFile));
        const TKindInfo& kind = KindInfo(Categories[category].Kind);
        folded.resize(size);
        char* out = folded.data();
        const char* at = bytes.get() + std::min(size, FileHeaderSize);
        const char* const end = bytes.get() + size;
        while (at < end) {
            for (size_t i = 0; i < kind.FieldCount && at < end; ++i) {
                const Field field = kind.FileFields[i];
                if (!IsTextField(field)) {
                    at += field == Field::Wattage ? 1 : 2;
                    continue;
                }
                const auto* zero = static_cast<const char*>(std::memchr(
                    at, 0, std::min(static_cast<size_t>(end - at), TextCapacity(field))));
                if (!zero) {
                    at = end;
                    break;
                }
                for (; at < zero; ++at)
                    *out++ = static_cast<char>(*at >= 'A' && *at <= 'Z' ? *at + ('a' - 'A') : *at);
                *out++ = '\n';
                ++at;
            }
        }
        const size_t length = static_cast<size_t>(out - folded.data());
        for (size_t from = 0; const void* found = ::memmem(folded.data() + from, length - from,
                                                           word.data(), word.size());) {
            ++hits;
            from =
                static_cast<size_t>(static_cast<const char*>(found) - folded.data()) + word.size();
        }
    }
    return hits;
}

void SearchColdFloor(benchmark::State& state)
{
    PlaceSearchFiles();
    size_t hits = 0;
    for (auto _ : state)
        hits = ReadFoldScan("4k7");
    if (hits == 0)
        state.SkipWithError("the floor found nothing");
}

// Every category's index, as a warm search holds them.
const std::vector<std::shared_ptr<const TSearchIndex>>& SearchIndexes()
{
    static std::vector<std::shared_ptr<const TSearchIndex>> indexes;
    if (indexes.empty()) {
        PlaceSearchFiles();
        for (uint8_t category = 0; category < CategoryCount; ++category) {
            auto list = CreateRecordList(Categories[category].Kind);
            list->CategoryIndex = category;
            list->LoadDataFile();
            indexes.push_back(std::make_shared<const TSearchIndex>(category, *list, false));
        }
    }
    return indexes;
}

// A keystroke's floor: memmem over the same folded texts a Find scans, for
// every word of the query, counting every place it occurs.
void SearchScanFloor(benchmark::State& state, std::string query)
{
    const auto& indexes = SearchIndexes();
    const TSearchQuery parsed(query);
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const TSearchQuery::TWord& word : parsed.Words())
            for (const auto& index : indexes) {
                const std::string_view texts = index->FoldedTexts();
                for (size_t from = 0;
                     const void* found = ::memmem(texts.data() + from, texts.size() - from,
                                                  word.Folded.data(), word.Folded.size());) {
                    ++hits;
                    from = static_cast<size_t>(static_cast<const char*>(found) - texts.data()) +
                           word.Folded.size();
                }
            }
        benchmark::DoNotOptimize(hits);
    }
    if (hits == 0)
        state.SkipWithError("the scan found nothing");
}

// The same records in one SQLite full-text table (FTS5, trigram tokenizer,
// which matches parts of words in any letter case as the search does): a
// row per record with its category, key and texts, built once.
sqlite3* SearchDatabase(benchmark::State& state)
{
    static sqlite3* db = nullptr;
    if (db)
        return db;
    if (!sqlite3_compileoption_used("ENABLE_FTS5")) {
        state.SkipWithError("SQLite has no FTS5");
        return nullptr;
    }
    PlaceSearchFiles();
    db = OpenDatabase("search-fts5.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    Check(db,
          sqlite3_exec(db,
                       "DROP TABLE IF EXISTS parts; CREATE VIRTUAL TABLE parts USING "
                       "fts5(category UNINDEXED, key, texts, tokenize='trigram'); BEGIN",
                       nullptr, nullptr, nullptr),
          "create fts5");
    sqlite3_stmt* insert = nullptr;
    Check(db, sqlite3_prepare_v2(db, "INSERT INTO parts VALUES (?1, ?2, ?3)", -1, &insert, nullptr),
          "prepare fts5 insert");
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        auto list = CreateRecordList(Categories[category].Kind);
        list->CategoryIndex = category;
        list->LoadDataFile();
        const TKindInfo& kind = KindInfo(list->Kind());
        const int8_t notation = Categories[category].Notation;
        for (int i = 0; i < list->Count(); ++i) {
            const TRecord& record = list->Items(i);
            const std::string key = kind.KeyIsText() ? std::string(record.KeyText())
                                                     : ValueCodeToStr(record.KeyValue(), notation);
            std::string texts;
            for (size_t f = 0; f < kind.FieldCount; ++f) {
                const Field field = kind.FileFields[f];
                if (IsTextField(field)) {
                    texts += record.Text(field);
                    texts += '\n';
                } else if (field == Field::Wattage) {
                    for (size_t bit = 0; bit < WattageCaptions.size(); ++bit)
                        if (record.Number(field) & (1 << bit))
                            texts += std::string(WattageCaptions[bit]) + '\n';
                }
            }
            sqlite3_bind_int(insert, 1, category);
            BindText(insert, 2, key);
            BindText(insert, 3, texts);
            Check(db, sqlite3_step(insert), "fts5 insert");
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit fts5");
    return db;
}

// The query as FTS5 takes it: every word a quoted string, all of them required.
std::string Fts5Query(const std::string& query)
{
    std::string match;
    const TSearchQuery parsed(query);
    for (const TSearchQuery::TWord& word : parsed.Words())
        match += (match.empty() ? "\"" : " AND \"") + word.Folded + "\"";
    return match;
}

// SQLite's answer to the query: the category and key of every matching row.
void SearchFts5(benchmark::State& state, std::string query)
{
    sqlite3* db = SearchDatabase(state);
    if (!db)
        return;
    sqlite3_stmt* select = nullptr;
    Check(db,
          sqlite3_prepare_v2(db, "SELECT category, key FROM parts WHERE parts MATCH ?1", -1,
                             &select, nullptr),
          "prepare fts5 select");
    const std::string match = Fts5Query(query);
    size_t rows = 0;
    for (auto _ : state) {
        BindText(select, 1, match);
        std::vector<std::pair<int, std::string>> found;
        while (sqlite3_step(select) == SQLITE_ROW)
            found.emplace_back(sqlite3_column_int(select, 0), ColumnText(select, 1));
        sqlite3_reset(select);
        rows = found.size();
    }
    sqlite3_finalize(select);
    state.counters["hits"] = static_cast<double>(rows);
}

std::unique_ptr<TRecordList> SearchList(int count)
{
    WriteWholeFile(std::string(Categories[0].DataFile), SearchFileBytes(0, count));
    auto list = CreateRecordList(Categories[0].Kind);
    list->CategoryIndex = 0;
    list->LoadDataFile();
    return list;
}

// The folded index of one category of `count` records.
void SearchIndexBuild(benchmark::State& state, int count)
{
    auto list = SearchList(count);
    for (auto _ : state) {
        TSearchIndex index(0, *list, false);
        benchmark::DoNotOptimize(index.Count());
    }
}

// One word matched against one category of `count` records.
void SearchIndexMatch(benchmark::State& state, int count)
{
    auto list = SearchList(count);
    const TSearchIndex index(0, *list, false);
    const TSearchQuery query("4k7");
    std::vector<int> records;
    for (auto _ : state) {
        records.clear();
        index.Match(query, records);
    }
    if (records.size() != static_cast<size_t>((count + 2) / 3))
        state.SkipWithError("the match found other records");
}

// --- CSV: export, import, the shopping list -----------------------------------

constexpr int CsvRows = TRecordList::MaxListSize;

std::string ExportedText(benchmark::State& state, int kind)
{
    PlaceDataFile(kind, CsvRows, FileOrder::Key);
    auto list = NewList(kind);
    list->LoadDataFile();
    if (!Loaded(state, *list, CsvRows))
        return {};
    return RecordsCsvText(*list);
}

void CsvExport(benchmark::State& state, int kind)
{
    PlaceDataFile(kind, CsvRows, FileOrder::Key);
    auto list = NewList(kind);
    list->LoadDataFile();
    if (!Loaded(state, *list, CsvRows))
        return;
    for (auto _ : state)
        ExportRecords(*list, "export.csv");
}

// Checks every row into a preview and applies it to an empty list: an import of
// a whole category.
void CsvImport(benchmark::State& state, int kind)
{
    const std::string text = ExportedText(state, kind);
    if (text.empty())
        return;
    for (auto _ : state) {
        auto list = NewList(kind);
        const TImportPreview preview = PreviewImportText(text, list->CategoryIndex, list.get());
        const TAddOutcome outcome = ApplyImport(*list, preview);
        if (outcome.Added != CsvRows) {
            state.SkipWithError("the import did not add every row");
            break;
        }
    }
}

// Opens a shopping list of `rows` rows from its file.
void ShoppingOpen(benchmark::State& state, int rows)
{
    std::vector<TShoppingRow> list;
    for (int i = 0; i < rows; ++i) {
        const uint8_t category = static_cast<uint8_t>(i % CategoryCount);
        TShoppingRow row;
        row.Category = category;
        if (Categories[category].Notation == NoNotation) {
            row.Part = row.Key = "PART" + std::to_string(i);
        } else {
            row.Code = static_cast<int16_t>(1000 * (i % 10) + 1 + i / 10 % 999);
            row.Part = ValueCodeToStr(row.Code, Categories[category].Notation);
        }
        row.Quantity = static_cast<int16_t>(1 + i % 50);
        row.Notes = i % 3 ? "" : "from the \"spares\" drawer, second row";
        row.Added = "2024-05-17";
        list.push_back(std::move(row));
    }
    WriteWholeFile(ShoppingFileName, ShoppingCsvText(list));
    for (auto _ : state) {
        TShoppingList shopping;
        if (!shopping.Load().Complete() || shopping.Count() != static_cast<size_t>(rows)) {
            state.SkipWithError("the shopping list did not load whole");
            break;
        }
    }
}

} // namespace

int StoreChildMain(const std::string& request)
{
    char mode[16] = {};
    int kind = 0;
    int count = 0;
    char output[256] = {};
    if (std::sscanf(request.c_str(), "%15[a-z],%d,%d,%255s", mode, &kind, &count, output) != 4)
        return 2;
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const long residentBefore = ResidentPages();
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<TRecordList> list;
    int found = 0;
    if (std::string(mode) == "load") {
        list = NewList(kind);
        list->LoadDataFile();
        found = list->Count();
    } else {
        found = ReadAndWalk(kind);
    }
    const auto stop = std::chrono::steady_clock::now();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const long residentAfter = ResidentPages();
    if (found != count)
        return 3;
    FILE* out = std::fopen(output, "w");
    if (!out)
        return 4;
    const double page = static_cast<double>(::sysconf(_SC_PAGESIZE));
    std::fprintf(out, "%.0f %ld %.0f\n",
                 std::chrono::duration<double, std::nano>(stop - start).count(),
                 after.ru_minflt - before.ru_minflt,
                 static_cast<double>(residentAfter - residentBefore) * page);
    std::fclose(out);
    return 0;
}

void RegisterStoreBenchmarks()
{
    const std::vector<FileOrder> orders = {FileOrder::Key, FileOrder::Reverse, FileOrder::Random};
    for (int kind : FileKinds) {
        for (int n : FileSizes) {
            const std::string tail = "/k" + std::to_string(kind) + "/n" + std::to_string(n);
            for (FileOrder order : orders)
                benchmark::RegisterBenchmark(("load" + tail + "/" + OrderName(order)).c_str(),
                                             LoadFile, kind, n, order)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime()
                    ->MinTime(0.1);
            benchmark::RegisterBenchmark(("floor_read" + tail).c_str(), FloorRead, kind, n)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->MinTime(0.1);
            benchmark::RegisterBenchmark(("load_free" + tail).c_str(), LoadAndFree, kind, n)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->MinTime(0.1);
            for (const char* mode : {"load", "floor"})
                benchmark::RegisterBenchmark(("cold_" + std::string(mode) + tail).c_str(), Cold,
                                             std::string(mode), kind, n)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseManualTime()
                    ->Iterations(15);
            benchmark::RegisterBenchmark(("save_tmpfs" + tail).c_str(), SaveOnTmpfs, kind, n)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->MinTime(0.1);
            benchmark::RegisterBenchmark(("floor_write_tmpfs" + tail).c_str(), FloorWriteOnTmpfs,
                                         kind, n)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->MinTime(0.1);
            benchmark::RegisterBenchmark(("sqlite_read" + tail).c_str(), PeerRead, kind, n)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->MinTime(0.1);
            for (FileOrder order : orders)
                benchmark::RegisterBenchmark(("save" + tail + "/" + OrderName(order)).c_str(),
                                             SaveFile, kind, n, order)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime()
                    ->MinTime(0.1);
            benchmark::RegisterBenchmark(("floor_write_sync" + tail).c_str(), FloorWrite, kind, n,
                                         true)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->MinTime(0.1);
            benchmark::RegisterBenchmark(("floor_write_nosync" + tail).c_str(), FloorWrite, kind, n,
                                         false)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->MinTime(0.1);
            benchmark::RegisterBenchmark(("sqlite_write" + tail).c_str(), PeerWrite, kind, n)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->MinTime(0.1);
        }
    }
    for (int kind : {1, 2, 7}) {
        const std::string tail = "/k" + std::to_string(kind) + "/n10000";
        for (int n : {1000, ListSize, FileSizes.back()})
            benchmark::RegisterBenchmark(
                ("findkey/k" + std::to_string(kind) + "/n" + std::to_string(n)).c_str(), FindKey,
                kind, n)
                ->UseRealTime();
        benchmark::RegisterBenchmark(("add_merge" + tail).c_str(), AddMerge, kind)->UseRealTime();
        benchmark::RegisterBenchmark(("add_insert" + tail).c_str(), AddInsert, kind)->UseRealTime();
    }
    for (int kind : FileKinds) {
        const std::string tail = "/k" + std::to_string(kind) + "/n" + std::to_string(CsvRows);
        benchmark::RegisterBenchmark(("csv_export" + tail).c_str(), CsvExport, kind)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("csv_import" + tail).c_str(), CsvImport, kind)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("shopping_open/n2000", ShoppingOpen, 2000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (int notation : {0, 2}) {
        const std::string tail = "/notation" + std::to_string(notation);
        benchmark::RegisterBenchmark(("codec_to_str" + tail).c_str(), CodeToStr, notation)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("codec_from_str" + tail).c_str(), StrToCode, notation)
            ->UseRealTime();
    }

    benchmark::RegisterBenchmark("search_cold/18x10000", SearchCold, 0u)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("search_cold_one_reader/18x10000", SearchCold, 1u)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // A word in a third of the notes that is also a value, a key, three words,
    // a word with non-ASCII letters (one note in fifty), a word in every note.
    const std::vector<std::pair<std::string, std::string>> queries = {
        {"value", "4k7"},        {"one", "TYPE-01234"},
        {"and", "pull 4K7 rev"}, {"unicode", "GR\xc3\x96SSE"},
        {"every", "datasheet"},
    };
    benchmark::RegisterBenchmark("search_cold_floor/18x10000", SearchColdFloor)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const auto& [name, query] : queries) {
        benchmark::RegisterBenchmark(("search_keystroke/18x10000/" + name).c_str(), SearchKeystroke,
                                     query)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("search_scan/18x10000/" + name).c_str(), SearchScanFloor,
                                     query)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("search_fts5/18x10000/" + name).c_str(), SearchFts5, query)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (int n : {1000, 16368}) {
        const std::string tail = "/k1/n" + std::to_string(n);
        benchmark::RegisterBenchmark(("search_build" + tail).c_str(), SearchIndexBuild, n)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("search_match" + tail).c_str(), SearchIndexMatch, n)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
}
