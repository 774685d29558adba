/*
 * Keeps the listing and its view in step: every change goes into the listing first and only then
 * to m_changed, so that the view called from there reads the new lines.
 */
#include "toolkit/memo/TMemoLines.h"

namespace combinations {

void TMemoLines::Clear()
{
    m_listing.Reset(0);
    m_changed.CallNow();
}

void TMemoLines::StartRun(std::int32_t count)
{
    m_listing.Reset(count);
    m_changed.CallNow();
}

void TMemoLines::AddReached(std::uint64_t lines)
{
    if (m_listing.HasReport())
        return;
    m_listing.AddReached(lines);
    m_changed.Request();
}

void TMemoLines::Add(std::string_view line)
{
    m_listing.SetReport(line);
    m_changed.Request();
}

std::string TMemoLines::Text() const
{
    // The buffer gets its full size beforehand, since Read fills it in place.
    std::string text(static_cast<std::size_t>(m_listing.TextBytes()), '\0');
    m_listing.Read(0, text.data(), text.size());
    return text;
}

} // namespace combinations
