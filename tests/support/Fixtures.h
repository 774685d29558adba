#pragma once

#include "enumeration/Combinations.h"
#include "text/CodePage1251.h"

#include <string>
#include <vector>

namespace combinations {

// A listing and line sink that records what reaches it. "P" in Events() stands for an event
// pass, every other entry for a line.
class RecordingSink : public Listing, public LineSink {
public:
    void Clear() override
    {
        lines.clear();
        events.emplace_back("clear");
    }
    void Add(std::string_view line) override
    {
        lines.emplace_back(line);
        events.emplace_back(line);
    }
    void ProcessMessages() override
    {
        ++passes;
        events.emplace_back("P");
        if (stopAfterLines != 0 && lines.size() >= stopAfterLines)
            stop = true;
    }
    bool StopRequested() override { return stop; }

    std::vector<std::string> lines;
    std::vector<std::string> events;
    std::size_t passes = 0;
    std::size_t stopAfterLines = 0; // 0: never stop
    bool stop = false;
};

class FixedCount : public CountSource {
public:
    explicit FixedCount(std::int32_t n) : value(n) {}
    std::int32_t Value() override { return value; }
    std::int32_t value;
};

// Hands out the given tick readings in turn.
class ScriptedTicks : public TickSource {
public:
    ScriptedTicks(std::uint32_t t0, std::uint32_t t1) : m_ticks{t0, t1} {}
    std::uint32_t GetTickCount() override { return m_ticks[m_next++ % 2]; }

private:
    std::uint32_t m_ticks[2];
    int m_next = 0;
};

// "Время работы: " in Windows-1251, as a string that the tests' expected lines are built on.
inline const std::string ReportPrefix{ReportPrefixCp1251};

} // namespace combinations
