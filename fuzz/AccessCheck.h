#pragma once

// fuzz_cli's checks of what the access options write, against AccessModel's rules and, for
// small listings, against a plain run's listing.
#include "cli/Cli.h"
#include "enumeration/Combinations.h"
#include "fuzz/AccessModel.h"
#include "index/LineRank.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace fuzzing {

using namespace combinations;

// A line of the listing: the letters in brackets.
inline bool IsBracketing(std::string_view line, const TextString& letters)
{
    std::string unbracketed;
    for (char c : line) {
        if (c != '(' && c != ')')
            unbracketed += c;
    }
    return unbracketed == letters && line.starts_with('(') && line.ends_with(')');
}

// What RunCli writes to standard output for `args`, its status in `status`.
inline std::string RunToMemory(const std::vector<std::string>& args, int& status)
{
    const int fd = memfd_create("combinations-cli-check", MFD_CLOEXEC);
    std::ostringstream err;
    status = RunCli(args, fd, err);
    std::string bytes;
    char buffer[4096];
    for (ssize_t got;
         (got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return bytes;
}

// The lines of the whole listing on `count` letters, from a plain run, without the report line.
inline std::vector<std::string> RunLines(std::int32_t count)
{
    int status = 0;
    const std::string listing = RunToMemory({std::to_string(count)}, status);
    std::string_view text = listing;
    std::vector<std::string> lines;
    for (std::size_t end; (end = text.find("\r\n")) != std::string_view::npos;) {
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    if (!lines.empty())
        lines.pop_back();
    return lines;
}

// An access request's answer, `bytes` wherever it went: what the rules say it is. Null when
// it is, else what is wrong.
// `small` listings are also compared with a plain run's.
inline const char* AccessWrong(const AccessAsked& asked, std::int32_t n, bool small, int status,
                               const std::string& err, std::string_view bytes)
{
    switch (asked.kind) {
    case AccessAsked::Stat: {
        const Wide total = asked.utf8 ? ModelUtf8Bytes(n) : ModelBytes(n);
        return status == ExitOk && bytes == "lines: " + StatFigure(ModelLines(n)) +
                                                "\nbytes: " + StatFigure(total) + "\n"
                   ? nullptr
                   : "--stat gives 3^(N-2) lines and 3^(N-3) (7N+4) bytes, in UTF-8 each line "
                     "longer by its letters' extra bytes";
    }
    case AccessAsked::IndexOf: {
        const std::vector<std::string> all = small ? RunLines(n) : std::vector<std::string>{};
        const auto at = std::find(all.begin(), all.end(), asked.text);
        if (status == ExitNotALine)
            return err.find("is no line of the listing") != std::string::npos && bytes.empty() &&
                           (!small || at == all.end())
                       ? nullptr
                       : "a text that is no line is told so, with nothing written";
        if (status != ExitOk || bytes.empty() || bytes.back() != '\n')
            return "--index-of writes a line's number";
        int lineStatus = 0;
        const std::string number(bytes.substr(0, bytes.size() - 1));
        const std::string line = RunToMemory(
            {"--encoding", asked.utf8 ? "utf-8" : "cp1251", "--line", number, std::to_string(n)},
            lineStatus);
        if (line != asked.text + "\r\n" ||
            (small && number != std::to_string(at - all.begin() + 1)))
            return "--index-of gives the number of the line with that text";
        return nullptr;
    }
    case AccessAsked::Lines: {
        if (status != ExitOk)
            return "lines of the listing are written";
        const TextString letters = asked.utf8 ? ModelUtf8(LetterSequence(n)) : LetterSequence(n);
        // From 200 letters on, "(" and ")" are letters too (bytes 0x28 and 0x29): a line is
        // no longer read back as its bracketing, and two bracketings can make the same line.
        const bool unique = n <= static_cast<std::int32_t>(UniqueLineLetters);
        std::set<std::string_view> lines;
        std::uint64_t written = 0;
        std::string_view rest = bytes;
        for (std::size_t end; (end = rest.find("\r\n")) != std::string_view::npos; ++written) {
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end + 2);
            const bool shaped =
                unique ? IsBracketing(line, letters)
                       : line.size() >= letters.size() + 2 && line.size() <= 3 * letters.size();
            if (!shaped || (unique && !lines.insert(line).second))
                return "each line written is a bracketing of the letters, each once";
        }
        if (!rest.empty() || written != asked.lines)
            return "as many lines as asked for, or as the listing has from there";
        if (small) {
            const std::vector<std::string> all = RunLines(n);
            std::string slice;
            for (std::size_t k = asked.first; k < asked.first + written; ++k)
                slice += (asked.utf8 ? ModelUtf8(all[k]) : all[k]) + "\r\n";
            if (bytes != slice)
                return "the lines are those of the listing from the first asked for";
        }
        return nullptr;
    }
    case AccessAsked::None:
        break;
    }
    return nullptr;
}

} // namespace fuzzing
