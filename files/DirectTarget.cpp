#include "files/DirectTarget.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace combinations {

namespace {

DirectTarget::Kind KindOf(mode_t mode)
{
    if (S_ISCHR(mode))
        return DirectTarget::Device;
    if (S_ISFIFO(mode))
        return DirectTarget::Fifo;
    return DirectTarget::None;
}

Failure OpenFailure(DirectTarget::Kind kind, int error)
{
    Failure failure{Stage::Open, error, {}};
    // ENXIO reads "No such device or address": say what it means for a FIFO.
    if (kind == DirectTarget::Fifo && error == ENXIO)
        failure.reason =
            std::string("no process has the FIFO open for reading (") + std::strerror(error) + ")";
    return failure;
}

} // namespace

Result<DirectTarget> OpenDirectTarget(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 ||
        KindOf(info.st_mode) == DirectTarget::None)
        return DirectTarget{};
    const DirectTarget::Kind kind = KindOf(info.st_mode);
    // O_NONBLOCK: a FIFO without a reader fails with ENXIO instead of waiting for one, and a
    // device such as a serial line does not wait for its carrier.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return OpenFailure(kind, errno);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || KindOf(opened.st_mode) != kind) {
        // Swapped for something else meanwhile: that is for the caller to handle afresh.
        ::close(fd);
        return DirectTarget{};
    }
    // Written as `>` would: each write waits until the reader has taken its bytes.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return OpenFailure(kind, error);
    }
    return DirectTarget{kind, fd};
}

} // namespace combinations
