/*
 * Answers questions about an output path or an open descriptor by asking the kernel, with no state
 * kept between calls. ResolveLinks() builds on DirName(), OpenInThisProcess() on SameFile(),
 * ReplaceAllowed() on AppendOnlyOrImmutable(), and FitsInFreeSpace() on OnCopyOnWrite() and
 * BlocksFor(). ResolveLinks() passes a system error on as a Failure; the yes-or-no checks turn one
 * into a plain answer. Each answer holds for the moment of the call, since other processes can
 * change the file, its folder or the free space afterwards.
 */
#include "files/TargetChecks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace combinations::files_internal {

std::string DirName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // For "/a.txt" the substr below would give an empty string, hence the case of its own.
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool SameFile(int fd, const struct stat& file)
{
    struct stat info {};
    // An inode number is unique only within its device, so both must match. A number that is not
    // open makes fstat fail and counts as no match.
    return ::fstat(fd, &info) == 0 && info.st_dev == file.st_dev && info.st_ino == file.st_ino;
}

bool OpenInThisProcess(const struct stat& file)
{
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        // The scan's own descriptor is listed too, but closes with the scan, so it does not count.
        const int own = ::dirfd(fds);
        bool found = false;
        while (const dirent* entry = ::readdir(fds)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            // Skips "." and "..", which are no numbers.
            if (end == entry->d_name || *end != '\0' || fd == own)
                continue;
            if (SameFile(static_cast<int>(fd), file)) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
        return found;
    }
    // No /proc: the descriptors a process usually has.
    for (int fd = 0; fd < 1024; ++fd) {
        if (SameFile(fd, file))
            return true;
    }
    return false;
}

bool AppendOnlyOrImmutable(const std::string& path)
{
    constexpr std::uint64_t Fixed = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE, &info) != 0)
        return false; // the open or the write that follows tells why
    // The mask says which attributes the file system reports; a bit outside it tells nothing.
    return (info.stx_attributes & info.stx_attributes_mask & Fixed) != 0;
}

bool ReplaceAllowed(const std::string& folder, const struct stat& file)
{
    if (AppendOnlyOrImmutable(folder))
        return false;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_ISVTX) == 0)
        return true;
    const uid_t self = ::geteuid();
    // With /tmp owned by root, user 1000 may replace a file of their own there, but not one of
    // user 1001.
    return self == 0 || file.st_uid == self || info.st_uid == self;
}

bool OnCopyOnWrite(int fd)
{
    // Not all of them are in every system's headers.
    constexpr unsigned long Btrfs = 0x9123683E;
    constexpr unsigned long Zfs = 0x2fc12fc1;
    constexpr unsigned long Bcachefs = 0xca451a4e;
    struct statfs disk {};
    if (::fstatfs(fd, &disk) != 0)
        return false;
    // Two of the constants need all 32 bits, and the type of f_type differs between platforms, so
    // the comparison is unsigned.
    const auto type = static_cast<unsigned long>(disk.f_type);
    return type == Btrfs || type == Zfs || type == Bcachefs;
}

bool FitsInFreeSpace(int fd, std::uint64_t size, bool ownBlocksReused)
{
    struct statvfs disk {};
    struct stat file {};
    if (::fstatvfs(fd, &disk) != 0 || ::fstat(fd, &file) != 0)
        return true; // nothing to go by: the writes will tell
    const std::uint64_t block = disk.f_frsize != 0 ? disk.f_frsize : disk.f_bsize;
    if (block == 0)
        return true;
    // Root may use the blocks kept back for it (ext2, ext3, ext4). A copy-on-write file
    // system keeps none: its own count of free blocks there is raw space (btrfs's includes
    // what only metadata may take).
    const bool forRoot = ::geteuid() == 0 && !OnCopyOnWrite(fd);
    const std::uint64_t free = forRoot ? disk.f_bfree : disk.f_bavail;
    // st_blocks counts units of 512 bytes whatever the block size: 80 of them are 10 blocks of
    // 4096.
    const std::uint64_t own =
        ownBlocksReused ? static_cast<std::uint64_t>(file.st_blocks) * 512 / block : 0;
    return BlocksFor(size, block) <= free + own;
}

std::uint64_t BlocksFor(std::uint64_t size, std::uint64_t block)
{
    // `block` must not be 0. For 10,000,000 bytes in blocks of 4096, data is 2442 and perBlock
    // 1024, so the result is 2442 + 2 + 0 + 4 = 2448.
    const std::uint64_t data = size / block + (size % block != 0 ? 1 : 0);
    const std::uint64_t perBlock = std::max<std::uint64_t>(block / 4, 2);
    return data + data / perBlock + data / (perBlock * perBlock) + 4;
}

Result<std::string> ResolveLinks(std::string path)
{
    // The bound ends a cycle such as a -> b -> a, which comes out as ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return Failure{Stage::Open, errno, {}};
            return path;
        }
        if (!S_ISLNK(info.st_mode))
            return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0)
            return Failure{Stage::Open, errno, {}};
        link.resize(static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder: "/data/cur" pointing at "v2/out"
        // becomes "/data/v2/out". The next round looks at that name in turn.
        path = link.front() == '/' ? link : DirName(path) + "/" + link;
    }
    return Failure{Stage::Open, ELOOP, {}};
}

} // namespace combinations::files_internal
