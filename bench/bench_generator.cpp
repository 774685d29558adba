// Usage: bench_generator [LAST_N [OLD_COMPANION]]. Prints three tables:
// 1. for N = 12 to LAST_N (20 unless given), what a run's enumeration costs a line: the plain
//    transcription of the recursion (up to 15), the in-place generator that a plain line sink
//    still gets (one line and one event pass at a time), the block kernel on one thread and on
//    every core, and streaming consecutive lines from the index;
// 2. random access to single lines, offsets and the line at an offset, and reading the text
//    as the save does, in pieces, on one thread and on every core;
// 3. the companion's work, the listing written to /dev/null, at N = 17 on one core and N = 18
//    on every core; given the path of an older companion binary, the same for it beside.
#include "bench/BenchUtil.h"
#include "index/ListingCursor.h"
#include "index/ListingIndex.h"
#include "lines/ComputedListing.h"
#include "reference/Reference.h"

#include <fcntl.h>
#include <random>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace combinations;

extern char** environ;

namespace {

int Repeats(int n)
{
    return n <= 15 ? 5 : n <= 17 ? 3 : 1;
}

double NsPerLine(double seconds, std::uint64_t lines)
{
    return seconds / static_cast<double>(lines) * 1e9;
}

// Seconds to stream `lines` consecutive lines from a third of the way in.
double StreamSeconds(const ListingIndex& index, std::uint64_t lines)
{
    return BestOf(1, [&] {
        ListingCursor cursor(index, index.Lines() / 3);
        std::size_t bytes = 0;
        for (std::uint64_t k = 0; k < lines; ++k)
            bytes += cursor.Next().size();
        if (bytes == 0)
            std::abort();
    });
}

void EnumerationTable(int last)
{
    std::printf("| N | lines | bytes | plain transcription ns/line | in-place generator ns/line | "
                "one thread ns/line | GB/s | all cores ns/line | GB/s | streaming from the index "
                "ns/line | all cores / in-place |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int n = 12; n <= last; ++n) {
        const ListingIndex index(n);
        const std::uint64_t lines = index.Lines();
        const double bytes = static_cast<double>(index.TextBytes());
        char plain[32] = "-";
        if (n <= 15) {
            const double s = BestOf(Repeats(n), [&] {
                if (ReferenceLines(n).size() != lines)
                    std::abort();
            });
            std::snprintf(plain, sizeof plain, "%.1f", NsPerLine(s, lines));
        }
        const double inPlace = BestOf(Repeats(n), [&] {
            CountingSink sink;
            RunInto(sink, n);
        });
        const double one = BestOf(Repeats(n), [&] {
            CountingBlockSink sink({1, KernelPath::Best, std::size_t{1} << 20});
            RunBlocksInto(sink, n);
        });
        const double all = BestOf(Repeats(n), [&] {
            CountingBlockSink sink;
            RunBlocksInto(sink, n);
        });
        const std::uint64_t streamed = std::min<std::uint64_t>(lines - lines / 3, 20'000'000);
        const double stream = StreamSeconds(index, streamed);
        std::printf("| %d | %llu | %.0f | %s | %.1f | %.2f | %.2f | %.2f | %.2f | %.1f | %.1fx |\n",
                    n, static_cast<unsigned long long>(lines), bytes, plain,
                    NsPerLine(inPlace, lines), NsPerLine(one, lines), bytes / one / 1e9,
                    NsPerLine(all, lines), bytes / all / 1e9, NsPerLine(stream, streamed),
                    inPlace / all);
        std::fflush(stdout);
    }
}

void RandomAccessTable()
{
    std::printf("\n| N | line k µs | offset of line k µs | line at a byte µs |\n");
    std::printf("|---|---|---|---|\n");
    for (int n : {15, 20, 30, 40, 80}) {
        const ListingIndex index(n);
        std::mt19937_64 random(42);
        std::uniform_int_distribution<std::uint64_t> pick(0, index.Lines() - 1);
        std::uniform_int_distribution<std::uint64_t> pickByte(0, index.TextBytes() - 1);
        constexpr int Picks = 2000;
        std::vector<std::uint64_t> ks(Picks);
        std::vector<std::uint64_t> offsets(Picks);
        for (int r = 0; r < Picks; ++r) {
            ks[static_cast<std::size_t>(r)] = pick(random);
            offsets[static_cast<std::size_t>(r)] = pickByte(random);
        }
        std::string line;
        std::uint64_t sum = 0;
        const double lineS = BestOf(3, [&] {
            for (std::uint64_t k : ks) {
                index.Line(k, line);
                sum += line.size();
            }
        });
        const double offsetS = BestOf(3, [&] {
            for (std::uint64_t k : ks)
                sum += index.Offset(k);
        });
        const double atS = BestOf(3, [&] {
            for (std::uint64_t b : offsets)
                sum += index.LineAt(b);
        });
        if (sum == 0)
            std::abort();
        std::printf("| %d | %.2f | %.2f | %.2f |\n", n, lineS / Picks * 1e6, offsetS / Picks * 1e6,
                    atS / Picks * 1e6);
    }
}

// GB/s of reading a whole listing in pieces of `piece` bytes on `threads` threads, each into
// a buffer of its own.
double ReadGBps(const ComputedListing& source, unsigned threads, std::size_t piece)
{
    const std::uint64_t total = source.TextBytes().get();
    const double s = BestOf(2, [&] {
        std::atomic<std::uint64_t> next{0};
        auto read = [&] {
            std::vector<char> buffer(piece);
            for (;;) {
                const std::uint64_t from = next.fetch_add(piece);
                if (from >= total)
                    return;
                const auto n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(piece, total - from));
                source.Read(ByteOffset(from), buffer.data(), n);
            }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(read);
        read();
        for (std::thread& t : pool)
            t.join();
    });
    return static_cast<double>(total) / s / 1e9;
}

void ReadTable()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("\n| N | read in 4 MiB pieces, one thread GB/s | %u threads GB/s |\n", cores);
    std::printf("|---|---|---|\n");
    for (int n : {16, 18, 19}) {
        ComputedListing source(n);
        source.SetReached(LineCount(source.Index().Lines()));
        source.SetReport(FormatElapsed(0));
        const std::size_t piece = std::size_t{4} << 20;
        std::printf("| %d | %.2f | %.2f |\n", n, ReadGBps(source, 1, piece),
                    ReadGBps(source, cores, piece));
    }
}

// Seconds of `program n > /dev/null`, the best of three.
double SpawnSeconds(const char* program, int n)
{
    return BestOf(3, [&] {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const std::string count = std::to_string(n);
        char* argv[] = {const_cast<char*>(program), const_cast<char*>(count.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0)
            std::abort();
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
    });
}

void CompanionTable(const char* older)
{
    std::printf("\n| companion's work to /dev/null | cores | seconds | older companion seconds | "
                "faster |\n");
    std::printf("|---|---|---|---|---|\n");
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    // Named members, not a structured binding: the timed lambda captures the count, and
    // clang before 16 cannot capture a binding.
    struct Run {
        int n;
        bool oneCore;
    };
    for (const Run run : {Run{17, true}, Run{18, false}}) {
        cpu_set_t use = all;
        if (run.oneCore) {
            CPU_ZERO(&use);
            for (std::size_t c = 0; c < CPU_SETSIZE; ++c) {
                if (CPU_ISSET(c, &all)) {
                    CPU_SET(c, &use);
                    break;
                }
            }
        }
        sched_setaffinity(0, sizeof use, &use);
        const int fd = ::open("/dev/null", O_WRONLY);
        const double s = BestOf(3, [&] {
            DescriptorSink sink(fd);
            RunBlocksInto(sink, run.n);
        });
        ::close(fd);
        if (older != nullptr) {
            const double old = SpawnSeconds(older, run.n);
            std::printf("| N = %d | %d | %.3f | %.3f | %.1fx |\n", run.n, CPU_COUNT(&use), s, old,
                        old / s);
        } else {
            std::printf("| N = %d | %d | %.3f | - | - |\n", run.n, CPU_COUNT(&use), s);
        }
        sched_setaffinity(0, sizeof all, &all);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int last = argc > 1 ? std::atoi(argv[1]) : 20;
    EnumerationTable(last);
    RandomAccessTable();
    ReadTable();
    CompanionTable(argc > 2 ? argv[2] : nullptr);
}
