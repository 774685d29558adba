#include "cli/Destination.h"

#include "cli/ExitStatus.h"

#include <cerrno>
#include <ostream>
#include <unistd.h>

namespace combinations::cli_internal {

Result<> Destination::FileOutput::Write(std::string_view bytes)
{
    return m_file.Write(bytes);
}

// A device or a FIFO is written to as `>` would; anything else named is a file to replace.
Destination::Destination(const std::optional<std::string>& path, int outFd)
    : m_path(path), m_outFd(outFd),
      m_direct(path ? OpenDirectTarget(*path) : Result<DirectTarget>(DirectTarget{})),
      m_toFile(path && m_direct && m_direct->kind == DirectTarget::None)
{
}

Destination::~Destination()
{
    if (m_direct && m_direct->fd >= 0)
        ::close(m_direct->fd);
}

bool Destination::Open(std::uint64_t reserve, std::ostream& err)
{
    if (!m_path) {
        m_descriptorOutput.emplace(m_outFd);
        return true;
    }
    if (!m_direct) {
        err << "combinations-cli: cannot write " << *m_path << ": " << m_direct.Error().Message()
            << "\n";
        return false;
    }
    if (!m_toFile) {
        m_descriptorOutput.emplace(m_direct->fd);
        return true;
    }
    const Result<> opened = m_file.Open(*m_path, reserve);
    if (!opened) {
        // Reserving the space comes after creating the file: that fails as a write.
        err << "combinations-cli: "
            << (opened.Error().stage == Stage::Open ? "cannot create " : "cannot write ") << *m_path
            << ": " << opened.Error().Message() << "\n";
        return false;
    }
    m_fileOutput.emplace(m_file);
    return true;
}

ByteOutput& Destination::Output(bool quiet, int progressFd, std::uint64_t total)
{
    ByteOutput& destination = m_toFile ? static_cast<ByteOutput&>(*m_fileOutput)
                                       : static_cast<ByteOutput&>(*m_descriptorOutput);
    // Progress on a terminal, unless the output itself goes there.
    const bool showProgress =
        !quiet && progressFd >= 0 && ::isatty(progressFd) == 1 && (m_toFile || ::isatty(Fd()) != 1);
    if (!showProgress)
        return destination;
    m_progress.emplace(destination, progressFd, total);
    return *m_progress;
}

int Destination::Fd() const noexcept
{
    if (m_toFile)
        return -1;
    return m_path ? m_direct->fd : m_outFd;
}

int Destination::Finish(Result<> written, std::ostream& err)
{
    if (m_progress)
        m_progress->Erase();
    if (written && m_direct && m_direct->fd >= 0) {
        const int fd = m_direct->fd;
        m_direct->fd = -1;
        if (::close(fd) != 0)
            written = Failure{Stage::Close, errno, {}};
    }
    // A reader that went away ends the output as it ends a pipe writer.
    if (!written && written.Error().error == EPIPE && !m_toFile)
        return ExitPipeClosed;
    if (written && m_toFile)
        written = m_file.Commit();
    if (!written) {
        err << "combinations-cli: cannot write " << m_path.value_or("the listing") << ": "
            << written.Error().Message() << "\n";
        return ExitWriteFailed;
    }
    return ExitOk;
}

} // namespace combinations::cli_internal
