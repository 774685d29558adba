#pragma once

#include "Combinations.h"
#include "LineSource.h"
#include "LineStore.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

// The memo's lines, `Memo1->Lines()`. Add is the hot path of a run: it appends to the store
// and, for the first line since the view last caught up, posts one queued call of `changed`
// to the view. Clear calls it at once. Views read the lines through Source() alone.
class TMemoLines : public Listing {
public:
    // `changed` runs on `context`'s thread, queued after Add, at once after Clear.
    TMemoLines(QObject& context, std::function<void()> changed)
        : m_context(context), m_changed(std::move(changed))
    {
    }

    // Empties the store, returning its memory, and the view at once.
    void Clear() override;
    void Add(std::string_view line) override
    {
        m_store.Add(line);
        if (!m_syncPending)
            PostSync();
    }
    // A run's last line: it may take the memory the store keeps back, so that a run stopped
    // because memory ran out still gets its report line.
    void AddLast(std::string_view line)
    {
        m_store.AddLast(line);
        if (!m_syncPending)
            PostSync();
    }

    // The whole listing, every line followed by CR LF.
    void SaveToFile(const QString& path) const;

    std::uint64_t Count() const noexcept { return Source().Count(); }
    // The lines as views read them.
    const LineSource& Source() const noexcept
    {
        return m_attached != nullptr ? *m_attached : m_store;
    }
    // Shows `source` instead of the store (nullptr: the store again), for a listing kept
    // elsewhere; it must outlive the memo or be detached first.
    void Attach(const LineSource* source);

    std::string_view Line(std::uint64_t index) const noexcept { return m_store.Line(index); }
    std::string_view Text() const noexcept { return m_store.Text(); }
    LineStore& Store() noexcept { return m_store; }
    const LineStore& Store() const noexcept { return m_store; }

private:
    void PostSync();

    QObject& m_context;
    std::function<void()> m_changed;
    LineStore m_store;
    const LineSource* m_attached = nullptr;
    bool m_syncPending = false;
};
