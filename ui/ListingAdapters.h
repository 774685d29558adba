#pragma once

// Where the run's interfaces meet the toolkit's classes: the memo's lines over the session's
// listing, and the count field as the run's count source.
#include "enumeration/Combinations.h"
#include "progress/FileSave.h"
#include "session/ListingSession.h"
#include "toolkit/TCSpinEdit.h"
#include "toolkit/memo/TMemoLines.h"

#include <QString>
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
    // The whole listing saved to `path` through the session, as the listing's save writes a
    // file (its progress, Cancel, the old file kept until the new one is whole). False when
    // refused or cancelled; a failure is thrown.
    bool SaveToFile(const QString& path) { return m_session.Save(FileWriterTo(path)); }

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
