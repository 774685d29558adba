#pragma once

#include "lines/ComputedListing.h"
#include "lines/LineSource.h"
#include "lines/LineStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace combinations {

// The lines of a listing as the window keeps them: first the lines a run reached, computed
// from their numbers (a few bytes a letter, however many there are), then the lines added one
// at a time after them, stored (the run's report line). Without a run it is a plain store.
class ListingLines final : public LineSource {
public:
    void Clear() noexcept;
    // Empties the listing; the lines of a run on `count` letters follow, none reached yet.
    // Throws CountTooLarge above MaxCount.
    void StartRun(std::int32_t count);
    // The run has reached `lines` more of its lines; only before a line was added.
    void AddReached(std::uint64_t lines) noexcept;
    // A line after the run's lines.
    void Add(std::string_view line) { m_added.Add(line); }

    // The run's lines reached so far, and the lines added after them.
    std::uint64_t Reached() const noexcept { return m_run.Reached(); }
    std::uint64_t Added() const noexcept { return m_added.Count(); }
    // The run's own lines, as the search reads them.
    const ComputedListing& Run() const noexcept { return m_run; }

    std::uint64_t Count() const noexcept override { return Reached() + Added(); }
    std::string_view Line(std::uint64_t index, std::string& scratch) const override;
    std::uint64_t Offset(std::uint64_t index) const override;
    std::uint64_t LineAt(std::uint64_t offset) const override;

    // The text's bytes [offset, offset + length), within TextBytes(); several threads may read
    // at once while the listing does not change.
    void Read(std::uint64_t offset, char* out, std::size_t length) const;

private:
    friend class ListingCopy;
    std::uint64_t RunBytes() const { return m_run.Offset(m_run.Reached()); }

    ComputedListing m_run;
    LineStore m_added;
};

// The text of a listing as it stands, kept apart from it: the run's count and the lines it
// reached (a few bytes a letter), and the added lines' text. A save reads this, so that nothing
// done to the listing meanwhile can change what it writes.
class ListingCopy {
public:
    explicit ListingCopy(const ListingLines& lines);

    std::uint64_t TextBytes() const noexcept { return m_runBytes + m_added.size(); }
    // As ListingLines::Read; several threads may read at once.
    void Read(std::uint64_t offset, char* out, std::size_t length) const;

private:
    ComputedListing m_run;
    std::uint64_t m_runBytes;
    std::string m_added;
};

} // namespace combinations
