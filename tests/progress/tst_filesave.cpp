/*
 * Tests that SaveBytesToFile either writes exactly the bytes given or reports an error and leaves
 * what was there before. A test prepares a temporary folder, saves through SaveError, which turns
 * the thrown exception into a value, then compares the message, the file's content and the
 * folder's entries, where a leftover temporary file would show. Failures are brought about by a
 * file size limit in a child process, a small or read-only tmpfs, injected faults and permissions
 * tried as a normal user. The test on a real full disk has a class of its own, which main runs
 * only on request.
 */
#include "progress/FileSave.h"
#include "tests/support/FaultShim.h"
#include "tests/support/NormalUser.h"
#include "toolkit/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace combinations;

namespace {

// A file that cannot be opened gives a marker instead of an empty array, so it is not mistaken for
// an empty file and the marker shows up in the failed comparison.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray("<unreadable>");
    }
    return file.readAll();
}

// The Qt Test macros return from the function they stand in, so a failed check here marks the test
// as failed but ends only this helper, not the test that called it.
void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

// Hidden and System matter here: without them a leftover file whose name starts with a dot, or the
// FIFO of cannotCreate, would be missing from the list.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The message SaveBytesToFile threw, or nothing when it returned normally.
std::optional<QString> SaveError(const QString& path, std::string_view bytes)
{
    try {
        SaveBytesToFile(path, bytes);
    } catch (const Exception& error) {
        return error.Message();
    }
    return std::nullopt;
}

// A tmpfs mounted on a folder for the life of the object (needs root).
class TmpfsMount {
public:
    // The members are initialised in the order of their declaration: the name first, as mount
    // needs it, and errno straight after mount, before another call can change it. A failed mount
    // does not throw, so the caller has to ask Mounted().
    TmpfsMount(const QString& folder, const char* options)
        : m_folder(QFile::encodeName(folder)),
          m_mounted(::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options) == 0),
          m_error(m_mounted ? 0 : errno)
    {
    }
    ~TmpfsMount()
    {
        // A lazy unmount detaches the folder even if something in it is still open. The object has
        // to go before the QTemporaryDir around it, which cannot remove a folder that is still a
        // mount point; both users therefore declare it after the directory.
        if (m_mounted) {
            ::umount2(m_folder.constData(), MNT_DETACH);
        }
    }
    // A copy would unmount the same folder a second time.
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Mounted() const { return m_mounted; }
    // Why it is not mounted.
    QByteArray Error() const { return QByteArray("mounting a tmpfs: ") + std::strerror(m_error); }
    bool RemountReadOnly()
    {
        // A remount changes the flags of the mounted file system and keeps its files, so a file
        // written before this call can still be read after it.
        return ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
    }

private:
    // Keep these three in this order; the constructor's initialisers depend on it.
    QByteArray m_folder;
    bool m_mounted;
    int m_error;
};

constexpr std::size_t Megabyte = std::size_t{1} << 20;

// Saves 2 MB over an old listing in `folder`, which takes only 1 MB, through `save` (which
// gives the error it reported); the save must fail and leave the old listing alone.
void CheckFullDiskKeepsOldFile(
    const QString& folder,
    const std::function<std::optional<QString>(const QString&, const std::string&)>& save)
{
    const QString path = folder + "/listing.txt";
    const QByteArray oldContent("the old listing\r\n");
    WriteFile(path, oldContent);

    // 2,097,152 bytes against a limit of 1,048,576: the first half may well be written before the
    // error comes, so the save fails midway and not at the start.
    const std::optional<QString> error = save(path, std::string(2 * Megabyte, 'q'));

    QVERIFY2(error.has_value(), "the save succeeded on a full disk");
    QCOMPARE(*error, QString("Stream write error"));
    QCOMPARE(ReadAll(path), oldContent);
    // What was written of the new content must be gone too, not left beside the old file.
    QCOMPARE(Entries(folder), QStringList{"listing.txt"});
}

} // namespace

class FileSaveTest : public QObject {
    Q_OBJECT

private slots:
    void writesExactBytes_data();
    void writesExactBytes();
    void fullDiskKeepsOldFile();
    void cannotCreate_data();
    void cannotCreate();
    void failedSyncKeepsOldFile_data();
    void failedSyncKeepsOldFile();
    void keepsModeAndOwner();
    void refusesFileUserMayNotWrite();
    void savesInPlaceInFolderUserMayNotWrite();
};

void FileSaveTest::writesExactBytes_data()
{
    QTest::addColumn<QByteArray>("oldContent"); // null: no file before
    QTest::addColumn<QByteArray>("content");

    // The length is passed because the array holds a zero byte at index 1, where a length found by
    // searching for the terminator would end. The 13 bytes take in the literal's closing zero as
    // well.
    const QByteArray odd("a\0b\x98\xFF\r\n\r\nz\n\r", 13);
    QTest::newRow("new file, bytes 0, 0x98, 0xFF, CR LF") << QByteArray() << odd;
    QTest::newRow("new file, empty content") << QByteArray() << QByteArray("");
    QTest::newRow("replaces a longer file") << QByteArray(5000, 'x') << odd;
    QTest::newRow("replaces a shorter file") << QByteArray("old") << QByteArray(5000, '\xC0');
    QTest::newRow("empty content over a file") << QByteArray("old content") << QByteArray("");

    // More than one write chunk, with a pattern that shows a chunk written twice or skipped.
    QByteArray large(static_cast<qsizetype>(17 * Megabyte + 3), '\0');
    // Without i / 4096 the pattern would repeat every 256 bytes; with it byte 0 is 0 but byte 4096
    // is 1. The 3 bytes over 17 MB leave a short last chunk for any chunk size in whole kilobytes.
    for (qsizetype i = 0; i < large.size(); ++i) {
        large[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    }
    QTest::newRow("several write chunks over a file") << QByteArray("old") << large;
}

void FileSaveTest::writesExactBytes()
{
    QFETCH(QByteArray, oldContent);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("listing.txt");
    // Null and empty differ: QByteArray() means there is no file, while QByteArray("") would mean
    // a file of no bytes.
    if (!oldContent.isNull()) {
        WriteFile(path, oldContent);
    }

    SaveBytesToFile(path, std::string_view(content.constData(), std::size_t(content.size())));

    const QByteArray written = ReadAll(path);
    QCOMPARE(written.size(), content.size());
    QVERIFY(written == content);
    QCOMPARE(Entries(dir.path()), QStringList{"listing.txt"});
}

// A file size limit in a child process stands for the full disk.
void FileSaveTest::fullDiskKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CheckFullDiskKeepsOldFile(dir.path(), [](const QString& path, const std::string& bytes) {
        // The limit is set in a child because it would otherwise hold for the rest of the test
        // program, and a normal user cannot raise a lowered hard limit again.
        const pid_t child = ::fork();
        if (child == 0) {
            // By default this signal kills the process that writes past the limit. Ignored, it
            // lets the write fail with an error, which is what the save has to handle.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{Megabyte, Megabyte};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                ::_exit(3);
            }
            // The result travels as an exit code: 0 for the expected message, 1 for a save that
            // succeeded, 2 for another message, 3 for a failed setrlimit. The child leaves by
            // _exit so that it runs none of the parent's clean-up, such as removing the temporary
            // folder.
            const std::optional<QString> childError = SaveError(path, bytes);
            ::_exit(!childError ? 1 : *childError == "Stream write error" ? 0 : 2);
        }
        int status = 0;
        // A child killed by a signal has no exit code and counts as not run.
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            // The texts in angle brackets never equal the message the caller expects, so they fail
            // its comparison and name the reason there.
            return std::optional<QString>("<the child did not run>");
        }
        switch (WEXITSTATUS(status)) {
        case 0:
            return std::optional<QString>("Stream write error");
        case 1:
            return std::optional<QString>();
        case 3:
            return std::optional<QString>("<setrlimit failed in the child>");
        default:
            return std::optional<QString>("<another message>");
        }
    });
}

void FileSaveTest::cannotCreate_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("folder does not exist") << "missing folder";
    QTest::newRow("path under a regular file") << "under file";
    QTest::newRow("target is a directory") << "directory";
    QTest::newRow("target is a FIFO") << "fifo";
    QTest::newRow("folder is read-only") << "read-only";
    QTest::newRow("empty path") << "empty";
}

// Each branch sets up one obstacle, the path to save to and the entries the folder must still have
// afterwards; the save and the checks below are shared. Where no entries are named, the folder
// must stay empty.
void FileSaveTest::cannotCreate()
{
    QFETCH(QString, situation);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("work");
    QVERIFY(QDir().mkdir(folder));
    const QByteArray oldContent("old content");
    // Declared after dir, so it is unmounted before dir removes the folder.
    std::optional<TmpfsMount> tmpfs;
    QString path;
    QStringList expectedEntries;
    bool restoreMode = false;

    if (situation == "missing folder") {
        path = folder + "/absent/listing.txt";
    } else if (situation == "under file") {
        WriteFile(folder + "/plain", oldContent);
        path = folder + "/plain/listing.txt";
        expectedEntries = {"plain"};
    } else if (situation == "directory") {
        QVERIFY(QDir(folder).mkdir("listing.txt"));
        path = folder + "/listing.txt";
        expectedEntries = {"listing.txt"};
    } else if (situation == "fifo") {
        path = folder + "/listing.txt";
        // Opening a FIFO for writing normally waits for a reader, and there is none here: a save
        // that did so would hang instead of reporting an error.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        expectedEntries = {"listing.txt"};
    } else if (situation == "read-only") {
        path = folder + "/listing.txt";
        expectedEntries = {"listing.txt"};
        if (::geteuid() == 0) {
            // Root ignores permission bits; only a read-only file system stops it.
            tmpfs.emplace(folder, "size=1m");
            QVERIFY2(tmpfs->Mounted(), tmpfs->Error().constData());
            WriteFile(path, oldContent);
            // Only now, since the old file could not be written on a read-only file system.
            QVERIFY(tmpfs->RemountReadOnly());
        } else {
            // A writable file there would be rewritten in place.
            WriteFile(path, oldContent);
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            restoreMode = true;
        }
    } else if (situation == "empty") {
        path = QString();
    }

    const std::optional<QString> error = SaveError(path, "new content");
    // Done before the checks, since a failed one returns at once and the temporary directory could
    // not delete the file from a folder without write permission.
    if (restoreMode) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QVERIFY2(error.has_value(), "the save succeeded");
    QCOMPARE(*error, QString("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    QCOMPARE(Entries(folder), expectedEntries);
    // The entries show names only; a file or FIFO replaced by a new file of the same name would
    // pass that check, so content and type are looked at as well.
    if (situation == "under file" || situation == "read-only") {
        QCOMPARE(ReadAll(folder + "/" + expectedEntries.first()), oldContent);
    } else if (situation == "directory") {
        QVERIFY(QFileInfo(path).isDir());
    } else if (situation == "fifo") {
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }
}

void FileSaveTest::failedSyncKeepsOldFile_data()
{
    QTest::addColumn<QByteArray>("faults");
    QTest::newRow("fdatasync fails") << QByteArray("fdatasync");
    // With unnamed temporary files ruled out, the check of the entries at the end also covers a
    // temporary file that has a name and must be deleted after the failure.
    QTest::newRow("fdatasync fails, no unnamed temporary files") << QByteArray("fdatasync,tmpfile");
}

void FileSaveTest::failedSyncKeepsOldFile()
{
    QFETCH(QByteArray, faults);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("listing.txt");
    const QByteArray oldContent("the old listing\r\n");
    WriteFile(path, oldContent);

    // The log has the system's reason for the failed sync.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Saving .*listing.txt failed: " +
                                            QRegularExpression::escape(std::strerror(EIO)) + "$"));
    SetInjectedFaults(faults.constData());
    const std::optional<QString> error = SaveError(path, std::string(3 * Megabyte, 'n'));
    // Cleared before the first check, because a failed check returns and the faults would stay on
    // for the tests that follow.
    SetInjectedFaults(nullptr);

    QVERIFY2(error.has_value(), "the save succeeded though the sync to the disk failed");
    QCOMPARE(*error, QString("Stream write error"));
    QCOMPARE(ReadAll(path), oldContent);
    QCOMPARE(Entries(dir.path()), QStringList{"listing.txt"});
}

void FileSaveTest::keepsModeAndOwner()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("listing.txt");
    const QByteArray name = QFile::encodeName(path);
    WriteFile(path, "old");
    // Root replaces a file it may not write itself; anyone else keeps it writable.
    const mode_t mode = normal_user::IsRoot() ? 0444 : 0640;
    // Neither mode is the 0644 a new file gets under the usual umask of 022, so a save that
    // replaces the file without carrying the mode over is noticed.
    QCOMPARE(::chmod(name.constData(), mode), 0);
    if (normal_user::IsRoot()) {
        QCOMPARE(::chown(name.constData(), normal_user::Nobody, normal_user::Nobody), 0);
    }

    QVERIFY(!SaveError(path, "new"));

    struct stat info {};
    QCOMPARE(::stat(name.constData(), &info), 0);
    // The mask drops the file type: 0100640 & 07777 is 0640.
    QCOMPARE(info.st_mode & 07777, mode);
    if (normal_user::IsRoot()) {
        QCOMPARE(info.st_uid, normal_user::Nobody);
        QCOMPARE(info.st_gid, normal_user::Nobody);
    }
    QCOMPARE(ReadAll(path), QByteArray("new"));
}

void FileSaveTest::refusesFileUserMayNotWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("listing.txt");
    WriteFile(path, "old");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The folder is open to everyone, so the user could replace the file by renaming another over
    // it. The refusal must therefore come from the file's own mode.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);

    const QString expected = QString("Cannot create file %1").arg(QDir::toNativeSeparators(path));
    const int status = normal_user::Run([&] {
        // Expected inside the lambda, because the warning is issued where the save runs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed: "));
        const std::optional<QString> error = SaveError(path, "new");
        return error && *error == expected ? 0 : 1;
    });
    QVERIFY2(status != -1, "could not run as a normal user");
    QCOMPARE(status, 0);
    QCOMPARE(ReadAll(path), QByteArray("old"));
    QCOMPARE(Entries(dir.path()), QStringList{"listing.txt"});
}

// The user owns the file but cannot add an entry to the folder, so neither a temporary file beside
// it nor a rename over it is possible and the old file itself has to be rewritten.
void FileSaveTest::savesInPlaceInFolderUserMayNotWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("listing.txt");
    const QByteArray folder = QFile::encodeName(dir.path());
    WriteFile(path, QByteArray(5000, 'o'));
    QVERIFY(normal_user::Own(QFile::encodeName(path).constData()));
    // Root's own folder is closed to the child running as nobody; another user closes it.
    QCOMPARE(::chmod(folder.constData(), normal_user::IsRoot() ? 0755 : 0555), 0);

    const std::string content(2 * Megabyte + 1, 'n');
    // The lambda gives 0 for success. The folder gets its write permission back right after the
    // run, before any check can return, so that the temporary directory can be removed.
    const int status = normal_user::Run([&] { return SaveError(path, content) ? 1 : 0; });
    ::chmod(folder.constData(), 0700);

    QVERIFY2(status != -1, "could not run as a normal user");
    QCOMPARE(status, 0);
    QVERIFY(ReadAll(path) == QByteArray::fromStdString(content));
    QCOMPARE(Entries(dir.path()), QStringList{"listing.txt"});
}

// A real full disk: a tmpfs of 1 MB, which only root may mount.
class FileSaveMountedTest : public QObject {
    Q_OBJECT

private slots:
    void fullTmpfsKeepsOldFile();
};

void FileSaveMountedTest::fullTmpfsKeepsOldFile()
{
    if (!normal_user::IsRoot()) {
        QSKIP("mounting a tmpfs needs root; fullDiskKeepsOldFile covers a full disk with a file "
              "size limit");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("small");
    QVERIFY(QDir().mkdir(folder));
    const TmpfsMount tmpfs(folder, "size=1m");
    QVERIFY2(tmpfs.Mounted(), tmpfs.Error().constData());
    // No child is needed here: the limit belongs to the mounted folder and not to the process.
    CheckFullDiskKeepsOldFile(folder, SaveError);
}

// "tst_filesave mounted" runs FileSaveMountedTest alone: as its own ctest entry it is
// reported skipped for a normal user, while the rest is reported passed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (argc > 1 && std::strcmp(argv[1], "mounted") == 0) {
        FileSaveMountedTest test;
        // Moves the program name over the word "mounted", which Qt Test would otherwise take for
        // the name of a test function. {"tst_filesave", "mounted", "-v2"} is passed on as
        // {"tst_filesave", "-v2"}, with a count of 2 instead of 3.
        argv[1] = argv[0];
        return QTest::qExec(&test, argc - 1, argv + 1);
    }
    FileSaveTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filesave.moc"
