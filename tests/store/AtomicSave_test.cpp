// Saving replaces a data file in one step: a failure at any point leaves the old
// file byte for byte; permission bits and symbolic links survive; a load that
// could not read the whole file makes the next save keep a backup first.

#include "StoreTestSupport.h"

#include "store/RecordList.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using AtomicSave = StoreTest;

const std::string OldFile = Hex("19 05 10 27 E8 03 01 00 37 34 30 30 00 0C 00 00");

std::set<std::string> Entries(const fs::path& dir = ".")
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

void AddTypes(TRecordList& list, std::initializer_list<const char*> types)
{
    for (const char* type : types) {
        list.EditType = type;
        list.EditAmount = 1;
        list.EditNotes = "notes";
        list.RunCursorCommand(cmAdd);
    }
}

TEST_F(AtomicSave, AFailureAnywhereLeavesTheOldFileIntact)
{
    struct Row
    {
        const char* name;
        FileFaultHook hook;
    };
    const Row rows[] = {
        {"folder not writable", FailNth(FileOp::Open, 1, EACCES)},
        {"device error on the header", FailNth(FileOp::Write, 1)},
        {"device error inside a record", FailNth(FileOp::Write, 11)},
        {"device error on the last byte", FailNth(FileOp::Write, 8 + 3 * 10)},
        {"disk full at once", ShortNth(FileOp::Write, 1, 0)},
        {"disk full inside a record", ShortNth(FileOp::Write, 20, 0)},
        {"sync fails", FailNth(FileOp::Sync, 1)},
        {"close fails", FailNth(FileOp::Close, 1)},
        {"rename fails", FailNth(FileOp::Rename, 1)},
    };
    const size_t oldSize = std::exchange(FileBufferSize, 1); // one call per byte
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes("Digital.dat", OldFile);
        TTipo1List list;
        AddTypes(list, {"A", "B", "C"}); // 3 records of 10 bytes
        {
            ScopedFileFault fault(row.hook);
            try {
                list.SaveDataFile();
                ADD_FAILURE() << "no EErro";
            } catch (const EErro& error) {
                EXPECT_STREQ(error.what(), "Error writing");
            }
        }
        EXPECT_EQ(StoreError, 9);
        EXPECT_EQ(ReadBytes("Digital.dat"), OldFile);
        EXPECT_EQ(Entries(), std::set<std::string>{"Digital.dat"});
        // The list is whole: the next save writes it.
        list.SaveDataFile();
        EXPECT_EQ(StoreError, 0);
        EXPECT_EQ(ReadBytes("Digital.dat").size(), 8u + 3 * 10);
    }
    FileBufferSize = oldSize;
}

TEST_F(AtomicSave, KeepsPermissionBitsAndSymbolicLinks)
{
    TTipo1List list;
    AddTypes(list, {"A"});
    const mode_t mask = ::umask(022);
    list.SaveDataFile();
    EXPECT_EQ(fs::status("Digital.dat").permissions(), fs::perms(0644));
    fs::permissions("Digital.dat", fs::perms(0640));
    list.SaveDataFile();
    EXPECT_EQ(fs::status("Digital.dat").permissions(), fs::perms(0640));
    ::umask(mask);

    fs::create_directory("elsewhere");
    fs::rename("Digital.dat", "elsewhere/real.dat");
    fs::create_symlink("elsewhere/real.dat", "Digital.dat");
    AddTypes(list, {"B"});
    list.SaveDataFile();
    EXPECT_TRUE(fs::is_symlink("Digital.dat"));
    EXPECT_EQ(fs::read_symlink("Digital.dat"), "elsewhere/real.dat");
    EXPECT_EQ(ReadBytes("elsewhere/real.dat").size(), 8u + 2 * 10);
    EXPECT_EQ(fs::status("elsewhere/real.dat").permissions(), fs::perms(0640));
    EXPECT_EQ(Entries("elsewhere"), std::set<std::string>{"real.dat"});
}

TEST_F(AtomicSave, RemovesOnlyLeftoversOfItsOwnTemporaryNames)
{
    for (const char* name : {".Digital.dat.vexal-tmp-Ab12Cd", ".Digital.dat.vexal-tmp-Ab12C",
                             ".Analog.dat.vexal-tmp-Ab12Cd", "Digital.dat.vexal-tmp-Ab12Cd"})
        WriteBytes(name, "x");
    TTipo1List list;
    list.SaveDataFile();
    EXPECT_EQ(Entries(), (std::set<std::string>{"Digital.dat", ".Digital.dat.vexal-tmp-Ab12C",
                                                ".Analog.dat.vexal-tmp-Ab12Cd",
                                                "Digital.dat.vexal-tmp-Ab12Cd"}));
}

TEST_F(AtomicSave, AnIncompleteLoadIsBackedUpOnceUnderAFreshName)
{
    // Promises 3 records and holds 2: message 10, A and B load.
    const std::string damaged = Hex("19 05 10 27 E8 03 03 00 41 00 01 00 00 42 00 02 00 00");
    WriteBytes("Digital.dat", damaged);
    WriteBytes("Digital.dat.bak", "an older backup");

    TTipo1List list;
    list.LoadDataFile();
    ASSERT_TRUE(list.LoadWasIncomplete());
    list.SaveDataFile();
    EXPECT_EQ(list.LastBackupPath(), (Dir() / "Digital.dat.1.bak").string());
    EXPECT_EQ(ReadBytes("Digital.dat.1.bak"), damaged);
    EXPECT_EQ(ReadBytes("Digital.dat.bak"), "an older backup");
    EXPECT_EQ(ToHex(ReadBytes("Digital.dat")),
              "19 05 10 27 E8 03 02 00 41 00 01 00 00 42 00 02 00 00");
    // Only before the first save.
    list.SaveDataFile();
    EXPECT_EQ(list.LastBackupPath(), "");

    WriteBytes("Digital.dat", damaged);
    list.LoadDataFile();
    list.SaveDataFile();
    EXPECT_EQ(list.LastBackupPath(), (Dir() / "Digital.dat.2.bak").string());
    EXPECT_EQ(ReadBytes("Digital.dat.2.bak"), damaged);
    EXPECT_EQ(Shown, (std::vector<int>{10, 10}));
}

TEST_F(AtomicSave, AFailedLoadWithNoRecordsIsNotSaved)
{
    const std::string foreign = Hex("19 05 10 27 E9 03 01 00 41 00 01 00 00");
    WriteBytes("Digital.dat", foreign);
    TTipo1List list;
    EXPECT_THROW(list.LoadDataFile(), ECorrupted);
    EXPECT_NO_THROW(list.SaveDataFile());
    EXPECT_EQ(ReadBytes("Digital.dat"), foreign);
    EXPECT_EQ(Entries(), std::set<std::string>{"Digital.dat"});

    // Records added after all are saved, and the unreadable file is kept.
    AddTypes(list, {"NEW"});
    list.SaveDataFile();
    EXPECT_EQ(list.LastBackupPath(), (Dir() / "Digital.dat.bak").string());
    EXPECT_EQ(ReadBytes("Digital.dat.bak"), foreign);
    TTipo1List back;
    back.LoadDataFile();
    EXPECT_EQ(back.Count(), 1);
}

TEST_F(AtomicSave, ABackupThatCannotBeMadeStopsTheSave)
{
    const std::string damaged = Hex("19 05 10 27 E8 03 02 00 41 00 01 00 00");
    WriteBytes("Digital.dat", damaged);
    TTipo1List list;
    list.LoadDataFile();
    {
        // The first open is the backup's source, the second the backup itself.
        ScopedFileFault fault(FailNth(FileOp::Open, 2, ENOSPC));
        EXPECT_THROW(list.SaveDataFile(), EErro);
    }
    EXPECT_EQ(StoreError, 9);
    EXPECT_EQ(ReadBytes("Digital.dat"), damaged);
    EXPECT_EQ(Entries(), std::set<std::string>{"Digital.dat"});
    list.SaveDataFile();
    EXPECT_EQ(list.LastBackupPath(), (Dir() / "Digital.dat.bak").string());
    EXPECT_EQ(ReadBytes("Digital.dat.bak"), damaged);
}

} // namespace
