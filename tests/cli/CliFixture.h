#pragma once

// What the companion's tests share: a folder of its own for each test, and the listing the
// companion must write.
#include "cli/Cli.h"
#include "reference/Reference.h"
#include "tests/support/FaultShim.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NormalUser.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace combinations {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class CliTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        m_dir = TestFolderPath("combinations-cli-test",
                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        SetInjectedFaults(nullptr);
        fs::remove_all(m_dir);
    }

    // Runs the companion with standard output going to a memory file; returns the status.
    int Run(const std::vector<std::string>& args)
    {
        const int fd = ::memfd_create("out", 0);
        std::ostringstream err;
        const int status = RunCli(args, fd, err);
        m_err = err.str();
        const off_t size = ::lseek(fd, 0, SEEK_END);
        m_out.assign(static_cast<std::size_t>(size), '\0');
        if (size > 0 && ::pread(fd, m_out.data(), m_out.size(), 0) != size)
            ADD_FAILURE() << "could not read the output back";
        ::close(fd);
        return status;
    }

    std::vector<std::string> Entries() const { return FolderEntries(m_dir); }

    fs::path m_dir;
    std::string m_out;
    std::string m_err;
};

inline std::string ListingText(int n)
{
    std::string text;
    for (const std::string& line : ReferenceLines(n))
        text += line + "\r\n";
    return text;
}

// Checks that `out` is the listing for n followed by a report line, and returns the listing.
inline ::testing::AssertionResult IsRunOutput(const std::string& out, int n)
{
    const std::string listing = ListingText(n);
    if (out.compare(0, listing.size(), listing) != 0)
        return ::testing::AssertionFailure() << "the lines differ";
    static const std::regex report(ReportPrefix + "\\d+:\\d+:\\d+\\.\\d+\r\n");
    if (!std::regex_match(out.substr(listing.size()), report))
        return ::testing::AssertionFailure() << "bad report line: " << out.substr(listing.size());
    return ::testing::AssertionSuccess();
}

#ifdef COMBINATIONS_CLI
// Runs the real program as a fresh process: `prepare` runs in the child before the program
// starts (limits, descriptors; false ends it with status 100), and the program's standard
// error comes back in `err`. Returns the wait status.
inline int RunProgram(const std::vector<std::string>& args, const std::function<bool()>& prepare,
                      std::string& err)
{
    int errPipe[2];
    if (::pipe(errPipe) != 0)
        return -1;
    std::vector<const char*> argv{COMBINATIONS_CLI};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (!prepare() || ::dup2(errPipe[1], STDERR_FILENO) < 0)
            ::_exit(100);
        ::execv(COMBINATIONS_CLI, const_cast<char* const*>(argv.data()));
        ::_exit(101);
    }
    ::close(errPipe[1]);
    err.clear();
    char buffer[256];
    for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, static_cast<std::size_t>(n));
    ::close(errPipe[0]);
    int status = 0;
    return ::waitpid(child, &status, 0) == child ? status : -1;
}
#endif

} // namespace combinations
