#pragma once

// What the companion's tests share: a folder of its own for each test, and the listing the
// companion must write.
#include "Cli.h"
#include "FaultShim.h"
#include "Fixtures.h"
#include "NormalUser.h"
#include "Reference.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class CliTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        m_dir = fs::temp_directory_path() /
                ("combinations-cli-test-" + std::to_string(::getpid()) + "-" +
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
