// SPDX-License-Identifier: GPL-3.0-or-later

// A data folder in which nothing can be created (a read-only folder or file
// system): backups go to the user's data folder, the folder lock to the user's
// runtime folder, and a save that fails says which file and why.

#include "StoreTestSupport.h"

#include "store/RecordList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string OldFile = Hex("19 05 10 27 E8 03 01 00 37 34 30 30 00 0C 00 00");
// Another program's version: another size, so that it tells from the old one
// even within one tick of the file system's clock.
const std::string OtherFile =
    Hex("19 05 10 27 E8 03 02 00 37 34 30 30 00 0C 00 00 37 34 30 31 00 01 00 00");

// Sets an environment variable (or removes it, for nullopt) for a scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        Set(value);
    }
    ~ScopedEnv() { Set(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(m_name, value->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    const char* m_name;
    std::optional<std::string> m_old;
};

std::set<std::string> Entries(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

mode_t Mode(const fs::path& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A hook under which no file can be created in the working folder, as on a
// read-only file system: every open of a temporary file there fails with `error`.
FileFaultHook NoNewFilesHere(int error)
{
    const std::string prefix = fs::current_path().string() + "/.";
    return [=](const FileCall& call) {
        const std::string path = call.Path;
        const bool temporary = path.find(TAtomicFile::TemporaryMarker) != std::string::npos;
        const bool here = path.find('/') == std::string::npos || path.starts_with(prefix);
        return call.Op == FileOp::Open && temporary && here ? FileFault::Error(error) : FileFault{};
    };
}

class ReadOnlyFolder : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        fs::create_directory(Dir() / "home");
        home.emplace("HOME", (Dir() / "home").string());
        dataHome.emplace("XDG_DATA_HOME", std::nullopt);
        runtime.emplace("XDG_RUNTIME_DIR", std::nullopt);
        temporary.emplace("TMPDIR", Dir().string());
    }
    void TearDown() override
    {
        temporary.reset();
        runtime.reset();
        dataHome.reset();
        home.reset();
        StoreTest::TearDown();
    }

    fs::path Backups() const { return Dir() / "home/.local/share/vexal/backups"; }

    std::optional<ScopedEnv> home, dataHome, runtime, temporary;
};

// The save of a list whose file changed on disk keeps that version first; where
// it cannot go beside the file, it goes to the user's backups, and the save
// goes on. A full disk is no reason to look elsewhere.
TEST_F(ReadOnlyFolder, ABackupThatCannotGoBesideItsFileGoesToTheUsersBackups)
{
    struct Row
    {
        const char* name;
        int error;
        bool saved;
    };
    const Row rows[] = {
        {"read-only file system", EROFS, true},
        {"permission denied", EACCES, true},
        {"operation not permitted", EPERM, true},
        {"disk full", ENOSPC, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes("Digital.dat", OldFile);
        TTipo1List list;
        list.LoadDataFile();
        WriteBytes("Digital.dat", OtherFile);
        list.EditType = "NEW";
        list.EditAmount = 1;
        list.RunCursorCommand(cmAdd);
        {
            // Only the backup's file: the save's own may still be made.
            bool first = true;
            const FileFaultHook refuse = NoNewFilesHere(row.error);
            ScopedFileFault fault([&](const FileCall& call) {
                const FileFault answer = first ? refuse(call) : FileFault{};
                if (answer.What == FileFault::Fail)
                    first = false;
                return answer;
            });
            if (row.saved)
                EXPECT_NO_THROW(list.SaveDataFile());
            else
                EXPECT_THROW(list.SaveDataFile(), EErro);
        }
        if (row.saved) {
            EXPECT_EQ(list.LastBackupPath(), (Backups() / "Digital.dat.bak").string());
            EXPECT_EQ(ReadBytes(Backups() / "Digital.dat.bak"), OtherFile);
            EXPECT_EQ(Entries(Dir()), (std::set<std::string>{"Digital.dat", "home"}));
            EXPECT_EQ(list.LastBackupReason(), BackupReason::ChangedOnDisk);
            EXPECT_EQ(Mode(Backups()), 0700u);
        } else {
            EXPECT_EQ(ReadBytes("Digital.dat"), OtherFile);
            EXPECT_FALSE(fs::exists(Backups() / "Digital.dat.bak"));
        }
        fs::remove_all(Dir() / "home/.local");
    }
}

TEST_F(ReadOnlyFolder, UsersFoldersFollowTheDesktopsVariablesWithSoundFallbacks)
{
    const std::string home = (Dir() / "home").string();
    struct Row
    {
        const char* name;
        std::optional<std::string> dataHome;
        std::string backups;
    };
    const Row rows[] = {
        {"XDG_DATA_HOME set", Dir().string() + "/data", Dir().string() + "/data/vexal/backups"},
        {"XDG_DATA_HOME unset", std::nullopt, home + "/.local/share/vexal/backups"},
        {"XDG_DATA_HOME relative", std::string("data"), home + "/.local/share/vexal/backups"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedEnv dataHome("XDG_DATA_HOME", row.dataHome);
        EXPECT_EQ(UserBackupFolder(), row.backups);
        EXPECT_TRUE(fs::is_directory(row.backups));
    }

    const std::string own = (Dir() / "runtime").string();
    fs::create_directory(own);
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", own);
        EXPECT_EQ(UserRuntimeFolder(), own);
    }
    // Without a runtime folder of the user's own: a private one in the
    // temporary folder, made once.
    const std::string fallback = Dir().string() + "/vexal-" + std::to_string(::geteuid());
    for (const std::optional<std::string>& runtime :
         {std::optional<std::string>(), std::optional<std::string>(Dir().string() + "/none")}) {
        ScopedEnv variable("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(UserRuntimeFolder(), fallback);
        EXPECT_EQ(Mode(fallback), 0700u);
    }
    // One that others may enter, or a link put there by someone else, is refused.
    fs::permissions(fallback, fs::perms::all);
    EXPECT_THROW(UserRuntimeFolder(), std::system_error);
    fs::remove(fallback);
    fs::create_directory_symlink(own, fallback);
    EXPECT_THROW(UserRuntimeFolder(), std::system_error);
}

TEST_F(ReadOnlyFolder, TheFolderLockGoesToTheRuntimeFolderUnderTheFoldersIdentity)
{
    const std::string runtimeFolder = (Dir() / "runtime").string();
    fs::create_directory(runtimeFolder);
    ScopedEnv variable("XDG_RUNTIME_DIR", runtimeFolder);
    fs::create_directory(Dir() / "data");
    const std::string folder = (Dir() / "data").string();
    EXPECT_EQ(FolderLockPath(folder, ".Vexal.lock"), folder + "/.Vexal.lock");

    struct stat info
    {
    };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    const std::string expected = runtimeFolder + "/vexal-folder-" + std::to_string(info.st_dev) +
                                 "-" + std::to_string(info.st_ino) + ".lock";
    fs::create_directory_symlink(folder, Dir() / "link");
    for (const int error : {EROFS, EACCES}) {
        SCOPED_TRACE(error);
        ScopedFileFault fault(FailNth(FileOp::Open, 1, error));
        EXPECT_EQ(FolderLockPath(folder, ".Vexal.lock"), expected);
    }
    // The same folder by another path meets the same lock.
    ScopedFileFault fault(FailNth(FileOp::Open, 1, EROFS));
    EXPECT_EQ(FolderLockPath((Dir() / "link").string(), ".Vexal.lock"), expected);
}

// The real thing, as a user whom permissions stop: in a folder that user may not
// write, a file changed on disk is still saved, its other version kept in the
// user's backups, and the lock goes to the runtime folder.
TEST_F(ReadOnlyFolder, AChangedFileInAFolderThePlainUserMayNotWriteIsSaved)
{
    WriteBytes("Digital.dat", OldFile);
    fs::create_directory(Dir() / "runtime");
    ScopedEnv runtime("XDG_RUNTIME_DIR", (Dir() / "runtime").string());
    AsPlainUser(Dir(), [&] {
        TTipo1List list;
        list.LoadDataFile();
        WriteBytes("Digital.dat", OtherFile);
        ASSERT_EQ(::chmod(Dir().c_str(), 0555), 0);
        list.EditType = "NEW";
        list.EditAmount = 2;
        list.RunCursorCommand(cmAdd);
        EXPECT_NO_THROW(list.SaveDataFile());
        EXPECT_EQ(list.LastBackupPath(), (Backups() / "Digital.dat.bak").string());
        EXPECT_EQ(ReadBytes(Backups() / "Digital.dat.bak"), OtherFile);
        EXPECT_EQ(Entries(Dir()), (std::set<std::string>{"Digital.dat", "home", "runtime"}));
        TTipo1List back;
        back.LoadDataFile();
        EXPECT_EQ(back.Count(), 2);
        EXPECT_TRUE(FolderLockPath(Dir().string(), ".Vexal.lock")
                        .starts_with((Dir() / "runtime/vexal-folder-").string()));
    });
}

// A failed save names the data file and carries the system's reason.
TEST_F(ReadOnlyFolder, AFailedSaveSaysWhichFileAndWhy)
{
    struct Row
    {
        const char* name;
        FileFaultHook hook;
        int error;
    };
    const Row rows[] = {
        {"read-only file system", FailNth(FileOp::Open, 1, EROFS), EROFS},
        {"write refused", FailNth(FileOp::Write, 1, EIO), EIO},
        {"disk found full", ShortNth(FileOp::Write, 1, 3), ENOSPC},
        {"rename refused", FailNth(FileOp::Rename, 1, EACCES), EACCES},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes("Digital.dat", OldFile);
        TTipo1List list;
        list.LoadDataFile();
        list.EditType = "NEW";
        list.RunCursorCommand(cmAdd);
        ScopedFileFault fault(row.hook);
        try {
            list.SaveDataFile();
            ADD_FAILURE() << "the save did not fail";
        } catch (const EErro& error) {
            EXPECT_STREQ(error.what(), "Error writing");
            EXPECT_EQ(error.Path(), (Dir() / "Digital.dat").string());
            EXPECT_EQ(error.Errno(), row.error);
        }
        EXPECT_EQ(ReadBytes("Digital.dat"), OldFile);
    }
}

// A copy goes to another folder under the data file's name; the list goes on
// saving to its own file, which the copy leaves alone.
TEST_F(ReadOnlyFolder, ACopyIsSavedElsewhereAndTheDataFileIsLeftAlone)
{
    WriteBytes("Digital.dat", OldFile);
    fs::create_directory(Dir() / "elsewhere");
    TTipo1List list;
    list.LoadDataFile();
    list.EditType = "NEW";
    list.EditAmount = 3;
    list.RunCursorCommand(cmAdd);
    EXPECT_EQ(list.SaveCopy((Dir() / "elsewhere").string()),
              (Dir() / "elsewhere/Digital.dat").string());
    EXPECT_EQ(ReadBytes("Digital.dat"), OldFile);
    EXPECT_EQ(list.UnsavedChanges(), 1);
    fs::current_path(Dir() / "elsewhere");
    TTipo1List copy;
    copy.LoadDataFile();
    EXPECT_EQ(copy.Count(), 2);
    fs::current_path(Dir());

    // A copy that cannot be written says so, as the save does.
    ScopedFileFault fault(FailNth(FileOp::Open, 1, EROFS));
    try {
        list.SaveCopy((Dir() / "home").string());
        ADD_FAILURE() << "the copy did not fail";
    } catch (const EErro& error) {
        EXPECT_EQ(error.Path(), (Dir() / "home/Digital.dat").string());
        EXPECT_EQ(error.Errno(), EROFS);
    }
    EXPECT_FALSE(fs::exists(Dir() / "home/Digital.dat"));
}

// What a close without a save would lose: every change that alters a record,
// and nothing that leaves the records as they were.
TEST_F(ReadOnlyFolder, UnsavedChangesCountWhatASaveWouldWrite)
{
    WriteBytes("Digital.dat", OldFile);
    TTipo1List list;
    list.LoadDataFile();
    list.CurrentIndex = 0;
    list.LoadCurrentRecord();
    list.StoreCurrentRecord();
    EXPECT_EQ(list.UnsavedChanges(), 0) << "storing the record as it was";
    list.EditAmount = 5;
    list.StoreCurrentRecord();
    EXPECT_EQ(list.UnsavedChanges(), 1) << "an edit";
    list.EditType = "7400";
    list.EditAmount = 0;
    list.RunCursorCommand(cmAdd);
    EXPECT_EQ(list.UnsavedChanges(), 1) << "a merge that adds nothing";
    list.EditAmount = 2;
    list.RunCursorCommand(cmAdd);
    EXPECT_EQ(list.UnsavedChanges(), 2) << "a merge";
    list.EditType = "NEW";
    list.RunCursorCommand(cmAdd);
    list.RunCursorCommand(cmDelete);
    EXPECT_EQ(list.UnsavedChanges(), 4) << "an add and a delete";
    list.SaveDataFile();
    EXPECT_EQ(list.UnsavedChanges(), 0);
    list.RunCursorCommand(cmDelete);
    list.LoadDataFile();
    EXPECT_EQ(list.UnsavedChanges(), 0);
}

} // namespace
