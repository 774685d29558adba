#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

// What the name of an output file leads to, and what its folder and file system will allow,
// decided before anything is written.

// The folder part of `path`: "." for a bare name, "/" at the root.
std::string DirName(const std::string& path);

// Follows symbolic links in the last component of `path` to the name that is to be replaced;
// a link to nothing gives the name it points at. Returns 0 or an errno.
int ResolveLinks(std::string path, std::string& target);

// Whether one of the process's open descriptors leads to `file`, however the name that led
// there was spelt (/dev/stdout, //proc/./self/fd/1, a plain name of the redirected file).
bool OpenInThisProcess(const struct stat& file);

// In a sticky folder (/tmp) only the owner of a file, or of the folder, may replace it.
bool ReplaceAllowed(const std::string& folder, const struct stat& file);

// The blocks of `block` bytes that a file of `size` bytes takes, with the blocks that map
// them (ext2's indirect blocks, a 4-byte pointer each), rounded up.
std::uint64_t BlocksFor(std::uint64_t size, std::uint64_t block);
