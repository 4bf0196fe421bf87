// SPDX-License-Identifier: GPL-3.0-or-later

// A fault at every I/O call of a save and of a load, for every record kind, and a
// real full disk (a file-size limit in a child process).
//
// For each kind a list of a few hundred records is saved once with a counting hook
// to learn how many calls of each operation the save (or load) makes; then the
// n-th call of that operation fails or moves fewer bytes, for every n. The buffer
// size is chosen per kind so that a save takes a few hundred writes.

#include "SafetySupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <system_error>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SafetyFaults = StoreTest;

constexpr int Records = 200;
constexpr std::array AllOps = {FileOp::Open, FileOp::Read,   FileOp::Write,
                               FileOp::Sync, FileOp::Rename, FileOp::Close};

const char* OpName(FileOp op)
{
    switch (op) {
    case FileOp::Open:
        return "open";
    case FileOp::Read:
        return "read";
    case FileOp::Write:
        return "write";
    case FileOp::Sync:
        return "fsync";
    case FileOp::Rename:
        return "rename";
    case FileOp::Close:
        return "close";
    }
    return "?";
}

struct Mode
{
    const char* name;
    bool transfersOnly; // only for reads and writes
    FileFault (*make)(const FileCall&);
};

const Mode Modes[] = {
    {"fails with EIO", false, [](const FileCall&) { return FileFault::Error(EIO); }},
    {"moves nothing", true, [](const FileCall&) { return FileFault::Short(0); }},
    {"moves half", true, [](const FileCall& call) { return FileFault::Short(call.Requested / 2); }},
};

// How many calls of each operation `action` makes.
std::array<uint64_t, AllOps.size()> CountCalls(const std::function<void()>& action)
{
    std::array<uint64_t, AllOps.size()> counts{};
    {
        ScopedFileFault counting([&](const FileCall& call) {
            counts[static_cast<size_t>(call.Op)] = call.Ordinal;
            return FileFault{};
        });
        action();
    }
    return counts;
}

// One injected fault: remembers whether it fired and whether the rename of the
// save had already been asked for by then.
struct Injection
{
    FileOp op;
    uint64_t n;
    const Mode* mode;
    bool fired = false;
    bool renameAsked = false;
    bool firedAfterRename = false;

    FileFaultHook Hook()
    {
        return [this](const FileCall& call) {
            if (call.Op == op && call.Ordinal == n) {
                fired = true;
                firedAfterRename = renameAsked;
                return mode->make(call);
            }
            if (call.Op == FileOp::Rename)
                renameAsked = true;
            return FileFault{};
        };
    }

    std::string Name() const
    {
        return std::string(OpName(op)) + " #" + std::to_string(n) + " " + mode->name;
    }
};

// Runs `trial` for every operation, mode and ordinal up to the counts (and one
// past them, where the fault must not matter); returns how many faults fired.
uint64_t Sweep(const std::array<uint64_t, AllOps.size()>& counts, const std::vector<FileOp>& ops,
               const std::function<void(Injection&)>& trial)
{
    uint64_t fired = 0;
    for (FileOp op : ops) {
        for (const Mode& mode : Modes) {
            if (mode.transfersOnly && op != FileOp::Read && op != FileOp::Write)
                continue;
            for (uint64_t n = 1; n <= counts[static_cast<size_t>(op)] + 1; ++n) {
                Injection injection{op, n, &mode};
                trial(injection);
                fired += injection.fired ? 1 : 0;
                if (::testing::Test::HasFailure())
                    return fired;
            }
        }
    }
    return fired;
}

void RemoveAllBut(const std::filesystem::path& folder, const std::string& keep)
{
    for (const std::string& name : FolderNames(folder))
        if (name != keep)
            std::filesystem::remove_all(folder / name);
}

// A buffer size that gives a file of `bytes` bytes about `calls` transfers.
size_t BufferFor(size_t bytes, size_t calls)
{
    return std::max<size_t>(7, bytes / calls);
}

// The save sweep of one kind. `damagedOld`: the list comes from a load that could
// not read the whole file, so the save first copies that file to a backup, and the
// faults reach the backup's reads and writes as well.
void SaveSweep(const std::filesystem::path& dir, int kind, bool damagedOld, uint64_t& injected)
{
    SCOPED_TRACE("kind " + std::to_string(kind) + (damagedOld ? ", after a damaged load" : ""));
    const std::string file = NewList(kind)->DataFilePath();

    // The file on disk before the save.
    std::string oldBytes;
    {
        auto old = NewList(kind);
        FillList(*old, Records, 100 + static_cast<unsigned>(kind));
        old->SaveDataFile();
        oldBytes = ReadBytes(file);
        if (damagedOld)
            oldBytes += "trailing bytes the load cannot place";
    }
    // The list to save: from that file, then changed.
    auto makeList = [&] {
        auto list = NewList(kind);
        if (damagedOld) {
            WriteBytes(file, oldBytes);
            list->LoadDataFile();
            EXPECT_TRUE(list->LoadWasIncomplete());
            TRecord& first = list->Items(0);
            first.SetNumber(Field::Amount, first.Number(Field::Amount) ^ 0x5A5A);
        } else {
            FillList(*list, Records, 200 + static_cast<unsigned>(kind));
        }
        return list;
    };
    const size_t buffer = BufferFor(oldBytes.size() * 2, 200);
    ScopedBufferSize bufferSize(buffer);

    WriteBytes(file, oldBytes);
    auto probe = makeList();
    const auto counts = CountCalls([&] { probe->SaveDataFile(); });
    const std::string newBytes = ReadBytes(file);
    ASSERT_NE(newBytes, oldBytes);

    auto list = makeList();
    injected += Sweep(counts, {AllOps.begin(), AllOps.end()}, [&](Injection& fault) {
        SCOPED_TRACE(fault.Name());
        RemoveAllBut(dir, "");
        WriteBytes(file, oldBytes);
        if (damagedOld)
            list = makeList();
        bool threw = false;
        {
            ScopedFileFault scoped(fault.Hook());
            try {
                list->SaveDataFile();
            } catch (const EErro& error) {
                threw = true;
                EXPECT_STREQ(error.what(), "Error writing");
            }
        }
        // A short read may move what the file had left anyway; every other fault
        // before the rename is a failure the save must report.
        const bool mustFail = fault.fired && !fault.firedAfterRename &&
                              (fault.op != FileOp::Read || !fault.mode->transfersOnly);
        EXPECT_TRUE(threw || !mustFail) << "a failed save reported success";
        EXPECT_TRUE(TemporaryFiles(dir, file).empty());
        if (threw) {
            EXPECT_EQ(StoreError, TMessage::NoFreeSpace);
            EXPECT_TRUE(ReadBytes(file) == oldBytes) << "the old file changed";
            for (const std::string& name : FolderNames(dir))
                EXPECT_TRUE(name == file ||
                            (name == file + ".bak" && ReadBytes(dir / name) == oldBytes))
                    << name;
        } else {
            EXPECT_EQ(StoreError, TMessage::None);
            EXPECT_TRUE(ReadBytes(file) == newBytes) << "the new file is not complete";
        }
        // The list is unchanged: saving again without the fault succeeds, and a
        // backup of the damaged file exists exactly once.
        list->SaveDataFile();
        EXPECT_TRUE(ReadBytes(file) == newBytes);
        const std::vector<std::string> expected =
            damagedOld ? std::vector<std::string>{file, file + ".bak"}
                       : std::vector<std::string>{file};
        EXPECT_EQ(FolderNames(dir), expected);
        EXPECT_TRUE(!damagedOld || ReadBytes(dir / (file + ".bak")) == oldBytes);
    });
}

TEST_F(SafetyFaults, EveryFailedSaveLeavesTheOldFile)
{
    uint64_t injected = 0;
    for (int kind = 1; kind <= 7 && !HasFailure(); ++kind) {
        SaveSweep(Dir(), kind, false, injected);
        SaveSweep(Dir(), kind, true, injected);
    }
    std::printf("save faults injected: %llu\n", static_cast<unsigned long long>(injected));
}

TEST_F(SafetyFaults, EveryFailedLoadKeepsWhatItCouldNotRead)
{
    uint64_t injected = 0;
    for (int kind = 1; kind <= 7 && !HasFailure(); ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        auto source = NewList(kind);
        FillList(*source, Records, 300 + static_cast<unsigned>(kind));
        source->SaveDataFile();
        const std::string file = source->DataFilePath();
        const std::string bytes = ReadBytes(file);
        const std::string all = Dump(*source);

        ScopedBufferSize bufferSize(BufferFor(bytes.size(), 200));
        const auto counts = CountCalls([&] { NewList(kind)->LoadDataFile(); });

        injected += Sweep(counts, {FileOp::Open, FileOp::Read}, [&](Injection& fault) {
            SCOPED_TRACE(fault.Name());
            RemoveAllBut(Dir(), "");
            WriteBytes(file, bytes);
            Shown.clear();
            auto list = NewList(kind);
            bool threw = false;
            {
                ScopedFileFault scoped(fault.Hook());
                try {
                    list->LoadDataFile();
                } catch (const ECorrupted&) {
                    threw = true; // the header could not be read
                } catch (const std::system_error&) {
                    threw = true; // the file could not be opened or its header read
                }
            }
            const std::string loaded = Dump(*list);
            EXPECT_TRUE(all.starts_with(loaded))
                << "records loaded that the file does not hold first";
            EXPECT_TRUE(fault.fired || loaded == all) << "a load without a fault lost records";
            EXPECT_TRUE(loaded == all || list->LoadWasIncomplete())
                << "a partial load is not marked";
            if (threw) {
                EXPECT_EQ(list->Count(), 0);
                EXPECT_TRUE(Shown.empty());
            } else {
                EXPECT_LE(Shown.size(), 1u);
                for (TMessage code : Shown)
                    EXPECT_EQ(code, TMessage::DataFileCorrupted);
            }
            EXPECT_EQ(FolderNames(Dir()), std::vector<std::string>{file}) << "a load wrote a file";
            EXPECT_TRUE(ReadBytes(file) == bytes) << "a load changed the file";

            // The next save obeys the backup rule.
            list->SaveDataFile();
            if (threw) {
                EXPECT_EQ(FolderNames(Dir()), std::vector<std::string>{file});
                EXPECT_TRUE(ReadBytes(file) == bytes) << "an empty list replaced an unread file";
            } else if (list->LoadWasIncomplete()) {
                EXPECT_EQ(FolderNames(Dir()), (std::vector<std::string>{file, file + ".bak"}));
                EXPECT_TRUE(ReadBytes(Dir() / (file + ".bak")) == bytes);
                EXPECT_EQ(std::filesystem::path(list->LastBackupPath()).filename(), file + ".bak");
                auto back = NewList(kind);
                back->LoadDataFile();
                EXPECT_EQ(Dump(*back), loaded);
            } else {
                EXPECT_EQ(FolderNames(Dir()), std::vector<std::string>{file});
                EXPECT_TRUE(ReadBytes(file) == bytes);
            }
        });
    }
    std::printf("load faults injected: %llu\n", static_cast<unsigned long long>(injected));
}

// A save in a child process whose files may not grow past `limit` bytes. Returns
// 0 when the save raised "Error writing" with StoreError NoFreeSpace, 1 when it succeeded,
// anything else for a wrong outcome.
int SaveUnderFileSizeLimit(TRecordList& list, rlim_t limit)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            ::_exit(3);
        int code = 2;
        try {
            list.SaveDataFile();
            code = 1;
        } catch (const EErro&) {
            code = StoreError == TMessage::NoFreeSpace ? 0 : 4;
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(SafetyFaults, FullDiskLeavesTheOldFile)
{
    // Kind 7, the largest records. The old file is the smaller one, so that a limit
    // between the two sizes lets the backup through and stops the new file.
    auto old = NewList(7);
    FillList(*old, 100, 1);
    old->SaveDataFile();
    const std::string file = old->DataFilePath();
    const std::string oldBytes = ReadBytes(file) + "trailing";
    const rlim_t oldSize = oldBytes.size();

    // The list to save: 300 new records, or (damagedOld) the records of a load
    // that could not place the old file's last bytes, plus new ones.
    auto makeList = [&](bool damagedOld) {
        RemoveAllBut(Dir(), "");
        WriteBytes(file, oldBytes);
        auto list = NewList(7);
        if (damagedOld) {
            list->LoadDataFile();
            EXPECT_TRUE(list->LoadWasIncomplete());
        }
        FillList(*list, 300, 2);
        return list;
    };

    struct Case
    {
        const char* name;
        bool damagedOld;
        rlim_t (*limit)(rlim_t oldSize, rlim_t newSize);
        bool saves;
    };
    const Case cases[] = {
        {"no byte", false, [](rlim_t, rlim_t) { return rlim_t{0}; }, false},
        {"part of the header", false, [](rlim_t, rlim_t) { return rlim_t{5}; }, false},
        {"half", false, [](rlim_t, rlim_t n) { return n / 2; }, false},
        {"one byte short", false, [](rlim_t, rlim_t n) { return n - 1; }, false},
        {"exactly enough", false, [](rlim_t, rlim_t n) { return n; }, true},
        {"backup cannot be written", true, [](rlim_t o, rlim_t) { return o / 2; }, false},
        {"backup fits, new file does not", true, [](rlim_t o, rlim_t) { return o + 1; }, false},
        {"both fit", true, [](rlim_t, rlim_t n) { return n; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeList(c.damagedOld)->SaveDataFile();
        const std::string newBytes = ReadBytes(file);
        ASSERT_GT(newBytes.size(), oldBytes.size());

        auto list = makeList(c.damagedOld);
        const int outcome = SaveUnderFileSizeLimit(*list, c.limit(oldSize, newBytes.size()));
        EXPECT_TRUE(TemporaryFiles(Dir(), file).empty());
        if (!c.saves) {
            EXPECT_EQ(outcome, 0);
            EXPECT_TRUE(ReadBytes(file) == oldBytes) << "the old file changed";
            for (const std::string& name : FolderNames(Dir()))
                EXPECT_TRUE(name == file ||
                            (name == file + ".bak" && ReadBytes(Dir() / name) == oldBytes))
                    << name;
        } else {
            EXPECT_EQ(outcome, 1);
            EXPECT_TRUE(ReadBytes(file) == newBytes);
        }
    }
}

} // namespace
