#pragma once

// Where the run's interfaces meet the toolkit's classes: the memo's lines over the session's
// listing, and the count field as the run's count source.
#include "enumeration/Combinations.h"
#include "session/ListingSession.h"
#include "toolkit/TCSpinEdit.h"
#include "toolkit/memo/TMemoLines.h"

#include <cstdint>
#include <string_view>

namespace combinations {

// `Memo1->Lines()`: the session's listing, as the memo shows it and as a run fills it.
class SessionLines final : public TMemoLines, public Listing {
public:
    explicit SessionLines(ListingSession& session) noexcept : m_session(session) {}

    void Clear() override { m_session.Clear(); }
    // The report line, after the lines the run reached (see ListingSession::AddReport).
    void Add(std::string_view line) override { m_session.AddReport(line); }
    const LineSource& Source() const noexcept override { return m_session.Listing(); }

private:
    ListingSession& m_session;
};

// The count field as a run reads it.
class SpinCount final : public CountSource {
public:
    explicit SpinCount(TCSpinEdit& spin) noexcept : m_spin(spin) {}
    std::int32_t Value() override { return m_spin.Value(); }

private:
    TCSpinEdit& m_spin;
};

} // namespace combinations
