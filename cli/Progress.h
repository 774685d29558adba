#pragma once

#include "cli/Writer.h"

#include <cstdint>
#include <string>

namespace combinations::cli_internal {

// The progress line for `done` of `total` bytes after `seconds`, as dd and pv show theirs:
// "  37% 690 MB of 1865 MB, 1.21 GB/s, 0:00:02 left".
std::string ProgressLine(std::uint64_t done, std::uint64_t total, double seconds);

// An output that shows on a terminal how far the bytes written through it are: a line that
// is redrawn in place about four times a second, from a quarter of a second on, and erased
// at the end. What the terminal refuses is not the listing's failure and goes unreported.
class ProgressOutput : public ByteOutput {
public:
    ProgressOutput(ByteOutput& output, int terminalFd, std::uint64_t total);
    ~ProgressOutput() override;
    ProgressOutput(const ProgressOutput&) = delete;
    ProgressOutput& operator=(const ProgressOutput&) = delete;

    Result<> Write(std::string_view bytes) override;

    // Takes the line away, if one was shown.
    void Erase();

private:
    static double Now();
    void Show(std::string_view text) const;

    ByteOutput& m_output;
    int m_terminal;
    std::uint64_t m_total;
    std::uint64_t m_done = 0;
    double m_start;
    double m_next;
    bool m_shown = false;
};

} // namespace combinations::cli_internal
