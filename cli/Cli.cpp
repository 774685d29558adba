/*
 * Runs the companion program for one set of arguments and turns the outcome into its exit status.
 * After parsing, control takes one of three ways: the usage or version text, an access request, or
 * a full run. In a full run the destination is opened with the expected size first, then the block
 * run feeds the writer, the report line follows, and finishing the writer decides how the
 * destination is finished. Messages go to the error stream, apart from the output descriptor, so
 * they never mix with the listing unless the caller joins the two.
 */
#include "cli/Cli.h"

#include "cli/Destination.h"
#include "cli/Options.h"
#include "cli/RandomAccess.h"
#include "cli/SinkPace.h"
#include "cli/Writer.h"
#include "enumeration/BlockRun.h"
#include "enumeration/Combinations.h"
#include "index/ListingIndex.h"
#include "text/CodePage1251.h"
#include "text/ListingFormat.h"

#include <cerrno>
#include <initializer_list>
#include <new>
#include <optional>
#include <ostream>
#include <unistd.h>
#include <utility>

namespace combinations {

namespace {

// The usage text, around the report line's prefix as the report line itself has it.
constexpr const char* UsageBeforePrefix = R"usage(Usage: combinations-cli [OPTION]... N

Writes every bracketed variant of the first N letters ("(abc)", "((ab)c)", "(a(bc))" for
N = 3; 3^(N-2) lines), then the report line ")usage";
// Continues right after the report line's prefix, inside the quotes that the first half opens. The
// names between @ signs must keep the order of the list in UsageText, and no other @ may stand
// before the last of them, as Filled goes by position.
constexpr const char* UsageAfterPrefix = R"usage(H:M:S.MS" with the time the
enumeration took, each line followed by CR LF. The letters are single bytes: "a" to "z",
then the bytes that follow them, wrapping after 255 (N >= @PastZ@ gives bytes past "z",
N >= @High@ bytes 128 and up, N >= @Zero@ a zero byte). The report line is in Windows-1251.
These are the bytes the window saves; --encoding utf-8 writes the same text in UTF-8.
With --from, --count, --line, --index-of or --stat it writes instead a part of the
listing, or a fact about it, computed at once from the lines' numbers.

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
      --encoding=ENC write the listing in ENC: cp1251 (the default), the bytes the window
                     saves, or utf-8, the same text as iconv -f CP1251 -t UTF-8 converts
                     it: the report line and each letter past ASCII (from N = @High@) in two
                     or three bytes, and byte 0x98, which iconv refuses, as U+0098 (WHATWG's
                     reading). --stat, the space -o reserves, --from, --line and the
                     progress count the bytes in ENC; the TEXT of --index-of is then
                     UTF-8 too.
  -q, --quiet        show no progress. Without it, while standard error is a terminal and
                     the output is not, a line there shows how far the listing is, its
                     rate and the time left, and is erased at the end; not for output
                     past 2^64 bytes, whose share would be false.
      --from=K       write lines K to the end of the listing instead of the run, each
                     followed by CR LF, and no report line. Lines are numbered from 1; K and
                     M are decimal digits. Each line is computed from its number, so the
                     first comes at once whatever K is.
      --count=M      write at most M lines: from line 1, or from K with --from. Fewer
                     where the listing ends first; 0 writes nothing.
      --line=K       write line K alone, as --from=K --count=1 does.
      --index-of=TEXT
                     write the number of the line whose text (without CR LF) is TEXT,
                     given in the locale's encoding (in the C locale, the listing's own
                     bytes as they stand). When TEXT is no line of the listing for N, or
                     has a character that Windows-1251 lacks, say so on standard error and
                     end with status 1. With --encoding utf-8, TEXT is UTF-8 in any locale.
      --stat         write the listing's lines and bytes in its encoding (its CR LFs
                     counted, not the report line) as "lines: L" and "bytes: B", or
                     "more than 18446744073709551615" where a figure passes 64 bits.
  -h, --help         show this text
      --version      show the version

--from and --count, --line, --index-of and --stat go one kind at a time, each option once,
to standard output or FILE as the listing does. A K beyond the listing for N, a line 0, or
a K or M that is no number is a bad argument.

Exit status: 0 done; 1 a write failed, or the TEXT of --index-of is no line (message on
standard error); 2 a bad argument or count (message on standard error, nothing written);
3 out of memory (message on standard error; FILE stays as it was); 141 the reader of
standard output or of a FIFO went away (quietly, as a pipe writer does).
)usage";

// `text` with each @NAME@ of `values`, in the order they stand, replaced by its value.
std::string Filled(std::string_view text,
                   std::initializer_list<std::pair<std::string_view, std::uint32_t>> values)
{
    // Each value goes in at the next @, and its name serves only for its length and is not
    // compared with the text. In "N >= @High@ bytes" the @ is at 5, so 5 + 4 + 2 = 11 characters
    // are dropped and " bytes" is left. The text needs at least as many marks as there are values.
    std::string out;
    for (const auto& [name, value] : values) {
        const std::size_t at = text.find('@');
        out += text.substr(0, at);
        out += std::to_string(value);
        text.remove_prefix(at + name.size() + 2); // @NAME@
    }
    out += text;
    return out;
}

// The prefix is stored in Windows-1251 and converted here, so the help is UTF-8 whatever
// --encoding says. The counts are computed rather than written out, to stay true to the letters'
// rule: "a" is byte 97 at N = 1, so byte 128 is first reached at N = 32. High is listed twice
// because the text uses it twice.
std::string UsageText()
{
    // The counts from which the letters reach each kind of byte.
    return UsageBeforePrefix + DecodeCp1251ToUtf8(ReportPrefixCp1251) +
           Filled(UsageAfterPrefix, {{"PastZ", ListingFormat::CountWith('z' + 1)},
                                     {"High", ListingFormat::CountWith(0x80)},
                                     {"Zero", ListingFormat::CountWith(0)},
                                     {"High", ListingFormat::CountWith(0x80)}});
}

#ifndef COMBINATIONS_VERSION
#error "COMBINATIONS_VERSION comes from the project's version"
#endif
// COMBINATIONS_VERSION must be a string literal, since it is joined to its neighbours by literal
// concatenation.
constexpr const char* VersionText = "combinations-cli (Combinations) " COMBINATIONS_VERSION "\n";

// The most a report line takes with its CR LF ("Время работы: -596:-31:-23.-648").
constexpr std::uint64_t ReportLineRoom = 64;
// In UTF-8 each of its letters takes two bytes at most.
static_assert(2 * ReportPrefixCp1251.size() + std::string_view("-596:-31:-23.-648\r\n").size() <=
              ReportLineRoom);

// Returns the exit status and leaves running out of memory to RunCli, which catches it. The order
// of the checks matters: help and version come before the access request, and both come before a
// destination is opened for a whole listing.
int Run(const CliOptions& options, int outFd, std::ostream& err, int progressFd)
{
    // These texts go straight to outFd even when --output names a file, so asking for help cannot
    // replace that file. With both options given, the help wins.
    if (options.help || options.version) {
        cli_internal::DescriptorOutput out(outFd);
        cli_internal::Writer text(out);
        text.Write(options.help ? UsageText() : VersionText);
        // A failed write shows up here and not at Write, so the result of Finish has to be looked
        // at before success is reported.
        const Result<> written = text.Finish();
        if (written)
            return ExitOk;
        // A reader that went away ends it quietly, as it ends a pipe writer.
        if (written.Error().error == EPIPE)
            return ExitPipeClosed;
        err << "combinations-cli: cannot write the " << (options.help ? "usage text" : "version")
            << ": " << written.Error().Message() << "\n";
        return ExitWriteFailed;
    }
    // Taken before the size is worked out, because the room reserved below is that of the whole
    // listing and its report line, which such a request does not write.
    if (options.access.kind != AccessRequest::None)
        return cli_internal::RunAccess(options, outFd, err, progressFd);
    // The format is passed along because the size depends on the encoding: in UTF-8 the letters
    // past ASCII take more than one byte.
    const ListingIndex index(options.count, options.format);
    const std::uint64_t size = index.TextBytes();
    // The listing's size is known before it is made, all but the report line's few bytes: a
    // disk without room for it is refused at once, the old file untouched.
    cli_internal::Destination destination(options.output, outFd);
    // The guard keeps the sum from wrapping: with size at 2^64 - 1, adding 64 would give 63, and a
    // huge listing would ask for almost no room. In that case the bare size is passed. Open gets
    // err for its message, so only the status is returned here.
    if (!destination.Open(size > UINT64_MAX - ReportLineRoom ? size : size + ReportLineRoom, err))
        return ExitWriteFailed;

    // Past 64 bits the size is not known, and no progress is shown rather than a false share.
    const bool sized = index.ExactTextBytes() <= UINT64_MAX;
    // A size that is not known exactly silences the progress just as --quiet does. The destination
    // must be open before its output is asked for, and as it is declared first, it outlives the
    // writer.
    cli_internal::Writer writer(destination.Output(options.quiet || !sized, progressFd, size),
                                options.format, &err);
    // The descriptor is consulted only when the output is not a file of the destination's own.
    const BlockRunOptions runOptions = destination.ToFile()
                                           ? cli_internal::RunOptionsForFile()
                                           : cli_internal::RunOptionsFor(destination.Fd());
    SystemTicks ticks;
    // The innermost call comes first: RunBlocks sends the whole listing through the writer and
    // returns the elapsed time, which is then formatted and added as the last line. The time
    // therefore cannot include writing the report line itself.
    writer.Add(FormatElapsed(RunBlocks(options.count, writer, ticks, runOptions)));
    // writer.Finish() is evaluated before the destination is finished, so the destination learns
    // whether everything was written before it settles the file and the exit status. A write error
    // during the run is not looked at in this function until here.
    return destination.Finish(writer.Finish(), err);
}

} // namespace

int RunCli(const std::vector<std::string>& args, int outFd, std::ostream& err, int progressFd)
{
    // Parsing is inside the try as well, since it builds strings and can run out of memory too.
    // Only bad_alloc is caught; another exception would pass to the caller.
    try {
        const Result<CliOptions> parsed = ParseArguments(args);
        if (!parsed) {
            // Bad arguments end here, before Run opens a destination, so an existing output file
            // is not touched.
            err << "combinations-cli: " << parsed.Error().Message()
                << "\nTry 'combinations-cli --help' for more information.\n";
            return ExitUsage;
        }
        return Run(*parsed, outFd, err, progressFd);
    } catch (const std::bad_alloc&) {
        // By now the stack is unwound, so the writer and the destination that Run had made are
        // already destroyed.
        err << OutOfMemoryMessage;
        return ExitOutOfMemory;
    }
}

} // namespace combinations
