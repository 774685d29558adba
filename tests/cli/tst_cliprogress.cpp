#include "cli/Cli.h"
#include "cli/Progress.h"
#include "index/ListingIndex.h"
#include "tests/support/FaultShim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sstream>
#include <sys/mman.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace combinations;
using cli_internal::ProgressLine;

namespace {

struct LineCase {
    const char* name;
    std::uint64_t done;
    std::uint64_t total;
    double seconds;
    const char* line;
};

void PrintTo(const LineCase& row, std::ostream* out)
{
    *out << row.name;
}

class ProgressLineReads : public testing::TestWithParam<LineCase> {};

TEST_P(ProgressLineReads, AsDdAndPvShowTheirs)
{
    EXPECT_EQ(ProgressLine(GetParam().done, GetParam().total, GetParam().seconds), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressLineReads,
    testing::Values(LineCase{"nothing_yet", 0, 1865357910, 0.0, "  0% 0 kB of 1865 MB, 0.00 GB/s"},
                    LineCase{"half_way", 932678955, 1865357910, 2.0,
                             " 50% 933 MB of 1865 MB, 0.47 GB/s, 0:00:02 left"},
                    LineCase{"tens_of_gigabytes", 1859618347, 18596183472, 1.0,
                             " 10% 1860 MB of 18.6 GB, 1.86 GB/s, 0:00:09 left"},
                    LineCase{"hours_left", 1000000, 18596183472, 1.0,
                             "  0% 1 MB of 18.6 GB, 0.00 GB/s, 5:09:55 left"},
                    LineCase{"past_the_listing_with_the_report_line", 1865357940, 1865357910, 3.0,
                             "100% 1865 MB of 1865 MB, 0.62 GB/s"}),
    [](const auto& row) { return std::string(row.param.name); });

// A run of the companion into a memory file, written at 64 MB/s, with standard error on a
// pseudo-terminal or on a pipe.
class CliProgress : public testing::Test {
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        ASSERT_EQ(::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr), 0);
        ::fcntl(m_master, F_SETFL, O_NONBLOCK);
    }
    void TearDown() override
    {
        SetInjectedFaults(nullptr);
        ::close(m_master);
        ::close(m_slave);
    }

    // Runs the companion on `args`, its standard error `errFd`; returns the status.
    int Run(const std::vector<std::string>& args, int errFd, bool slowly = true)
    {
        const int out = ::memfd_create("out", 0);
        std::ostringstream err;
        SetInjectedFaults(slowly ? "slowwrite" : nullptr);
        const int status = RunCli(args, out, err, errFd);
        SetInjectedFaults(nullptr);
        m_err = err.str();
        m_out.assign(static_cast<std::size_t>(::lseek(out, 0, SEEK_END)), '\0');
        if (::pread(out, m_out.data(), m_out.size(), 0) != static_cast<ssize_t>(m_out.size()))
            ADD_FAILURE() << "could not read the output back";
        ::close(out);
        return status;
    }

    static std::string Drain(int fd)
    {
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    }

    int m_master = -1;
    int m_slave = -1;
    std::string m_out;
    std::string m_err;
};

constexpr int Count = 15; // 58 MB: about a second at 64 MB/s

TEST_F(CliProgress, ShowsOnATerminalAndIsErasedAtTheEnd)
{
    ASSERT_EQ(Run({std::to_string(Count)}, m_slave), ExitOk);
    const std::string shown = Drain(m_master);
    EXPECT_EQ(m_err, "");
    // Redrawn in place several times, with the figures, then erased.
    EXPECT_GE(std::count(shown.begin(), shown.end(), '\r'), 3) << shown;
    EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
    EXPECT_TRUE(shown.starts_with("\r")) << shown;
    EXPECT_NE(shown.find("% "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 58 MB, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" GB/s, 0:00:0"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left\033[K\r"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << shown;

    // The listing itself is the one written without progress.
    const std::string slow = m_out;
    ASSERT_EQ(Run({std::to_string(Count)}, -1, false), ExitOk);
    const auto text = static_cast<std::size_t>(ListingIndex(Count).TextBytes());
    EXPECT_EQ(slow.size() > text ? slow.substr(0, text) : slow, m_out.substr(0, text));
}

TEST_F(CliProgress, ShowsForAnOutputFileToo)
{
    char folder[] = "/tmp/combinations-progress-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/listing.txt";
    ASSERT_EQ(Run({"-o", file, std::to_string(Count)}, m_slave), ExitOk) << m_err;
    const std::string shown = Drain(m_master);
    EXPECT_NE(shown.find(" of 58 MB, "), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << shown;
    ::unlink(file.c_str());
    ::rmdir(folder);
}

struct SilentCase {
    const char* name;
    std::vector<std::string> options;
    bool errorToTerminal;
};

void PrintTo(const SilentCase& row, std::ostream* out)
{
    *out << row.name;
}

class CliProgressSilent : public CliProgress, public testing::WithParamInterface<SilentCase> {};

TEST_P(CliProgressSilent, LeavesStandardErrorEmpty)
{
    int errPipe[2];
    ASSERT_EQ(::pipe2(errPipe, O_NONBLOCK), 0);
    std::vector<std::string> args = GetParam().options;
    args.push_back(std::to_string(Count));
    ASSERT_EQ(Run(args, GetParam().errorToTerminal ? m_slave : errPipe[1]), ExitOk);
    EXPECT_EQ(Drain(m_master), "");
    EXPECT_EQ(Drain(errPipe[0]), "");
    EXPECT_EQ(m_err, "");
    ::close(errPipe[0]);
    ::close(errPipe[1]);
}

INSTANTIATE_TEST_SUITE_P(Table, CliProgressSilent,
                         testing::Values(SilentCase{"quiet", {"-q"}, true},
                                         SilentCase{"quiet_long", {"--quiet"}, true},
                                         SilentCase{"standard_error_not_a_terminal", {}, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// With the listing going to the terminal itself, a progress line would only cut into it.
TEST_F(CliProgress, IsNotShownWhenTheListingGoesToATerminal)
{
    std::ostringstream err;
    std::string shown;
    std::atomic<bool> done{false};
    // The terminal is read slowly, 4 KiB a millisecond, so that the run lasts long enough for
    // progress to have shown: 1.7 MB take 0.4 s at least.
    std::thread reader([&] {
        for (;;) {
            char buffer[4096];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                shown.append(buffer, static_cast<std::size_t>(n));
            else if (done)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(RunCli({"-o", ::ttyname(m_slave), "12"}, -1, err, m_slave), ExitOk) << err.str();
    ::tcdrain(m_slave);
    done = true;
    reader.join();
    EXPECT_EQ(shown.find('%'), std::string::npos);
    EXPECT_NE(shown.find("(abcdefghijkl)"), std::string::npos);
    EXPECT_NE(shown.find("((((((((((ab)c)d)e)f)g)h)i)j)k)l)"), std::string::npos);
}

// A range of lines shows its progress where its size holds in 64 bits, past 2^64 bytes of the
// listing too; where the size itself passes them, a range or a run shows none rather than a
// false share.
TEST_F(CliProgress, ForARangeOnlyWhereItsSizeIsKnown)
{
    // 500000 lines of 40 letters past the 2^64th byte: about 60 MB.
    ASSERT_EQ(Run({"--from", "1350851717672000000", "--count", "500000", "40"}, m_slave), ExitOk)
        << m_err;
    std::string shown = Drain(m_master);
    EXPECT_NE(shown.find(" of " + std::to_string(m_out.size() / 1000000) + " MB, "),
              std::string::npos)
        << shown;
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << shown;

    // Every line from the second on, and the whole run, into a pipe read for a second and
    // then closed.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--from", "2", "40"}, {"40"}}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::thread reader([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            char buffer[65536];
            while (std::chrono::steady_clock::now() < until &&
                   ::read(fds[0], buffer, sizeof buffer) > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::close(fds[0]);
        });
        std::ostringstream err;
        EXPECT_EQ(RunCli(args, fds[1], err, m_slave), ExitPipeClosed) << args.size();
        reader.join();
        ::close(fds[1]);
        EXPECT_EQ(Drain(m_master), "") << args.size();
        EXPECT_EQ(err.str(), "");
    }
}

} // namespace
