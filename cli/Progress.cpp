/*
 * Forwards bytes to another output and now and then redraws a one-line report of them on a
 * terminal. Write passes the bytes on first, then compares the monotonic clock with the time the
 * next redraw is due. Erase clears a line still on display and also runs on destruction, so the
 * terminal descriptor must stay open until then.
 */
#include "cli/Progress.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace combinations::cli_internal {

namespace {

constexpr double Interval = 0.25; // seconds between two redraws, and before the first

// Bytes in the decimal units dd uses: "690 MB", "18.6 GB".
std::string Bytes(double bytes)
{
    // Gigabytes start only at 1e10: 1,865,000,000 bytes read "1865 MB", and 18,600,000,000 read
    // "18.6 GB".
    char text[32];
    if (bytes >= 1e10)
        std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    else if (bytes >= 1e6)
        std::snprintf(text, sizeof text, "%.0f MB", bytes / 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f kB", bytes / 1e3);
    return text;
}

} // namespace

std::string ProgressLine(std::uint64_t done, std::uint64_t total, double seconds)
{
    // An empty total counts as complete, which avoids dividing by zero.
    const double part = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    char text[128];
    int length =
        std::snprintf(text, sizeof text, "%3.0f%% %s of %s, %.2f GB/s", //
                      100.0 * (part > 1.0 ? 1.0 : part), Bytes(static_cast<double>(done)).c_str(),
                      Bytes(static_cast<double>(total)).c_str(), rate / 1e9);
    // The conditions prevent a division by zero and an unsigned wrap of `total - done`. With 3725
    // seconds left, this appends "1:02:05".
    if (rate > 0 && done < total) {
        const auto left = static_cast<unsigned long long>(static_cast<double>(total - done) / rate);
        length +=
            std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                          ", %llu:%02llu:%02llu left", left / 3600, left / 60 % 60, left % 60);
    }
    return text;
}

ProgressOutput::ProgressOutput(ByteOutput& output, int terminalFd, std::uint64_t total)
    : m_output(output), m_terminal(terminalFd), m_total(total), m_start(Now()),
      m_next(m_start + Interval)
{
}

ProgressOutput::~ProgressOutput()
{
    Erase();
}

double ProgressOutput::Now()
{
    // The monotonic clock keeps a change of the system time from distorting the rate or the
    // redraws.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Result<> ProgressOutput::Write(std::string_view bytes)
{
    Result<> written = m_output.Write(bytes);
    m_done += bytes.size();
    const double now = Now();
    if (written && now >= m_next) {
        // Counted from now rather than from the missed time, so a slow write isn't followed by a
        // burst of redraws.
        m_next = now + Interval;
        // Back to the line's start, the new figures, and away with what the last one had more.
        std::string line(1, '\r');
        line += ProgressLine(m_done, m_total, now - m_start);
        line += "\033[K";
        Show(line);
        m_shown = true;
    }
    return written;
}

void ProgressOutput::Erase()
{
    if (m_shown)
        Show("\r\033[K");
    // Makes a second call do nothing.
    m_shown = false;
}

void ProgressOutput::Show(std::string_view text) const
{
    // Continues after a partial or interrupted write and gives up quietly on any other error.
    while (!text.empty()) {
        const ssize_t n = ::write(m_terminal, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace combinations::cli_internal
