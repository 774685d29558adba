#pragma once

#include "index/ListingIndex.h"
#include "index/SubtreeTemplates.h"
#include "lines/LineSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace combinations {

// A run's listing kept as what defines it: the count, how many of its lines the run reached
// (always a prefix), and the report line once the run has ended. Every line is computed from
// its number; the memory is a few bytes a letter (and the small subtrees' lines, at most
// 1.4 MB), whatever the run's length.
//
// Changing it (Reset, SetReached, SetReport) is for one thread; reading it, Read included, is
// safe from several threads at once while it does not change.
class ComputedListing final : public LineSource {
public:
    ComputedListing() : ComputedListing(0) {}
    // Counts of 1 or less give no enumeration lines. Throws CountTooLarge above MaxCount.
    explicit ComputedListing(std::int32_t count)
        : m_index(count), m_templates(m_index.LetterCount())
    {
    }

    // A new run on `count` letters: no lines reached, no report line.
    void Reset(std::int32_t count);
    // The run has reached its first `lines` lines (clamped to the listing's lines).
    void SetReached(LineCount lines) noexcept;
    void AddReached(LineCount lines) noexcept { SetReached(m_reached + lines); }
    // The run has ended with `line` as its last line.
    void SetReport(std::string_view line);

    LineCount Reached() const noexcept { return m_reached; }
    bool HasReport() const noexcept { return m_hasReport; }
    const ListingIndex& Index() const noexcept { return m_index; }

    LineCount Count() const noexcept override { return m_reached + LineCount(m_hasReport ? 1 : 0); }
    std::string_view Line(LineIndex index, std::string& scratch) const override;
    ByteOffset Offset(LineIndex index) const override;
    LineIndex LineAt(ByteOffset offset) const override;

    // Writes the text's bytes [offset, offset + length), which must lie within TextBytes().
    // Several threads may read disjoint (or overlapping) ranges at once.
    void Read(ByteOffset offset, char* out, std::size_t length) const;

private:
    ListingIndex m_index;
    SubtreeTemplates m_templates; // for Read

    LineCount m_reached;
    bool m_hasReport = false;
    std::string m_report; // with its CR LF
};

} // namespace combinations
