#include "base/Cores.h"
#include "files/SignalCleanup.h"
#include "tests/cli/CliFixture.h"
#include "tests/support/NoNewThreads.h"
#include "tests/support/Sanitizers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace combinations;

struct BadArguments {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

class CliRefuses : public CliTest, public testing::WithParamInterface<BadArguments> {};

TEST_P(CliRefuses, WithAReasonAHintStatusTwoAndNothingWritten)
{
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        if (arg == "FILE")
            arg = (m_dir / "out.txt").string();
    }
    EXPECT_EQ(Run(args), ExitUsage);
    EXPECT_EQ(m_out, "");
    EXPECT_TRUE(Entries().empty());
    // The reason on one line, then a hint, as GNU tools give them.
    const std::size_t end = m_err.find('\n');
    ASSERT_NE(end, std::string::npos) << m_err;
    EXPECT_TRUE(m_err.starts_with("combinations-cli: ")) << m_err;
    EXPECT_NE(m_err.substr(0, end).find(GetParam().says), std::string::npos) << m_err;
    EXPECT_EQ(m_err.substr(end + 1), "Try 'combinations-cli --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliRefuses,
    testing::Values(
        BadArguments{"no_count", {}, "missing count"},
        BadArguments{"only_an_output", {"-o", "FILE"}, "missing count"},
        BadArguments{"letters", {"abc", "-o", "FILE"}, "'abc' is not a count"},
        BadArguments{"empty", {""}, "'' is not a count"},
        BadArguments{"trailing_space", {"12 "}, "is not a count"},
        BadArguments{"lone_sign", {"-"}, "is not a count"},
        BadArguments{"lone_prefix", {"0x"}, "is not a count"},
        BadArguments{"signed_hex", {"--", "-$5"}, "is not a count"},
        BadArguments{"out_of_range", {"2147483648"}, "is not a count"},
        BadArguments{"above_the_largest_count", {"1000001", "-o", "FILE"}, "largest count"},
        BadArguments{"largest_int", {"$7FFFFFFF"}, "largest count"},
        BadArguments{"two_counts", {"3", "4"}, "unexpected argument '4'"},
        BadArguments{"negative_count_before_the_end_of_options", {"-5"}, "invalid option -- '5'"},
        BadArguments{
            "unknown_option", {"3", "--bogus", "-o", "FILE"}, "unrecognized option '--bogus'"},
        BadArguments{"unknown_option_before_help", {"-x", "--help"}, "invalid option -- 'x'"},
        BadArguments{"output_without_file", {"3", "-o"}, "option requires an argument -- 'o'"},
        BadArguments{"long_output_without_file",
                     {"3", "--output"},
                     "option '--output' requires an argument"},
        BadArguments{"empty_output_name", {"20", "-o", ""}, "file name is empty"},
        BadArguments{"two_outputs", {"3", "-o", "FILE", "--output", "FILE"}, "more than one"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CliTest, WritesTheListingWithCrLfToStandardOutput)
{
    EXPECT_EQ(Run({"3"}), ExitOk);
    EXPECT_TRUE(IsRunOutput(m_out, 3));
    EXPECT_EQ(m_out.substr(0, 25), "(abc)\r\n((ab)c)\r\n(a(bc))\r\n");
    EXPECT_EQ(m_err, "");

    EXPECT_EQ(Run({" $5"}), ExitOk);
    EXPECT_TRUE(IsRunOutput(m_out, 5));

    EXPECT_EQ(Run({"--", "-7"}), ExitOk);
    EXPECT_TRUE(IsRunOutput(m_out, 0)); // the report line alone
}

TEST_F(CliTest, WritesTheSameBytesToAFileAndReplacesAnOldOne)
{
    const fs::path file = m_dir / "listing.txt";
    WriteAll(file, std::string(5000, 'o'));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Run({"12", "-o", file.string()}), ExitOk);
    EXPECT_EQ(m_out, "");
    EXPECT_TRUE(IsRunOutput(ReadAll(file), 12));
    EXPECT_EQ(Entries(), std::vector<std::string>{"listing.txt"});
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CliTest, ReportsAFileItCannotCreate)
{
    const fs::path file = m_dir / "missing" / "listing.txt";
    EXPECT_EQ(Run({"3", "-o", file.string()}), ExitWriteFailed);
    EXPECT_NE(m_err.find("cannot create " + file.string()), std::string::npos) << m_err;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(CliTest, EndsQuietlyAndAtOnceWhenTheReaderGoesAway)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    std::ostringstream err;
    EXPECT_EQ(RunCli({"20"}, fds[1], err), ExitPipeClosed); // 3^18 lines if it went on
    ::close(fds[1]);
    EXPECT_EQ(err.str(), "");
}

// A file size limit (ulimit -f): the real program, which sets up its own signals. A listing
// beyond it is refused before a byte is written; into a file that standard output leads to,
// the write fails at the limit and is told as a failed write, the program not being killed
// by SIGXFSZ.
class CliFileSizeLimit : public CliTest, public testing::WithParamInterface<bool> {};

TEST_P(CliFileSizeLimit, FailsAsAWriteAndKeepsTheOldFile)
{
    const bool named = GetParam();
    const fs::path file = m_dir / "listing.txt";
    const std::string old = "the old listing\r\n";
    WriteAll(file, old);
    std::vector<std::string> args{"15"};
    if (named)
        args.insert(args.end(), {"-o", file.string()});
    std::string err;
    const int status = RunProgram(
        args,
        [&] {
            const rlimit limit{1 << 20, RLIM_INFINITY};
            const int out =
                named ? ::open("/dev/null", O_WRONLY)
                      : ::open((m_dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && out >= 0 &&
                   ::dup2(out, STDOUT_FILENO) >= 0;
        },
        err);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), ExitWriteFailed);
    EXPECT_EQ(err, "combinations-cli: cannot write " +
                       (named ? file.string() : std::string("the listing")) + ": File too large\n");
    EXPECT_EQ(ReadAll(file), old);
    const std::vector<std::string> entries =
        named ? std::vector<std::string>{"listing.txt"}
              : std::vector<std::string>{"listing.txt", "stdout.txt"};
    EXPECT_EQ(Entries(), entries);
}

INSTANTIATE_TEST_SUITE_P(Outputs, CliFileSizeLimit, testing::Bool(), [](const auto& row) {
    return std::string(row.param ? "named_file" : "standard_output_to_a_file");
});

// /dev/stdout, /dev/fd/N and /proc/self/fd/N name an open descriptor: replacing the file it
// leads to would take it from under whoever opened it, a shell's redirection say.
TEST_F(CliTest, RefusesANameForAnOpenDescriptorOfARegularFile)
{
    const fs::path file = m_dir / "log.txt";
    WriteAll(file, "before\n");
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    for (const std::string& name :
         {"/dev/fd/" + std::to_string(fd), "//proc/self/fd/" + std::to_string(fd)}) {
        EXPECT_EQ(Run({"3", "-o", name}), ExitWriteFailed) << name;
        EXPECT_NE(m_err.find("open as one of the program's own descriptors"), std::string::npos)
            << m_err;
    }
    ::close(fd);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(ReadAll(file), "before\n");
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(CliTest, HelpDescribesTheCountRulesAndOptions)
{
    EXPECT_EQ(Run({"--help"}), ExitOk);
    for (const char* part :
         {"combinations-cli [OPTION]... N", "0x", "CR LF", "Windows-1251", "--output=FILE",
          "--quiet", "--version", "-- -5", "3 out of memory", "141"})
        EXPECT_NE(m_out.find(part), std::string::npos) << part;
}

TEST_F(CliTest, VersionIsTheNameAndTheProjectsVersionWhereverItStands)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"20", "-o", "x", "--version", "abc"}}) {
        EXPECT_EQ(Run(args), ExitOk);
        EXPECT_TRUE(std::regex_match(m_out, std::regex("combinations-cli \\(Combinations\\) "
                                                       "[0-9]+\\.[0-9]+\\.[0-9]+\n")))
            << m_out;
        EXPECT_EQ(m_err, "");
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(CliTest, HelpToAReaderThatWentAwayEndsAsAPipeWriterDoes)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    std::ostringstream err;
    EXPECT_EQ(RunCli({"--help"}, fds[1], err), ExitPipeClosed);
    ::close(fds[1]);
    EXPECT_EQ(err.str(), "");
}

// A failed write of the usage text or the version is a failure like any other: status 1 with
// the reason, as the usage text says.
TEST_F(CliTest, HelpOrVersionThatCannotBeWrittenIsAFailureWithItsReason)
{
    for (const char* option : {"--help", "--version"}) {
        const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        std::ostringstream err;
        EXPECT_EQ(RunCli({option}, fd, err), ExitWriteFailed) << option;
        ::close(fd);
        EXPECT_EQ(err.str(), std::string("combinations-cli: cannot write the ") +
                                 (option == std::string("--help") ? "usage text" : "version") +
                                 ": " + std::strerror(ENOSPC) + "\n");
    }
}

// Standard output handed over non-blocking (as some parents leave their pipes) and read
// slowly: the companion waits for the reader, as with a blocking pipe, for a run and a range.
TEST_F(CliTest, WaitsForANonBlockingPipe)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"12"}, {"--from", "2", "--count", "100000", "15"}}) {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
        std::string read;
        std::thread reader([&] {
            ::fcntl(fds[0], F_SETFL, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            char buffer[65536];
            for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
                read.append(buffer, static_cast<std::size_t>(n));
        });
        std::ostringstream err;
        const int status = RunCli(args, fds[1], err);
        ::close(fds[1]);
        reader.join();
        ::close(fds[0]);
        EXPECT_EQ(status, ExitOk) << err.str();
        EXPECT_EQ(err.str(), "");
        ASSERT_EQ(Run(args), ExitOk);
        if (args.size() == 1) {
            EXPECT_TRUE(IsRunOutput(read, 12));
        } else {
            EXPECT_EQ(read, m_out);
        }
    }
}

TEST_F(CliTest, WritesThroughALinkToItsTarget)
{
    WriteAll(m_dir / "target.txt", "old");
    fs::create_symlink("target.txt", m_dir / "link.txt");
    EXPECT_EQ(Run({"5", "-o", (m_dir / "link.txt").string()}), ExitOk) << m_err;
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.txt"));
    EXPECT_TRUE(IsRunOutput(ReadAll(m_dir / "target.txt"), 5));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.txt", "target.txt"}));
}

TEST_F(CliTest, WritesNamesOfTheLongestLengths)
{
    for (std::size_t length : {std::size_t{249}, std::size_t{255}}) {
        const fs::path file = m_dir / std::string(length, 'n');
        EXPECT_EQ(Run({"4", "-o", file.string()}), ExitOk) << m_err;
        EXPECT_TRUE(IsRunOutput(ReadAll(file), 4));
        fs::remove(file);
    }
}

TEST_F(CliTest, RefusesAFileTheUserMayNotWrite)
{
    const fs::path file = m_dir / "read-only.txt";
    WriteAll(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(m_dir, fs::perms::all); // the folder is the user's to write
    const int status = normal_user::Run([&] {
        std::ostringstream err;
        const int exit = RunCli({"5", "-o", file.string()}, STDOUT_FILENO, err);
        return exit == ExitWriteFailed && err.str().find("cannot create") != std::string::npos ? 0
                                                                                               : 1;
    });
    ASSERT_NE(status, -1) << "could not run as a normal user";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"read-only.txt"});
}

// A failed reservation, write or sync part way keeps the old file and leaves no temporary file;
// the message says that the file could not be written, and the system's reason.
struct Fault {
    const char* faults;
    int error;
};

void PrintTo(const Fault& row, std::ostream* out)
{
    *out << row.faults;
}

class CliFault : public CliTest, public testing::WithParamInterface<Fault> {};

TEST_P(CliFault, KeepsTheOldFileAndLeavesNothingBehind)
{
    const fs::path file = m_dir / "listing.txt";
    WriteAll(file, "old");
    SetInjectedFaults(GetParam().faults);
    EXPECT_EQ(Run({"12", "-o", file.string()}), ExitWriteFailed);
    SetInjectedFaults(nullptr);
    EXPECT_EQ(m_err, "combinations-cli: cannot write " + file.string() + ": " +
                         std::strerror(GetParam().error) + "\n");
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"listing.txt"});
}

INSTANTIATE_TEST_SUITE_P(Injected, CliFault,
                         testing::Values(Fault{"write", ENOSPC}, Fault{"fdatasync", EIO},
                                         Fault{"write,tmpfile", ENOSPC},
                                         Fault{"fdatasync,tmpfile", EIO},
                                         Fault{"fallocate", ENOSPC}),
                         [](const auto& row) {
                             std::string name = row.param.faults;
                             std::replace(name.begin(), name.end(), ',', '_');
                             return name;
                         });

// Killed part way, the companion leaves the old file as it was and nothing beside it, and ends
// by the signal itself. Where there are no unnamed temporary files, TERM, INT and HUP remove
// the named one; KILL cannot be caught, so it is tried with unnamed files only.
struct Kill {
    int signal;
    bool namedTemporary;
};

class CliKilled : public CliTest, public testing::WithParamInterface<Kill> {};

TEST_P(CliKilled, LeavesNothingBehindAndTheOldFileAsItWas)
{
    const fs::path file = m_dir / "listing.txt";
    WriteAll(file, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstallSignalCleanup();
        std::ostringstream err;
        // 185 MB at 64 MB/s: seconds of work
        SetInjectedFaults(GetParam().namedTemporary ? "slowwrite,tmpfile" : "slowwrite");
        ::_exit(RunCli({"16", "-o", file.string()}, STDOUT_FILENO, err));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (GetParam().namedTemporary) {
        EXPECT_EQ(Entries().size(), 2U) << "no named temporary file was made";
    }
    ASSERT_EQ(::kill(child, GetParam().signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << status;
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"listing.txt"});
}

INSTANTIATE_TEST_SUITE_P(Signals, CliKilled,
                         testing::Values(Kill{SIGTERM, false}, Kill{SIGHUP, false},
                                         Kill{SIGKILL, false}, Kill{SIGTERM, true},
                                         Kill{SIGINT, true}, Kill{SIGHUP, true}),
                         [](const auto& row) {
                             return std::string(sigabbrev_np(row.param.signal)) +
                                    (row.param.namedTemporary ? "_named_temporary" : "");
                         });

#if !defined(COMBINATIONS_ASAN)
// Address space just above what the process holds: the first long line does not fit.
// The real program, a fresh process whose address space is limited to a little more than it
// takes to start: a run on a million letters needs tens of megabytes it cannot have. (To
// standard output: with -o, so long a listing is refused before anything is made, since no
// file could hold it.)
TEST_F(CliTest, OutOfMemoryEndsWithAMessageAndItsOwnStatus)
{
    std::string err;
    const int status = RunProgram(
        {"1000000"},
        [] {
            const rlim_t bytes = rlim_t{40} << 20;
            const rlimit limit{bytes, bytes};
            const int devNull = ::open("/dev/null", O_WRONLY);
            return ::setrlimit(RLIMIT_AS, &limit) == 0 && devNull >= 0 &&
                   ::dup2(devNull, STDOUT_FILENO) >= 0;
        },
        err);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), ExitOutOfMemory);
    EXPECT_EQ(err, OutOfMemoryMessage);
}

#endif

TEST_F(CliTest, AListingNoFileCouldHoldIsRefusedBeforeAByteIsWritten)
{
    const fs::path file = m_dir / "listing.txt";
    WriteAll(file, "old");
    std::ostringstream err;
    EXPECT_EQ(RunCli({"1000000", "-o", file.string()}, STDOUT_FILENO, err), ExitWriteFailed);
    EXPECT_NE(err.str().find("File too large"), std::string::npos) << err.str();
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"listing.txt"});
}

// Into /dev/null every core computes; a worker that cannot start leaves its blocks to the
// others, and the companion says so in its own name while the listing is still whole.
TEST_F(CliTest, SaysSoWhenAWorkerThreadDidNotStart)
{
    if (UsableCores() < 2)
        GTEST_SKIP() << "one core: the run starts no worker";
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);
    std::ostringstream err;
    int status = 0;
    {
        const NoNewThreads guard;
        status = RunCli({"14"}, devNull, err);
    }
    ::close(devNull);
    EXPECT_EQ(status, ExitOk);
    const std::string said = err.str();
    EXPECT_EQ(said.rfind("combinations-cli: a worker thread did not start: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}
