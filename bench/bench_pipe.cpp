// Usage: bench_pipe [N [OLDER_COMPANION]], run from a folder on the disk. The companion
// writing the listing of N (18 unless given) into a pipe read by cat, into a pipe read by
// wc -c, and into a file through the shell's `>`, on one core and on every core; beside each,
// dd writing as many bytes from /dev/zero into the same sink, which is what the sink takes.
// With an older companion its figures come in the same run, for a before and after. Then the
// companion at its last line, K = 3^(N-2), from the index (--from K, --line K) against printing
// every line up to it (--count K), into wc -c.
#include "index/ListingIndex.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace combinations;

extern char** environ;

namespace {

constexpr int Runs = 5;
constexpr const char* FileName = "bench_pipe.out";

// Seconds `command` takes in /bin/sh, the median of Runs; the file sink is removed first,
// so that no run pays for truncating the one before.
double MedianSeconds(const std::string& command)
{
    std::vector<double> seconds;
    for (int r = 0; r < Runs; ++r) {
        ::unlink(FileName);
        char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                        const_cast<char*>(command.c_str()), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) {
            std::perror("bench_pipe: /bin/sh");
            std::exit(1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench_pipe: failed: %s\n", command.c_str());
            std::exit(1);
        }
    }
    ::unlink(FileName);
    std::sort(seconds.begin(), seconds.end());
    return seconds[Runs / 2];
}

// The first core this process may run on, for "one core".
int FirstCore()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        for (std::size_t c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &set))
                return static_cast<int>(c);
        }
    }
    return 0;
}

std::string BesideThisProgram(const char* name)
{
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    self.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return self.substr(0, self.find_last_of('/') + 1) + name;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 18;
    const std::string program = BesideThisProgram("combinations-cli");
    const char* older = argc > 2 ? argv[2] : nullptr;
    const double bytes = static_cast<double>(ListingIndex(n).TextBytes());
    const std::string one = "taskset -c " + std::to_string(FirstCore()) + " ";
    const std::string count = " " + std::to_string(n);
    // dd in pieces of 1 MiB, the size of the companion's own writes.
    const std::string dd =
        "dd if=/dev/zero bs=1M count=" + std::to_string(static_cast<long long>(bytes / 1048576)) +
        " status=none";

    const std::pair<const char*, std::string> sinks[] = {
        {"\\| cat >/dev/null", " | cat >/dev/null"},
        {"\\| wc -c", " | wc -c >/dev/null"},
        {"> file", std::string(" >") + FileName}};

    std::printf("| N = %d (%.0f MB) into, GB/s | one core | every core | older one core | "
                "older every core | dd into the same sink |\n",
                n, bytes / 1e6);
    std::printf("|---|---|---|---|---|---|\n");
    for (const auto& [name, tail] : sinks) {
        const auto rate = [&](const std::string& command) {
            return bytes / MedianSeconds(command) / 1e9;
        };
        const double oneCore = rate(one + program + count + tail);
        const double everyCore = rate(program + count + tail);
        std::string olderFigures = "- | -";
        if (older != nullptr) {
            char text[64];
            std::snprintf(text, sizeof text, "%.2f | %.2f", rate(one + older + count + tail),
                          rate(older + count + tail));
            olderFigures = text;
        }
        std::printf("| `%s` | %.2f | %.2f | %s | %.2f |\n", name, oneCore, everyCore,
                    olderFigures.c_str(), rate(dd + tail));
        std::fflush(stdout);
    }

    const std::string last = std::to_string(ListingIndex(n).Lines());
    const auto ms = [&](const std::string& options) {
        return MedianSeconds(program + options + count + " | wc -c >/dev/null") * 1e3;
    };
    std::printf("\n| N = %d, line K = %s into `\\| wc -c`, ms | `--from K` | `--line K` | "
                "`--count K` (from the start) |\n|---|---|---|---|\n",
                n, last.c_str());
    std::printf("| one process | %.1f | %.1f | %.1f |\n", ms(" --from " + last),
                ms(" --line " + last), ms(" --count " + last));
}
