#include "cli/Cli.h"

#include "cli/Options.h"
#include "cli/Progress.h"
#include "cli/SinkPace.h"
#include "cli/Writer.h"
#include "enumeration/BlockRun.h"
#include "enumeration/Combinations.h"
#include "files/DirectTarget.h"
#include "files/OutputFile.h"
#include "index/ListingIndex.h"
#include "text/CodePage1251.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>
#include <unistd.h>

namespace combinations {

namespace {

// The usage text, around the report line's prefix as the report line itself has it.
constexpr const char* UsageBeforePrefix = R"usage(Usage: combinations-cli [OPTION]... N

Writes every bracketed variant of the first N letters ("(abc)", "((ab)c)", "(a(bc))" for
N = 3; 3^(N-2) lines), then the report line ")usage";
constexpr const char* UsageAfterPrefix = R"usage(H:M:S.MS" with the time the
enumeration took, each line followed by CR LF. The letters are single bytes: "a" to "z",
then the bytes that follow them, wrapping after 255 (N >= 27 gives bytes 128 and up,
N >= 160 a zero byte). The report line is in Windows-1251. These are the bytes the window
saves.

N is read as the window's count field reads it: leading spaces, then decimal digits with an
optional "+" or "-", or, with no sign, hexadecimal digits after "$", "x", "X", "0x" or "0X"
(32 bits, so "$FFFFFFFF" is -1); nothing may follow. A count of 1 or less gives the report
line alone. Counts above 1000000 are refused. Options may come before or after N; "--"
ends them, so a negative count is written "-- -5".

Options:
  -o, --output=FILE  write to FILE instead of standard output. A regular file (or a link
                     to one) is replaced only once the whole listing is written and on the
                     disk, keeping its mode (and owner and group where allowed); on
                     failure, or ended by TERM, INT or HUP, it stays as it was and nothing
                     is left behind (KILL can leave a named temporary .cmbXXXXXX where the
                     file system has no unnamed ones). The listing's space is reserved
                     first, so a disk without room, or a listing beyond the file size
                     limit (ulimit -f), is refused before anything is written. In a folder
                     that may not be written, a sticky one (/tmp) that would refuse the
                     replace, or an append-only or immutable one, a writable FILE is
                     rewritten in place (not kept on failure), and a second rewrite of it
                     meanwhile is refused. A character device (/dev/null) is written to
                     directly; so is a FIFO, which must have a reader already. A
                     directory, another kind of file, a regular file this program has open
                     however it is named (/dev/stdout redirected to a file, /dev/fd/N), an
                     append-only or immutable file, and a file that may not be written are
                     refused. TERM, INT and HUP end the program as a failure does.
  -q, --quiet        show no progress. Without it, while standard error is a terminal and
                     the output is not, a line there shows how far the listing is, its
                     rate and the time left, and is erased at the end.
  -h, --help         show this text
      --version      show the version

Exit status: 0 done; 1 a write failed (message on standard error); 2 a bad argument or
count (message on standard error, nothing written); 3 out of memory (message on standard
error; FILE stays as it was); 141 the reader of standard output or of a FIFO went away
(quietly, as a pipe writer does).
)usage";

std::string UsageText()
{
    return UsageBeforePrefix + DecodeCp1251ToUtf8(ReportPrefixCp1251) + UsageAfterPrefix;
}

#ifndef COMBINATIONS_VERSION
#error "COMBINATIONS_VERSION comes from the project's version"
#endif
constexpr const char* VersionText = "combinations-cli (Combinations) " COMBINATIONS_VERSION "\n";

// The output file as the Writer's destination.
class FileOutput : public ByteOutput {
public:
    explicit FileOutput(OutputFile& file) : m_file(file) {}
    int Write(std::string_view bytes) override
    {
        const FileResult result = m_file.Write(bytes);
        return result ? result->error : 0;
    }

private:
    OutputFile& m_file;
};

// The most a report line takes with its CR LF ("Время работы: -596:-31:-23.-648").
constexpr std::uint64_t ReportLineRoom = 64;
static_assert(ReportPrefixCp1251.size() + std::string_view("-596:-31:-23.-648\r\n").size() <=
              ReportLineRoom);

int StatusOfWrite(int error)
{
    return error == EPIPE ? ExitPipeClosed : error == 0 ? ExitOk : ExitWriteFailed;
}

// Opens the output file, its space reserved; false after telling why it cannot be.
bool OpenFile(OutputFile& file, const std::string& path, std::uint64_t size, std::ostream& err)
{
    // The listing's size is known before it is made, all but the report line's few bytes: a
    // disk without room for it is refused at once, the old file untouched.
    const std::uint64_t reserve = size > UINT64_MAX - ReportLineRoom ? size : size + ReportLineRoom;
    const FileResult result = file.Open(path, reserve);
    if (result) {
        // Reserving the space comes after creating the file: that fails as a write.
        err << "combinations-cli: "
            << (result->stage == FileStage::Create ? "cannot create " : "cannot write ") << path
            << ": " << result->Reason() << "\n";
    }
    return !result;
}

// A device or FIFO named as the output, closed at the end.
class DirectOutput {
public:
    explicit DirectOutput(const std::string& path) : m_target(OpenDirectTarget(path)) {}
    ~DirectOutput()
    {
        if (m_target.fd >= 0)
            ::close(m_target.fd);
    }
    DirectOutput(const DirectOutput&) = delete;
    DirectOutput& operator=(const DirectOutput&) = delete;

    bool Is() const { return m_target.kind != DirectTarget::None; }
    int Fd() const { return m_target.fd; }

    // False after telling why it could not be opened.
    bool Opened(const std::string& path, std::ostream& err) const
    {
        if (m_target.error == 0)
            return true;
        // ENXIO reads "No such device or address": say what it means for a FIFO.
        const bool noReader = m_target.kind == DirectTarget::Fifo && m_target.error == ENXIO;
        err << "combinations-cli: cannot write " << path << ": "
            << (noReader ? "no process has the FIFO open for reading (" : "")
            << std::strerror(m_target.error) << (noReader ? ")\n" : "\n");
        return false;
    }

    // 0, or the errno of closing it.
    int Close()
    {
        const int fd = m_target.fd;
        m_target.fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    DirectTarget m_target;
};

int Run(const CliOptions& options, int outFd, std::ostream& err, int progressFd)
{
    if (options.help || options.version) {
        DescriptorOutput out(outFd);
        Writer text(out);
        text.Write(options.help ? UsageText() : VersionText);
        return StatusOfWrite(text.Finish());
    }
    const std::uint64_t size = ListingIndex(options.count).TextBytes();
    // A device or a FIFO is written to as `>` would; anything else named is a file to replace.
    std::optional<DirectOutput> direct;
    if (options.output)
        direct.emplace(*options.output);
    if (direct && direct->Is() && !direct->Opened(*options.output, err))
        return ExitWriteFailed;
    const bool toFile = direct && !direct->Is();
    OutputFile file;
    if (toFile && !OpenFile(file, *options.output, size, err))
        return ExitWriteFailed;

    const int fd = direct && direct->Is() ? direct->Fd() : outFd;
    DescriptorOutput descriptorOutput(fd);
    FileOutput fileOutput(file);
    ByteOutput& destination = toFile ? static_cast<ByteOutput&>(fileOutput) : descriptorOutput;
    // Progress on a terminal, unless the listing itself goes there.
    const bool showProgress = !options.quiet && progressFd >= 0 && ::isatty(progressFd) == 1 &&
                              (toFile || ::isatty(fd) != 1);
    detail::ProgressOutput progress(destination, progressFd, size);

    Writer writer(showProgress ? static_cast<ByteOutput&>(progress) : destination);
    const BlockRunOptions runOptions =
        toFile ? detail::RunOptionsForFile() : detail::RunOptionsFor(fd);
    SystemTicks ticks;
    writer.Add(FormatElapsed(RunBlocks(options.count, writer, ticks, runOptions)));
    int error = writer.Finish();
    progress.Erase();
    if (error == 0 && direct && direct->Is())
        error = direct->Close();
    // A reader that went away ends the listing as it ends a pipe writer.
    if (error == EPIPE && !toFile)
        return ExitPipeClosed;
    FileResult result;
    if (error != 0)
        result = FileError{FileStage::Write, error};
    else if (toFile)
        result = file.Commit();
    if (result) {
        err << "combinations-cli: cannot write " << options.output.value_or("the listing") << ": "
            << result->Reason() << "\n";
        return ExitWriteFailed;
    }
    return ExitOk;
}

} // namespace

int RunCli(const std::vector<std::string>& args, int outFd, std::ostream& err, int progressFd)
{
    try {
        const auto parsed = ParseArguments(args);
        if (const auto* usage = std::get_if<UsageError>(&parsed)) {
            err << "combinations-cli: " << usage->message
                << "\nTry 'combinations-cli --help' for more information.\n";
            return ExitUsage;
        }
        return Run(std::get<CliOptions>(parsed), outFd, err, progressFd);
    } catch (const std::bad_alloc&) {
        err << OutOfMemoryMessage;
        return ExitOutOfMemory;
    }
}

} // namespace combinations
