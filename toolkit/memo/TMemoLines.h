#pragma once

#include "enumeration/Combinations.h"
#include "lines/LineSource.h"
#include "lines/ListingLines.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace combinations {

// The memo's lines, `Memo1->Lines()`: the lines a run reached, computed from their numbers,
// then the lines added one by one (see ListingLines). Adding is the hot path of a run: for the
// first change since the view last caught up, it posts one queued call of `changed` to the
// view. Clear calls it at once. Views read the lines through Source() alone.
class TMemoLines : public Listing {
public:
    // `changed` runs on `context`'s thread, queued after Add, at once after Clear.
    TMemoLines(QObject& context, std::function<void()> changed)
        : m_context(context), m_changed(std::move(changed))
    {
    }

    // Empties the listing, returning its memory, and the view at once.
    void Clear() override;
    void Add(std::string_view line) override
    {
        m_lines.Add(line);
        Changed();
    }
    // Empties the listing for a run on `count` letters, whose lines AddReached then counts in.
    void StartRun(std::int32_t count);
    void AddReached(std::uint64_t lines)
    {
        m_lines.AddReached(lines);
        Changed();
    }

    std::uint64_t Count() const noexcept { return Source().Count(); }
    // The lines as views read them.
    const LineSource& Source() const noexcept
    {
        return m_attached != nullptr ? *m_attached : m_lines;
    }
    // Shows `source` instead of the memo's own lines (nullptr: those again), for a listing
    // kept elsewhere; it must outlive the memo or be detached first.
    void Attach(const LineSource* source);

    // Line `index` of the memo's own lines, without its CR LF.
    std::string Line(std::uint64_t index) const
    {
        std::string scratch;
        return std::string(m_lines.Line(index, scratch));
    }
    // The whole text of the memo's own lines at once, each line followed by CR LF: for short
    // listings (a run's text may be gigabytes; the toolkit's SaveToFile streams it).
    std::string Text() const;
    const ListingLines& Lines() const noexcept { return m_lines; }
    // The listing the lines are computed from, as a search over the text reads it.
    const ComputedListing& Listing() const noexcept { return m_lines.Run(); }

private:
    void Changed()
    {
        if (!m_syncPending)
            PostSync();
    }
    void PostSync();

    QObject& m_context;
    std::function<void()> m_changed;
    ListingLines m_lines;
    const LineSource* m_attached = nullptr;
    bool m_syncPending = false;
};

} // namespace combinations
