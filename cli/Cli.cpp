#include "Cli.h"

#include "Combinations.h"
#include "ListingIndex.h"
#include "Options.h"
#include "OutputFile.h"
#include "Writer.h"

#include <cerrno>
#include <new>
#include <optional>
#include <ostream>

namespace {

constexpr const char* Usage = R"usage(Usage: combinations-cli N [-o FILE]

Writes every bracketed variant of the first N letters ("(abc)", "((ab)c)", "(a(bc))" for
N = 3; 3^(N-2) lines), then the report line "Время работы: H:M:S.MS" with the time the
enumeration took, each line followed by CR LF. The letters are single bytes: "a" to "z",
then the bytes that follow them, wrapping after 255 (N >= 27 gives bytes 128 and up,
N >= 160 a zero byte). The report line is in Windows-1251. These are the bytes the window
saves.

N is read as the window's count field reads it: leading spaces, then decimal digits with an
optional "+" or "-", or, with no sign, hexadecimal digits after "$", "x", "X", "0x" or "0X"
(32 bits, so "$FFFFFFFF" is -1); nothing may follow. A count of 1 or less gives the report
line alone. Counts above 1000000 are refused.

Options:
  -o, --output FILE  write to FILE instead of standard output. A link is followed to its
                     target. The target is replaced only once the whole listing is written
                     and on the disk, keeping its mode (and owner and group where allowed);
                     on failure or when killed it stays as it was and nothing is left
                     behind. A target that exists and is not a regular file (a FIFO, a
                     device, /dev/stdout), or that may not be written, is refused, and so
                     is a listing larger than the disk has room for, before anything is
                     written. In a folder that may not be written, a writable FILE is
                     rewritten in place (not kept on failure).
  -h, --help         show this text

Exit status: 0 done; 1 a write failed (message on standard error); 2 a bad argument or
count (message on standard error, nothing written); 3 out of memory (message on standard
error; FILE stays as it was); 141 the reader of standard output went away (quietly, as a
pipe writer does).
)usage";

class FixedCount : public CountSource {
public:
    explicit FixedCount(std::int32_t n) : m_n(n) {}
    std::int32_t Value() override { return m_n; }

private:
    std::int32_t m_n;
};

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

int StatusOfWrite(int error)
{
    return error == EPIPE ? ExitPipeClosed : error == 0 ? ExitOk : ExitWriteFailed;
}

int Run(const CliOptions& options, int outFd, std::ostream& err)
{
    if (options.help) {
        DescriptorOutput out(outFd);
        Writer help(out);
        help.Write(Usage);
        return StatusOfWrite(help.Finish());
    }
    OutputFile file;
    if (options.output) {
        // The listing's size is known before it is made, all but the report line's few bytes:
        // a disk without room for it is refused at once, the old file untouched.
        const std::uint64_t size = ListingIndex(options.count).TextBytes();
        const std::uint64_t reserve =
            size > UINT64_MAX - ReportLineRoom ? size : size + ReportLineRoom;
        if (const FileResult result = file.Open(*options.output, reserve)) {
            // Reserving the space comes after creating the file: that fails as a write.
            err << "combinations-cli: "
                << (result->stage == FileStage::Create ? "cannot create " : "cannot write ")
                << *options.output << ": " << result->Reason() << "\n";
            return ExitWriteFailed;
        }
    }
    DescriptorOutput standardOutput(outFd);
    FileOutput fileOutput(file);
    ByteOutput& output = options.output ? static_cast<ByteOutput&>(fileOutput) : standardOutput;

    Writer writer(output);
    FixedCount source(options.count);
    SystemTicks ticks;
    RunCombinations(writer, source, ticks, writer);
    const int error = writer.Finish();
    if (error == EPIPE && !options.output)
        return ExitPipeClosed;
    FileResult result;
    if (error != 0)
        result = FileError{FileStage::Write, error};
    else if (options.output)
        result = file.Commit();
    if (result) {
        err << "combinations-cli: cannot write " << options.output.value_or("the listing") << ": "
            << result->Reason() << "\n";
        return ExitWriteFailed;
    }
    return ExitOk;
}

} // namespace

int RunCli(const std::vector<std::string>& args, int outFd, std::ostream& err)
{
    try {
        const auto parsed = ParseArguments(args);
        if (const auto* usage = std::get_if<UsageError>(&parsed)) {
            err << "combinations-cli: " << usage->message << " (try --help)\n";
            return ExitUsage;
        }
        return Run(std::get<CliOptions>(parsed), outFd, err);
    } catch (const std::bad_alloc&) {
        err << OutOfMemoryMessage;
        return ExitOutOfMemory;
    }
}
