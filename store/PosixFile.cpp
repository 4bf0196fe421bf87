// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/PosixFile.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

size_t FileBufferSize = size_t{64} * 1024;

namespace {

FileFaultHook g_hookStorage;
FileFaultHook* g_hook = nullptr;
std::array<uint64_t, 6> g_ordinals{};

FileFault Ask(FileOp op, int64_t offset, size_t requested, const std::string& path)
{
    if (!g_hook) [[likely]]
        return {};
    const uint64_t ordinal = ++g_ordinals[static_cast<size_t>(op)];
    return (*g_hook)(FileCall{op, ordinal, offset, requested, path.c_str()});
}

[[noreturn]] void Throw(int error, const std::string& what, const std::string& path)
{
    throw std::system_error(error, std::generic_category(), what + " " + path);
}

int SysOpen(const std::string& path, int flags, mode_t mode = 0)
{
    const FileFault fault = Ask(FileOp::Open, -1, 0, path);
    if (fault.What == FileFault::Fail)
        Throw(fault.Errno, "cannot open", path);
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        Throw(errno, "cannot open", path);
    return fd;
}

size_t SysRead(int fd, void* data, size_t size, int64_t offset, const std::string& path)
{
    const FileFault fault = Ask(FileOp::Read, offset, size, path);
    if (fault.What == FileFault::Fail)
        Throw(fault.Errno, "cannot read", path);
    if (fault.What == FileFault::ShortTransfer)
        size = std::min(size, fault.Bytes);
    ssize_t got;
    do {
        got = ::read(fd, data, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        Throw(errno, "cannot read", path);
    return static_cast<size_t>(got);
}

// Returns the bytes written; fewer than asked means the disk is full.
size_t SysWrite(int fd, const void* data, size_t size, int64_t offset, const std::string& path)
{
    const FileFault fault = Ask(FileOp::Write, offset, size, path);
    if (fault.What == FileFault::Fail)
        Throw(fault.Errno, "cannot write", path);
    const bool cut = fault.What == FileFault::ShortTransfer && fault.Bytes < size;
    if (cut)
        size = fault.Bytes;
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, static_cast<const char*>(data) + done, size - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            if (errno == ENOSPC || errno == EDQUOT)
                break;
            Throw(errno, "cannot write", path);
        }
        if (put == 0)
            break;
        done += static_cast<size_t>(put);
    }
    return done;
}

void SysSync(int fd, const std::string& path)
{
    const FileFault fault = Ask(FileOp::Sync, -1, 0, path);
    if (fault.What == FileFault::Fail)
        Throw(fault.Errno, "cannot sync", path);
    if (::fsync(fd) != 0)
        Throw(errno, "cannot sync", path);
}

void SysClose(int fd, const std::string& path)
{
    const FileFault fault = Ask(FileOp::Close, -1, 0, path);
    const int result = ::close(fd);
    if (fault.What == FileFault::Fail)
        Throw(fault.Errno, "cannot close", path);
    if (result != 0 && errno != EINTR)
        Throw(errno, "cannot close", path);
}

void SysRename(const std::string& from, const std::string& to)
{
    const FileFault fault = Ask(FileOp::Rename, -1, 0, to);
    if (fault.What == FileFault::Fail)
        Throw(fault.Errno, "cannot rename to", to);
    if (::rename(from.c_str(), to.c_str()) != 0)
        Throw(errno, "cannot rename to", to);
}

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr size_t TemporarySuffixLength = 6;
constexpr char TemporaryAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsTemporaryName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + TemporarySuffixLength ||
        name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::strchr(TemporaryAlphabet, name[i]) || name[i] == '\0')
            return false;
    return true;
}

// Leftovers of a save that was cut off (a crash or a kill between creating the
// temporary file and renaming it): only names of exactly our pattern.
void RemoveLeftovers(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (IsTemporaryName(name, prefix))
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Creates a new file of the temporary-name pattern of `target` in its folder, for
// writing, with permission bits 0600; sets `path` and returns the descriptor.
int CreateTemporaryFile(const std::string& target, std::string& path)
{
    const std::string folder = DirectoryOf(target);
    const std::string prefix = "." + BaseNameOf(target) + TAtomicFile::TemporaryMarker;
    // Seeded once per thread and process (a forked child must not pick its
    // parent's names): opening the random device and seeding the engine cost
    // more than the rest of a small save. Names that collide are retried.
    thread_local std::mt19937 random;
    thread_local pid_t seededIn = 0;
    if (const pid_t self = ::getpid(); seededIn != self) {
        random.seed(std::random_device{}());
        seededIn = self;
    }
    std::uniform_int_distribution<size_t> pick(0, sizeof TemporaryAlphabet - 2);
    for (int attempt = 0;; ++attempt) {
        std::string name = prefix;
        for (size_t i = 0; i < TemporarySuffixLength; ++i)
            name += TemporaryAlphabet[pick(random)];
        path = folder == "." ? name : folder + "/" + name;
        try {
            return SysOpen(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
        } catch (const std::system_error& error) {
            if (error.code().value() != EEXIST || attempt == 100)
                throw;
        }
    }
}

// Gives the complete file `from` the name `to` unless a file of that name exists
// (then false). Hard links are atomic and never replace; where a file system has
// none, a rename after a test for the name stands in.
bool LinkNoReplace(const std::string& from, const std::string& to)
{
    const FileFault fault = Ask(FileOp::Rename, -1, 0, to);
    if (fault.What == FileFault::Fail)
        Throw(fault.Errno, "cannot create", to);
    if (::link(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
        Throw(errno, "cannot create", to);
    struct stat info
    {
    };
    if (::lstat(to.c_str(), &info) == 0)
        return false;
    if (::rename(from.c_str(), to.c_str()) != 0)
        Throw(errno, "cannot create", to);
    return true;
}

// The errors of a folder (or file system) in which this user cannot create a
// file at all, as opposed to one that has no room.
bool RefusesNewFiles(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// An environment variable that names an absolute path, else "".
std::string AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty())
        return home;
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    Throw(ENOENT, "no home folder for user", std::to_string(::geteuid()));
}

// Creates `folder` and the folders above it that are missing, each private to
// the user, as the desktop's rules for the user's data folders ask.
void MakeFolders(const std::string& folder)
{
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            Throw(errno, "cannot create", part);
    }
    struct stat info
    {
    };
    if (::stat(folder.c_str(), &info) != 0)
        Throw(errno, "cannot create", folder);
    if (!S_ISDIR(info.st_mode))
        Throw(ENOTDIR, "cannot create", folder);
}

} // namespace

FileFaultHook InstallFileFaultHook(FileFaultHook hook)
{
    FileFaultHook old = std::move(g_hookStorage);
    g_hookStorage = std::move(hook);
    g_hook = g_hookStorage ? &g_hookStorage : nullptr;
    g_ordinals.fill(0);
    return old;
}

bool FileFaultHookInstalled()
{
    return g_hook != nullptr;
}

FileFaultHook FailNth(FileOp op, uint64_t n, int error)
{
    return [=](const FileCall& call) {
        return call.Op == op && call.Ordinal == n ? FileFault::Error(error) : FileFault{};
    };
}

FileFaultHook ShortNth(FileOp op, uint64_t n, size_t bytes)
{
    return [=](const FileCall& call) {
        return call.Op == op && call.Ordinal == n ? FileFault::Short(bytes) : FileFault{};
    };
}

// --- TFileReader ---------------------------------------------------------------

TFileReader::TFileReader(const std::string& path) : m_path(path)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    // Only a regular file is read; anything else is refused like a file that
    // cannot be opened.
    m_fd = SysOpen(path, O_RDONLY | O_NONBLOCK);
    struct stat info
    {
    };
    int refused = 0;
    const bool known = ::fstat(m_fd, &info) == 0;
    // Of the flags F_SETFL changes, the open set O_NONBLOCK alone: 0 clears it.
    if (known && !S_ISREG(info.st_mode))
        refused = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    else if (!known || ::fcntl(m_fd, F_SETFL, 0) != 0)
        refused = errno;
    else
        m_sizeAtOpen = static_cast<int64_t>(info.st_size);
    if (refused) {
        ::close(m_fd);
        m_fd = -1;
        Throw(refused, "cannot read", path);
    }
}

TFileReader::~TFileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

size_t TFileReader::Fill(size_t size)
{
    size_t available = m_end - m_begin;
    if (available >= size || m_ended)
        return std::min(available, size);
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, available);
        m_begin = 0;
        m_end = available;
    }
    const size_t chunk = std::max<size_t>(FileBufferSize, 1);
    while (available < size && !m_ended) {
        if (m_capacity < m_end + chunk) {
            auto larger = std::make_unique_for_overwrite<char[]>(m_end + chunk);
            if (m_end > 0)
                std::memcpy(larger.get(), m_buffer.get(), m_end);
            m_buffer = std::move(larger);
            m_capacity = m_end + chunk;
        }
        const size_t got = SysRead(m_fd, m_buffer.get() + m_end, chunk, m_filePosition, m_path);
        // A regular file delivers fewer bytes than asked only at its end.
        if (got < chunk)
            m_ended = true;
        m_end += got;
        m_filePosition += static_cast<int64_t>(got);
        available += got;
    }
    return std::min(available, size);
}

size_t TFileReader::Read(void* data, size_t size)
{
    char* out = static_cast<char*>(data);
    size_t got = std::min(size, Available());
    if (got > 0) {
        std::memcpy(out, Peek(), got);
        Skip(got);
    }
    // Whole chunks go straight to the caller's memory, in the very calls that
    // filling the buffer would make, without the copy through it.
    const size_t chunk = std::max<size_t>(FileBufferSize, 1);
    while (size - got >= chunk && !m_ended) {
        const size_t part = SysRead(m_fd, out + got, chunk, m_filePosition, m_path);
        if (part < chunk)
            m_ended = true;
        m_filePosition += static_cast<int64_t>(part);
        m_position += static_cast<int64_t>(part);
        got += part;
    }
    if (got < size) {
        const size_t rest = Fill(size - got);
        if (rest > 0) {
            std::memcpy(out + got, Peek(), rest);
            Skip(rest);
            got += rest;
        }
    }
    return got;
}

void TFileReader::Skip(size_t size)
{
    size = std::min(size, m_end - m_begin);
    m_begin += size;
    m_position += static_cast<int64_t>(size);
}

std::unique_ptr<char[]> TFileReader::TakeBuffered(size_t size, size_t& offset)
{
    size = std::min(size, Available());
    offset = m_begin;
    std::unique_ptr<char[]> taken = std::move(m_buffer);
    const size_t rest = m_end - m_begin - size;
    m_capacity = 0;
    if (rest > 0) {
        m_buffer = std::make_unique_for_overwrite<char[]>(rest);
        std::memcpy(m_buffer.get(), taken.get() + m_begin + size, rest);
        m_capacity = rest;
    }
    m_begin = 0;
    m_end = rest;
    m_position += static_cast<int64_t>(size);
    return taken;
}

bool TFileReader::AtEnd()
{
    return Fill(1) == 0;
}

// --- TFileWriter ---------------------------------------------------------------

TFileWriter::TFileWriter(int fd, std::string path) : m_fd(fd), m_path(std::move(path))
{
}

TFileWriter::~TFileWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TFileWriter::Drain()
{
    if (m_used == 0)
        return true;
    const size_t put = SysWrite(m_fd, m_buffer.get(), m_used, m_filePosition, m_path);
    m_filePosition += static_cast<int64_t>(put);
    if (put < m_used) {
        m_full = true;
        return false;
    }
    m_used = 0;
    return true;
}

size_t TFileWriter::Write(const void* data, size_t size)
{
    if (m_full)
        return 0;
    const size_t chunk = std::max<size_t>(FileBufferSize, 1);
    const char* bytes = static_cast<const char*>(data);
    size_t taken = 0;
    while (taken < size) {
        if (m_used == 0 && size - taken >= chunk) {
            // A whole chunk goes out straight from the caller's bytes, in the very
            // call that draining the buffer would make, without the copy into it.
            const size_t put = SysWrite(m_fd, bytes + taken, chunk, m_filePosition, m_path);
            m_filePosition += static_cast<int64_t>(put);
            if (put < chunk) {
                m_full = true;
                return 0;
            }
            taken += chunk;
            continue;
        }
        if (m_capacity < chunk) {
            // FileBufferSize may have changed since the buffer was made.
            auto larger = std::make_unique_for_overwrite<char[]>(chunk);
            if (m_used > 0)
                std::memcpy(larger.get(), m_buffer.get(), m_used);
            m_buffer = std::move(larger);
            m_capacity = chunk;
        }
        const size_t part = std::min(size - taken, chunk - m_used);
        std::memcpy(m_buffer.get() + m_used, bytes + taken, part);
        m_used += part;
        taken += part;
        // Bytes of this call that sat in the buffer are lost with it.
        if (m_used == chunk && !Drain())
            return 0;
    }
    return taken;
}

bool TFileWriter::Flush()
{
    return !m_full && Drain();
}

bool TFileWriter::Finish()
{
    const bool complete = Flush();
    if (complete)
        SysSync(m_fd, m_path);
    const int fd = m_fd;
    m_fd = -1;
    SysClose(fd, m_path);
    return complete;
}

// --- TAtomicFile ---------------------------------------------------------------

TAtomicFile::TAtomicFile(const std::string& target) : m_target(target)
{
    struct stat old
    {
    };
    const bool exists = ::stat(target.c_str(), &old) == 0;
    const bool regular = exists && S_ISREG(old.st_mode);
    if (regular) {
        // A rename needs only the folder's permission; a file the user has made
        // read-only must not be replaced behind that.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            Throw(errno, "cannot write", target);
        // A new file under one of the names would split the names apart.
        if (old.st_nlink > 1) {
            OpenInPlace();
            return;
        }
    }

    const std::string folder = DirectoryOf(target);
    const std::string prefix = "." + BaseNameOf(target) + TemporaryMarker;
    RemoveLeftovers(folder, prefix);
    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());

    int fd = -1;
    try {
        fd = CreateTemporaryFile(target, m_tempPath);
    } catch (const std::system_error& error) {
        const int code = error.code().value();
        if (!regular || (code != EACCES && code != EPERM))
            throw;
        // A folder the user may not write to: the window must still be able to
        // save its records and close.
        OpenInPlace();
        return;
    }
    m_writer = std::make_unique<TFileWriter>(fd, m_tempPath);
    // The new file takes the old one's permission bits (and owner where we may).
    ::fchmod(fd, mode);
    if (exists) [[maybe_unused]]
        const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
}

void TAtomicFile::OpenInPlace()
{
    m_inPlace = true;
    m_tempPath = m_target;
    {
        TFileReader reader(m_target);
        const size_t chunk = std::max<size_t>(FileBufferSize, 1);
        for (size_t got; (got = reader.Fill(chunk)) > 0;) {
            m_oldBytes.append(reader.Peek(), got);
            reader.Skip(got);
        }
    }
    // Only a whole copy of the old bytes can be written back.
    struct stat info
    {
    };
    if (::stat(m_target.c_str(), &info) != 0 ||
        static_cast<uint64_t>(info.st_size) != m_oldBytes.size())
        Throw(EIO, "cannot read", m_target);
    m_oldTimes[0] = info.st_atim;
    m_oldTimes[1] = info.st_mtim;

    // Opened without truncating: the new bytes go over blocks the file already
    // has, so that writing the old ones back never needs room on a full disk.
    const int fd = SysOpen(m_target, O_WRONLY);
    m_writer = std::make_unique<TFileWriter>(fd, m_target);
    m_inPlaceFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_inPlaceFd < 0)
        Throw(errno, "cannot open", m_target);
}

void TAtomicFile::RestoreOldBytes() noexcept
{
    try {
        if (::lseek(m_inPlaceFd, 0, SEEK_SET) != 0)
            return;
        SysWrite(m_inPlaceFd, m_oldBytes.data(), m_oldBytes.size(), 0, m_target);
        [[maybe_unused]] const int cut =
            ::ftruncate(m_inPlaceFd, static_cast<off_t>(m_oldBytes.size()));
        // The file is as it was, its modification time included, so that it
        // still counts as the version the program read.
        ::futimens(m_inPlaceFd, m_oldTimes);
        SysSync(m_inPlaceFd, m_target);
    } catch (const std::system_error&) {
        // Nothing further can be tried; the save is reported as failed.
    }
}

TAtomicFile::~TAtomicFile()
{
    if (m_done)
        return;
    m_writer.reset();
    if (m_inPlace) {
        RestoreOldBytes();
        ::close(m_inPlaceFd);
    } else {
        ::unlink(m_tempPath.c_str());
    }
}

bool TAtomicFile::Commit()
{
    if (m_inPlace) {
        if (!m_writer->Flush())
            return false;
        const off_t length = ::lseek(m_inPlaceFd, 0, SEEK_CUR);
        if (length < 0 || ::ftruncate(m_inPlaceFd, length) != 0)
            Throw(errno, "cannot write", m_target);
        if (!m_writer->Finish())
            return false;
        m_done = true;
        ::close(m_inPlaceFd);
        return true;
    }
    if (!m_writer->Finish())
        return false;
    SysRename(m_tempPath, m_target);
    m_done = true;
    // The new name is in place; a folder that cannot be synced is not a reason to
    // report the save as failed, because nothing can be undone any more.
    try {
        const std::string folder = DirectoryOf(m_target);
        const int dir = SysOpen(folder, O_RDONLY | O_DIRECTORY);
        try {
            SysSync(dir, folder);
        } catch (const std::system_error&) {
        }
        ::close(dir);
    } catch (const std::system_error&) {
    }
    return true;
}

// --- helpers -------------------------------------------------------------------

std::string ResolveSymlinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info
        {
        };
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0)
            Throw(errno, "cannot read link", current);
        if (static_cast<size_t>(length) == target.size()) {
            // The link grew under us; read it again next round.
            continue;
        }
        const std::string link(target.data(), static_cast<size_t>(length));
        current = link.starts_with('/') ? link : DirectoryOf(current) + "/" + link;
    }
    Throw(ELOOP, "too many links", path);
}

TFileIdentity FileIdentityOf(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {true,
            static_cast<uint64_t>(info.st_dev),
            static_cast<uint64_t>(info.st_ino),
            static_cast<int64_t>(info.st_size),
            static_cast<int64_t>(info.st_mtim.tv_sec),
            static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

bool FileExists(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

std::string MakeBackupCopy(const std::string& source)
{
    TFileReader reader(source);
    struct stat info
    {
    };
    const bool sized = ::stat(source.c_str(), &info) == 0;
    const mode_t mode = sized ? (info.st_mode & 07777) : 0600;

    // The copy is written under a temporary name and gets its backup name only
    // once it is complete, so that a crash or a kill never leaves a partial backup
    // that looks like a whole one (the temporary file is a leftover that the next
    // save removes).
    std::string tempPath;
    std::string backup = source;
    int fd = -1;
    try {
        fd = CreateTemporaryFile(source, tempPath);
    } catch (const std::system_error& error) {
        if (!RefusesNewFiles(error.code().value()))
            throw;
        // Only where the folder itself refuses: a full disk is full elsewhere too.
        backup = UserBackupFolder() + "/" + BaseNameOf(source);
        fd = CreateTemporaryFile(backup, tempPath);
    }
    try {
        ::fchmod(fd, mode);
        TFileWriter writer(fd, tempPath);
        const size_t chunk = std::max<size_t>(FileBufferSize, 1);
        bool complete = true;
        while (complete && reader.Fill(chunk) > 0) {
            const size_t size = std::min(chunk, static_cast<size_t>(reader.Fill(chunk)));
            complete = writer.Write(reader.Peek(), size) == size;
            reader.Skip(size);
        }
        if (!writer.Finish() || !complete)
            Throw(ENOSPC, "cannot write", tempPath);
        // A read that ended before the file's size is no copy of the file: the
        // save must not go on to replace it.
        if (sized && reader.Position() != static_cast<int64_t>(info.st_size))
            Throw(EIO, "cannot read", source);
        for (int number = 0;; ++number) {
            std::string name =
                number == 0 ? backup + ".bak" : backup + "." + std::to_string(number) + ".bak";
            if (LinkNoReplace(tempPath, name)) {
                ::unlink(tempPath.c_str());
                return name;
            }
            if (number == 100000)
                Throw(EEXIST, "no free backup name for", source);
        }
    } catch (...) {
        ::unlink(tempPath.c_str());
        throw;
    }
}

std::string AbsolutePath(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? name : path.string();
}

std::string UserBackupFolder()
{
    std::string data = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (data.empty())
        data = HomeFolder() + "/.local/share";
    std::string folder = data + "/vexal/backups";
    MakeFolders(folder);
    return folder;
}

std::string UserRuntimeFolder()
{
    const uid_t user = ::geteuid();
    struct stat info
    {
    };
    std::string runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
    if (!runtime.empty() && ::stat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == user)
        return runtime;
    // A folder in a place everyone may write to is only ours if we made it: it
    // must be no link, ours, and closed to everyone else.
    std::string temporary = AbsoluteFromEnvironment("TMPDIR");
    if (temporary.empty())
        temporary = "/tmp";
    std::string folder = temporary + "/vexal-" + std::to_string(user);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        Throw(errno, "cannot create", folder);
    if (::lstat(folder.c_str(), &info) != 0)
        Throw(errno, "cannot create", folder);
    if (!S_ISDIR(info.st_mode) || info.st_uid != user || (info.st_mode & 077) != 0)
        Throw(EPERM, "not a private folder of this user:", folder);
    return folder;
}

std::string FolderLockPath(const std::string& folder, const std::string& name)
{
    std::string inFolder = folder + "/" + name;
    // Asked as the open that creates the lock would be, so that a test can make
    // any folder refuse it, also for a user whom no permission stops.
    const FileFault fault = Ask(FileOp::Open, -1, 0, inFolder);
    if (fault.What != FileFault::Fail &&
        ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return inFolder;
    const TFileIdentity identity = FileIdentityOf(folder);
    if (!identity.Exists)
        Throw(errno, "cannot find", folder);
    return UserRuntimeFolder() + "/vexal-folder-" + std::to_string(identity.Device) + "-" +
           std::to_string(identity.Inode) + ".lock";
}
