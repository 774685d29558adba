#pragma once

#include "enumeration/Combinations.h"

#include <string>
#include <vector>

namespace combinations {

// The recursion exactly as it reads: each call copies its string and inserts the pair.
void ReferenceEnumerate(std::string s, int i, int j, std::vector<std::string>& lines);

// All lines of a run on `count` letters, by the recursion above.
std::vector<std::string> ReferenceLines(int count);

// Those lines as the listing's text, each followed by CR LF (no report line).
std::string ReferenceText(int count);

} // namespace combinations
