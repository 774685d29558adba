#pragma once

#include "cli/Progress.h"
#include "cli/Writer.h"
#include "files/DirectTarget.h"
#include "files/OutputFile.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace combinations::cli_internal {

// Where the companion's bytes go, with the guarantees its usage text gives: standard output;
// a device or FIFO named by -o, written to directly; or a file named by -o, replaced only once
// every byte is written and on the disk. Every output of the companion goes through it.
class Destination {
public:
    // `path` is -o's FILE, or nothing for `outFd` (standard output, not owned). A device or
    // FIFO is opened here, to tell it from a file.
    Destination(const std::optional<std::string>& path, int outFd);
    ~Destination();
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    // Opens it; a file gets `reserve` bytes of space first (at least what will be written), so
    // that a disk without room is refused before anything is written. False after telling why.
    bool Open(std::uint64_t reserve, std::ostream& err);

    // Where the bytes go, once open; with progress on `progressFd` for `total` bytes where the
    // usage text says it is shown (see ShowsProgress).
    ByteOutput& Output(bool quiet, int progressFd, std::uint64_t total);
    // The descriptor written to, or -1 for a file.
    int Fd() const noexcept;
    bool ToFile() const noexcept { return m_toFile; }

    // Ends the output after the writes, `written` their first failure: erases the progress,
    // closes a device, commits the file. Returns the exit status, after telling why where it
    // is a failure.
    int Finish(Result<> written, std::ostream& err);

private:
    // The output file as a ByteOutput.
    class FileOutput : public ByteOutput {
    public:
        explicit FileOutput(OutputFile& file) : m_file(file) {}
        Result<> Write(std::string_view bytes) override;

    private:
        OutputFile& m_file;
    };

    std::optional<std::string> m_path;
    int m_outFd;
    Result<DirectTarget> m_direct; // no kind without a path
    bool m_toFile;
    OutputFile m_file;
    std::optional<FileOutput> m_fileOutput;
    std::optional<DescriptorOutput> m_descriptorOutput;
    std::optional<cli_internal::ProgressOutput> m_progress;
};

} // namespace combinations::cli_internal
