#include "Cli.h"

#include "Combinations.h"
#include "CountText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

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
  -o, --output FILE  write to FILE instead of standard output; FILE is replaced only once
                     the whole listing is written, and kept as it was on failure
  -h, --help         show this text

Exit status: 0 done; 1 a write failed (message on standard error); 2 a bad argument or
count (message on standard error, nothing written); 141 the reader of standard output went
away (quietly, as a pipe writer does).
)usage";

// Buffers the listing into large writes to one descriptor. After the first failed write it
// drops everything and asks the enumeration to stop.
class Writer : public Listing, public LineSink {
public:
    explicit Writer(int fd) : m_fd(fd) { m_buffer.reserve(Capacity); }

    void Clear() override {}
    void Add(std::string_view line) override
    {
        if (m_error != 0)
            return;
        if (m_buffer.size() + line.size() + 2 > Capacity)
            Flush();
        if (line.size() + 2 > Capacity) {
            WriteAll(line);
            WriteAll("\r\n");
            return;
        }
        m_buffer.append(line);
        m_buffer.append("\r\n");
    }
    void ProcessMessages() override {}
    void Write(std::string_view bytes) { WriteAll(bytes); }
    bool StopRequested() override { return m_error != 0; }

    // Writes what is buffered; returns 0 or the errno of the first failed write.
    int Finish()
    {
        Flush();
        return m_error;
    }

private:
    static constexpr std::size_t Capacity = std::size_t{1} << 20;

    void Flush()
    {
        WriteAll(m_buffer);
        m_buffer.clear();
    }
    void WriteAll(std::string_view bytes)
    {
        while (m_error == 0 && !bytes.empty()) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno != EINTR)
                    m_error = errno;
                continue;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    int m_fd;
    int m_error = 0;
    std::string m_buffer;
};

class FixedCount : public CountSource {
public:
    explicit FixedCount(std::int32_t n) : m_n(n) {}
    std::int32_t Value() override { return m_n; }

private:
    std::int32_t m_n;
};

// Where the listing goes when -o names a file: a temporary file beside it that replaces it
// once everything is written. A target that exists and is not a regular file (a FIFO, a
// terminal, /dev/null) is written directly.
class OutputFile {
public:
    explicit OutputFile(std::string path) : m_path(std::move(path)) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temporary.empty())
            ::unlink(m_temporary.c_str());
    }

    // Returns 0 or an errno.
    int Open()
    {
        struct stat st {};
        if (::stat(m_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
            return m_fd < 0 ? errno : 0;
        }
        std::string name = m_path + ".XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0)
            return errno;
        m_temporary = name;
        if (::stat(m_path.c_str(), &st) == 0)
            ::fchmod(m_fd, st.st_mode & 07777); // a replaced file keeps its permissions
        else
            ::fchmod(m_fd, 0666 & ~CurrentUmask());
        return 0;
    }
    int Descriptor() const { return m_fd; }

    // Returns 0 or an errno.
    int Commit()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (::close(fd) != 0)
            return errno;
        if (m_temporary.empty())
            return 0;
        if (::rename(m_temporary.c_str(), m_path.c_str()) != 0)
            return errno;
        m_temporary.clear();
        return 0;
    }

private:
    static mode_t CurrentUmask()
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }

    std::string m_path;
    std::string m_temporary;
    int m_fd = -1;
};

int UsageError(std::ostream& err, const std::string& message)
{
    err << "combinations-cli: " << message << " (try --help)\n";
    return ExitUsage;
}

} // namespace

int RunCli(const std::vector<std::string>& args, int outFd, std::ostream& err)
{
    std::optional<std::string> countText;
    std::optional<std::string> outputPath;
    for (std::size_t a = 0; a < args.size(); ++a) {
        const std::string& arg = args[a];
        if (arg == "-h" || arg == "--help") {
            Writer help(outFd);
            help.Write(Usage);
            return help.Finish() == 0 ? ExitOk : ExitWriteFailed;
        }
        if (arg == "-o" || arg == "--output") {
            if (a + 1 == args.size())
                return UsageError(err, "option " + arg + " needs a file name");
            if (outputPath)
                return UsageError(err, "more than one output file");
            outputPath = args[++a];
            continue;
        }
        if (countText)
            return UsageError(err, "unexpected argument '" + arg + "'");
        countText = arg;
    }
    if (!countText)
        return UsageError(err, "missing count N");
    const std::optional<std::int32_t> count = ParseCount(*countText);
    if (!count)
        return UsageError(err, "'" + *countText + "' is not a count");
    if (*count > MaxCount)
        return UsageError(err, "count " + *countText + " is above the largest count, " +
                                   std::to_string(MaxCount));

    std::optional<OutputFile> file;
    int fd = outFd;
    if (outputPath) {
        file.emplace(*outputPath);
        if (const int error = file->Open(); error != 0) {
            err << "combinations-cli: cannot create " << *outputPath << ": " << std::strerror(error)
                << "\n";
            return ExitWriteFailed;
        }
        fd = file->Descriptor();
    }

    Writer writer(fd);
    FixedCount source(*count);
    SystemTicks ticks;
    RunCombinations(writer, source, ticks, writer);
    int error = writer.Finish();
    if (error == EPIPE)
        return ExitPipeClosed;
    if (error == 0 && file)
        error = file->Commit();
    if (error != 0) {
        err << "combinations-cli: cannot write " << (outputPath ? *outputPath : "the listing")
            << ": " << std::strerror(error) << "\n";
        return ExitWriteFailed;
    }
    return ExitOk;
}
