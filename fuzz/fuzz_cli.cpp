// Drives the command-line companion's RunCli with arguments split from the input at zero
// bytes, as argv would hold them, and checks what comes out against the argument rules of
// its usage text: help, the version, a usage error (status 2, a message, nothing written),
// a run whose listing is complete (status 0) or whose failed output is reported (status 1),
// or an answer from the listing's index (AccessModel.h, checked by AccessCheck.h).
//
// Runs stay tiny: an input whose count would be above SmallestUnrunCount - 1 is only run
// when the rules say it ends before the listing starts. Every output file is one of two
// paths in this fuzzer's own folder, or /dev/full.
#include "cli/Cli.h"
#include "enumeration/Combinations.h"
#include "fuzz/AccessCheck.h"
#include "fuzz/AccessModel.h"
#include "fuzz/ReferenceCount.h"
#include "text/CodePage1251.h"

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

using namespace combinations;

namespace {

constexpr std::size_t MaxArgs = 8;
constexpr std::int32_t SmallestUnrunCount = 9; // 3^7 lines: still quick

struct Expected {
    enum Kind { Help, Version, Usage, Run } kind = Usage;
    std::int32_t count = 0;
    std::optional<std::string> output; // the output file name of a run, as written
    fuzzing::AccessAsked access{};     // a part of the listing in place of the run
    bool utf8 = false;                 // --encoding utf-8
};

// Where an output file name stands: in args[index] from byte `offset` on.
struct NamePlace {
    std::size_t index;
    std::size_t offset;
};

// The long options, which may be abbreviated to any prefix that names one alone.
constexpr std::string_view LongNames[] = {"count", "encoding", "from",  "help", "index-of",
                                          "line",  "output",   "quiet", "stat", "version"};

std::optional<std::string_view> LongOption(std::string_view written)
{
    std::optional<std::string_view> found;
    for (std::string_view name : LongNames) {
        if (name == written)
            return name;
        if (name.starts_with(written)) {
            if (found)
                return std::nullopt; // ambiguous
            found = name;
        }
    }
    return found;
}

// The usage text's rules, as GNU tools read arguments: from left to right, "--" ends the
// options; "--name" or "--name=value" is a long option, "-abc" a group of short ones, where
// -o takes the rest of its argument or else the next one as the output file; anything else
// (a lone "-" too) is an operand. --help, -h and --version act at once; an unknown option, a
// value for an option that takes none, a missing or empty file name or a second output file
// is an error at once. Then there must be exactly one operand, the count, readable and at
// most MaxCount. The access options take a value (but --stat), once each, and are judged by
// AccessModel once the count is known. --encoding takes "cp1251" or "utf-8", once, and
// anything else is an error at once. `names` gets where each output file name stands.
Expected Expect(const std::vector<std::string>& args, std::vector<NamePlace>& names)
{
    std::vector<std::size_t> operands;
    std::optional<std::string> output;
    std::optional<std::string> encoding;
    fuzzing::AccessModel access;
    // Takes the file name from args[a] at `offset`, or else from the next argument.
    const auto takeOutput = [&](std::size_t& a, std::optional<std::size_t> at) {
        std::size_t offset = 0;
        if (at)
            offset = *at;
        else if (++a == args.size())
            return false;
        if (output || offset == args[a].size())
            return false;
        output = args[a].substr(offset);
        names.push_back({a, offset});
        return true;
    };
    bool optionsEnded = false;
    for (std::size_t a = 0; a < args.size(); ++a) {
        const std::string_view arg = args[a];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(a);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            const std::optional<std::string_view> name = LongOption(arg.substr(2, equals - 2));
            const bool valued = equals != std::string_view::npos;
            if (!name || (valued && *name != "output" && *name != "encoding" &&
                          !fuzzing::AccessModel::TakesValue(*name)))
                return {};
            if (*name == "encoding") {
                if (!valued && ++a == args.size())
                    return {};
                const std::string value(valued ? arg.substr(equals + 1) : args[a]);
                if (encoding || (value != "cp1251" && value != "utf-8"))
                    return {};
                encoding = value;
                continue;
            }
            if (fuzzing::AccessModel::IsAccess(*name)) {
                // A value of its own, or the next argument whatever it is.
                std::string value;
                if (valued)
                    value = arg.substr(equals + 1);
                else if (fuzzing::AccessModel::TakesValue(*name) && ++a == args.size())
                    return {};
                else if (fuzzing::AccessModel::TakesValue(*name))
                    value = args[a];
                if (!access.Take(*name, value))
                    return {};
                continue;
            }
            if (*name == "help")
                return {Expected::Help, 0, {}};
            if (*name == "version")
                return {Expected::Version, 0, {}};
            if (*name == "output" &&
                !takeOutput(a, valued ? std::optional(equals + 1) : std::nullopt))
                return {};
        } else {
            for (std::size_t c = 1; c < arg.size(); ++c) {
                if (arg[c] == 'h')
                    return {Expected::Help, 0, {}};
                if (arg[c] == 'o') {
                    if (!takeOutput(a, c + 1 < arg.size() ? std::optional(c + 1) : std::nullopt))
                        return {};
                    break;
                }
                if (arg[c] != 'q')
                    return {};
            }
        }
    }
    if (operands.size() != 1)
        return {};
    const std::optional<std::int32_t> count = ReferenceCount(args[operands.front()]);
    if (!count || *count > MaxCount)
        return {};
    fuzzing::AccessAsked asked;
    if (!access.Judge(*count, encoding == "utf-8", asked))
        return {};
    return {Expected::Run, *count, output, asked, encoding == "utf-8"};
}

class Fixture {
public:
    Fixture()
    {
        // The text of --index-of is read in the locale's encoding: in the C locale, as the
        // listing's bytes.
        setenv("LC_ALL", "C", 1);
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
bool IsListing(std::string_view bytes, std::int32_t count, bool utf8)
{
    const TextString letters =
        utf8 ? fuzzing::ModelUtf8(LetterSequence(count)) : LetterSequence(count);
    const double expected = ExpectedLines(count);
    std::set<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find("\r\n");
        if (end == std::string_view::npos)
            return false;
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 2);
        if (bytes.empty())
            return static_cast<double>(lines.size()) == expected &&
                   line.starts_with(utf8 ? fuzzing::ModelUtf8(ReportPrefixCp1251)
                                         : std::string(ReportPrefixCp1251));
        if (!fuzzing::IsBracketing(line, letters) || !lines.insert(line).second)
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
    std::vector<NamePlace> names;
    const Expected expected = Expect(args, names);
    // A file name "full" stands for a device, written to directly.
    const bool toFull = expected.output == "full";
    for (const NamePlace& at : names) {
        std::string& arg = args[at.index];
        const bool full = arg.compare(at.offset, std::string::npos, "full") == 0;
        arg = arg.substr(0, at.offset) + (full ? "/dev/full" : fixture.File());
    }
    // Lines from the index come at once, but not beyond a megabyte of them.
    const bool accessed = expected.access.kind != fuzzing::AccessAsked::None;
    const bool manyLines = expected.access.kind == fuzzing::AccessAsked::Lines &&
                           expected.access.lines * (3 * static_cast<unsigned>(expected.count) + 2) *
                                   (expected.utf8 ? 3 : 1) >
                               (1u << 20);
    if (expected.kind == Expected::Run &&
        (accessed ? manyLines : expected.count >= SmallestUnrunCount))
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
    case Expected::Version:
        if (status != ExitOk || !out.starts_with("combinations-cli (Combinations) ") ||
            !err.empty() || !entries.empty())
            Fail(args, status, err, "the version");
        break;
    case Expected::Usage:
        if (status != ExitUsage)
            Fail(args, status, err, "status 2 for a bad count or malformed arguments");
        if (!err.starts_with("combinations-cli: ") || !out.empty() || !entries.empty())
            Fail(args, status, err, "a usage error writes its message and nothing else");
        break;
    case Expected::Run:
        if (accessed) {
            // Status 1 is also a failed write: "no line" is told by its message.
            const bool kept = status == ExitNotALine &&
                              err.find("is no line of the listing") != std::string::npos &&
                              expected.access.kind == fuzzing::AccessAsked::IndexOf;
            const bool nothing =
                expected.access.kind == fuzzing::AccessAsked::Lines && expected.access.lines == 0;
            if (toFull && !kept && !nothing) {
                if (status != ExitWriteFailed ||
                    err.find("cannot write /dev/full: No space left on device") ==
                        std::string::npos ||
                    !out.empty() || !entries.empty())
                    Fail(args, status, err, "a device is written to, and its failure told");
                break;
            }
            const std::optional<std::string> file = fixture.FileContent();
            if ((expected.output && !toFull && !kept) != (entries.size() == 1) ||
                (expected.output && !out.empty()) || (status == ExitOk && !kept && !err.empty()))
                Fail(args, status, err, "an answer goes to its one output alone");
            if (const char* wrong = fuzzing::AccessWrong(
                    expected.access, expected.count, expected.count < SmallestUnrunCount, status,
                    err, expected.output && !toFull && file ? *file : out))
                Fail(args, status, err, wrong);
            break;
        }
        if (toFull) {
            if (status != ExitWriteFailed ||
                err.find("cannot write /dev/full: No space left on device") == std::string::npos ||
                !out.empty() || !entries.empty())
                Fail(args, status, err, "a device is written to, and its failure told");
        } else if (expected.output) {
            const std::optional<std::string> file = fixture.FileContent();
            if (status != ExitOk || !err.empty() || !out.empty() || entries.size() != 1 || !file ||
                !IsListing(*file, expected.count, expected.utf8))
                Fail(args, status, err, "a run to a file writes the whole listing there alone");
        } else if (status != ExitOk || !err.empty() || !entries.empty() ||
                   !IsListing(out, expected.count, expected.utf8)) {
            Fail(args, status, err, "a run writes the whole listing to standard output");
        }
        break;
    }
    return 0;
}
