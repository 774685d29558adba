/*
 * Builds a run's lines by plain recursion, each appended before those derived from it, and joins
 * them into text.
 */
#include "reference/Reference.h"

namespace combinations {

void ReferenceEnumerate(std::string s, int i, int j, std::vector<std::string>& lines)
{
    if (j - i < 1)
        return;
    std::string t = s;
    t.insert(static_cast<std::size_t>(i - 1), 1, '(');
    t.insert(static_cast<std::size_t>(j + 1), 1, ')');
    lines.push_back(t);
    // The new opening bracket shifts the letters by one, hence i + 1 and j + 1. For "abc" with i =
    // 1 and j = 3, the lines are (abc), ((ab)c) and (a(bc)).
    for (int k = i + 2; k <= j; ++k) {
        ReferenceEnumerate(t, i + 1, k, lines);
        ReferenceEnumerate(t, k, j + 1, lines);
    }
}

std::vector<std::string> ReferenceLines(int count)
{
    std::vector<std::string> lines;
    const std::string letters = LetterSequence(count);
    ReferenceEnumerate(letters, 1, static_cast<int>(letters.size()), lines);
    return lines;
}

std::string ReferenceText(int count)
{
    std::string text;
    for (const std::string& line : ReferenceLines(count)) {
        text.append(line);
        text.append("\r\n");
    }
    return text;
}

} // namespace combinations
