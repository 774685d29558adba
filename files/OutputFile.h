#pragma once

#include "base/Result.h"
#include "files/SignalCleanup.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace combinations {

// A failure's stage says where a write stopped: Stage::Open when the file could not be created
// or opened, and nothing was written; Reserve, Write, Sync, Rename or Close once it was open;
// Cancel when the caller asked to stop. Refusals that are none of the system's carry errno 0
// (or the system's, where it has one) and reasons of their own:

// The target exists and is not a regular file (a FIFO, device or socket; a directory is EISDIR).
inline constexpr const char* NotRegularFileReason = "not a regular file";
// The target is a file the process itself has open (the shell's redirection of its output,
// say, reached as /dev/stdout): replacing it would take it from under that descriptor.
inline constexpr const char* OpenHereReason = "open as one of the program's own descriptors";
// The file is being rewritten in place by another writer (another run of this program, say):
// a second rewrite would mix its bytes with the first one's. Its errno is EWOULDBLOCK.
inline constexpr const char* BeingRewrittenReason =
    "the file is being rewritten by another program";

// One file's whole new content, written so that the old content stays as it was until the new
// one is complete and on the disk. Links are followed to their target.
//
// The bytes go to an unnamed temporary file in the target's folder (O_TMPFILE), which is given
// a name and renamed over the target on Commit(); killed at any point, the process leaves
// nothing behind. Where the file system has no unnamed files, a named one (".cmbXXXXXX" in the
// same folder) takes its place. Where the folder is not writable but the file is, the file is
// rewritten in place: its space is reserved first, but a crash part way leaves it part new.
// So is a file in a sticky folder (/tmp) that the folder would not let us replace, and one in
// an append-only or immutable folder. A file rewritten in place is locked (flock) while it is
// open here, and a second rewrite of it is refused. An append-only or immutable file, which
// could be neither, is refused.
//
// A replaced file keeps its mode, and its owner and group where the process may set them; a
// new file gets 0666 less the umask. The file is discarded unless Commit() succeeds.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Prepares to replace the content of `path`. With a known `size` the space is reserved
    // here, so a disk without room fails at once with the old file untouched, as does a size
    // beyond the process's file size limit. Where the file system cannot reserve space, its
    // free space is checked instead (another writer may still take it before the content is
    // written); in place on a copy-on-write file system, the free space must hold the whole
    // new content besides.
    Result<> Open(const std::string& path, std::optional<std::uint64_t> size);

    // True when the file is rewritten in place (see above): its old content is gone as soon as
    // the first byte is written, so a write in place should not be abandoned.
    bool InPlace() const noexcept { return m_inPlace; }

    // Appends at the end of what Write() wrote so far.
    Result<> Write(std::string_view bytes);

    // Writes at `offset`; may be called from several threads at once for disjoint ranges.
    // Tell MarkWritten() how far the file is complete.
    Result<> WriteAt(std::uint64_t offset, std::string_view bytes) const;

    // Bytes [0, end) are written: starts their write-out to the disk every few tens of MB and
    // waits for the window before, so that Commit() waits only for the tail. One thread.
    void MarkWritten(std::uint64_t end);

    // Makes [0, MarkWritten's end) the file's content: syncs it to the disk, then replaces the
    // target. On failure the old file stays (unless written in place).
    Result<> Commit();

private:
    Result<> OpenTemporary(const std::string& folder);
    Result<> OpenInPlace(const struct stat& old);
    Result<> Reserve(std::uint64_t size);
    Result<> LinkIn();
    void KeepOwnerAndMode(const struct stat& old) const;
    void Discard() noexcept;
    // The temporary file's name is gone (renamed or removed): nothing for a signal to remove.
    void ForgetNamed() noexcept
    {
        m_named.clear();
        m_namedOnSignal.Forget();
    }

    std::string m_target;
    std::string m_named; // the temporary file's name, once it has one
    TemporaryName m_namedOnSignal;
    int m_fd = -1;
    bool m_inPlace = false;
    std::uint64_t m_oldSize = 0;
    std::uint64_t m_reserved = 0;
    std::uint64_t m_end = 0;
    std::uint64_t m_syncStarted = 0;
};

} // namespace combinations
