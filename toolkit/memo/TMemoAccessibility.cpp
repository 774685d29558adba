// What the memo tells screen readers, and how they meet it.
#include "toolkit/memo/TMemo.h"

#include "toolkit/memo/MemoAccessible.h"

namespace combinations {

namespace {

// Qt asks with the class name of each level of the object's inheritance chain, so a null answer
// lets it go on to other factories and base classes.
QAccessibleInterface* MemoFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("combinations::TMemo"))
        if (auto* memo = qobject_cast<TMemo*>(object))
            return new detail::MemoAccessible(memo);
    return nullptr;
}

} // namespace

void TMemo::InstallAccessibility()
{
    // The static local is initialised once however often this is called, so the factory is not
    // installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(MemoFactory);
        return true;
    }();
    (void)installed;
}

TMemo::ReaderBatch::~ReaderBatch()
{
    // Only the outermost batch tells: a MoveCaret inside a key press ends its own batch at a depth
    // above zero and stays silent. The depth is already zero when TellMoved runs, so it does not
    // merely set the flag again.
    if (--m_memo.m_batchDepth == 0 && m_memo.m_movedInBatch) {
        m_memo.m_movedInBatch = false;
        m_memo.TellMoved();
    }
}

detail::MemoView TMemo::ReaderView() const
{
    const std::vector<detail::MemoRow> rows = VisibleRows();
    // With no visible rows, front() and back() must not be touched; the range then collapses to
    // the top line.
    const std::uint64_t first = rows.empty() ? m_top.line : rows.front().line;
    const std::uint64_t last = rows.empty() ? m_top.line : rows.back().line;
    return {m_selection.Caret(), m_selection.Start(), m_selection.End(), first, last};
}

void TMemo::TellMoved()
{
    if (m_batchDepth > 0) {
        m_movedInBatch = true;
        return;
    }
    // What the view shows is worked out only for a reader.
    if (m_access.Listening())
        m_access.Show(ReaderView());
    m_access.Moved(hasFocus());
}

void TMemo::TellListingChanged()
{
    if (m_access.Listening())
        m_access.Show(ReaderView());
    m_access.ListingChanged(hasFocus());
}

void TMemo::TellFocusIn()
{
    if (m_access.Listening())
        m_access.Show(ReaderView());
    m_access.FocusIn();
}

const detail::MemoAccessNotifier& TMemo::AccessNotifier()
{
    if (m_access.Stale())
        m_access.CatchUp(ReaderView());
    return m_access;
}

} // namespace combinations
