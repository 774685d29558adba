#include "files/OutputFile.h"

#include "files/TargetChecks.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace combinations {

namespace {

// Written data is pushed to the disk in windows of this size while the file is written.
constexpr std::uint64_t SyncWindow = std::uint64_t{32} << 20;

bool IsUnsupported(int error)
{
    return error == EOPNOTSUPP || error == ENOSYS;
}

std::string RandomName(const std::string& folder)
{
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = folder + "/.cmb";
    for (int i = 0; i < 6; ++i)
        name += Letters[random() % (sizeof(Letters) - 1)];
    return name;
}

// Calls `make` (0 or an errno) with fresh names in `folder` until one is not taken yet; the
// name that worked goes to `name`, and to `onSignal` for a signal to remove. Returns 0 or an
// errno. The caller holds a TemporaryCreation across the call.
template <typename Make>
int OnAFreshName(const std::string& folder, Make make, std::string& name, TemporaryName& onSignal)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = RandomName(folder);
        const int error = make(candidate);
        if (error != EEXIST) {
            if (error == 0) {
                name = std::move(candidate);
                onSignal = TemporaryName(name);
            }
            return error;
        }
    }
    return EEXIST;
}

Failure Refused(Stage stage, int error, const char* reason = "")
{
    return Failure{stage, error, reason};
}

bool BeyondFileSizeLimit(std::uint64_t size)
{
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           size > static_cast<std::uint64_t>(limit.rlim_cur);
}

} // namespace

OutputFile::~OutputFile()
{
    Discard();
}

Result<> OutputFile::Open(const std::string& path, std::optional<std::uint64_t> size)
{
    if (path.empty())
        return Refused(Stage::Open, ENOENT);
    // What the name leads to, magic links such as /dev/stdout included.
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return Refused(Stage::Open, errno);
    if (exists && !S_ISREG(old.st_mode))
        return (S_ISDIR(old.st_mode) ? Refused(Stage::Open, EISDIR)
                                     : Refused(Stage::Open, 0, NotRegularFileReason));
    if (exists && files_internal::OpenInThisProcess(old))
        return Refused(Stage::Open, 0, OpenHereReason);
    Result<std::string> target = files_internal::ResolveLinks(path);
    if (!target)
        return target.Error();
    m_target = std::move(*target);
    // Neither replaced (the folder refuses to drop its name) nor rewritten in place.
    if (exists && files_internal::AppendOnlyOrImmutable(m_target))
        return Refused(Stage::Open, EPERM);

    // Refused exactly when writing into the file would be (permissions, ACLs, a read-only
    // file system, an immutable file), without opening it.
    if (exists && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
        return Refused(Stage::Open, errno);

    // Where the folder is closed to us, or would refuse the replace at the end (sticky,
    // append-only, immutable), but the file is not: rewrite it in place.
    const std::string folder = files_internal::DirName(m_target);
    Result<> result = !exists || files_internal::ReplaceAllowed(folder, old)
                          ? OpenTemporary(folder)
                          : Refused(Stage::Open, EPERM);
    if (!result && exists && (result.Error().error == EACCES || result.Error().error == EPERM))
        result = OpenInPlace(old);
    if (!result)
        return result;
    if (exists && !m_inPlace)
        KeepOwnerAndMode(old);
    if (size && *size > 0) {
        result = Reserve(*size);
        if (!result)
            Discard();
    }
    return result;
}

Result<> OutputFile::OpenInPlace(const struct stat& old)
{
    // O_NONBLOCK: a file swapped for a FIFO meanwhile cannot block here.
    const int fd = ::open(m_target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Refused(Stage::Open, errno);
    if (!files_internal::SameFile(fd, old)) {
        ::close(fd);
        return Refused(Stage::Open, 0, NotRegularFileReason);
    }
    // Two rewrites at once would mix their bytes: the second is refused before it writes. The
    // lock goes with the descriptor. A file system without locks (ENOLCK) has none to take.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return Refused(Stage::Open, EWOULDBLOCK, BeingRewrittenReason);
    }
    ::fcntl(fd, F_SETFL, 0);
    m_fd = fd;
    m_inPlace = true;
    m_oldSize = static_cast<std::uint64_t>(old.st_size);
    return {};
}

Result<> OutputFile::OpenTemporary(const std::string& folder)
{
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd >= 0)
        return {};
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return Refused(Stage::Open, errno);
    // A named temporary could not be renamed nor removed there.
    if (files_internal::AppendOnlyOrImmutable(folder))
        return Refused(Stage::Open, EPERM);
    // No unnamed files here: a named one with a short name of its own, so that a target name
    // of the longest length still works.
    const TemporaryCreation creation;
    const int error = OnAFreshName(
        folder,
        [this](const std::string& name) {
            m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            return m_fd >= 0 ? 0 : errno;
        },
        m_named, m_namedOnSignal);
    if (error != 0)
        return Refused(Stage::Open, error);
    return {};
}

void OutputFile::KeepOwnerAndMode(const struct stat& old) const
{
    // Owner first: changing it clears the set-user-ID bits the mode then sets again. Without
    // the right to give the file away, the group alone may still be ours to set.
    if (::fchown(m_fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(m_fd, static_cast<uid_t>(-1), old.st_gid);
    (void)::fchmod(m_fd, old.st_mode & 07777);
}

Result<> OutputFile::Reserve(std::uint64_t size)
{
    // Past the limit a write would fail part way (SIGXFSZ being ignored).
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
        BeyondFileSizeLimit(size))
        return Refused(Stage::Reserve, EFBIG);
    // Copying on write, the old content keeps its blocks until the new blocks are written,
    // so the free space must hold all of them; fallocate() would reserve only the growth.
    const bool copiesOnWrite = m_inPlace && files_internal::OnCopyOnWrite(m_fd);
    if (copiesOnWrite && !files_internal::FitsInFreeSpace(m_fd, size, false))
        return Refused(Stage::Reserve, ENOSPC);
    m_reserved = size;
    if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
        return {};
    if (!IsUnsupported(errno))
        return Refused(Stage::Reserve, errno);
    // No reservations here (ext2, ext3): at least what is free now must hold the content. A
    // file rewritten in place reuses its own blocks, unless they are copied on write.
    if (!files_internal::FitsInFreeSpace(m_fd, size, m_inPlace && !copiesOnWrite))
        return Refused(Stage::Reserve, ENOSPC);
    return {};
}

Result<> OutputFile::Write(std::string_view bytes)
{
    std::uint64_t offset = m_end;
    if (Result<> written = WriteAt(offset, bytes); !written)
        return written;
    MarkWritten(offset + bytes.size());
    return {};
}

Result<> OutputFile::WriteAt(std::uint64_t offset, std::string_view bytes) const
{
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Refused(Stage::Write, errno);
        }
        if (n == 0)
            return Refused(Stage::Write, ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return {};
}

void OutputFile::MarkWritten(std::uint64_t end)
{
    if (end > m_end)
        m_end = end;
    // Failures here show again in Commit()'s sync, which is checked.
    while (m_syncStarted + SyncWindow <= m_end) {
        ::sync_file_range(m_fd, static_cast<off_t>(m_syncStarted), SyncWindow,
                          SYNC_FILE_RANGE_WRITE);
        if (m_syncStarted >= SyncWindow)
            ::sync_file_range(m_fd, static_cast<off_t>(m_syncStarted - SyncWindow), SyncWindow,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER);
        m_syncStarted += SyncWindow;
    }
}

Result<> OutputFile::Commit()
{
    // Also frees what was reserved beyond the end, and shortens a file rewritten in place.
    if (::ftruncate(m_fd, static_cast<off_t>(m_end)) != 0)
        return Refused(Stage::Write, errno);
    // Files that cannot be synced (EINVAL, EROFS) have nothing to wait for.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        return Refused(Stage::Sync, errno);
    if (!m_inPlace && m_named.empty()) {
        if (Result<> linked = LinkIn(); !linked)
            return linked;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return Refused(Stage::Close, errno);
    if (m_inPlace)
        return {};
    if (!m_named.empty()) {
        if (::rename(m_named.c_str(), m_target.c_str()) != 0)
            return Refused(Stage::Rename, errno);
        ForgetNamed();
    }
    // The new name itself on the disk.
    const int folder =
        ::open(files_internal::DirName(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

// Gives the unnamed file a name: the target's own when there is none yet, else a temporary
// one that Commit() renames over the target.
Result<> OutputFile::LinkIn()
{
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    const auto link = [&](const std::string& name) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != ENOENT)
            return errno;
        // No /proc: the call that needs the right to read any file.
        return ::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    };
    struct stat info {};
    if (::lstat(m_target.c_str(), &info) != 0 && errno == ENOENT) {
        const int error = link(m_target);
        if (error == 0)
            return {};
        if (error != EEXIST)
            return Refused(Stage::Rename, error);
    }
    // Made meanwhile in a folder that lets no name go: a temporary name would stay.
    if (files_internal::AppendOnlyOrImmutable(files_internal::DirName(m_target)))
        return Refused(Stage::Rename, EEXIST);
    const TemporaryCreation creation;
    const int error =
        OnAFreshName(files_internal::DirName(m_target), link, m_named, m_namedOnSignal);
    if (error != 0)
        return Refused(Stage::Rename, error);
    return {};
}

void OutputFile::Discard() noexcept
{
    if (m_fd >= 0) {
        // In place: not yet written, the old content stays as it was; in either case the space
        // reserved past what the file now holds goes back.
        struct stat now {};
        if (m_inPlace && m_end == 0)
            (void)::ftruncate(m_fd, static_cast<off_t>(m_oldSize));
        if (m_inPlace && m_reserved > 0 && ::fstat(m_fd, &now) == 0 &&
            static_cast<std::uint64_t>(now.st_size) < m_reserved)
            (void)::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, now.st_size,
                              static_cast<off_t>(m_reserved) - now.st_size);
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_named.empty())
        ::unlink(m_named.c_str());
    ForgetNamed();
}

} // namespace combinations
