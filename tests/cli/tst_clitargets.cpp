#include "cli/SinkPace.h"
#include "tests/cli/CliFixture.h"

#include <cstring>
#include <poll.h>

using namespace combinations;
using cli_internal::PipeBytes;
using cli_internal::RunOptionsFor;
using cli_internal::RunOptionsForFile;

// Outputs that are not regular files, in a folder with a FIFO, a link to it, a folder and a
// link to /dev/null.
class CliTargets : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0644), 0);
        fs::create_symlink("fifo", m_dir / "link-to-fifo");
        fs::create_directory(m_dir / "folder");
        fs::create_symlink("/dev/null", m_dir / "link-to-null");
    }
    std::string Path(const std::string& name) const
    {
        return name.starts_with('/') ? name : (m_dir / name).string();
    }
    static std::vector<std::string> AllEntries()
    {
        return {"fifo", "folder", "link-to-fifo", "link-to-null"};
    }
};

struct FailingTarget {
    const char* name;
    const char* target;
    const char* says;
};

class CliTargetFails : public CliTargets, public testing::WithParamInterface<FailingTarget> {};

// A FIFO without a reader fails at once: waiting for one would hang a script.
TEST_P(CliTargetFails, AtOnceWithTheReasonAndLeavesItAsItWas)
{
    const std::string path = Path(GetParam().target);
    EXPECT_EQ(Run({"12", "-o", path}), ExitWriteFailed);
    EXPECT_EQ(m_out, "");
    EXPECT_NE(m_err.find(path + ": " + GetParam().says), std::string::npos) << m_err;
    EXPECT_EQ(Entries(), AllEntries());
    EXPECT_TRUE(fs::is_fifo(m_dir / "fifo"));
    EXPECT_TRUE(fs::is_empty(m_dir / "folder"));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, CliTargetFails,
    testing::Values(FailingTarget{"fifo_without_a_reader", "fifo",
                                  "no process has the FIFO open for reading"},
                    FailingTarget{"link_to_a_fifo_without_a_reader", "link-to-fifo",
                                  "no process has the FIFO open for reading"},
                    FailingTarget{"folder", "folder", "Is a directory"},
                    FailingTarget{"device_that_is_full", "/dev/full", "No space left on device"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CliTargets, WritesToACharacterDeviceDirectly)
{
    for (const char* target : {"/dev/null", "link-to-null"}) {
        EXPECT_EQ(Run({"14", "-o", Path(target)}), ExitOk) << target;
        EXPECT_EQ(m_err, "");
        EXPECT_EQ(m_out, "");
    }
    EXPECT_EQ(Entries(), AllEntries());
    EXPECT_TRUE(fs::is_symlink(m_dir / "link-to-null"));
}

// Gathers what a FIFO's reader gets, from opening it (before the companion) to its end.
class FifoReader {
public:
    explicit FifoReader(const fs::path& fifo)
        : m_fd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (m_fd >= 0)
            m_thread = std::thread([this] { Gather(); });
    }
    ~FifoReader()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Opened() const { return m_fd >= 0; }
    std::string Bytes()
    {
        m_thread.join();
        return m_bytes;
    }

private:
    void Gather()
    {
        // Blocking from here on, as a reader's read() would be; the end comes when the
        // companion closes its side, after it has opened it.
        ::fcntl(m_fd, F_SETFL, 0);
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                m_bytes.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 && !m_bytes.empty())
                return;
            else if (n < 0 && errno != EINTR)
                return;
            else if (n == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // no writer yet
        }
    }

    int m_fd;
    std::thread m_thread;
    std::string m_bytes;
};

TEST_F(CliTargets, WritesToAFifoWithAReaderAsTheShellWould)
{
    for (const char* target : {"fifo", "link-to-fifo"}) {
        FifoReader reader(m_dir / "fifo");
        ASSERT_TRUE(reader.Opened());
        EXPECT_EQ(Run({"14", "-o", Path(target)}), ExitOk) << m_err;
        EXPECT_EQ(m_err, "");
        EXPECT_TRUE(IsRunOutput(reader.Bytes(), 14)) << target;
    }
    EXPECT_EQ(Entries(), AllEntries());
}

TEST_F(CliTargets, EndsQuietlyWhenTheFifosReaderGoesAway)
{
    const int reader = ::open((m_dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::thread closer([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::close(reader);
    });
    EXPECT_EQ(Run({"20", "-o", Path("fifo")}), ExitPipeClosed); // 18.6 GB if it went on
    closer.join();
    EXPECT_EQ(m_err, "");
}

// A reader that moves the pipe's pages on with splice(2), as pv and tee-like tools do, still
// holds them after the writer has seen them leave its pipe; it must get the listing's bytes
// all the same. This one gathers several MB in pipes of its own before it reads any out.
TEST_F(CliTest, AReaderThatSplicesThePagesOnGetsTheExactBytes)
{
    int listing[2];
    ASSERT_EQ(::pipe2(listing, O_CLOEXEC), 0);
    std::string gathered;
    bool failed = false;
    std::thread reader([&] {
        constexpr int Held = 8;
        int held[Held][2];
        for (auto& fds : held) {
            if (::pipe2(fds, O_CLOEXEC) != 0) {
                failed = true;
                return;
            }
            (void)::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20); // where the system allows
            ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        }
        for (bool end = false; !end && !failed;) {
            // Moves pages on until every pipe of its own is full, or the listing ends.
            for (int h = 0; h < Held && !end;) {
                pollfd ready{listing[0], POLLIN, 0};
                if (::poll(&ready, 1, -1) < 0)
                    continue;
                const ssize_t moved = ::splice(listing[0], nullptr, held[h][1], nullptr, 1 << 20,
                                               SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
                if (moved == 0)
                    end = true;
                else if (moved < 0 && errno == EAGAIN)
                    ++h; // this one is full
                else if (moved < 0) {
                    failed = true;
                    end = true;
                }
            }
            char buffer[1 << 16];
            for (auto& fds : held) {
                for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
                    gathered.append(buffer, static_cast<std::size_t>(n));
            }
        }
        for (auto& fds : held) {
            ::close(fds[0]);
            ::close(fds[1]);
        }
    });
    std::ostringstream err;
    EXPECT_EQ(RunCli({"15"}, listing[1], err), ExitOk) << err.str();
    ::close(listing[1]);
    reader.join();
    ::close(listing[0]);
    ASSERT_FALSE(failed) << std::strerror(errno);
    EXPECT_TRUE(IsRunOutput(gathered, 15));
}

// What the run into an output is matched to.
TEST(CliPace, EveryCoreOnlyForADeviceThatDiscardsAndOneThreadElse)
{
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(RunOptionsFor(null).threads, 0u);
    ::close(null);

    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    const int memory = ::memfd_create("listing", MFD_CLOEXEC);
    for (const int fd : {fds[1], full, memory}) {
        const BlockRunOptions options = RunOptionsFor(fd);
        EXPECT_EQ(options.threads, 1u) << fd;
    }
    EXPECT_EQ(RunOptionsForFile().threads, 1u);
    // Enlarged, where the system allows pipes so large.
    std::ifstream limit("/proc/sys/fs/pipe-max-size");
    int largest = 0;
    if (limit >> largest && largest >= PipeBytes) {
        EXPECT_EQ(::fcntl(fds[1], F_GETPIPE_SZ), PipeBytes);
    }
    for (const int fd : {fds[0], fds[1], full, memory})
        ::close(fd);
}
