#pragma once

#include "enumeration/BlockRun.h"
#include "enumeration/Combinations.h"
#include "lines/LineStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace combinations {

// Small helpers shared by the bench programs: a wall clock, peak memory, a run whose listing
// goes to a line store, and sinks that count or write the lines of a run.
inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of `repeats` runs of f, in seconds.
template <class F> double BestOf(int repeats, F&& f)
{
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const double s = SecondsSince(start);
        best = s < best ? s : best;
    }
    return best;
}

// Peak resident memory of this process so far, from /proc/self/status, in bytes.
inline long long PeakResidentBytes()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1)
            break;
    }
    std::fclose(f);
    return kb * 1024;
}

// A run on n letters whose listing is kept in a line store, as the window keeps it, with no
// event passes.
class StoreRun : public Listing, public LineSink, public CountSource {
public:
    explicit StoreRun(int n) : m_n(n) {}

    void Run()
    {
        SystemTicks ticks;
        RunCombinations(*this, *this, ticks, *this);
    }
    const LineStore& Store() const { return m_store; }

    void Clear() override { m_store.Clear(); }
    void Add(std::string_view line) override { m_store.Add(line); }
    void ProcessMessages() override {}
    std::int32_t Value() override { return m_n; }

private:
    int m_n;
    LineStore m_store;
};

// Counts the lines and bytes of a run, one line at a time: the cost of the enumeration alone.
class CountingSink : public Listing, public LineSink {
public:
    void Clear() override {}
    void Add(std::string_view line) override
    {
        ++lines;
        bytes += line.size() + 2;
    }
    void ProcessMessages() override {}

    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
};

// The same in blocks, as the window's run counts its lines.
class CountingBlockSink : public BlockSink {
public:
    explicit CountingBlockSink(BlockRunOptions options = {}) : m_options(options) {}
    void AddBlock(std::string_view text, std::uint64_t count) override
    {
        lines += count;
        bytes += text.size();
    }
    void ProcessMessages() override {}
    const BlockRunOptions& Options() const { return m_options; }
    void AddReport(std::string_view /*report*/) {}

    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;

private:
    BlockRunOptions m_options;
};

// Writes a run's blocks and its report line to a descriptor, as the companion does.
class DescriptorSink : public BlockSink {
public:
    explicit DescriptorSink(int fd) : m_fd(fd) {}
    void AddBlock(std::string_view text, std::uint64_t /*lines*/) override
    {
        while (!text.empty()) {
            const ssize_t n = ::write(m_fd, text.data(), text.size());
            if (n < 0)
                std::abort();
            text.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    void ProcessMessages() override {}
    BlockRunOptions Options() const { return {}; }
    void AddReport(std::string_view report) { AddBlock(std::string(report) + "\r\n", 1); }

private:
    int m_fd;
};

// A run of RunCombinations on `n` letters into `sink`, as its listing, count and line sink.
template <class Sink> void RunInto(Sink& sink, int n)
{
    struct Count : CountSource {
        int n;
        std::int32_t Value() override { return n; }
    } count;
    count.n = n;
    SystemTicks ticks;
    RunCombinations(sink, count, ticks, sink);
}

// A run of RunBlocks on `n` letters into `sink`, then its report line, as the window and the
// companion make one.
template <class Sink> void RunBlocksInto(Sink& sink, int n)
{
    SystemTicks ticks;
    sink.AddReport(FormatElapsed(RunBlocks(n, sink, ticks, sink.Options())));
}

} // namespace combinations
