// Drives the command-line companion's RunCli with arguments split from the input at zero
// bytes, as argv would hold them, and checks what comes out against the argument rules of
// its usage text: help, a usage error (status 2, a message, nothing written), or a run
// whose listing is complete (status 0) or whose refused output file is reported (status 1).
//
// Runs stay tiny: an input whose count would be above SmallestUnrunCount - 1 is only run
// when the rules say it ends before the listing starts. Every output file is one of two
// paths in this fuzzer's own folder, or /dev/full.
#include "Cli.h"
#include "Combinations.h"
#include "ReferenceCount.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t MaxArgs = 8;
constexpr std::int32_t SmallestUnrunCount = 9; // 3^7 lines: still quick

// "Время работы: " in Windows-1251.
constexpr std::string_view ReportPrefix = "\xC2\xF0\xE5\xEC\xFF \xF0\xE0\xE1\xEE\xF2\xFB: ";

struct Expected {
    enum Kind { Help, Usage, Run } kind = Usage;
    std::int32_t count = 0;
    std::optional<std::size_t> output; // index of the -o operand of a run
};

// The usage text's rules, read from left to right: -h/--help shows the help at once; -o or
// --output takes the next argument as the one output file; any other argument is the count,
// of which there is exactly one, readable and at most MaxCount. `operands` gets the index of
// every argument read as a file name.
Expected Expect(const std::vector<std::string>& args, std::vector<std::size_t>& operands)
{
    std::optional<std::size_t> countAt;
    std::optional<std::size_t> outputAt;
    for (std::size_t a = 0; a < args.size(); ++a) {
        const std::string_view arg = args[a];
        if (arg == "-h" || arg == "--help")
            return {Expected::Help, 0, {}};
        if (arg == "-o" || arg == "--output") {
            if (a + 1 == args.size() || outputAt)
                return {};
            outputAt = ++a;
            operands.push_back(a);
            continue;
        }
        if (countAt)
            return {};
        countAt = a;
    }
    if (!countAt)
        return {};
    const std::optional<std::int32_t> count = ReferenceCount(args[*countAt]);
    if (!count || *count > MaxCount)
        return {};
    return {Expected::Run, *count, outputAt};
}

class Fixture {
public:
    Fixture()
    {
        m_output = memfd_create("combinations-cli-output", MFD_CLOEXEC);
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
        std::string pattern = std::string(base ? base : "/tmp") + "/fuzz-cli.XXXXXX";
        if (m_output < 0 || mkdtemp(pattern.data()) == nullptr) {
            std::perror("fuzz_cli set-up");
            std::abort();
        }
        m_folder = pattern;
        m_file = m_folder + "/out.txt";
    }
    ~Fixture()
    {
        Clean();
        rmdir(m_folder.c_str());
    }

    int Output() const { return m_output; }
    const std::string& File() const { return m_file; }

    // Empties the captured standard output and the folder.
    void Clean()
    {
        ftruncate(m_output, 0);
        lseek(m_output, 0, SEEK_SET);
        for (const std::string& name : Entries())
            unlink((m_folder + "/" + name).c_str());
    }

    std::string Captured() const { return Read(m_output); }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(m_folder.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string_view name = entry->d_name;
                if (name != "." && name != "..")
                    names.emplace_back(name);
            }
            closedir(dir);
        }
        return names;
    }
    static std::string Read(int fd)
    {
        struct stat st {};
        if (fstat(fd, &st) != 0)
            return {};
        std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
        const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
        bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return bytes;
    }
    std::optional<std::string> FileContent() const
    {
        const int fd = open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        std::string bytes = Read(fd);
        close(fd);
        return bytes;
    }

private:
    int m_output = -1;
    std::string m_folder;
    std::string m_file;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

[[noreturn]] void Fail(const std::vector<std::string>& args, int status, const std::string& err,
                       const char* what)
{
    std::fprintf(stderr, "RunCli broke the argument rules: %s\nstatus %d, arguments:", what,
                 status);
    for (const std::string& arg : args) {
        std::fprintf(stderr, " \"");
        for (char c : arg)
            std::fprintf(stderr, c >= ' ' && c < 127 ? "%c" : "\\x%02x",
                         static_cast<unsigned char>(c));
        std::fprintf(stderr, "\"");
    }
    std::fprintf(stderr, "\nstandard error: %s\n", err.c_str());
    std::abort();
}

// The whole listing of a run on `count` letters: 3^(count-2) different lines, each the
// letters in brackets, then the report line, each followed by CR LF.
bool IsListing(std::string_view bytes, std::int32_t count)
{
    const TextString letters = LetterSequence(count);
    const double expected = ExpectedLines(count);
    std::set<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find("\r\n");
        if (end == std::string_view::npos)
            return false;
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 2);
        if (bytes.empty())
            return static_cast<double>(lines.size()) == expected && line.starts_with(ReportPrefix);
        std::string unbracketed;
        for (char c : line) {
            if (c != '(' && c != ')')
                unbracketed += c;
        }
        if (unbracketed != letters || !line.starts_with('(') || !line.ends_with(')') ||
            !lines.insert(line).second)
            return false;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start < input.size();) {
        std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos)
            end = input.size();
        std::string arg(input.substr(start, end - start));
        // A name the rules do not see as a file must never reach outside this folder.
        std::erase(arg, '/');
        args.push_back(std::move(arg));
        start = end + 1;
    }
    if (args.size() > MaxArgs)
        return -1; // not added to the corpus

    Fixture& fixture = TheFixture();
    std::vector<std::size_t> operands;
    const Expected expected = Expect(args, operands);
    // An operand "full" stands for a device, which is no file to replace.
    const bool toFull = expected.output && args[*expected.output] == "full";
    for (std::size_t at : operands)
        args[at] = args[at] == "full" ? "/dev/full" : fixture.File();
    if (expected.kind == Expected::Run && expected.count >= SmallestUnrunCount)
        return 0;

    fixture.Clean();
    std::ostringstream errStream;
    const int status = RunCli(args, fixture.Output(), errStream);
    const std::string err = errStream.str();
    const std::string out = fixture.Captured();
    const std::vector<std::string> entries = fixture.Entries();

    switch (expected.kind) {
    case Expected::Help:
        if (status != ExitOk || !out.starts_with("Usage: combinations-cli") || !err.empty())
            Fail(args, status, err, "the help");
        break;
    case Expected::Usage:
        if (status != ExitUsage)
            Fail(args, status, err, "status 2 for a bad count or malformed arguments");
        if (!err.starts_with("combinations-cli: ") || !out.empty() || !entries.empty())
            Fail(args, status, err, "a usage error writes its message and nothing else");
        break;
    case Expected::Run:
        if (toFull) {
            if (status != ExitWriteFailed ||
                err.find("cannot create /dev/full: not a regular file") == std::string::npos ||
                !out.empty() || !entries.empty())
                Fail(args, status, err, "a device as the output is status 1 with a message");
        } else if (expected.output) {
            const std::optional<std::string> file = fixture.FileContent();
            if (status != ExitOk || !err.empty() || !out.empty() || entries.size() != 1 || !file ||
                !IsListing(*file, expected.count))
                Fail(args, status, err, "a run to a file writes the whole listing there alone");
        } else if (status != ExitOk || !err.empty() || !entries.empty() ||
                   !IsListing(out, expected.count)) {
            Fail(args, status, err, "a run writes the whole listing to standard output");
        }
        break;
    }
    return 0;
}
