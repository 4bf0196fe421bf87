// SPDX-License-Identifier: GPL-3.0-or-later

// Saving replaces a data file in one step: a failure at any point leaves the old
// file byte for byte; permission bits and symbolic links survive; a load that
// could not read the whole file, or a file changed on disk since it was loaded,
// makes the next save keep a backup first. A read-only file is never replaced; a
// file in a read-only folder, or with several names, is written in place.

#include "StoreTestSupport.h"

#include "store/RecordList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using AtomicSave = StoreTest;

// Sixteen bytes: the 8-byte header and one record of 8 bytes, so a list that loads this file holds
// one record.
const std::string OldFile = Hex("19 05 10 27 E8 03 01 00 37 34 30 30 00 0C 00 00");

// Lists names only, without going into subfolders, and includes dot files. Comparing the whole set
// is how the tests prove that no temporary file and no unexpected backup stayed behind.
std::set<std::string> Entries(const fs::path& dir = ".")
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Follows symbolic links, as ::stat does. The zeroed struct gives callers defined values when the
// call fails. EXPECT is used because a gtest ASSERT cannot return from a function that returns a
// value.
struct stat Stat(const char* path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(path, &info), 0) << path;
    return info;
}

// Adds one record per type through the edit buffer and the add command, as unsaved changes of the
// list. A one-letter type makes a record of 10 bytes: 2 for the type and its zero, 2 for the
// amount, 6 for "notes" and its zero. The size checks below rest on this.
void AddTypes(TRecordList& list, std::initializer_list<const char*> types)
{
    for (const char* type : types) {
        list.EditType = type;
        list.EditAmount = 1;
        list.EditNotes = "notes";
        list.RunCursorCommand(cmAdd);
    }
}

// Each row breaks one file call of a save, then checks that the old file is untouched, that
// nothing else lies in the folder, and that the same list can be saved once the fault is gone.
TEST_F(AtomicSave, AFailureAnywhereLeavesTheOldFileIntact)
{
    struct Row
    {
        const char* name;
        FileFaultHook hook;
    };
    // The ordinals count bytes, since the buffer holds one. The header is bytes 1 to 8 and the
    // records follow at 9, 19 and 29. Write 11 is therefore the third byte of the first record,
    // write 20 the second byte of the second, and write 8 + 3 * 10 = 38 the last byte of the file.
    const Row rows[] = {
        {"no room for a temporary file", FailNth(FileOp::Open, 1, ENOSPC)},
        {"device error on the header", FailNth(FileOp::Write, 1)},
        {"device error inside a record", FailNth(FileOp::Write, 11)},
        {"device error on the last byte", FailNth(FileOp::Write, 8 + 3 * 10)},
        {"disk full at once", ShortNth(FileOp::Write, 1, 0)},
        {"disk full inside a record", ShortNth(FileOp::Write, 20, 0)},
        {"sync fails", FailNth(FileOp::Sync, 1)},
        {"close fails", FailNth(FileOp::Close, 1)},
        {"rename fails", FailNth(FileOp::Rename, 1)},
    };
    // FileBufferSize is a global shared with the other tests, so its old value is kept here and
    // put back after the loop.
    const size_t oldSize = std::exchange(FileBufferSize, 1); // one call per byte
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Written anew for each row, because the row before ended with a successful save over it.
        WriteBytes("Digital.dat", OldFile);
        TTipo1List list;
        AddTypes(list, {"A", "B", "C"}); // 3 records of 10 bytes
        {
            // The fault lasts only for this block, so the second save below runs without it.
            ScopedFileFault fault(row.hook);
            try {
                list.SaveDataFile();
                ADD_FAILURE() << "no EErro";
            } catch (const EErro& error) {
                // The exception's text and the StoreError code are the same whichever call failed,
                // the rename and the sync included.
                EXPECT_STREQ(error.what(), "Error writing");
            }
        }
        EXPECT_EQ(StoreError, TMessage::NoFreeSpace);
        EXPECT_EQ(ReadBytes("Digital.dat"), OldFile);
        // Also shows that a list which never loaded the file makes no backup of it.
        EXPECT_EQ(Entries(), std::set<std::string>{"Digital.dat"});
        // The list is whole: the next save writes it.
        list.SaveDataFile();
        // A save that succeeds clears the error the failed one left.
        EXPECT_EQ(StoreError, TMessage::None);
        EXPECT_EQ(ReadBytes("Digital.dat").size(), 8u + 3 * 10);
    }
    FileBufferSize = oldSize;
}

TEST_F(AtomicSave, KeepsPermissionBitsAndSymbolicLinks)
{
    TTipo1List list;
    AddTypes(list, {"A"});
    // Fixes the mask so that the expected mode does not depend on the environment: 0666 without
    // 022 is 0644.
    const mode_t mask = ::umask(022);
    list.SaveDataFile();
    EXPECT_EQ(fs::status("Digital.dat").permissions(), fs::perms(0644));
    // 0640 is not what the mask would give, so finding it after the next save proves that the mode
    // came from the file being replaced.
    fs::permissions("Digital.dat", fs::perms(0640));
    list.SaveDataFile();
    EXPECT_EQ(fs::status("Digital.dat").permissions(), fs::perms(0640));
    ::umask(mask);

    // Puts the real file in another folder behind a link. A rename onto the link's own name would
    // turn the link into a plain file and leave the target old, so the save has to work on the
    // target.
    fs::create_directory("elsewhere");
    fs::rename("Digital.dat", "elsewhere/real.dat");
    fs::create_symlink("elsewhere/real.dat", "Digital.dat");
    AddTypes(list, {"B"});
    list.SaveDataFile();
    EXPECT_TRUE(fs::is_symlink("Digital.dat"));
    EXPECT_EQ(fs::read_symlink("Digital.dat"), "elsewhere/real.dat");
    EXPECT_EQ(ReadBytes("elsewhere/real.dat").size(), 8u + 2 * 10);
    EXPECT_EQ(fs::status("elsewhere/real.dat").permissions(), fs::perms(0640));
    // No temporary file may remain in the target's folder either.
    EXPECT_EQ(Entries("elsewhere"), std::set<std::string>{"real.dat"});
}

TEST_F(AtomicSave, RemovesOnlyLeftoversOfItsOwnTemporaryNames)
{
    // Only the first name fits: a dot, this list's file name, the marker and six characters. The
    // others have five characters, another data file's name, or no leading dot, and must survive.
    for (const char* name : {".Digital.dat.vexal-tmp-Ab12Cd", ".Digital.dat.vexal-tmp-Ab12C",
                             ".Analog.dat.vexal-tmp-Ab12Cd", "Digital.dat.vexal-tmp-Ab12Cd"})
        WriteBytes(name, "x");
    TTipo1List list;
    // An empty list is still written when no load has failed before; the test of the failed load
    // below shows the opposite case.
    list.SaveDataFile();
    EXPECT_EQ(Entries(), (std::set<std::string>{"Digital.dat", ".Digital.dat.vexal-tmp-Ab12C",
                                                ".Analog.dat.vexal-tmp-Ab12Cd",
                                                "Digital.dat.vexal-tmp-Ab12Cd"}));
}

TEST_F(AtomicSave, AnIncompleteLoadIsBackedUpOnceUnderAFreshName)
{
    // Promises 3 records and holds 2: DataFileCorrupted, A and B load.
    const std::string damaged = Hex("19 05 10 27 E8 03 03 00 41 00 01 00 00 42 00 02 00 00");
    WriteBytes("Digital.dat", damaged);
    // Takes the plain backup name, so the save must move on to Digital.dat.1.bak and leave this
    // one alone.
    WriteBytes("Digital.dat.bak", "an older backup");

    TTipo1List list;
    list.LoadDataFile();
    ASSERT_TRUE(list.LoadWasIncomplete());
    list.SaveDataFile();
    EXPECT_EQ(list.LastBackupPath(), (Dir() / "Digital.dat.1.bak").string());
    EXPECT_EQ(ReadBytes("Digital.dat.1.bak"), damaged);
    EXPECT_EQ(ReadBytes("Digital.dat.bak"), "an older backup");
    // The header now counts the two records that were read, not the three it promised.
    EXPECT_EQ(ToHex(ReadBytes("Digital.dat")),
              "19 05 10 27 E8 03 02 00 41 00 01 00 00 42 00 02 00 00");
    // Only before the first save.
    list.SaveDataFile();
    // The path tells of the latest save only, so a save without a backup empties it.
    EXPECT_EQ(list.LastBackupPath(), "");

    // A new incomplete load calls for a new backup. By now .bak and .1.bak are both taken, which
    // gives .2.bak.
    WriteBytes("Digital.dat", damaged);
    list.LoadDataFile();
    list.SaveDataFile();
    EXPECT_EQ(list.LastBackupPath(), (Dir() / "Digital.dat.2.bak").string());
    EXPECT_EQ(ReadBytes("Digital.dat.2.bak"), damaged);
    // One message for each of the two loads; the saves and their backups show none.
    EXPECT_EQ(Shown,
              (std::vector<TMessage>{TMessage::DataFileCorrupted, TMessage::DataFileCorrupted}));
}

TEST_F(AtomicSave, AFailedLoadWithNoRecordsIsNotSaved)
{
    // Differs from a good header in its fifth byte, enough for the load to refuse the whole file.
    const std::string foreign = Hex("19 05 10 27 E9 03 01 00 41 00 01 00 00");
    WriteBytes("Digital.dat", foreign);
    TTipo1List list;
    EXPECT_THROW(list.LoadDataFile(), ECorrupted);
    // The save quietly does nothing. Writing the empty list would destroy a file whose contents
    // were never read.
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
    // Only the added record: nothing of the refused file got into the list.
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
        // Without a backup the save must not go on, since the damaged file is the only copy of
        // what the load could not read.
        EXPECT_THROW(list.SaveDataFile(), EErro);
    }
    EXPECT_EQ(StoreError, TMessage::NoFreeSpace);
    EXPECT_EQ(ReadBytes("Digital.dat"), damaged);
    EXPECT_EQ(Entries(), std::set<std::string>{"Digital.dat"});
    // The failed attempt does not use up the need for a backup; this save makes it up.
    list.SaveDataFile();
    EXPECT_EQ(list.LastBackupPath(), (Dir() / "Digital.dat.bak").string());
    EXPECT_EQ(ReadBytes("Digital.dat.bak"), damaged);
}

// The version on disk is told by its inode, size and modification time: a change
// of any one of them is another program's version, which the save keeps first.
TEST_F(AtomicSave, AFileChangedOnDiskSinceTheLoadIsKeptAsABackup)
{
    const std::string other = Hex("19 05 10 27 E8 03 01 00 37 34 30 31 00 0C 00 00");
    // The rows count on equal sizes: with another length, a change of size alone could explain a
    // backup.
    ASSERT_EQ(other.size(), OldFile.size());
    // Copies access and modification time with their nanoseconds, to hide a change from a check
    // that looks at times only.
    auto keepTimes = [](const char* from, const char* to) {
        const struct stat info = Stat(from);
        const timespec times[2] = {info.st_atim, info.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, to, times, 0), 0);
    };
    struct Row
    {
        const char* name;
        bool presentAtLoad;
        std::function<void()> change;
        bool backup;
    };
    // Each changed row isolates one sign: the rewrite a new time, the replacement a new inode, the
    // grown file a new size. A file that is gone has nothing to back up.
    const Row rows[] = {
        {"nothing changed", true, [] {}, false},
        {"rewritten with as many bytes", true, [&] { WriteBytes("Digital.dat", other); }, true},
        {"replaced by a file of the same size and time", true,
         [&] {
             // Made while Digital.dat still exists, so the two cannot share an inode.
             WriteBytes("replacement", other);
             keepTimes("Digital.dat", "replacement");
             fs::rename("replacement", "Digital.dat");
         },
         true},
        {"grown, its time set back", true,
         [&] {
             // An empty helper file holds the original times while Digital.dat is rewritten.
             WriteBytes("times", "");
             keepTimes("Digital.dat", "times");
             WriteBytes("Digital.dat", OldFile + other);
             keepTimes("times", "Digital.dat");
             fs::remove("times");
         },
         true},
        {"created after the load found none", false, [&] { WriteBytes("Digital.dat", other); },
         true},
        {"removed", true, [] { fs::remove("Digital.dat"); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.presentAtLoad)
            WriteBytes("Digital.dat", OldFile);
        TTipo1List list;
        list.LoadDataFile();
        row.change();
        // Read after the change and before the save, as this is what the backup must hold.
        const std::string onDisk = ReadBytes("Digital.dat");
        AddTypes(list, {"NEW"});
        list.SaveDataFile();
        if (row.backup) {
            EXPECT_EQ(list.LastBackupPath(), (Dir() / "Digital.dat.bak").string());
            EXPECT_EQ(list.LastBackupReason(), BackupReason::ChangedOnDisk);
            EXPECT_EQ(ReadBytes("Digital.dat.bak"), onDisk);
        } else {
            EXPECT_EQ(list.LastBackupPath(), "");
            EXPECT_EQ(list.LastBackupReason(), BackupReason::None);
        }
        // Its own save is the version the list knows now.
        AddTypes(list, {"NEWER"});
        list.SaveDataFile();
        EXPECT_EQ(list.LastBackupPath(), "");
        // Frees the plain backup name, or the next row's backup would be Digital.dat.1.bak.
        fs::remove("Digital.dat.bak");
        fs::remove("Digital.dat");
    }
    EXPECT_EQ(Shown, std::vector<TMessage>{});
}

TEST_F(AtomicSave, ABackupOfAChangedFileIsMadeOnceAndStillNamedAfterAFailedSave)
{
    WriteBytes("Digital.dat", OldFile);
    TTipo1List list;
    list.LoadDataFile();
    const std::string other = Hex("19 05 10 27 E8 03 00 00");
    WriteBytes("Digital.dat", other);
    {
        // The first rename names the backup, the second would put the new file in place.
        ScopedFileFault fault(FailNth(FileOp::Rename, 2));
        EXPECT_THROW(list.SaveDataFile(), EErro);
    }
    // The failed rename left the other program's version in place, though its backup was already
    // made.
    EXPECT_EQ(ReadBytes("Digital.dat"), other);
    list.SaveDataFile();
    EXPECT_EQ(list.LastBackupPath(), (Dir() / "Digital.dat.bak").string());
    EXPECT_EQ(list.LastBackupReason(), BackupReason::ChangedOnDisk);
    EXPECT_EQ(ReadBytes("Digital.dat.bak"), other);
    // A single backup: the second save reports the one made by the failed save and adds no
    // Digital.dat.1.bak.
    EXPECT_EQ(Entries(), (std::set<std::string>{"Digital.dat", "Digital.dat.bak"}));
    TTipo1List back;
    back.LoadDataFile();
    EXPECT_EQ(back.Count(), 1);
}

TEST_F(AtomicSave, PermissionsDecideBetweenReplacingWritingInPlaceAndRefusing)
{
    struct Row
    {
        const char* name;
        bool fileExists;
        mode_t fileMode;
        mode_t folderMode;
        enum { Replaced, InPlace, Refused } outcome;
    };
    // Replacing a file by rename needs write permission on the folder only, so the system would
    // allow it for a read-only file. The second row checks that the save refuses on its own
    // account.
    const Row rows[] = {
        {"writable file, writable folder", true, 0644, 0700, Row::Replaced},
        {"read-only file, writable folder", true, 0444, 0700, Row::Refused},
        {"writable file, read-only folder", true, 0644, 0500, Row::InPlace},
        {"read-only file, read-only folder", true, 0444, 0500, Row::Refused},
        {"no file, read-only folder", false, 0, 0500, Row::Refused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.fileExists) {
            WriteBytes("Digital.dat", OldFile);
            ASSERT_EQ(::chmod("Digital.dat", row.fileMode), 0);
        }
        const ino_t oldInode = row.fileExists ? Stat("Digital.dat").st_ino : 0;
        // Permission bits do not hold back root, so the rows mean something only when run as a
        // plain user.
        AsPlainUser(Dir(), [&] {
            ASSERT_EQ(::chmod(".", row.folderMode), 0);
            TTipo1List list;
            AddTypes(list, {"A", "B"});
            bool threw = false;
            try {
                list.SaveDataFile();
            } catch (const EErro&) {
                threw = true;
            }
            EXPECT_EQ(threw, row.outcome == Row::Refused);
            EXPECT_EQ(StoreError, threw ? TMessage::NoFreeSpace : TMessage::None);
        });
        // Makes the folder writable again so that the file can be removed for the next row.
        ASSERT_EQ(::chmod(Dir().c_str(), 0700), 0);
        EXPECT_EQ(Entries(),
                  row.fileExists ? std::set<std::string>{"Digital.dat"} : std::set<std::string>{});
        if (!row.fileExists)
            continue;
        const struct stat now = Stat("Digital.dat");
        EXPECT_EQ(now.st_mode & 07777, row.fileMode);
        if (row.outcome == Row::Refused) {
            EXPECT_EQ(ReadBytes("Digital.dat"), OldFile);
        } else {
            EXPECT_EQ(ReadBytes("Digital.dat").size(), 8u + 2 * 10);
            // The inode tells the two ways of writing apart: in place keeps it, a rename brings
            // the new file's.
            EXPECT_EQ(now.st_ino == oldInode, row.outcome == Row::InPlace);
        }
        fs::remove("Digital.dat");
    }
}

// In place, a failure at any call after the old bytes were read, or a full disk,
// puts the old bytes back: content, length and modification time.
TEST_F(AtomicSave, AFailedSaveInPlaceWritesTheOldBytesBack)
{
    // Five records of 13 bytes make 73 bytes with the header, against 38 for the new list. Writing
    // in place must therefore also shorten the file, and undoing it must restore the length.
    const std::string oldBytes = [] {
        TTipo1List old;
        AddTypes(old, {"OLD1", "OLD2", "OLD3", "OLD4", "OLD5"});
        old.SaveDataFile();
        return ReadBytes("Digital.dat");
    }();
    AsPlainUser(Dir(), [&] {
        // With no new file possible in the folder, the save has to write in place.
        ASSERT_EQ(::chmod(".", 0500), 0);
        // A small buffer spreads reading and writing over several calls, which gives the sweep
        // more places to fail.
        const size_t oldSize = std::exchange(FileBufferSize, 7);
        TTipo1List list;
        AddTypes(list, {"A", "B", "C"}); // shorter than the old file
        uint64_t calls[6] = {};
        {
            // A run without faults: the last ordinal seen for each operation is the number of its
            // calls, and so the upper bound of the sweep below.
            ScopedFileFault counting([&](const FileCall& call) {
                calls[static_cast<size_t>(call.Op)] = call.Ordinal;
                return FileFault{};
            });
            list.SaveDataFile();
        }
        const std::string newBytes = ReadBytes("Digital.dat");
        ASSERT_EQ(newBytes.size(), 8u + 3 * 10);
        struct Sweep
        {
            FileOp op;
            const char* name;
            std::function<FileFaultHook(uint64_t)> hook;
        };
        // Rename is missing because writing in place does not use it. The short forms let 1 or 3
        // bytes through, so a call succeeds in part.
        const Sweep sweeps[] = {
            {FileOp::Open, "open fails", [](uint64_t n) { return FailNth(FileOp::Open, n); }},
            {FileOp::Read, "read fails", [](uint64_t n) { return FailNth(FileOp::Read, n); }},
            {FileOp::Read, "read ends early",
             [](uint64_t n) { return ShortNth(FileOp::Read, n, 1); }},
            {FileOp::Write, "write fails", [](uint64_t n) { return FailNth(FileOp::Write, n); }},
            {FileOp::Write, "disk full", [](uint64_t n) { return ShortNth(FileOp::Write, n, 3); }},
            {FileOp::Sync, "fsync fails", [](uint64_t n) { return FailNth(FileOp::Sync, n); }},
            {FileOp::Close, "close fails", [](uint64_t n) { return FailNth(FileOp::Close, n); }},
        };
        int failed = 0;
        for (const Sweep& sweep : sweeps) {
            for (uint64_t n = 1; n <= calls[static_cast<size_t>(sweep.op)]; ++n) {
                SCOPED_TRACE(std::string(sweep.name) + " #" + std::to_string(n));
                WriteBytes("Digital.dat", oldBytes);
                // The odd nanoseconds would reveal a time put back in whole seconds only.
                const timespec times[2] = {{1000000000, 0}, {1000000000, 123456789}};
                ASSERT_EQ(::utimensat(AT_FDCWD, "Digital.dat", times, 0), 0);
                bool threw = false;
                {
                    ScopedFileFault fault(sweep.hook(n));
                    try {
                        list.SaveDataFile();
                    } catch (const EErro&) {
                        threw = true;
                    }
                }
                failed += threw ? 1 : 0;
                const struct stat info = Stat("Digital.dat");
                // Both outcomes must be whole: an exception with the old bytes and time, or no
                // exception with the complete new file.
                if (threw) {
                    EXPECT_EQ(ReadBytes("Digital.dat"), oldBytes);
                    EXPECT_EQ(info.st_mtim.tv_sec, times[1].tv_sec);
                    EXPECT_EQ(info.st_mtim.tv_nsec, times[1].tv_nsec);
                } else {
                    EXPECT_EQ(ReadBytes("Digital.dat"), newBytes);
                }
                EXPECT_EQ(Entries(), std::set<std::string>{"Digital.dat"});
            }
        }
        FileBufferSize = oldSize;
        // Every fault but a short read of the old bytes' last call fails the save.
        EXPECT_GT(failed, 20);
    });
}

// A rename would give the new bytes to one name and leave the other on the old file. Equal
// contents, one inode and a link count of 2 show that both names still share the file, although
// this folder is writable.
TEST_F(AtomicSave, AFileWithSeveralNamesIsWrittenInPlaceForEveryName)
{
    WriteBytes("Digital.dat", OldFile);
    fs::create_directory("elsewhere");
    fs::create_hard_link("Digital.dat", "elsewhere/shared.dat");
    AsPlainUser(Dir(), [&] {
        TTipo1List list;
        AddTypes(list, {"A", "B"});
        list.SaveDataFile();
        EXPECT_EQ(StoreError, TMessage::None);
    });
    EXPECT_EQ(ReadBytes("Digital.dat").size(), 8u + 2 * 10);
    EXPECT_EQ(ReadBytes("elsewhere/shared.dat"), ReadBytes("Digital.dat"));
    EXPECT_EQ(Stat("Digital.dat").st_nlink, 2u);
    EXPECT_EQ(Stat("Digital.dat").st_ino, Stat("elsewhere/shared.dat").st_ino);
    EXPECT_EQ(Entries(), (std::set<std::string>{"Digital.dat", "elsewhere"}));
}

} // namespace
