/*
 * Puts wrappers in front of several libc file calls and makes them fail or run slowly when their
 * fault is named in a list. Each wrapper asks Injected() first, then either returns through Fail()
 * with errno set or passes the call to the real function found by Next(). The one piece of shared
 * state is the atomic list pointer, which is read again at each check, so faults can be switched
 * while the program runs.
 */
#include "tests/support/FaultShim.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the pointer is kept, so the string must stay alive and unchanged while it is set. Null
// hands the choice back to the environment variable.
std::atomic<const char*> g_faults{nullptr};

bool Injected(std::string_view fault)
{
    const char* faults = g_faults.load();
    if (faults == nullptr)
        faults = std::getenv("COMBINATIONS_FAULTS");
    if (faults == nullptr)
        return false;
    std::string_view list(faults);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (list.substr(0, comma) == fault)
            return true;
        // With "write,slowsync" the comma is at 5, so six characters go and "slowsync" is left;
        // with no comma the whole rest goes and the loop ends. Names must match exactly, blanks
        // included.
        list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
    }
    return false;
}

bool IsRegular(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

template <typename Function> Function* Next(const char* name)
{
    // RTLD_NEXT looks past this library's own wrapper; calling the function by its plain name
    // would recurse.
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

int Fail(int error)
{
    errno = error;
    return -1;
}

// "slowwrite": a disk that takes a millisecond for each 64 KiB.
constexpr size_t SlowWriteBytes = 64 * 1024;

size_t SlowDown(int fd, size_t size)
{
    if (!Injected("slowwrite") || !IsRegular(fd))
        return size;
    ::usleep(1000);
    // A 200 KiB request goes on as 64 KiB, so the caller sees a short write and has to loop for
    // the rest.
    return size < SlowWriteBytes ? size : SlowWriteBytes;
}

int OpenWith(const char* name, const char* path, int flags, va_list args)
{
    mode_t mode = 0;
    // Callers pass a mode only with these flags, and reading an absent argument is undefined.
    // O_TMPFILE shares a bit with O_DIRECTORY, so the whole mask is compared.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        mode = static_cast<mode_t>(va_arg(args, int));
    if ((flags & O_TMPFILE) == O_TMPFILE && Injected("tmpfile"))
        return Fail(EOPNOTSUPP);
    return Next<int(const char*, int, ...)>(name)(path, flags, mode);
}

} // namespace

extern "C" {

void SetInjectedFaults(const char* faults)
{
    g_faults = faults;
}

int fdatasync(int fd)
{
    if (Injected("fdatasync"))
        return Fail(EIO);
    // "slowsync": a disk that takes seconds to take the last of a file.
    if (Injected("slowsync") && IsRegular(fd))
        ::usleep(1500 * 1000);
    return Next<int(int)>("fdatasync")(fd);
}

ssize_t write(int fd, const void* data, size_t size)
{
    if (Injected("write") && IsRegular(fd))
        return Fail(ENOSPC);
    return Next<ssize_t(int, const void*, size_t)>("write")(fd, data, SlowDown(fd, size));
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    if (Injected("write") && IsRegular(fd))
        return Fail(ENOSPC);
    return Next<ssize_t(int, const void*, size_t, off_t)>("pwrite")(fd, data, SlowDown(fd, size),
                                                                    offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset)
{
    if (Injected("write") && IsRegular(fd))
        return Fail(ENOSPC);
    return Next<ssize_t(int, const void*, size_t, off_t)>("pwrite64")(fd, data, SlowDown(fd, size),
                                                                      offset);
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    if (Injected("fallocate"))
        return Fail(ENOSPC);
    return Next<int(int, int, off_t, off_t)>("fallocate")(fd, mode, offset, length);
}

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = OpenWith("open", path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = OpenWith("open64", path, flags, args);
    va_end(args);
    return fd;
}

} // extern "C"
