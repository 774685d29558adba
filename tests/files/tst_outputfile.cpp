/*
 * Exercises saving a file through WriteWholeFile() and through OutputFile directly, then checks
 * what the target holds, which names its folder has and, where it matters, whether the inode
 * changed. A test gets a fresh folder from the fixture, and tables of cases run one test body with
 * different rows. Saves that must run as a normal user or under a size limit run in a child
 * process, whose exit status carries the verdict back, because an expectation that failed there
 * would be lost to the parent. SetInjectedFaults(nullptr) ends the injected faults, in the test
 * itself or at the latest in TearDown().
 */
#include "files/FileContent.h"
#include "files/OutputFile.h"
#include "files/SignalCleanup.h"
#include "files/WholeFileWrite.h"
#include "tests/support/FaultShim.h"
#include "tests/support/NormalUser.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace combinations;

namespace fs = std::filesystem;

namespace {

// The type is 64 bits wide, so products such as 100 * Megabyte are computed in 64 bits too.
constexpr std::uint64_t Megabyte = std::uint64_t{1} << 20;

// Bytes that show a piece written twice, skipped or out of place.
std::string Pattern(std::uint64_t size)
{
    std::string bytes(size, '\0');
    // 131 is odd, so i * 131 takes 256 different low bytes in 256 steps, and i / 4096 shifts the
    // sequence by one from one 4 KiB block to the next. Byte 0 is 0, byte 1 is 131 and byte 4096
    // is 1, as 4096 * 131 leaves 0 in the low byte; neighbouring blocks therefore differ.
    for (std::uint64_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    return bytes;
}

// Uses lstat(), so for a symbolic link the answer is about the link and not its target. Tests
// compare st_ino from before and after a save: a file rewritten in place keeps its inode, while
// one replaced by a new file does not.
struct stat StatOf(const fs::path& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// Gives a test its own empty folder, named after the test, and removes it afterwards. Derived
// fixtures that override SetUp() must call this one first, since m_dir is set here.
class OutputFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TestFolderPath("combinations-files-test",
                               testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed leaves its folder behind, and old files in it would upset the
        // comparisons with Entries().
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Sets mode 0755 whatever the umask is: other users may enter and list the folder but not
        // create or rename in it. When the tests run as root, this is what closes the folder to
        // the normal user in the in-place tests.
        fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body before its own reset, so the faults are cleared
        // here as well, ahead of the clean-up below.
        SetInjectedFaults(nullptr);
        // InPlaceTest may leave the folder at 0555, where its owner can remove nothing, so the
        // write permission has to come back before remove_all().
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }

    // Compared with a complete list of names, so that a temporary file left behind fails a test
    // just as a missing target does.
    std::vector<std::string> Entries() const { return FolderEntries(m_dir); }

    fs::path m_dir;
};

// The bytes are a view. A temporary string passed by a caller lives until this call returns, by
// which time the save has succeeded or failed.
Result<> Save(const fs::path& path, std::string_view bytes, const WriteOptions& options = {})
{
    return WriteWholeFile(path.string(), BytesContent(bytes), options);
}

struct ContentCase {
    const char* name;
    std::uint64_t oldSize; // 0: no file before
    std::uint64_t size;
    unsigned threads; // 0: the unit's choice
};

// GoogleTest finds this overload by the argument's type and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ContentCase& row, std::ostream* out)
{
    *out << row.name;
}

class WritesContent : public OutputFileTest, public testing::WithParamInterface<ContentCase> {};

TEST_P(WritesContent, ExactlyAndLeavesOnlyTheFile)
{
    const fs::path file = m_dir / "listing.txt";
    if (GetParam().oldSize != 0)
        WriteAll(file, std::string(GetParam().oldSize, 'o'));
    const std::string bytes = Pattern(GetParam().size);
    WriteOptions options;
    options.threads = GetParam().threads;
    std::uint64_t reported = 0;
    // Progress may repeat a figure but must not go back, even with several threads writing. The
    // last figure has to be the full size; for an empty file the initial 0 satisfies that without
    // a single report.
    options.progress = [&](std::uint64_t done) {
        EXPECT_GE(done, reported);
        reported = done;
    };
    ASSERT_TRUE(Save(file, bytes, options));
    EXPECT_TRUE(ReadAll(file) == bytes);
    EXPECT_EQ(reported, bytes.size());
    EXPECT_EQ(Entries(), std::vector<std::string>{"listing.txt"});
}

// The last argument turns a row's name into the test's name, so names must be unique within a
// table and use just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WritesContent,
    testing::Values(ContentCase{"new_empty_file", 0, 0, 0},
                    ContentCase{"empty_over_a_file", 5000, 0, 0},
                    ContentCase{"shorter_over_a_longer_file", 5000, 13, 0},
                    ContentCase{"several_chunks_one_thread", 3, 17 * Megabyte + 3, 1},
                    ContentCase{"several_chunks_three_threads", 3, 41 * Megabyte + 5, 3},
                    ContentCase{"large_file_threads_chosen", 3, 80 * Megabyte + 1, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// With std::nullopt as the size, OutputFile cannot know the length in advance, and the caller
// feeds it with Write() and ends with Commit().
TEST_F(OutputFileTest, WritesPiecesInTurnWithoutAKnownSize)
{
    const fs::path file = m_dir / "listing.txt";
    WriteAll(file, "old");
    const std::string bytes = Pattern(70 * Megabyte + 7);
    OutputFile out;
    ASSERT_TRUE(out.Open(file.string(), std::nullopt));
    // A piece is one byte longer than 3 MiB, so its start drifts away from round offsets. The 70
    // MiB + 7 bytes take 24 pieces; substr() cuts the last one to the 1 MiB - 16 bytes that
    // remain.
    for (std::uint64_t at = 0; at < bytes.size(); at += 3 * Megabyte + 1)
        ASSERT_TRUE(out.Write(std::string_view(bytes).substr(at, 3 * Megabyte + 1)));
    EXPECT_EQ(ReadAll(file), "old"); // until the commit
    ASSERT_TRUE(out.Commit());
    EXPECT_TRUE(ReadAll(file) == bytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{"listing.txt"});
}

// A row expects either an errno value, whose system text is then the message, or error 0 with a
// reason of the program's own.
struct Refusal {
    const char* name;
    int error;
    const char* reason = nullptr; // the system's for `error` without one
};

void PrintTo(const Refusal& row, std::ostream* out)
{
    *out << row.name;
}

class Refuses : public OutputFileTest, public testing::WithParamInterface<Refusal> {
protected:
    // The destructor closes the pipe even when an ASSERT ended the test early; -1 marks an end
    // that was not opened.
    ~Refuses() override
    {
        for (int fd : m_pipe) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    int m_pipe[2] = {-1, -1};
};

TEST_P(Refuses, BeforeWritingAndChangesNothing)
{
    // The row's name selects the set-up below. A new row without a branch here would leave the
    // target as a plain absent name, which a save can create.
    const std::string name = GetParam().name;
    fs::path target = m_dir / "target";
    if (name == "empty_name") {
        target.clear();
    } else if (name == "missing_folder") {
        target = m_dir / "absent" / "target";
    } else if (name == "directory") {
        fs::create_directory(target);
    } else if (name == "fifo_without_reader") {
        // Opening a FIFO for writing normally waits until a reader comes, so a save that simply
        // opened its target would hang here instead of being refused.
        ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
    } else if (name == "link_to_a_fifo") {
        ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0644), 0);
        // The link's text is relative, so it resolves in the folder that holds the link.
        fs::create_symlink("fifo", target);
    } else if (name == "socket") {
        // bind() creates the name in the folder, and closing the descriptor does not remove it, so
        // the save meets a socket file that nobody serves.
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", target.c_str());
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(s);
    } else if (name == "standard_output_as_a_pipe") {
        // What /dev/stdout leads to when the output is piped.
        ASSERT_EQ(::pipe(m_pipe), 0);
        // Both ends stay open until the destructor runs, so this name still leads to the pipe
        // during the save.
        target = "/proc/self/fd/" + std::to_string(m_pipe[1]);
    } else if (name == "link_loop") {
        // The link points at its own name, so following it cannot end and the system reports
        // ELOOP.
        fs::create_symlink("target", target);
    }
    // Taken after the set-up, so the list includes the FIFO, link, socket or folder made above,
    // and these must survive the refusal too.
    const std::vector<std::string> before = Entries();

    const Result<> saved = Save(target, "new content");

    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.Error().stage, Stage::Open);
    EXPECT_EQ(saved.Error().error, GetParam().error) << saved.Error().Message();
    EXPECT_EQ(saved.Error().Message(),
              GetParam().reason != nullptr ? GetParam().reason : std::strerror(GetParam().error));
    EXPECT_EQ(Entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Refuses,
    testing::Values(Refusal{"empty_name", ENOENT}, Refusal{"missing_folder", ENOENT},
                    Refusal{"directory", EISDIR},
                    Refusal{"fifo_without_reader", 0, NotRegularFileReason},
                    Refusal{"link_to_a_fifo", 0, NotRegularFileReason},
                    Refusal{"socket", 0, NotRegularFileReason},
                    Refusal{"standard_output_as_a_pipe", 0, NotRegularFileReason},
                    Refusal{"link_loop", ELOOP}),
    [](const auto& row) { return std::string(row.param.name); });

// A file the process has open (the shell's redirection of its output, say) is refused as a
// target however its name is spelt: replacing it would take it from under that descriptor.
struct Spelling {
    const char* name;
    const char* path; // {fd}, {pid}, {tid} and {file} stand for this test's own
    bool fromDev;     // relative to /dev
};

void PrintTo(const Spelling& row, std::ostream* out)
{
    *out << row.name;
}

class OpenHereName : public OutputFileTest, public testing::WithParamInterface<Spelling> {};

TEST_P(OpenHereName, IsRefusedHoweverItIsSpelt)
{
    const fs::path file = m_dir / "log.txt";
    WriteAll(file, "before\n");
    // The descriptor has to stay open until Save() has returned, since being open in this process
    // is the very reason for the refusal.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const ino_t inode = StatOf(file).st_ino;
    std::string path = GetParam().path;
    // Replaces the first occurrence of a token, which is enough as no row repeats one. With
    // process 123 and descriptor 5, "/proc/{pid}/fd/{fd}" becomes "/proc/123/fd/5".
    for (const auto& [token, value] :
         {std::pair<std::string, std::string>{"{fd}", std::to_string(fd)},
          {"{pid}", std::to_string(::getpid())},
          {"{tid}", std::to_string(::gettid())},
          {"{file}", file.string()}}) {
        if (const std::size_t at = path.find(token); at != std::string::npos)
            path.replace(at, token.size(), value);
    }
    // The working directory belongs to the whole process, so it is remembered here and put back
    // right after the save, before an ASSERT can leave the test. From /dev, the relative "fd/5"
    // means /dev/fd/5.
    const fs::path folder = fs::current_path();
    if (GetParam().fromDev)
        fs::current_path("/dev");
    const Result<> saved = Save(path, "new content");
    fs::current_path(folder);
    ::close(fd);

    ASSERT_FALSE(saved) << path;
    EXPECT_EQ(saved.Error().stage, Stage::Open);
    EXPECT_EQ(saved.Error().Message(), OpenHereReason);
    EXPECT_EQ(ReadAll(file), "before\n");
    // The same content could also be found in a copy put in the file's place; the inode shows that
    // the file behind the descriptor kept its name.
    EXPECT_EQ(StatOf(file).st_ino, inode);
    EXPECT_EQ(Entries(), std::vector<std::string>{"log.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, OpenHereName,
    testing::Values(Spelling{"dev_fd", "/dev/fd/{fd}", false},
                    Spelling{"proc_self_fd", "/proc/self/fd/{fd}", false},
                    Spelling{"double_slash", "//proc/self/fd/{fd}", false},
                    Spelling{"dot_component", "/proc/./self/fd/{fd}", false},
                    Spelling{"dot_dot_component", "/dev/../dev/fd/{fd}", false},
                    Spelling{"task_of_a_thread", "/proc/self/task/{tid}/fd/{fd}", false},
                    Spelling{"process_id", "/proc/{pid}/fd/{fd}", false},
                    Spelling{"relative_from_dev", "fd/{fd}", true},
                    Spelling{"the_file_s_own_name", "{file}", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OutputFileTest, WritesThroughLinksToTheirTarget)
{
    fs::create_directory(m_dir / "real");
    WriteAll(m_dir / "real" / "file", "old");
    fs::create_symlink("real/file", m_dir / "first");
    fs::create_symlink(m_dir / "first", m_dir / "second"); // absolute, to a link
    // The target does not exist yet. The save has to create real/new, resolved from the link's
    // folder, and not put a regular file where the link is.
    fs::create_symlink("real/new", m_dir / "dangling");

    ASSERT_TRUE(Save(m_dir / "second", "through two links"));
    ASSERT_TRUE(Save(m_dir / "dangling", "made where it points"));

    EXPECT_TRUE(fs::is_symlink(m_dir / "first"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "second"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "dangling"));
    EXPECT_EQ(ReadAll(m_dir / "real" / "file"), "through two links");
    EXPECT_EQ(ReadAll(m_dir / "real" / "new"), "made where it points");
}

TEST_F(OutputFileTest, NamesOfTheLongestLengthsWork)
{
    // The round with "tmpfile" is the one that other tables here describe as using a named
    // temporary file.
    for (const char* faults : {"", "tmpfile"}) {
        SetInjectedFaults(faults);
        // 255 bytes is the longest file name that the usual Linux file systems take. A temporary
        // name built by adding characters to the target's would go past it, so these lengths show
        // that the save manages without one.
        for (std::size_t length : {std::size_t{249}, std::size_t{254}, std::size_t{255}}) {
            const fs::path file = m_dir / std::string(length, 'n');
            WriteAll(file, "old");
            EXPECT_TRUE(Save(file, "new")) << length << " with faults '" << faults << "'";
            EXPECT_EQ(ReadAll(file), "new");
            fs::remove(file);
        }
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    const fs::path file = m_dir / "kept";
    WriteAll(file, "old");
    // Writable by the owner, or this run could not write it unless it is root.
    const mode_t kept = normal_user::IsRoot() ? 0444 : 0604;
    ASSERT_EQ(::chmod(file.c_str(), kept), 0);
    ASSERT_TRUE(Save(file, "new"));
    EXPECT_EQ(StatOf(file).st_mode & 07777, kept);

    // The umask is shared by the whole process, so it is restored before the ASSERT that could end
    // the test.
    const mode_t mask = ::umask(027);
    const Result<> created = Save(m_dir / "new", "new");
    ::umask(mask);
    ASSERT_TRUE(created);
    // A new file asks for 0666, and the umask 027 takes away group write and everything for
    // others: 0666 & ~0027 = 0640.
    EXPECT_EQ(StatOf(m_dir / "new").st_mode & 07777, 0640U);
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (!normal_user::IsRoot())
        GTEST_SKIP() << "only root may save a file that another user owns";
    const fs::path file = m_dir / "theirs";
    WriteAll(file, "old");
    ASSERT_EQ(::chown(file.c_str(), normal_user::Nobody, normal_user::Nobody), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(Save(file, "new"));
    const struct stat info = StatOf(file);
    // Root does the saving, so a replacement would belong to root unless the owner and group were
    // set to those of the old file.
    EXPECT_EQ(info.st_uid, normal_user::Nobody);
    EXPECT_EQ(info.st_gid, normal_user::Nobody);
    EXPECT_EQ(info.st_mode & 07777, 0600U);
}

TEST_F(OutputFileTest, AFileTheUserMayNotWriteIsRefused)
{
    const fs::path file = m_dir / "read-only";
    WriteAll(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    // With write permission on the folder, a rename over the file would succeed, so the refusal
    // has to come from the file's own mode.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0); // the folder is the user's to write
    const int status = normal_user::Run([&] {
        const Result<> saved = Save(file, "new");
        return !saved && saved.Error().stage == Stage::Open && saved.Error().error == EACCES ? 0
                                                                                             : 1;
    });
    ASSERT_NE(status, -1) << "could not run as a normal user";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"read-only"});
}

// A folder the user may not write, holding a file the user may.
class InPlaceTest : public OutputFileTest {
protected:
    // The order matters: the file is created, given to the normal user and given its mode while
    // the folder is still open, and the folder is closed last. Nobody can then put a new file
    // beside the old one, which leaves rewriting it in place.
    void SetUp() override
    {
        OutputFileTest::SetUp();
        m_file = m_dir / "shared";
        WriteAll(m_file, std::string(3000, 'o'));
        ASSERT_TRUE(normal_user::Own(m_file.c_str()));
        ASSERT_EQ(::chmod(m_file.c_str(), 0640), 0);
        m_inode = StatOf(m_file).st_ino;
        // Root's folder is closed to the child running as nobody; another user closes it.
        if (!normal_user::IsRoot()) {
            ASSERT_EQ(::chmod(m_dir.c_str(), 0555), 0);
        }
    }

    fs::path m_file;
    ino_t m_inode = 0;
};

TEST_F(InPlaceTest, RewritesTheFileItself)
{
    const std::string bytes = Pattern(41 * Megabyte + 9);
    const int status = normal_user::Run([&] {
        // In place the old content goes with the first byte: no cancel from then on.
        WriteCancel cancel;
        WriteOptions options;
        options.cancel = &cancel;
        // The && order matters: the cancel is tried after the save has succeeded, and it must be
        // refused.
        return Save(m_file, bytes, options) && cancel.Committed() && !cancel.Cancel() ? 0 : 1;
    });
    ASSERT_NE(status, -1) << "could not run as a normal user";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadAll(m_file) == bytes);
    EXPECT_EQ(StatOf(m_file).st_ino, m_inode);
    EXPECT_EQ(StatOf(m_file).st_mode & 07777, 0640U);
    EXPECT_EQ(Entries(), std::vector<std::string>{"shared"});
}

TEST_F(InPlaceTest, ADiskWithoutRoomLeavesTheOldContent)
{
    const int status = normal_user::Run([&] {
        // Set inside the child, so the fault does not reach the parent's own file access.
        SetInjectedFaults("fallocate");
        const Result<> saved = Save(m_file, std::string(5000, 'n'));
        return !saved && saved.Error().stage == Stage::Reserve && saved.Error().error == ENOSPC ? 0
                                                                                                : 1;
    });
    ASSERT_NE(status, -1) << "could not run as a normal user";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(m_file), std::string(3000, 'o'));
}

TEST_F(InPlaceTest, AFailedRewriteGivesBackTheSpaceItReserved)
{
    const int status = normal_user::Run([&] {
        SetInjectedFaults("write");
        const Result<> saved = Save(m_file, Pattern(41 * Megabyte));
        return !saved && saved.Error().stage == Stage::Write ? 0 : 1;
    });
    ASSERT_NE(status, -1) << "could not run as a normal user";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(m_file), std::string(3000, 'o'));
    // Space reserved past the end of a file does not show in its size or content, so the allocated
    // blocks are checked. st_blocks counts units of 512 bytes; the bound of 1 MiB is far above
    // what 3000 bytes take and far below the 41 MiB reserved.
    EXPECT_LT(StatOf(m_file).st_blocks * 512, 1 << 20);
}

// Two programs rewriting one file in place: the second is refused at once while the first
// holds it open, and may rewrite it once the first has ended.
TEST_F(InPlaceTest, ASecondRewriteIsRefusedBeforeAByteWhileTheFirstGoesOn)
{
    const std::string bytes = Pattern(3 * Megabyte);
    // Both programs open with the same known size, so they differ in nothing but their timing.
    const auto open = [&](OutputFile& file) { return file.Open(m_file.string(), bytes.size()); };
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    // The child ends by _exit(), so it does not go on into the rest of the test, nor run the
    // parent's exit handlers or flush its copied buffers.
    if (first == 0) {
        ::_exit(normal_user::Run([&] {
            OutputFile file;
            // A save that would replace the file also counts as not started, because this test is
            // about two rewrites in place.
            const char opened = !open(file) || !file.InPlace() ? 'n' : 'y';
            char next = 0;
            // The answer goes out while the file is open, and the read then holds it open until
            // the parent has tried the second rewrite. After an 'n' the child leaves without
            // waiting.
            if (::write(ready[1], &opened, 1) != 1 || opened != 'y' || ::read(go[0], &next, 1) != 1)
                return 1;
            return !file.Write(bytes) || !file.Commit() ? 2 : 0;
        }));
    }
    char opened = 0;
    ASSERT_EQ(::read(ready[0], &opened, 1), 1);
    const int second = normal_user::Run([&] {
        OutputFile file;
        const Result<> refused = open(file);
        // The old content must still be readable at this point: the first program has opened the
        // file for its rewrite but has not written yet.
        return !refused && refused.Error().stage == Stage::Open &&
                       refused.Error().Message() == BeingRewrittenReason &&
                       ReadAll(m_file) == std::string(3000, 'o')
                   ? 0
                   : 1;
    });
    // The parent still holds a read end of this pipe, so the write raises no SIGPIPE even if the
    // first program has already gone.
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    // Runs after waitpid(), when the first program has surely ended. The file is opened and
    // dropped without a write or commit, and the content check below shows that this leaves the
    // new bytes untouched.
    const int third = normal_user::Run([&] {
        OutputFile file;
        return open(file) ? 0 : 1;
    });

    // The checks wait until the first program has been reaped and the pipes are closed, so a
    // failure here leaves no process behind.
    EXPECT_EQ(opened, 'y') << "the first rewrite could not start";
    EXPECT_EQ(second, 0) << "the second rewrite was not refused at once";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first rewrite failed";
    EXPECT_EQ(third, 0) << "the file stayed locked";
    EXPECT_TRUE(ReadAll(m_file) == bytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{"shared"});
}

// Beyond the file size limit (ulimit -f) a known size is refused before the first byte, and
// a write past it fails as any write does instead of ending the process by SIGXFSZ.
struct LimitCase {
    const char* name;
    bool knownSize;
    const char* faults;
};

void PrintTo(const LimitCase& row, std::ostream* out)
{
    *out << row.name;
}

class AFileSizeLimit : public OutputFileTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(AFileSizeLimit, FailsTheWriteAndKeepsTheOldFile)
{
    const fs::path file = m_dir / "listing.txt";
    WriteAll(file, "the old listing");
    const std::string bytes = Pattern(3 * Megabyte);
    // The lowered limit holds for a whole process, so it is set in a child; the parent and later
    // tests write files well beyond 1 MiB.
    const int status = normal_user::InChild([&] {
        InstallSignalCleanup();
        // Lowers the soft limit to 1 MiB, a third of what is to be written. The status 100 tells a
        // failed set-up from a wrong result, which gives 1.
        const rlimit limit{Megabyte, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 100;
        SetInjectedFaults(GetParam().faults);
        OutputFile out;
        const auto size = GetParam().knownSize ? std::optional(bytes.size()) : std::nullopt;
        Result<> written = out.Open(file.string(), size);
        if (!GetParam().knownSize && written)
            written = out.Write(bytes);
        // With a known size, Open() itself must fail at the reservation. Without one, Open() has
        // to succeed and the write fails; an Open() that failed there would carry another stage
        // and give 1.
        const Stage stage = GetParam().knownSize ? Stage::Reserve : Stage::Write;
        return !written && written.Error().stage == stage && written.Error().error == EFBIG ? 0 : 1;
    });
    ASSERT_NE(status, -1) << "the process did not end by itself (SIGXFSZ?)";
    EXPECT_EQ(status, 0) << "not refused with EFBIG";
    EXPECT_EQ(ReadAll(file), "the old listing");
    EXPECT_EQ(Entries(), std::vector<std::string>{"listing.txt"});
}

INSTANTIATE_TEST_SUITE_P(Sizes, AFileSizeLimit,
                         testing::Values(LimitCase{"known_size", true, ""},
                                         LimitCase{"known_size_named_temporary", true, "tmpfile"},
                                         LimitCase{"unknown_size", false, ""},
                                         LimitCase{"unknown_size_named_temporary", false,
                                                   "tmpfile"}),
                         [](const auto& row) { return std::string(row.param.name); });

struct Fault {
    const char* name;
    const char* faults;
    Stage stage;
    int error;
};

void PrintTo(const Fault& row, std::ostream* out)
{
    *out << row.name;
}

class AFault : public OutputFileTest, public testing::WithParamInterface<Fault> {};

// Runs one save for a row, which names the faults to inject and the stage and errno value they
// must surface as.
TEST_P(AFault, KeepsTheOldFileAndLeavesNothingBehind)
{
    const fs::path file = m_dir / "listing.txt";
    WriteAll(file, "the old listing");
    SetInjectedFaults(GetParam().faults);
    const Result<> saved = Save(file, Pattern(3 * Megabyte));
    SetInjectedFaults(nullptr);
    // The stage and the system's reason come through to the message.
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.Error().stage, GetParam().stage);
    EXPECT_EQ(saved.Error().error, GetParam().error);
    EXPECT_EQ(saved.Error().Message(), std::strerror(GetParam().error));
    EXPECT_EQ(ReadAll(file), "the old listing");
    EXPECT_EQ(Entries(), std::vector<std::string>{"listing.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Injected, AFault,
    testing::Values(Fault{"failed_sync", "fdatasync", Stage::Sync, EIO},
                    Fault{"failed_sync_named_temporary", "fdatasync,tmpfile", Stage::Sync, EIO},
                    Fault{"full_disk_on_write", "write", Stage::Write, ENOSPC},
                    Fault{"full_disk_on_write_named_temporary", "write,tmpfile", Stage::Write,
                          ENOSPC},
                    Fault{"no_room_to_reserve", "fallocate", Stage::Reserve, ENOSPC}),
    [](const auto& row) { return std::string(row.param.name); });

// A cancel is truthful at every stage: before the commit it keeps the old file and leaves
// nothing behind; from the commit on (the final sync and the replace) it is refused and the
// save ends as it would have.
struct CancelCase {
    const char* name;
    std::uint64_t cancelAt; // bytes written when the cancel comes; UINT64_MAX: during the sync
    bool cancelled;
};

void PrintTo(const CancelCase& row, std::ostream* out)
{
    *out << row.name;
}

class ACancel : public OutputFileTest, public testing::WithParamInterface<CancelCase> {};

// The first two rows cancel from the progress callback; the third cancels from a second thread
// once the commit has begun.
TEST_P(ACancel, IsTruthfulAtEveryStage)
{
    const fs::path file = m_dir / "listing.txt";
    WriteAll(file, "the old listing");
    const std::string bytes = Pattern(100 * Megabyte);
    WriteCancel cancel;
    WriteOptions options;
    options.cancel = &cancel;
    // Atomic because the second thread sets it while the save runs on this one.
    std::atomic<bool> refused{false};
    options.progress = [&](std::uint64_t done) {
        // At 100 MiB the condition first holds when the last byte is reported, which is still
        // before the commit, so that cancel must succeed. With UINT64_MAX it stays false, and the
        // cancel is left to the thread below.
        if (done >= GetParam().cancelAt && !cancel.Cancel())
            refused = true;
    };
    std::thread late;
    if (GetParam().cancelAt == UINT64_MAX) {
        SetInjectedFaults("slowsync");
        late = std::thread([&] {
            // Waits for the commit to begin, so the cancel cannot come too early and be granted.
            while (!cancel.Committed())
                std::this_thread::yield();
            refused = !cancel.Cancel();
        });
    }
    const Result<> saved = Save(file, bytes, options);
    // Joined before the results are checked: the thread uses cancel and refused, and destroying a
    // std::thread that is still joinable would end the process.
    if (late.joinable())
        late.join();
    SetInjectedFaults(nullptr);
    if (GetParam().cancelled) {
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.Error().stage, Stage::Cancel);
        EXPECT_EQ(saved.Error().Message(), "cancelled");
        EXPECT_EQ(ReadAll(file), "the old listing");
    } else {
        EXPECT_TRUE(saved) << saved.Error().Message();
        EXPECT_TRUE(refused);
        EXPECT_TRUE(ReadAll(file) == bytes);
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"listing.txt"});
}

INSTANTIATE_TEST_SUITE_P(Stages, ACancel,
                         testing::Values(CancelCase{"while_writing", 20 * Megabyte, true},
                                         CancelCase{"with_every_byte_written", 100 * Megabyte,
                                                    true},
                                         CancelCase{"during_the_final_sync", UINT64_MAX, false}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
