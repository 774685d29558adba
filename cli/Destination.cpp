#include "cli/Destination.h"

#include "cli/ExitStatus.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <unistd.h>

namespace combinations::detail {

int Destination::FileOutput::Write(std::string_view bytes)
{
    const FileResult result = m_file.Write(bytes);
    return result ? result->error : 0;
}

Destination::Destination(const std::optional<std::string>& path, int outFd)
    : m_path(path), m_outFd(outFd)
{
    // A device or a FIFO is written to as `>` would; anything else named is a file to replace.
    if (m_path) {
        m_direct = OpenDirectTarget(*m_path);
        m_toFile = m_direct.kind == DirectTarget::None;
    }
}

Destination::~Destination()
{
    if (m_direct.fd >= 0)
        ::close(m_direct.fd);
}

bool Destination::Open(std::uint64_t reserve, std::ostream& err)
{
    if (!m_path) {
        m_descriptorOutput.emplace(m_outFd);
        return true;
    }
    if (!m_toFile) {
        if (m_direct.error != 0) {
            // ENXIO reads "No such device or address": say what it means for a FIFO.
            const bool noReader = m_direct.kind == DirectTarget::Fifo && m_direct.error == ENXIO;
            err << "combinations-cli: cannot write " << *m_path << ": "
                << (noReader ? "no process has the FIFO open for reading (" : "")
                << std::strerror(m_direct.error) << (noReader ? ")\n" : "\n");
            return false;
        }
        m_descriptorOutput.emplace(m_direct.fd);
        return true;
    }
    const FileResult result = m_file.Open(*m_path, reserve);
    if (result) {
        // Reserving the space comes after creating the file: that fails as a write.
        err << "combinations-cli: "
            << (result->stage == FileStage::Create ? "cannot create " : "cannot write ") << *m_path
            << ": " << result->Reason() << "\n";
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
    return m_direct.kind != DirectTarget::None ? m_direct.fd : m_outFd;
}

int Destination::Finish(int error, std::ostream& err)
{
    if (m_progress)
        m_progress->Erase();
    if (error == 0 && m_direct.fd >= 0) {
        const int fd = m_direct.fd;
        m_direct.fd = -1;
        if (::close(fd) != 0)
            error = errno;
    }
    // A reader that went away ends the output as it ends a pipe writer.
    if (error == EPIPE && !m_toFile)
        return ExitPipeClosed;
    FileResult result;
    if (error != 0)
        result = FileError{FileStage::Write, error};
    else if (m_toFile)
        result = m_file.Commit();
    if (result) {
        err << "combinations-cli: cannot write " << m_path.value_or("the listing") << ": "
            << result->Reason() << "\n";
        return ExitWriteFailed;
    }
    return ExitOk;
}

} // namespace combinations::detail
