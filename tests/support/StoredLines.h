#pragma once

#include "lines/LineSource.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace combinations {

// Lines added one by one, kept as they came: the text, each line followed by CR LF, and where
// each line starts. For tests that show lines of their own choosing.
class StoredLines final : public LineSource {
public:
    void Add(std::string_view line)
    {
        m_starts.push_back(m_text.size());
        m_text.append(line);
        m_text.append("\r\n");
    }
    void Clear()
    {
        m_text.clear();
        m_starts.clear();
    }
    const std::string& Text() const noexcept { return m_text; }

    LineCount Count() const noexcept override { return LineCount(m_starts.size()); }
    std::string_view Line(LineIndex index, std::string& /*scratch*/) const override
    {
        const std::uint64_t start = m_starts.at(index.get());
        return std::string_view(m_text).substr(start,
                                               Offset(index + LineCount(1)).get() - start - 2);
    }
    ByteOffset Offset(LineIndex index) const override
    {
        return ByteOffset(index < Count() ? m_starts[index.get()] : m_text.size());
    }
    LineIndex LineAt(ByteOffset offset) const override
    {
        // The last line that starts at or before `offset`.
        return LineIndex(static_cast<std::uint64_t>(
            std::upper_bound(m_starts.begin(), m_starts.end(), offset.get()) - m_starts.begin() -
            1));
    }

private:
    std::string m_text;
    std::vector<std::uint64_t> m_starts;
};

} // namespace combinations
