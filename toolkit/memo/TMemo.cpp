// The memo's construction, its scrolling and its layout.
#include "toolkit/memo/TMemo.h"

#include "text/CodePage1251.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace combinations {

namespace {

std::array<QChar, 256> AsQChars(const std::array<char16_t, 256>& table)
{
    std::array<QChar, 256> chars{};
    for (std::size_t b = 0; b < 256; ++b)
        chars[b] = QChar(table[b]);
    return chars;
}

} // namespace

const std::array<QChar, 256>& MemoGlyphs()
{
    static const std::array<QChar, 256> table = AsQChars(Cp1251Glyphs());
    return table;
}

const std::array<QChar, 256>& MemoCopyChars()
{
    static const std::array<QChar, 256> table = AsQChars(Cp1251Chars());
    return table;
}

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent)
{
    Init();
}

TMemo::TMemo(const LineSource& source, QWidget* parent) : QAbstractScrollArea(parent)
{
    m_source.Borrow(&source);
    Init();
}

void TMemo::SetLines(TMemoLines& lines)
{
    m_lines = &lines;
    m_source.Borrow(&lines.Source());
    LinesChanged();
}

void TMemo::Init()
{
    InstallAccessibility();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &TMemo::BarAction);

    m_copyAction->setShortcut(QKeySequence::Copy);
    m_selectAllAction->setShortcut(QKeySequence::SelectAll);
    for (QAction* action : {m_copyAction, m_selectAllAction}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setEnabled(false);
        addAction(action);
    }
    connect(m_copyAction, &QAction::triggered, this, &TMemo::CopyToClipboard);
    connect(m_selectAllAction, &QAction::triggered, this, &TMemo::SelectAll);
    connect(this, &TMemo::copyAvailable, m_copyAction, &QAction::setEnabled);

    m_layout.SetFont(font());
    // A source with lines already is shown as new lines are: from its end, the caret there.
    m_selection.FollowListing(m_source);
    m_selectAllAction->setEnabled(m_source.Count() > LineCount(0));
    Relayout();
}

TMemo::~TMemo() = default;

std::string_view TMemo::LineText(std::uint64_t line) const
{
    return m_source.Line(LineIndex(line), m_scratch);
}

void TMemo::LinesChanged()
{
    m_syncing = true;
    m_selection.FollowListing(m_source);
    m_selectAllAction->setEnabled(m_source.Count() > LineCount(0));
    UpdateScrollBar();
    // The view goes along with a caret that follows the end, and stays with one the user put
    // elsewhere.
    if (m_selection.FollowsEnd())
        FollowEnd();
    else
        SetTop(m_top);
    SelectionChanged();
    m_syncing = false;
    TellListingChanged();
}

void TMemo::Relayout()
{
    const bool following = FollowsEnd();
    m_layout.SetViewportWidth(viewport()->width());
    UpdateScrollBar();
    if (following) {
        FollowEnd();
        return;
    }
    // The top row keeps its place in its line at the new width.
    if (m_top.offset != 0 && LineIndex(m_top.line) < m_source.Count())
        m_top.offset = m_layout.RowStartAt(LineText(m_top.line), m_top.offset);
    SetTop(m_top);
}

void TMemo::UpdateScrollBar()
{
    const LineSource& source = m_source;
    const std::uint64_t count = source.Count().get();
    m_endTop = count == 0
                   ? TextPosition{}
                   : m_layout.TopShowingEnd(source, count - 1,
                                            static_cast<std::size_t>(VisibleRowCount()), m_scratch);
    // While lines pour in, the bar moves once a second, and every few seconds while a screen
    // reader listens: each of its moves is an event that the reader handles.
    const int interval = m_access.Listening() ? ReaderBarIntervalMs : BarIntervalMs;
    if (m_syncing && count > m_barLines && m_barShown.isValid() &&
        m_barShown.elapsed() < interval) {
        m_barPending = true;
        if (!m_barTimer.isActive())
            m_barTimer.start(interval - static_cast<int>(m_barShown.elapsed()), this);
        return;
    }
    if (m_syncing)
        m_barShown.start();
    ShowScrollBar();
}

void TMemo::ShowScrollBar()
{
    m_barPending = false;
    m_barTimer.stop();
    m_barLines = m_source.Count().get();
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker block(bar); // the range may move the value; m_top says where we are
    m_scale = detail::ScrollScale(m_endTop.line);
    bar->setRange(0, m_scale.Maximum());
    bar->setPageStep(std::max(1, m_scale.ValueOf(static_cast<std::uint64_t>(VisibleRowCount()))));
    // A view that follows the end is about to show it: the bar goes there in one move, one
    // event for screen readers.
    bar->setValue(m_scale.ValueOf(FollowsEnd() ? m_endTop.line : m_top.line));
}

int TMemo::VisibleRowCount() const
{
    // A partly visible row is not counted: a height of 100 with rows of 18 gives 5. The minimum of
    // 1 keeps paging and scrolling working in a tiny viewport.
    return std::max(1, static_cast<int>(viewport()->height() / m_layout.RowHeight()));
}

void TMemo::FollowEnd()
{
    SetTop(m_endTop);
}

void TMemo::SetTop(TextPosition top)
{
    m_top = top < m_endTop ? top : m_endTop;
    m_follow = m_top == m_endTop ? Follow::End : Follow::Free;
    QScrollBar* bar = verticalScrollBar();
    if (m_barPending) {
        if (!m_syncing)
            ShowScrollBar(); // the user moved: the bar shows where to at once
    } else if (bar->value() != m_scale.ValueOf(m_top.line)) {
        const QSignalBlocker block(bar);
        bar->setValue(m_scale.ValueOf(m_top.line));
    }
    RequestPaint();
    if (!m_syncing)
        TellMoved();
}

void TMemo::RequestPaint()
{
    if (!m_syncing) { // the user's own moves show at once
        m_paintTimer.stop();
        viewport()->update();
        return;
    }
    // Lines that pour in are painted a frame at a time: the event passes of a run come far
    // more often, and a pass that paints keeps a screen reader's calls waiting.
    if (!m_paintTimer.isActive())
        m_paintTimer.start(PaintIntervalMs, this);
}

void TMemo::SetTopLine(std::uint64_t line)
{
    SetTop(line >= m_endTop.line ? m_endTop : TextPosition{line, 0});
}

void TMemo::scrollContentsBy(int, int)
{
    const int value = verticalScrollBar()->value();
    // A bar already at the top's value must not move the view: LineOf would lose the row within
    // the line and, once scaled, the exact line among those sharing the value.
    if (value != m_scale.ValueOf(m_top.line))
        SetTopLine(m_scale.LineOf(value));
}

void TMemo::BarAction(int action)
{
    // A scaled bar's step is many lines: its arrows and the clicks beside its handle still
    // move by a line and a page.
    if (!m_scale.Scaled())
        return;
    const auto page = static_cast<std::uint64_t>(LinesPerPage());
    const std::uint64_t top = m_top.line;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        SetTopLine(top + 1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        // Line numbers are unsigned, so the step up stops at 0 instead of wrapping; the page step
        // below does the same.
        SetTopLine(top > 0 ? top - 1 : 0);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        SetTopLine(top + page);
        break;
    case QAbstractSlider::SliderPageStepSub:
        SetTopLine(top > page ? top - page : 0);
        break;
    default:
        return;
    }
    // Qt emits actionTriggered after moving the slider position but before applying it as the
    // value. Replacing the position here makes Qt apply the value of the new top, which
    // scrollContentsBy then finds already shown.
    verticalScrollBar()->setSliderPosition(m_scale.ValueOf(m_top.line));
}

void TMemo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void TMemo::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The layout needs the new font first, since Relayout works from its row height and row
        // breaks.
        m_layout.SetFont(font());
        Relayout();
    }
}

void TMemo::SetWordWrap(bool on)
{
    if (on == m_layout.WordWrap())
        return;
    m_layout.SetWordWrap(on);
    if (!on)
        m_top.offset = 0;
    Relayout();
}

int TMemo::LinesPerPage() const
{
    const LineSource& source = m_source;
    const std::uint64_t count = source.Count().get();
    const auto capacity = static_cast<std::size_t>(VisibleRowCount());
    std::size_t used = 0;
    int lines = 0;
    for (std::uint64_t line = m_top.line; line < count; ++line) {
        used += m_layout.RowsOfLine(LineText(line), capacity);
        if (used > capacity)
            break;
        ++lines;
    }
    if (m_top.line + static_cast<std::uint64_t>(lines) >= count)
        lines += static_cast<int>(capacity - std::min(used, capacity)); // empty rows below
    return std::max(1, lines);
}

std::vector<detail::MemoRow> TMemo::VisibleRows() const
{
    // The partly visible row at the bottom is counted too.
    const auto capacity =
        static_cast<std::size_t>(std::ceil(viewport()->height() / m_layout.RowHeight()));
    return m_layout.VisibleRows(m_source, m_top, capacity, m_scratch);
}

void TMemo::EnsureCaretVisible()
{
    ShowPosition(m_selection.Caret());
}

void TMemo::ShowPosition(TextPosition caret)
{
    const LineSource& source = m_source;
    if (source.Count() == LineCount(0))
        return;
    caret = ClampPosition(source, caret);
    const std::size_t rowStart = m_layout.RowStartAt(LineText(caret.line), caret.offset);
    const TextPosition caretRow{caret.line, rowStart};
    if (caretRow < m_top) {
        SetTop(caretRow);
        return;
    }
    // Each line takes a row at least, so a caret this far down is out of sight for sure.
    const auto capacity = static_cast<std::uint64_t>(VisibleRowCount());
    if (caret.line - m_top.line < capacity) {
        const std::vector<detail::MemoRow> rows =
            m_layout.VisibleRows(source, m_top, static_cast<std::size_t>(capacity), m_scratch);
        for (const detail::MemoRow& row : rows) {
            if (row.line == caret.line && row.start == rowStart) {
                viewport()->update();
                return;
            }
        }
    }
    const TextPosition top =
        m_layout.TopShowingEnd(source, caret.line, static_cast<std::size_t>(capacity), m_scratch);
    SetTop(caretRow < top ? caretRow : top);
}

// Gaining the focus is told to screen readers after the base class has handled it; losing it only
// repaints.
void TMemo::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    TellFocusIn();
}

void TMemo::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace combinations
