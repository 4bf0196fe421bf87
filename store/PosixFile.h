// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The store's file layer: buffered byte-wise reading and writing over POSIX file
// descriptors, the atomic replacement of a file, and the backup copy.
//
// Short transfers are byte counts, never exceptions: a read that delivers fewer
// bytes than asked is the end of the file, a write that takes fewer is a full disk,
// and a writer stays failed after one. Device errors and refused opens throw
// std::system_error.
//
// Fault seam
// ----------
// Every open, read, write, fsync, rename and close of this layer (readers,
// writers, the atomic replacement, the backup copy; the link that names a finished
// backup counts as a rename) first asks the hook installed with
// InstallFileFaultHook. The hook sees the operation, its 1-based ordinal among the
// calls of that operation since the hook was installed, the file offset, the byte
// count asked for and the path; it answers
//   - FileFault{}                          : run the call as usual;
//   - FileFault::Error(errno)              : the call fails with that errno
//                                            (nothing is transferred);
//   - FileFault::Short(n)                  : a read or write moves only
//                                            min(n, asked) bytes (the file then
//                                            counts as ended / the disk as full).
// A hook may also end the process itself (kill tests). FailNth and ShortNth build
// the usual one-shot hooks; ScopedFileFault installs one for a scope. With no hook
// installed the seam costs one pointer test per call.
//
// Buffering: readers and writers move FileBufferSize bytes per system call. A test
// may lower it (down to 1) so that every field of a data file is its own call and
// "the n-th write" lands on a chosen field.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class FileOp : uint8_t { Open, Read, Write, Sync, Rename, Close };

struct FileCall
{
    FileOp Op;
    uint64_t Ordinal; // 1 for the first call of this Op since the hook was installed
    int64_t Offset;   // file offset of a read or write, else -1
    size_t Requested; // bytes asked for by a read or write, else 0
    const char* Path; // the file's path ("" when unknown)
};

struct FileFault
{
    enum Kind : uint8_t { Pass, Fail, ShortTransfer };
    Kind What = Pass;
    int Errno = 0;
    size_t Bytes = 0;

    static FileFault Error(int error = EIO) { return {Fail, error, 0}; }
    static FileFault Short(size_t bytes) { return {ShortTransfer, 0, bytes}; }
};

using FileFaultHook = std::function<FileFault(const FileCall&)>;

// Installs `hook` (empty: none), restarts the ordinals and returns the old hook.
FileFaultHook InstallFileFaultHook(FileFaultHook hook);
// Whether a hook is installed (callers that could make their file calls on
// several threads make them on one while it is, so that the ordinals hold).
bool FileFaultHookInstalled();
// A hook that fails the n-th call of `op` with `error`.
FileFaultHook FailNth(FileOp op, uint64_t n, int error = EIO);
// A hook that lets the n-th read or write of `op` move only `bytes` bytes.
FileFaultHook ShortNth(FileOp op, uint64_t n, size_t bytes);

class ScopedFileFault
{
public:
    explicit ScopedFileFault(FileFaultHook hook) : m_old(InstallFileFaultHook(std::move(hook))) {}
    ~ScopedFileFault() { InstallFileFaultHook(std::move(m_old)); }
    ScopedFileFault(const ScopedFileFault&) = delete;
    ScopedFileFault& operator=(const ScopedFileFault&) = delete;

private:
    FileFaultHook m_old;
};

// Bytes per system call of readers and writers (default 64 KiB).
extern size_t FileBufferSize;

// Reads a file front to back through a buffer.
class TFileReader
{
public:
    // Throws std::system_error when the file cannot be opened.
    explicit TFileReader(const std::string& path);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // Copies up to `size` bytes; fewer only at the end of the file.
    size_t Read(void* data, size_t size);
    // Makes up to `size` bytes readable without consuming them and returns how
    // many are there (fewer only at the end of the file); Peek() points at them.
    size_t Fill(size_t size);
    const char* Peek() const { return m_buffer.get() + m_begin; }
    // Bytes readable at Peek() right now.
    size_t Available() const { return m_end - m_begin; }
    void Skip(size_t size);
    // Consumes the next min(size, Available()) bytes by handing over the buffer
    // that holds them, at `offset` in it: a caller that keeps the bytes needs no
    // copy. Bytes behind them stay readable; no system call is made.
    std::unique_ptr<char[]> TakeBuffered(size_t size, size_t& offset);
    // True when no byte is left.
    bool AtEnd();
    int64_t Position() const { return m_position; }
    // The file's size when it was opened.
    int64_t SizeAtOpen() const { return m_sizeAtOpen; }

private:
    int m_fd = -1;
    std::string m_path;
    std::unique_ptr<char[]> m_buffer; // not zeroed: only bytes read are looked at
    size_t m_capacity = 0;
    size_t m_begin = 0;
    size_t m_end = 0;
    int64_t m_position = 0;     // of the next byte handed out
    int64_t m_filePosition = 0; // of the descriptor
    int64_t m_sizeAtOpen = 0;
    bool m_ended = false;
};

// Writes a file front to back through a buffer. Takes ownership of `fd`.
class TFileWriter
{
public:
    TFileWriter(int fd, std::string path);
    ~TFileWriter();
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    // Takes up to `size` bytes and returns how many it took: fewer once the disk
    // was found full. Throws std::system_error on a device error.
    size_t Write(const void* data, size_t size);
    // Writes out the buffer; false when the disk was found full.
    bool Flush();
    // Flush, fsync and close; false when the disk was found full. Throws
    // std::system_error on a device error.
    bool Finish();

private:
    bool Drain();

    int m_fd = -1;
    std::string m_path;
    std::unique_ptr<char[]> m_buffer; // not zeroed: only bytes taken are written
    size_t m_capacity = 0;
    size_t m_used = 0;
    int64_t m_filePosition = 0;
    bool m_full = false;
};

// Replaces a file as one step: writes go to a temporary file in the target's
// folder, named ".<name>.vexal-tmp-XXXXXX"; Commit fsyncs it, gives it the old
// file's permission bits and renames it over the target, then fsyncs the folder.
// Without Commit (a failure, an exception) the temporary file is removed and the
// target stays untouched. Creating one removes leftovers of that exact pattern
// for the same target, which only a crash can leave behind.
//
// Two targets are written in place instead (InPlace() is true): a file with more
// than one hard link, so that every name keeps sharing it, and a file the user
// may write in a folder where no temporary file can be created, so that a window
// can still be saved and closed. The old bytes are read into memory first; the
// new ones go over them from the start, Commit cuts the file to the new length
// and fsyncs it, and a failure or a missing Commit writes the old bytes back.
// A file the user may not write is never replaced: construction throws EACCES.
class TAtomicFile
{
public:
    // `target` must not be a symbolic link (see ResolveSymlinks). Throws
    // std::system_error when the target may not be written or no file to write
    // the new contents into can be had.
    explicit TAtomicFile(const std::string& target);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    TFileWriter& Writer() { return *m_writer; }
    bool InPlace() const { return m_inPlace; }
    // False when the disk was found full; throws std::system_error on other errors.
    // In place, the old bytes are back in the file after either.
    bool Commit();

    static constexpr const char* TemporaryMarker = ".vexal-tmp-";

private:
    void OpenInPlace();
    void RestoreOldBytes() noexcept;

    std::string m_target;
    std::string m_tempPath;
    std::unique_ptr<TFileWriter> m_writer;
    bool m_done = false;
    bool m_inPlace = false;
    int m_inPlaceFd = -1;     // a second descriptor of the target, for cutting and restoring
    std::string m_oldBytes;   // the target as it was, in place
    timespec m_oldTimes[2]{}; // its access and modification times
};

// What tells one version of a file from another: the file it is (device and
// inode), its size and its modification time to the nanosecond. A file written
// again, or replaced by another, differs in at least one of them.
struct TFileIdentity
{
    bool Exists = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedSeconds = 0;
    int64_t ModifiedNanoseconds = 0;

    bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file `path` names (links followed); Exists is false when
// there is none.
TFileIdentity FileIdentityOf(const std::string& path);

// The file that `path` finally names once every symbolic link is followed (the
// path itself when it is no link). Throws std::system_error on a link loop.
std::string ResolveSymlinks(const std::string& path);

// Which version of a file the program last read or wrote, so that a version put
// there by another program meanwhile (a sync tool, a restore) can be told apart.
// It follows a file from the time it is read.
class TFileVersion
{
public:
    // Takes the version now on disk (no file is a version too) and follows it.
    void Remember(const std::string& path)
    {
        m_seen = FileIdentityOf(path);
        m_known = true;
    }
    // Takes the version now on disk if the file is followed: after a write of
    // the program's own.
    void Update(const std::string& path)
    {
        if (m_known)
            m_seen = FileIdentityOf(path);
    }
    // True when a version was remembered and the file on disk is another one.
    bool ChangedOnDisk(const std::string& path) const
    {
        return m_known && FileIdentityOf(path) != m_seen;
    }

private:
    TFileIdentity m_seen;
    bool m_known = false;
};

// True when `path` names an existing file (links followed).
bool FileExists(const std::string& path);

// `name` as an absolute path (for telling the user where a file is: the working
// directory is no place a user can look up); `name` itself when that fails.
std::string AbsolutePath(const std::string& name);

// Copies `source` to the first free name of <source>.bak, <source>.1.bak, ...
// without ever replacing a file, and returns that name. Where no file can be
// created beside `source` (a read-only folder or file system), the copy goes to
// the same names in UserBackupFolder() instead. The copy is written under a
// temporary name and gets its backup name only once complete. Throws
// std::system_error (and removes the partial copy) when it cannot.
std::string MakeBackupCopy(const std::string& source);

// The places of the user's own that stand in for a data folder where nothing can
// be written. Both are created when missing, private to the user, and returned
// as absolute paths; both throw std::system_error when they cannot be had.
//
// Backups that cannot go beside their file: $XDG_DATA_HOME/vexal/backups, by
// default ~/.local/share/vexal/backups.
std::string UserBackupFolder();
// The user's runtime folder ($XDG_RUNTIME_DIR). Without one, or when it is not a
// folder of the user's own, <temporary folder>/vexal-<uid>, which must then be a
// folder (no link) that the user owns and nobody else may enter.
std::string UserRuntimeFolder();

// Where the lock file `name` of data folder `folder` goes: into the folder when a
// file can be created there, else into UserRuntimeFolder() under a name made of
// the folder's device and inode, so that every program that opens the folder, by
// whichever path, meets the same lock.
std::string FolderLockPath(const std::string& folder, const std::string& name);
