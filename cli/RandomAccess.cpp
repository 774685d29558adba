#include "cli/RandomAccess.h"

#include "cli/Destination.h"
#include "cli/ExitStatus.h"
#include "cli/SinkPace.h"
#include "index/LineRank.h"
#include "index/ListingCursor.h"
#include "index/ListingIndex.h"
#include "index/SubtreeTemplates.h"
#include "text/CodePage1251.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

namespace combinations::cli_internal {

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

// The lines of a range one block after another, each line with its CR LF, in the index's
// format. Where the range's offsets hold in 64 bits and the format is the listing's own bytes,
// its bytes are read straight into the block; else it is made line by line, each encoded, as
// many whole lines as a block holds (at least one, however long).
class RangeBlocks {
public:
    RangeBlocks(const ListingIndex& index, const LineRange& range, std::size_t blockBytes)
        : m_index(index), m_templates(index.LetterCount()), m_left(range.lines),
          m_capacity(blockBytes)
    {
        const WideCount end = range.first + range.lines;
        if (end <= index.Lines()) {
            const std::uint64_t last = index.Offset(static_cast<std::uint64_t>(end));
            if (last != UINT64_MAX)
                m_span = Span{index.Offset(range.first), last};
        }
        if (m_span)
            m_bytes = m_span->end - m_span->offset;
        if (!index.Format().SingleByte())
            m_span.reset();
        if (!m_span)
            m_cursor.emplace(index, range.first);
        m_block.reserve(blockBytes);
    }

    // The range's bytes, where its offsets hold in 64 bits.
    std::optional<std::uint64_t> Bytes() const { return m_bytes; }

    // The next block; empty at the range's end.
    std::string_view Next()
    {
        if (m_span) {
            const auto n = static_cast<std::size_t>(
                std::min<std::uint64_t>(m_capacity, m_span->end - m_span->offset));
            m_block.resize(n);
            ReadText(m_index, m_templates, m_span->offset, m_block.data(), n);
            m_span->offset += n;
            return m_block;
        }
        m_block.clear();
        while (m_left != 0 && !m_cursor->AtEnd()) {
            if (m_pending.empty())
                m_pending = m_cursor->Next();
            m_line.clear();
            m_index.Format().Append(m_pending, m_line);
            if (!m_block.empty() && m_block.size() + m_line.size() + 2 > m_capacity)
                break;
            m_block.append(m_line);
            m_block.append("\r\n");
            m_pending = {};
            --m_left;
        }
        return m_block;
    }

private:
    struct Span {
        std::uint64_t offset; // the next byte to read
        std::uint64_t end;
    };

    const ListingIndex& m_index;
    SubtreeTemplates m_templates;
    std::optional<Span> m_span;
    std::optional<std::uint64_t> m_bytes; // the range's, where its offsets hold in 64 bits
    std::optional<ListingCursor> m_cursor;
    WideCount m_left;
    std::size_t m_capacity;
    std::string m_block;
    std::string_view m_pending; // a line taken from the cursor that the last block had no room for
    std::string m_line;         // m_pending in the format
};

// The bytes of the range's lines: from the offsets where they hold in 64 bits, else from the
// exact ones; empty where they pass 64 bits.
std::optional<std::uint64_t> RangeBytes(const ListingIndex& index, const LineRange& range,
                                        const RangeBlocks& blocks)
{
    if (const std::optional<std::uint64_t> bytes = blocks.Bytes())
        return bytes;
    // Every line holds the letters, a pair of brackets at least, and CR LF.
    if (range.lines > UINT64_MAX || range.lines * (WideCount{index.LetterCount()} + 4) > UINT64_MAX)
        return std::nullopt;
    const WideCount first = range.first;
    const WideCount bytes = index.ExactOffset(first + range.lines) - index.ExactOffset(first);
    if (bytes > UINT64_MAX)
        return std::nullopt;
    return static_cast<std::uint64_t>(bytes);
}

int WriteLines(const CliOptions& options, const ListingIndex& index, int outFd, std::ostream& err,
               int progressFd)
{
    const LineRange range = RangeOf(index, options.access);
    Destination destination(options.output, outFd);
    const BlockRunOptions pace = destination.ToFile()
                                     ? cli_internal::RunOptionsForFile()
                                     : cli_internal::RunOptionsFor(destination.Fd());
    RangeBlocks blocks(index, range, pace.blockBytes);
    const std::optional<std::uint64_t> bytes = RangeBytes(index, range, blocks);
    // A range past 64 bits is more than a file may hold: its reservation is refused.
    if (!destination.Open(bytes.value_or(UINT64_MAX), err))
        return ExitWriteFailed;
    // Without its size, no progress: a share of 2^64 - 1 bytes would be a false one.
    ByteOutput& output = destination.Output(options.quiet || !bytes, progressFd, bytes.value_or(0));

    // One thread computes the lines into a block and writes it while it is in its caches.
    Result<> written;
    for (std::string_view block; written && !(block = blocks.Next()).empty();)
        written = output.Write(block);
    return destination.Finish(std::move(written), err);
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
    const auto bytes = EncodeCp1251(request.text);
    if (const auto* refused = std::get_if<Unencodable>(&bytes)) {
        err << notALine << ": " << CodePoint(refused->character)
            << " has no byte in Windows-1251\n";
        return ExitNotALine;
    }
    const std::optional<LineIndex> rank = RankOfLine(index, std::get<std::string>(bytes));
    if (!rank) {
        err << notALine << "\n";
        return ExitNotALine;
    }
    return WriteAnswer(options, std::to_string(ToNumber(*rank).get()) + "\n", outFd, err);
}

} // namespace

int RunAccess(const CliOptions& options, int outFd, std::ostream& err, int progressFd)
{
    const ListingIndex index(options.count, options.format);
    if (options.access.kind == AccessRequest::Lines)
        return WriteLines(options, index, outFd, err, progressFd);
    if (options.access.kind == AccessRequest::IndexOf)
        return FindLine(options, index, outFd, err);
    return WriteAnswer(options,
                       "lines: " + CountText(index.ExactLines()) +
                           "\nbytes: " + CountText(index.ExactTextBytes()) + "\n",
                       outFd, err);
}

} // namespace combinations::cli_internal
