// The output file on the file systems and folders users have: one without reservations
// (ext2, on a loop device), one that copies on write (btrfs), files and folders marked
// append-only or immutable, and a shared sticky folder like /tmp. Most need root to set up
// (mounting, chattr, another user's file), as CI has; without it those are skipped, with the
// reason. As root none is skipped: a set-up that fails there fails the test.
#include "files/FileContent.h"
#include "files/OutputFile.h"
#include "files/WholeFileWrite.h"
#include "tests/support/FaultShim.h"
#include "tests/support/NormalUser.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace combinations;

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t KiB = 1024;

std::string Pattern(std::uint64_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + static_cast<char>(i % 61));
    return bytes;
}

// Runs a shell command; returns its output on failure, empty on success.
std::string Shell(const std::string& command)
{
    const std::string full = command + " 2>&1";
    FILE* pipe = ::popen(full.c_str(), "r");
    if (pipe == nullptr)
        return "cannot run: " + command;
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    const int status = ::pclose(pipe);
    return status == 0 ? std::string() : command + ": " + (output.empty() ? "failed" : output);
}

ino_t InodeOf(const fs::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_ino;
}

class TestFolder : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TestFolderPath("combinations-fs-test",
                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

// A small file system of `kind` on a loop device, in the test's folder.
class LoopDisk : public TestFolder {
protected:
    void Mount(const std::string& kind)
    {
        const fs::path image = m_dir / "disk.img";
        m_mount = m_dir / "mnt";
        fs::create_directories(m_mount);
        // ext2: 1 KiB blocks and no blocks kept back for root, so that small sizes are exact.
        // btrfs: the smallest it makes with its usual layout.
        const bool ext2 = kind == "ext2";
        ASSERT_EQ(Shell("truncate -s " + std::string(ext2 ? "16M " : "128M ") + image.string()),
                  "");
        ASSERT_EQ(Shell(ext2 ? "mkfs.ext2 -q -F -b 1024 -m 0 " + image.string()
                             : "mkfs.btrfs -q -f " + image.string()),
                  "");
        const std::string mounted =
            Shell("mount -t " + kind + " -o loop " + image.string() + " " + m_mount.string());
        ASSERT_EQ(mounted, "") << "the test needs a loop device and " << kind << " in the kernel";
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted) {
            EXPECT_EQ(Shell("umount " + m_mount.string()), "");
        }
        TestFolder::TearDown();
    }

    // What a normal user may still take.
    std::uint64_t FreeKiB() const
    {
        struct statvfs disk {};
        ::statvfs(m_mount.c_str(), &disk);
        return disk.f_bavail * disk.f_frsize / KiB;
    }

    // Takes the free space down to `kib`, or a little above (at most `kib` / 8 more). btrfs
    // tells its free space only as it settles after a sync, so the filler is trimmed or grown
    // until the figure holds.
    void LeaveFree(std::uint64_t kib)
    {
        const std::uint64_t slack = std::max<std::uint64_t>(kib / 8, 64);
        ASSERT_GT(FreeKiB(), kib);
        const fs::path filler = m_mount / "filler";
        WriteAll(filler, "");
        for (int round = 0; round < 50; ++round) {
            ::sync();
            const std::uint64_t free = FreeKiB();
            if (free >= kib && free <= kib + slack)
                return;
            if (free > kib) {
                std::ofstream(filler, std::ios::binary | std::ios::app)
                    << std::string((free - kib) * KiB, 'f');
            } else {
                // The filler's own indirect blocks or metadata.
                const std::uint64_t trim = std::max<std::uint64_t>(kib - free, 16) * KiB;
                ASSERT_GT(fs::file_size(filler), trim);
                fs::resize_file(filler, fs::file_size(filler) - trim);
            }
        }
        FAIL() << "the free space did not settle near " << kib << " KiB: " << FreeKiB();
    }

    fs::path m_mount;
    bool m_mounted = false;
};

// Where the space cannot be reserved (ext2 has no fallocate()) the free space decides; where
// blocks are copied on write (btrfs) a rewrite in place needs room for the whole new content,
// which fallocate() alone would not see.
struct DiskCase {
    const char* name;
    const char* kind;      // the file system
    bool inPlace;          // the folder is closed to the writer, the file is not
    std::uint64_t oldKiB;  // the file before
    std::uint64_t freeKiB; // free beside it
    std::uint64_t newKiB;  // the new content
    bool fits;
};

void PrintTo(const DiskCase& row, std::ostream* out)
{
    *out << row.name;
}

class NearlyFull : public LoopDisk, public testing::WithParamInterface<DiskCase> {
protected:
    void SetUp() override
    {
        if (!normal_user::IsRoot())
            GTEST_SKIP() << "mounting " << GetParam().kind << " on a loop device needs root";
        TestFolder::SetUp();
        if (!HasFatalFailure())
            Mount(GetParam().kind);
    }
};

TEST_P(NearlyFull, DecidesByTheFreeSpaceBeforeTheFirstByte)
{
    const DiskCase& row = GetParam();
    const fs::path file = m_mount / "listing.txt";
    const std::string old = Pattern(row.oldKiB * KiB, 'a');
    const std::string bytes = Pattern(row.newKiB * KiB, 'A');
    WriteAll(file, old);
    if (row.inPlace) {
        ASSERT_TRUE(normal_user::Own(file.c_str()));
        ASSERT_EQ(::chmod(m_mount.c_str(), 0755), 0); // root's folder, closed to nobody
    }
    const std::vector<std::string> entries = FolderEntries(m_mount);
    LeaveFree(row.freeKiB);
    const std::uint64_t freeBefore = FreeKiB();

    const auto save = [&] {
        bool wrote = false;
        WriteOptions options;
        options.progress = [&](std::uint64_t) { wrote = true; };
        const Result<> saved = WriteWholeFile(file.string(), BytesContent(bytes), options);
        if (row.fits)
            return saved ? 0 : 1;
        const bool refused =
            !saved && saved.Error().stage == Stage::Reserve && saved.Error().error == ENOSPC;
        return refused && !wrote ? 0 : 2;
    };
    const int status = row.inPlace ? normal_user::Run(save) : save();

    ASSERT_NE(status, -1) << "could not run as a normal user";
    EXPECT_EQ(status, 0) << (row.fits ? "the save failed" : "not refused at once with ENOSPC")
                         << " with " << freeBefore << " KiB free";
    if (row.fits) {
        EXPECT_TRUE(ReadAll(file) == bytes);
    } else {
        EXPECT_TRUE(ReadAll(file) == old) << "the old content was touched";
        EXPECT_EQ(FreeKiB(), freeBefore);
    }
    std::vector<std::string> after = entries;
    after.push_back("filler");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(FolderEntries(m_mount), after);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, NearlyFull,
    testing::Values(
        DiskCase{"ext2_new_file_without_room", "ext2", false, 1024, 2048, 3072, false},
        DiskCase{"ext2_new_file_with_room", "ext2", false, 1024, 3072, 2048, true},
        DiskCase{"ext2_in_place_without_room", "ext2", true, 1024, 1024, 3072, false},
        DiskCase{"ext2_in_place_with_room_in_its_own_blocks", "ext2", true, 2048, 1536, 3072, true},
        // Room for the growth, which fallocate() reserves, but not for the rewritten blocks.
        DiskCase{"btrfs_in_place_without_room_for_the_copies", "btrfs", true, 8192, 5120, 10240,
                 false},
        DiskCase{"btrfs_in_place_with_room", "btrfs", true, 8192, 16384, 10240, true}),
    [](const auto& row) { return std::string(row.param.name); });

// chattr's append-only (+a) and immutable (+i) attributes, on ext2, which keeps them. They
// bind root too, who runs these. Such a file can be neither replaced nor rewritten; such a
// folder lets no name be replaced or removed, so its files are rewritten in place and a new
// file is linked in directly, never through a temporary name that could not go again.
struct AttributeCase {
    const char* name;
    const char* fileAttribute;   // chattr's, on the old file; nullptr: none
    const char* folderAttribute; // on its folder
    bool exists;                 // a file before
    const char* faults;
    int error; // 0: saved
};

void PrintTo(const AttributeCase& row, std::ostream* out)
{
    *out << row.name;
}

class Attributes : public LoopDisk, public testing::WithParamInterface<AttributeCase> {
protected:
    void SetUp() override
    {
        if (!normal_user::IsRoot())
            GTEST_SKIP() << "chattr +a and +i, and the ext2 loop device that keeps them, need root";
        TestFolder::SetUp();
        if (!HasFatalFailure())
            Mount("ext2");
    }
};

TEST_P(Attributes, AreDecidedBeforeTheFirstByte)
{
    const AttributeCase& row = GetParam();
    const fs::path folder = m_mount / "folder";
    fs::create_directories(folder);
    const fs::path file = folder / "listing.txt";
    const std::string old = "the old listing";
    if (row.exists)
        WriteAll(file, old);
    const ino_t inode = row.exists ? InodeOf(file) : 0;
    for (const auto& [attribute, path] :
         {std::pair{row.fileAttribute, file}, std::pair{row.folderAttribute, folder}}) {
        if (attribute != nullptr) {
            ASSERT_EQ(Shell("chattr " + std::string(attribute) + " " + path.string()), "");
        }
    }
    const std::vector<std::string> before = FolderEntries(folder);
    const std::string bytes = Pattern(256 * KiB, 'A');

    bool wrote = false;
    WriteOptions options;
    options.progress = [&](std::uint64_t) { wrote = true; };
    SetInjectedFaults(row.faults);
    const Result<> saved = WriteWholeFile(file.string(), BytesContent(bytes), options);
    SetInjectedFaults(nullptr);

    if (row.error == 0) {
        ASSERT_TRUE(saved) << saved.Error().Message();
        EXPECT_TRUE(ReadAll(file) == bytes);
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"listing.txt"});
        if (row.exists) {
            EXPECT_EQ(InodeOf(file), inode) << "not rewritten in place";
        }
    } else {
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.Error().stage, Stage::Open);
        EXPECT_EQ(saved.Error().error, row.error) << saved.Error().Message();
        EXPECT_FALSE(wrote);
        EXPECT_EQ(FolderEntries(folder), before);
        if (row.exists) {
            EXPECT_EQ(ReadAll(file), old);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Chattr, Attributes,
    testing::Values(AttributeCase{"append_only_file", "+a", nullptr, true, "", EPERM},
                    AttributeCase{"immutable_file", "+i", nullptr, true, "", EPERM},
                    AttributeCase{"file_in_an_append_only_folder", nullptr, "+a", true, "", 0},
                    AttributeCase{"file_in_an_append_only_folder_without_unnamed_files", nullptr,
                                  "+a", true, "tmpfile", 0},
                    AttributeCase{"file_in_an_immutable_folder", nullptr, "+i", true, "", 0},
                    AttributeCase{"new_file_in_an_append_only_folder", nullptr, "+a", false, "", 0},
                    AttributeCase{"new_file_in_an_append_only_folder_without_unnamed_files",
                                  nullptr, "+a", false, "tmpfile", EPERM},
                    AttributeCase{"new_file_in_an_immutable_folder", nullptr, "+i", false, "",
                                  EPERM}),
    [](const auto& row) { return std::string(row.param.name); });

// In a sticky folder (mode 1777, as /tmp) only the owner of a file or of the folder may replace
// it; another user's file that we may write is rewritten in place instead of being written
// whole and then refused at the rename.
struct StickyCase {
    const char* name;
    bool anotherUser; // the file's owner; else the writer
    bool inPlace;
};

void PrintTo(const StickyCase& row, std::ostream* out)
{
    *out << row.name;
}

class StickyFolder : public TestFolder, public testing::WithParamInterface<StickyCase> {};

TEST_P(StickyFolder, ReplacesOnlyWhatItMayAndRewritesTheRestInPlace)
{
    if (GetParam().anotherUser && !normal_user::IsRoot())
        GTEST_SKIP() << "giving a file to another user needs root";
    const fs::path folder = m_dir / "shared";
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    const fs::path file = folder / "listing.txt";
    WriteAll(file, "the old listing");
    if (GetParam().anotherUser) {
        ASSERT_EQ(::chown(file.c_str(), 1, 1), 0) << std::strerror(errno);
    } else {
        ASSERT_TRUE(normal_user::Own(file.c_str())) << std::strerror(errno);
    }
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    const ino_t inode = InodeOf(file);
    const std::string bytes = Pattern(3 * KiB * KiB, 'A');

    const int status = normal_user::Run([&] {
        const Result<> saved = WriteWholeFile(file.string(), BytesContent(bytes));
        return saved ? 0 : 1;
    });

    ASSERT_NE(status, -1) << "could not run as a normal user";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadAll(file) == bytes);
    EXPECT_EQ(InodeOf(file) == inode, GetParam().inPlace);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"listing.txt"});
}

INSTANTIATE_TEST_SUITE_P(Owners, StickyFolder,
                         testing::Values(StickyCase{"another_user_s_file", true, true},
                                         StickyCase{"the_user_s_own_file", false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
