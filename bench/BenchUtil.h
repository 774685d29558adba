#pragma once

#include "Combinations.h"
#include "LineStore.h"

#include <chrono>
#include <cstdio>
#include <string>

// Small helpers shared by the bench programs: a wall clock, peak memory, and a run whose
// listing goes to a line store.
inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of `repeats` runs of f, in seconds.
template <class F> double BestOf(int repeats, F&& f)
{
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const double s = SecondsSince(start);
        best = s < best ? s : best;
    }
    return best;
}

// Peak resident memory of this process so far, from /proc/self/status, in bytes.
inline long long PeakResidentBytes()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1)
            break;
    }
    std::fclose(f);
    return kb * 1024;
}

// A run on n letters whose listing is kept in a line store, as the window keeps it, with no
// event passes.
class StoreRun : public Listing, public LineSink, public CountSource {
public:
    explicit StoreRun(int n) : m_n(n) {}

    void Run()
    {
        SystemTicks ticks;
        RunCombinations(*this, *this, ticks, *this);
    }
    const LineStore& Store() const { return m_store; }

    void Clear() override { m_store.Clear(); }
    void Add(std::string_view line) override { m_store.Add(line); }
    void ProcessMessages() override {}
    std::int32_t Value() override { return m_n; }

private:
    int m_n;
    LineStore m_store;
};
