// The ordered workers' handoff, run many times on 2 and on 3 cores, where more threads than
// cores make the waits end in sleeps and wake-ups: it fails when a run does not end within a
// generous time (a lost wake-up) or delivers other text than one thread makes. It measures
// nothing.
//   stress_handoff [RUNS [N [WATCHDOG_SECONDS [CORES]]]]
// RUNS (2000) on each core count, of N (12); CORES 2 or 3 runs on that many only.

#include "enumeration/BlockRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

using namespace combinations;

namespace {

// Small blocks: many handoffs in a short run.
constexpr std::size_t SmallBlocks = 4096;

// Hashes the text it gets (FNV-1a), or only counts when it discards.
class HashSink : public BlockSink {
public:
    void AddBlock(std::string_view text, std::uint64_t count) override
    {
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
        lines += count;
    }
    void AddDiscarded(std::uint64_t count, std::uint64_t made) override
    {
        lines += count;
        bytes += made;
    }
    void ProcessMessages() override {}

    std::uint64_t hash = 0xcbf29ce484222325u;
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
};

// Ends the program when `done` has not moved for `limit`: a run that hangs fails at once.
void Watch(const std::atomic<std::uint64_t>& done, const std::atomic<int>& cores,
           std::chrono::seconds limit)
{
    std::uint64_t seen = done.load();
    auto since = std::chrono::steady_clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::uint64_t now = done.load();
        if (now != seen) {
            seen = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since > limit) {
            std::printf("FAIL: run %llu on %d cores did not end within %lld s: the handoff hung\n",
                        static_cast<unsigned long long>(now + 1), cores.load(),
                        static_cast<long long>(limit.count()));
            std::fflush(stdout);
            std::_Exit(1);
        }
    }
}

// The first `count` of the cores this process may run on, or none when it has fewer.
bool PinTo(const cpu_set_t& allowed, int count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int taken = 0;
    for (unsigned cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &set);
            ++taken;
        }
    }
    return taken == count && sched_setaffinity(0, sizeof set, &set) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const long runs = argc > 1 ? std::atol(argv[1]) : 2000;
    const int n = argc > 2 ? std::atoi(argv[2]) : 12;
    const std::chrono::seconds limit(argc > 3 ? std::atoi(argv[3]) : 60);
    const int onlyCores = argc > 4 ? std::atoi(argv[4]) : 0;

    HashSink expected;
    detail::BlockRun(n, {1, KernelPath::Best, SmallBlocks}).Run(expected);

    std::atomic<std::uint64_t> done{0};
    std::atomic<int> pinned{0};
    std::thread(Watch, std::cref(done), std::cref(pinned), limit).detach();

    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        std::perror("stress_handoff: sched_getaffinity");
        return 1;
    }
    int failures = 0;
    for (const int cores : {2, 3}) {
        if (onlyCores != 0 && cores != onlyCores)
            continue;
        if (!PinTo(allowed, cores)) {
            std::printf("%d cores: not available here, skipped\n", cores);
            continue;
        }
        pinned = cores;
        const auto start = std::chrono::steady_clock::now();
        for (long run = 0; run < runs; ++run) {
            // One worker fewer than cores (on 3), as many and one more, beside this thread:
            // waits that spin and waits that give the core away. Text kept and hashed (a
            // slower sink), or only counted (one that takes a block in no time).
            const int workers = std::max(2, cores - 1 + static_cast<int>(run % 3));
            BlockRunOptions options{static_cast<unsigned>(workers), KernelPath::Best, SmallBlocks};
            options.discardsText = (run / 3) % 2 != 0;
            HashSink sink;
            detail::BlockRun(n, options).Run(sink);
            const bool exact = sink.lines == expected.lines &&
                               (options.discardsText ? sink.bytes == ListingIndex(n).TextBytes()
                                                     : sink.hash == expected.hash);
            if (!exact) {
                std::printf("FAIL: run %ld on %d cores delivered %llu lines, not the listing\n",
                            run + 1, cores, static_cast<unsigned long long>(sink.lines));
                ++failures;
            }
            done.fetch_add(1);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%d cores: %ld runs of N = %d, none hung, %.1f s\n", cores, runs, n,
                    took.count());
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
