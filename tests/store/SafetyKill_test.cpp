// SPDX-License-Identifier: GPL-3.0-or-later

// Saves killed with SIGKILL: a child process saves a large list and dies at a
// random moment, either inside a chosen I/O call (through the fault seam) or when
// the parent kills it after a random pause. Whatever the moment, the data file is
// the complete old file or the complete new one, at most one temporary file of
// ours is left, and the next save removes it and nothing else.

#include "SafetySupport.h"

#include "store/PartFacts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SafetyKill = StoreTest;

constexpr int KillsPerWay = 200;
constexpr int Records = 4000;

// Names that look like ours but are not: a save must never remove them.
const std::vector<std::string> Decoys = {
    ".Digital.dat.vexal-tmp-abc",     // too short
    ".Digital.dat.vexal-tmp-ABCDEFG", // too long
    ".Digital.dat.vexal-tmp-AB-DEF",  // a character outside the pattern
    "Digital.dat.vexal-tmp-ABCDEF",   // no leading dot
    ".Analog.dat.vexal-tmp-ABCDEF",   // another data file's
    "Digital.dat.old",
};

std::vector<std::string> Strays(const std::filesystem::path& dir, const std::string& file)
{
    std::vector<std::string> strays;
    for (const std::string& name : TemporaryFiles(dir, file))
        if (std::find(Decoys.begin(), Decoys.end(), name) == Decoys.end())
            strays.push_back(name);
    return strays;
}

struct Outcome
{
    bool killed = false;
    std::string reason; // when the child ended otherwise
};

Outcome Reap(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return {true, ""};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {false, ""};
    return {false, "child ended with status " + std::to_string(status)};
}

// Runs `save` in a child that kills itself at its `k`-th I/O call of any kind
// (the calls of `prepare`, run first, are not counted).
Outcome SaveKilledAtCall(const std::function<void()>& save, uint64_t k,
                         const std::function<void()>& prepare = {})
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (prepare)
            prepare();
        uint64_t calls = 0;
        InstallFileFaultHook([&](const FileCall&) {
            if (++calls == k)
                ::raise(SIGKILL);
            return FileFault{};
        });
        try {
            save();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    return Reap(child);
}

Outcome SaveKilledAtCall(TRecordList& list, uint64_t k)
{
    return SaveKilledAtCall([&] { list.SaveDataFile(); }, k);
}

// Runs `save` in a child that the parent kills `pause` after the child says it
// is about to save (after `prepare`).
Outcome SaveKilledAfter(const std::function<void()>& save, std::chrono::microseconds pause,
                        const std::function<void()>& prepare = {})
{
    int ready[2];
    if (::pipe(ready) != 0)
        return {false, "no pipe"};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        if (prepare)
            prepare();
        const char go = 1;
        if (::write(ready[1], &go, 1) != 1)
            ::_exit(3);
        try {
            save();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char go = 0;
    const bool started = ::read(ready[0], &go, 1) == 1;
    ::close(ready[0]);
    if (started)
        std::this_thread::sleep_for(pause);
    ::kill(child, SIGKILL);
    return Reap(child);
}

Outcome SaveKilledAfter(TRecordList& list, std::chrono::microseconds pause)
{
    return SaveKilledAfter([&] { list.SaveDataFile(); }, pause);
}

TEST_F(SafetyKill, KilledSaveLeavesOldOrNewFile)
{
    ScopedBufferSize bufferSize(4096); // a few hundred writes per save

    std::unique_ptr<TRecordList> lists[2] = {NewList(1), NewList(1)};
    FillList(*lists[0], Records, 11);
    FillList(*lists[1], Records, 12);
    const std::string file = lists[0]->DataFilePath();
    std::string bytes[2];
    uint64_t calls = 0;
    std::chrono::microseconds saveTime{0};
    for (int i = 1; i >= 0; --i) {
        ScopedFileFault counting([&](const FileCall&) {
            ++calls;
            return FileFault{};
        });
        calls = 0;
        const auto start = std::chrono::steady_clock::now();
        lists[i]->SaveDataFile();
        saveTime = std::max(saveTime, std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start));
        bytes[i] = ReadBytes(file);
    }
    ASSERT_NE(bytes[0], bytes[1]);
    ASSERT_GT(calls, 100u);
    for (const std::string& decoy : Decoys)
        WriteBytes(decoy, "not ours");

    std::mt19937 random(2024);
    int kills[2] = {0, 0};
    int leftovers = 0, completed = 0;
    for (int round = 0; round < 6 * KillsPerWay && !HasFailure(); ++round) {
        const int way = round % 2; // 0: inside an I/O call, 1: from the parent
        if (kills[way] >= KillsPerWay)
            continue;
        const std::string before = ReadBytes(file);
        ASSERT_TRUE(before == bytes[0] || before == bytes[1]);
        const int next = before == bytes[0] ? 1 : 0;

        Outcome outcome;
        if (way == 0) {
            outcome = SaveKilledAtCall(*lists[next], 1 + random() % calls);
        } else {
            const auto span = static_cast<uint64_t>(saveTime.count()) * 3 / 2 + 1;
            outcome = SaveKilledAfter(*lists[next], std::chrono::microseconds(random() % span));
        }
        ASSERT_EQ(outcome.reason, "");
        kills[way] += outcome.killed ? 1 : 0;

        SCOPED_TRACE("round " + std::to_string(round));
        const std::string after = ReadBytes(file);
        EXPECT_TRUE(after == before || after == bytes[next]) << "neither the old nor the new file";
        EXPECT_TRUE(outcome.killed || after == bytes[next]);
        const std::vector<std::string> strays = Strays(Dir(), file);
        EXPECT_LE(strays.size(), 1u);
        leftovers += strays.empty() ? 0 : 1;
        completed += outcome.killed && after == bytes[next] ? 1 : 0;
        for (const std::string& decoy : Decoys)
            EXPECT_EQ(ReadBytes(decoy), "not ours") << decoy;

        // Now and then the next save happens here: it removes the leftover and
        // keeps the file as it is.
        if (round % 16 == 15) {
            auto reload = NewList(1);
            reload->LoadDataFile();
            EXPECT_FALSE(reload->LoadWasIncomplete());
            reload->SaveDataFile();
            EXPECT_TRUE(Strays(Dir(), file).empty());
            EXPECT_TRUE(ReadBytes(file) == after);
        }
    }
    EXPECT_EQ(kills[0], KillsPerWay);
    EXPECT_GE(kills[1], KillsPerWay / 2) << "most pauses should end inside the save";
    std::printf("kills: %d inside an I/O call, %d from outside; %d left a temporary file, "
                "%d came after the new file was in place\n",
                kills[0], kills[1], leftovers, completed);

    lists[0]->SaveDataFile();
    EXPECT_TRUE(Strays(Dir(), file).empty());
    std::vector<std::string> expected = Decoys;
    expected.push_back(file);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(Dir()), expected);
}

// The same for a save that first copies the file its load could not read in full
// to a backup: a kill leaves the data file old or new, and a backup, where there
// is one, is the whole old file.
TEST_F(SafetyKill, KilledSaveWithBackupLeavesNoPartialBackup)
{
    ScopedBufferSize bufferSize(4096);
    const std::string file = NewList(1)->DataFilePath();
    std::string oldBytes;
    {
        auto old = NewList(1);
        FillList(*old, Records, 21);
        old->SaveDataFile();
        oldBytes = ReadBytes(file) + "bytes after the last record";
    }
    WriteBytes(file, oldBytes);
    auto list = NewList(1);
    list->LoadDataFile();
    ASSERT_TRUE(list->LoadWasIncomplete());
    list->Items(0).SetNumber(Field::Amount, list->Items(0).Number(Field::Amount) + 1);

    uint64_t calls = 0;
    {
        ScopedFileFault counting([&](const FileCall&) {
            ++calls;
            return FileFault{};
        });
        auto probe = NewList(1);
        probe->LoadDataFile();
        InstallFileFaultHook([&](const FileCall&) {
            ++calls;
            return FileFault{};
        });
        calls = 0;
        probe->Items(0).SetNumber(Field::Amount, list->Items(0).Number(Field::Amount));
        probe->SaveDataFile();
    }
    const std::string newBytes = ReadBytes(file);
    ASSERT_GT(calls, 100u);

    std::mt19937 random(7);
    int kills = 0, partial = 0;
    for (int round = 0; round < 2 * KillsPerWay && kills < KillsPerWay && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::string& name : FolderNames(Dir()))
            std::filesystem::remove(Dir() / name);
        WriteBytes(file, oldBytes);
        const Outcome outcome = SaveKilledAtCall(*list, 1 + random() % calls);
        ASSERT_EQ(outcome.reason, "");
        kills += outcome.killed ? 1 : 0;
        const std::string after = ReadBytes(file);
        EXPECT_TRUE(after == oldBytes || after == newBytes) << "neither the old nor the new file";
        EXPECT_LE(Strays(Dir(), file).size(), 1u);
        for (const std::string& name : FolderNames(Dir())) {
            if (name.ends_with(".bak") && ReadBytes(Dir() / name) != oldBytes) {
                ++partial;
                ADD_FAILURE() << name << " is not the whole old file";
            }
        }
    }
    EXPECT_EQ(kills, KillsPerWay);
    std::printf("kills during a save with backup: %d, partial backups: %d\n", kills, partial);
}

// Parts.csv, killed while a change is saved: the file is the old one or the new
// one, whichever way the child dies.
TEST_F(SafetyKill, KilledPartFactsSaveLeavesOldOrNewFile)
{
    ScopedBufferSize bufferSize(4096);
    const TPartKey part = PartKeyOfText(0, "PART0");
    std::string bytes[2];
    uint64_t calls = 0;
    std::chrono::microseconds saveTime{0};
    {
        TPartFacts facts;
        for (int i = 0; i < 1000; ++i)
            facts.SetFacts(
                PartKeyOfText(static_cast<uint8_t>(i % 10), "PART" + std::to_string(i)),
                {"Drawer " + std::to_string(i), 1, "https://x.test/" + std::to_string(i)});
        bytes[0] = ReadBytes(PartFactsFileName);
        ScopedFileFault counting([&](const FileCall&) {
            ++calls;
            return FileFault{};
        });
        const auto start = std::chrono::steady_clock::now();
        facts.SetFacts(part, {"Drawer 0", 2, "https://x.test/0"});
        saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        bytes[1] = ReadBytes(PartFactsFileName);
    }
    ASSERT_NE(bytes[0], bytes[1]);
    ASSERT_GT(calls, 10u);

    std::mt19937 random(18);
    int kills[2] = {0, 0};
    TPartFacts facts;
    for (int round = 0; round < 6 * KillsPerWay && !HasFailure(); ++round) {
        const int way = round % 2;
        if (kills[way] >= KillsPerWay)
            continue;
        const std::string before = ReadBytes(PartFactsFileName);
        ASSERT_TRUE(before == bytes[0] || before == bytes[1]);
        const int next = before == bytes[0] ? 1 : 0;
        auto prepare = [&] { facts.Load(); };
        auto save = [&] {
            facts.SetFacts(part, {"Drawer 0", static_cast<int16_t>(next + 1), "https://x.test/0"});
        };
        const Outcome outcome =
            way == 0 ? SaveKilledAtCall(save, 1 + random() % calls, prepare)
                     : SaveKilledAfter(
                           save,
                           std::chrono::microseconds(
                               random() % (static_cast<uint64_t>(saveTime.count()) * 3 / 2 + 1)),
                           prepare);
        ASSERT_EQ(outcome.reason, "");
        kills[way] += outcome.killed ? 1 : 0;
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string after = ReadBytes(PartFactsFileName);
        EXPECT_TRUE(after == before || after == bytes[next]) << "neither the old nor the new file";
        EXPECT_LE(Strays(Dir(), PartFactsFileName).size(), 1u);
    }
    EXPECT_EQ(kills[0], KillsPerWay);
    EXPECT_GE(kills[1], KillsPerWay / 4) << "many pauses should end inside the save";
    std::printf("Parts.csv kills: %d inside an I/O call, %d from outside\n", kills[0], kills[1]);
}

} // namespace
