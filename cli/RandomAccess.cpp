#include "cli/RandomAccess.h"

#include "cli/Cli.h"
#include "cli/Destination.h"
#include "cli/SinkPace.h"
#include "index/LineKernel.h"
#include "index/LineRank.h"
#include "index/ListingIndex.h"
#include "index/SubtreeTemplates.h"
#include "text/CodePage1251.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>

namespace combinations {

namespace {

// The lines first ... first + lines - 1 of the listing.
struct LineRange {
    std::uint64_t first;
    WideCount lines;
};

LineRange RangeOf(const ListingIndex& index, const AccessRequest& request)
{
    // Above 42 letters the lines pass 64 bits: ExactLines holds them, saturated past 128.
    const WideCount available = index.ExactLines() - request.first;
    return {request.first,
            request.count ? std::min<WideCount>(*request.count, available) : available};
}

// The bytes of the range's lines by walking them: where their offsets are past 64 bits.
WideCount WalkedBytes(const ListingIndex& index, const SubtreeTemplates& templates,
                      const LineRange& range)
{
    LineKernel kernel(index, templates);
    kernel.Seek(range.first);
    const std::size_t capacity = std::max(std::size_t{1} << 20, kernel.LongestLine());
    const std::unique_ptr<char[]> buffer(new char[capacity]);
    WideCount bytes = 0;
    for (WideCount left = range.lines; left != 0;) {
        std::uint64_t lines = 0;
        bytes +=
            kernel.Fill(buffer.get(), capacity,
                        static_cast<std::uint64_t>(std::min<WideCount>(left, UINT64_MAX)), lines);
        left -= lines;
        if (bytes > UINT64_MAX || lines == 0) // lines == 0: the listing's end, never before
            break;
    }
    return bytes;
}

// The bytes of the range's lines, saturated at 2^64 - 1. From the offsets where they hold;
// else, for a file that must reserve its space, by walking the lines (as long as writing them
// would take); else nothing.
std::optional<std::uint64_t> RangeBytes(const ListingIndex& index,
                                        const SubtreeTemplates& templates, const LineRange& range,
                                        bool toFile)
{
    const WideCount end = range.first + range.lines;
    if (end <= index.Lines()) {
        const std::uint64_t last = index.Offset(static_cast<std::uint64_t>(end));
        if (last != UINT64_MAX)
            return last - index.Offset(range.first);
    }
    // Every line holds the letters, a pair of brackets at least, and CR LF.
    if (range.lines > UINT64_MAX || range.lines * (WideCount{index.LetterCount()} + 4) > UINT64_MAX)
        return UINT64_MAX;
    if (!toFile)
        return std::nullopt;
    return static_cast<std::uint64_t>(
        std::min<WideCount>(WalkedBytes(index, templates, range), UINT64_MAX));
}

int WriteLines(const CliOptions& options, const ListingIndex& index, int outFd, std::ostream& err,
               int progressFd)
{
    const SubtreeTemplates templates(index.LetterCount());
    const LineRange range = RangeOf(index, options.access);
    Destination destination(options.output, outFd);
    const std::optional<std::uint64_t> bytes =
        RangeBytes(index, templates, range, destination.ToFile());
    if (!destination.Open(bytes.value_or(0), err))
        return ExitWriteFailed;
    // Without a size known, no progress: its share would be a guess.
    ByteOutput& output = destination.Output(options.quiet || !bytes, progressFd, bytes.value_or(0));
    const BlockRunOptions pace = destination.ToFile() ? detail::RunOptionsForFile()
                                                      : detail::RunOptionsFor(destination.Fd());

    // One thread computes the lines into a block and writes it while it is in its caches.
    LineKernel kernel(index, templates);
    kernel.Seek(range.first);
    const std::size_t capacity = std::max(pace.blockBytes, kernel.LongestLine());
    const std::unique_ptr<char[]> buffer(new char[capacity]);
    int error = 0;
    for (WideCount left = range.lines; left != 0 && error == 0;) {
        std::uint64_t lines = 0;
        const std::size_t n =
            kernel.Fill(buffer.get(), capacity,
                        static_cast<std::uint64_t>(std::min<WideCount>(left, UINT64_MAX)), lines);
        error = output.Write({buffer.get(), n});
        left -= lines;
        if (lines == 0) // the listing's end, which the range never passes
            break;
    }
    return destination.Finish(error, err);
}

// A short answer of a few bytes, through the same output as the lines.
int WriteAnswer(const CliOptions& options, const std::string& text, int outFd, std::ostream& err)
{
    Destination destination(options.output, outFd);
    if (!destination.Open(text.size(), err))
        return ExitWriteFailed;
    return destination.Finish(destination.Output(true, -1, text.size()).Write(text), err);
}

// A count exact where it holds in 64 bits, else said to be past them.
std::string CountText(WideCount value)
{
    return value > UINT64_MAX ? "more than " + std::to_string(UINT64_MAX)
                              : std::to_string(static_cast<std::uint64_t>(value));
}

// The text's bytes in the listing's code page, or empty after setting `refused` to the first
// character that has none.
std::optional<std::string> ListingBytes(const std::u32string& text, char32_t& refused)
{
    std::string bytes;
    for (const char32_t c : text) {
        const std::optional<char> b = Cp1251Byte(c);
        if (!b) {
            refused = c;
            return std::nullopt;
        }
        bytes.push_back(*b);
    }
    return bytes;
}

// A character as U+XXXX.
std::string CodePoint(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

int FindLine(const CliOptions& options, const ListingIndex& index, int outFd, std::ostream& err)
{
    const AccessRequest& request = options.access;
    const std::string notALine =
        "combinations-cli: '" + request.written +
        "' is no line of the listing for N = " + std::to_string(options.count);
    char32_t refused = 0;
    const std::optional<std::string> bytes = ListingBytes(request.text, refused);
    if (!bytes) {
        err << notALine << ": " << CodePoint(refused) << " has no byte in Windows-1251\n";
        return ExitNotALine;
    }
    const std::optional<std::uint64_t> rank = RankOfLine(index, *bytes);
    if (!rank) {
        err << notALine << "\n";
        return ExitNotALine;
    }
    return WriteAnswer(options, std::to_string(*rank + 1) + "\n", outFd, err);
}

} // namespace

int RunAccess(const CliOptions& options, int outFd, std::ostream& err, int progressFd)
{
    const ListingIndex index(options.count);
    if (options.access.kind == AccessRequest::Lines)
        return WriteLines(options, index, outFd, err, progressFd);
    if (options.access.kind == AccessRequest::IndexOf)
        return FindLine(options, index, outFd, err);
    return WriteAnswer(options,
                       "lines: " + CountText(index.ExactLines()) +
                           "\nbytes: " + CountText(index.ExactTextBytes()) + "\n",
                       outFd, err);
}

} // namespace combinations
