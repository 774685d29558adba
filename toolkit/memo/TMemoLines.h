#pragma once

#include "enumeration/Combinations.h"
#include "lines/ComputedListing.h"
#include "lines/LineSource.h"
#include "toolkit/memo/QueuedCall.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace combinations {

// The memo's lines, `Memo1->Lines()`: a run's listing, kept as a ComputedListing (the lines the
// run reached, computed from their numbers, then its report line). Counting lines in is the
// hot path of a run: for the first change since the view last caught up, it posts one queued
// call of `changed` to the view. Clear and StartRun call it at once. Views read the lines
// through Source() alone.
class TMemoLines : public Listing {
public:
    // `changed` runs on `context`'s thread, queued after AddReached and Add, at once after
    // Clear and StartRun.
    TMemoLines(QObject& context, std::function<void()> changed)
        : m_changed(context, std::move(changed))
    {
    }

    // Empties the listing, returning its memory, and the view at once.
    void Clear() override;
    // Empties the listing for a run on `count` letters, whose lines AddReached then counts in.
    // Throws CountTooLarge above MaxCount.
    void StartRun(std::int32_t count);
    // The run has reached `lines` more of its lines (up to all of them); ignored once the
    // report line is there, which stays the last line.
    void AddReached(std::uint64_t lines);
    // The report line, after the lines the run reached. The listing holds one report line: a
    // second Add replaces the first. Without a run (after Clear) the report line is the only
    // line.
    void Add(std::string_view line) override;

    std::uint64_t Count() const noexcept { return m_listing.Count(); }
    // The lines as views read them.
    const LineSource& Source() const noexcept { return m_listing; }
    // The listing itself: its count, the lines reached, the report line.
    const ComputedListing& Listing() const { return m_listing; }

    // Line `index` without its CR LF.
    std::string Line(std::uint64_t index) const
    {
        std::string scratch;
        return std::string(m_listing.Line(index, scratch));
    }
    // The whole text at once, each line followed by CR LF: for short listings (a run's text
    // may be gigabytes; the toolkit's SaveToFile streams it).
    std::string Text() const;

private:
    detail::QueuedCall m_changed;
    ComputedListing m_listing;
};

} // namespace combinations
