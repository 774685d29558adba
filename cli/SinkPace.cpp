#include "cli/SinkPace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace combinations::cli_internal {

namespace {

// /dev/null and /dev/zero, whose writes cost nothing.
bool Discards(const struct stat& info)
{
    return S_ISCHR(info.st_mode) && major(info.st_rdev) == 1 &&
           (minor(info.st_rdev) == 3 || minor(info.st_rdev) == 5);
}

} // namespace

BlockRunOptions RunOptionsFor(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) == 0 && Discards(info))
        return {}; // every core
    // A smaller pipe is only slower; where it cannot grow (a user's limit) it stays as it is.
    if (S_ISFIFO(info.st_mode) && ::fcntl(fd, F_GETPIPE_SZ) < PipeBytes)
        (void)::fcntl(fd, F_SETPIPE_SZ, PipeBytes);
    return RunOptionsForFile();
}

BlockRunOptions RunOptionsForFile()
{
    BlockRunOptions options;
    options.threads = 1;
    return options;
}

} // namespace combinations::cli_internal
