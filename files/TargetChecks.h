#pragma once

#include "base/Result.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace combinations::files_internal {

// What the name of an output file leads to, and what its folder and file system will allow,
// decided before anything is written.

// The folder part of `path`: "." for a bare name, "/" at the root.
std::string DirName(const std::string& path);

// Follows symbolic links in the last component of `path` to the name that is to be replaced;
// a link to nothing gives the name it points at. A failure is of Stage::Open.
Result<std::string> ResolveLinks(std::string path);

// Whether `fd` is the file that `file` describes (device and inode).
bool SameFile(int fd, const struct stat& file);

// Whether one of the process's open descriptors leads to `file`, however the name that led
// there was spelt (/dev/stdout, //proc/./self/fd/1, a plain name of the redirected file).
bool OpenInThisProcess(const struct stat& file);

// Whether `path` (links followed) is append-only or immutable (chattr +a, +i), where its file
// system tells: such a file may be neither replaced nor rewritten, and in such a folder no
// name may be replaced or removed (an append-only one still takes new names).
bool AppendOnlyOrImmutable(const std::string& path);

// In a sticky folder (/tmp) only the owner of a file, or of the folder, may replace it; in an
// append-only or immutable folder nobody may.
bool ReplaceAllowed(const std::string& folder, const struct stat& file);

// Whether the file system of `fd` copies on write (btrfs, ZFS, bcachefs): rewriting a block
// there takes a new one before the old one is freed.
bool OnCopyOnWrite(int fd);

// Whether the free space beside `fd` holds `size` bytes, with the file's own blocks counted as
// free when `ownBlocksReused` (a file rewritten in place where blocks are overwritten where
// they are). True when the file system does not tell.
bool FitsInFreeSpace(int fd, std::uint64_t size, bool ownBlocksReused);

// The blocks of `block` bytes that a file of `size` bytes takes, with the blocks that map
// them (ext2's indirect blocks, a 4-byte pointer each), rounded up.
std::uint64_t BlocksFor(std::uint64_t size, std::uint64_t block);

} // namespace combinations::files_internal
