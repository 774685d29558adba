/*
 * Draws a store of single-byte text lines in a scrolling view with optional word wrap, a caret,
 * selection and copying, but no typing. Widths come from one table of 256 glyph advances, so
 * wrapping, painting and hit testing agree. Rows are not cached: a paint or a click lays them out
 * again from m_topLine, the first line in view, down to the bottom edge. When the store has
 * changed, SyncView brings caret, selection and scroll bar back within the lines that exist.
 * m_followTop records the top line that shows the end of the text, so a view resting there can
 * stay there when the layout changes.
 */
#include "TMemo.h"

#include "FileSave.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// 0x80..0xFF of Windows-1251; 0x98 has no character.
constexpr char16_t HighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

constexpr char16_t Replacement = 0xFFFD;
// Neither DejaVu Sans nor any other font here has the control pictures (U+2400..); the white
// square is what a missing glyph looks like and DejaVu Sans has it.
constexpr char16_t ControlStandIn = 0x25A1;
constexpr qreal FitSlack = 1.0 / 1024; // sums of fractional advances may overshoot by a hair

// Bytes below 0x80 keep their code; the others are looked up at b - 128, so 0xC0 reads entry 64
// and gives U+0410.
std::array<QChar, 256> MakeCopyChars()
{
    std::array<QChar, 256> table{};
    for (int b = 0; b < 128; ++b)
        table[static_cast<std::size_t>(b)] = QChar(static_cast<char16_t>(b));
    for (std::size_t b = 128; b < 256; ++b)
        table[b] = QChar(HighHalf[b - 128]);
    // A NUL in clipboard text is often taken for its end, so the copy carries U+FFFD instead.
    table[0] = QChar(Replacement);
    return table;
}

std::array<QChar, 256> MakeGlyphs()
{
    std::array<QChar, 256> table = MakeCopyChars();
    // Control characters, tab included, become squares on the screen only; a copy keeps their
    // codes. Starting at 1 leaves byte 0 as U+FFFD.
    for (std::size_t b = 1; b < 0x20; ++b)
        table[b] = QChar(ControlStandIn);
    table[0x7F] = QChar(ControlStandIn);
    return table;
}

inline unsigned char Byte(char c)
{
    // Plain char may be signed, and byte 0xC0 would then index the tables at -64.
    return static_cast<unsigned char>(c);
}

QString Glyphs(std::string_view bytes)
{
    const auto& glyphs = MemoGlyphs();
    // One byte gives one QChar, so the length is known beforehand and the loop fills every
    // uninitialized place.
    QString s(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = s.data();
    for (char c : bytes)
        *out++ = glyphs[Byte(c)];
    return s;
}

qreal Width(std::string_view bytes, const AdvanceTable& advance)
{
    qreal x = 0;
    for (char c : bytes)
        x += advance[Byte(c)];
    return x;
}

// The bytes of `line` that show at least in part in `width`, for a line that is not wrapped.
std::size_t ShownBytes(std::string_view line, const AdvanceTable& advance, qreal width)
{
    qreal x = 0;
    std::size_t i = 0;
    // The sum is tested before the byte is added, so the byte that crosses the edge still counts:
    // advances of 8 and a width of 20 give 3 bytes.
    while (i < line.size() && x < width)
        x += advance[Byte(line[i++])];
    return i;
}

int ClampToInt(std::uint64_t v)
{
    // Scroll bars take int while line numbers have 64 bits, so larger ones saturate.
    return v > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

} // namespace

const std::array<QChar, 256>& MemoGlyphs()
{
    static const std::array<QChar, 256> table = MakeGlyphs();
    return table;
}

const std::array<QChar, 256>& MemoCopyChars()
{
    static const std::array<QChar, 256> table = MakeCopyChars();
    return table;
}

// Returns the end of the row that begins at `start`, which is also where the next row begins. With
// advances of 1 and a width of 5, "abc defg" breaks at 4, after the space, and "abcdefgh", which
// has no space, breaks at 5.
std::size_t NextRowEnd(std::string_view line, std::size_t start, const AdvanceTable& advance,
                       qreal width)
{
    const std::size_t n = line.size();
    std::size_t i = start;
    std::size_t afterSpace = 0;
    qreal x = 0;
    while (i < n) {
        const qreal a = advance[Byte(line[i])];
        // The first character is taken however wide it is. Each row of a non-empty rest therefore
        // holds at least one byte, and loops that feed the result back as `start` come to an end.
        if (i > start && x + a > width + FitSlack)
            break;
        x += a;
        if (line[i] == ' ')
            afterSpace = i + 1;
        ++i;
    }
    if (i == n)
        return n;
    // A space that no longer fits stays at the end of this row instead of opening the next one: at
    // width 5 "abcde fg" breaks at 6, not at 5.
    if (line[i] == ' ')
        return i + 1;
    return afterSpace > start ? afterSpace : i;
}

std::vector<std::size_t> WrapRows(std::string_view line, const AdvanceTable& advance, qreal width,
                                  std::size_t maxRows)
{
    std::vector<std::size_t> ends;
    std::size_t start = 0;
    // The end is stored before the line's end is tested, so an empty line gives one row that ends
    // at 0. When maxRows stops the loop, the last end may lie short of the line's.
    while (ends.size() < maxRows) {
        start = NextRowEnd(line, start, advance, width);
        ends.push_back(start);
        if (start >= line.size())
            break;
    }
    return ends;
}

std::size_t HitTestRow(std::string_view row, const AdvanceTable& advance, qreal x)
{
    qreal left = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const qreal a = advance[Byte(row[i])];
        // The middle of a glyph decides between the place before it and the one after it. With
        // advances of 10, x = 14 gives 1 and x = 15 gives 2.
        if (x < left + a / 2)
            return i;
        left += a;
    }
    return row.size();
}

// TMemoLines

void TMemoLines::Clear()
{
    m_store.Clear();
    // Synced at once rather than queued, so caret and selection are reset before Clear returns.
    m_memo.SyncView();
}

void TMemoLines::PostSync()
{
    m_syncPending = true;
    // The call runs later, from the event loop of the memo's thread, and Qt drops it if the memo
    // is destroyed first.
    QMetaObject::invokeMethod(&m_memo, &TMemo::QueuedSync, Qt::QueuedConnection);
}

void TMemoLines::SaveToFile(const QString& path) const
{
    SaveBytesToFile(path, m_store.Text());
}

// TMemo

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent), m_lines(*this)
{
    // With the bar permanently shown, the viewport's width does not depend on the number of lines.
    // Otherwise a bar that came or went would change the width and with it the wrapping.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    // The metrics come first, because the scroll bar's page step is computed from the row height.
    UpdateFontMetrics();
    UpdateScrollBar();
}

TMemo::~TMemo() = default;

void TMemo::QueuedSync()
{
    m_lines.m_syncPending = false;
    SyncView();
}

void TMemo::SyncView()
{
    ++m_syncCount;
    const std::uint64_t count = m_lines.Count();
    if (count == 0) {
        m_anchor = m_caret = TextPosition{};
    } else {
        // Clamping comes before the selection test: a selection that lay wholly in removed lines
        // collapses at the end and then counts as none. Without a selection the caret goes to the
        // end of the text; a surviving selection is kept, though the view still scrolls to the
        // end.
        m_anchor = Clamp(m_anchor);
        m_caret = Clamp(m_caret);
        if (!HasSelection())
            m_anchor = m_caret = EndPosition();
    }
    // The range must be set before FollowEnd moves the bar. A value above the old maximum would be
    // cut to it, and scrollContentsBy would then take the cut value as the top line.
    UpdateScrollBar();
    FollowEnd();
    viewport()->update();
}

void TMemo::UpdateFontMetrics()
{
    m_drawFont = font();
    // Kerning makes a glyph's place depend on its neighbour, which a table of single advances
    // cannot express.
    m_drawFont.setKerning(false);
    // Latin and Cyrillic need no shaping; without it every glyph keeps its own advance, so the
    // summed table matches what is drawn.
    m_drawFont.setStyleStrategy(QFont::PreferNoShaping);
    const QFontMetricsF fm(m_drawFont);
    const auto& glyphs = MemoGlyphs();
    // The glyph that is drawn gets measured, not the byte's own character, so a control byte has
    // the width of the square.
    for (std::size_t b = 0; b < 256; ++b)
        m_advance[b] = fm.horizontalAdvance(glyphs[b]);
    // A whole number of pixels puts each row's top on a pixel boundary, and the minimum of 1 keeps
    // divisions by the height valid.
    m_rowHeight = std::max<qreal>(1, std::ceil(fm.lineSpacing()));
    m_ascent = fm.ascent();
}

void TMemo::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const std::uint64_t count = m_lines.Count();
    // The bar counts lines, not wrapped rows, so its range needs no layout. Even the last line can
    // be scrolled to the top: 100 lines give 0 to 99.
    bar->setRange(0, count == 0 ? 0 : ClampToInt(count - 1));
    bar->setPageStep(VisibleRowCount());
}

qreal TMemo::WrapWidth() const
{
    return std::max<qreal>(1, viewport()->width() - 2 * TextMargin);
}

int TMemo::VisibleRowCount() const
{
    // Only whole rows count: a height of 105 with rows of 20 gives 5. A viewport lower than one
    // row still gives 1.
    return std::max(1, static_cast<int>(viewport()->height() / m_rowHeight));
}

std::size_t TMemo::RowsOfLine(std::uint64_t line, std::size_t maxRows) const
{
    if (!m_wordWrap)
        return 1;
    const std::string_view text = m_lines.Line(line);
    const qreal width = WrapWidth();
    std::size_t rows = 0;
    std::size_t start = 0;
    // The body runs at least once, so an empty line takes one row. Counting stops at maxRows,
    // which spares a very long line from being laid out in full; a result equal to maxRows means
    // that many or more.
    do {
        start = NextRowEnd(text, start, m_advance, width);
        ++rows;
    } while (start < text.size() && rows < maxRows);
    return rows;
}

std::uint64_t TMemo::TopForBottomLine(std::uint64_t line) const
{
    const auto capacity = static_cast<std::size_t>(VisibleRowCount());
    std::size_t used = RowsOfLine(line, capacity);
    std::uint64_t top = line;
    // Whole lines are added upwards while all their rows fit. With a capacity of 10 and lines of
    // 3, 4 and 5 rows from the bottom up, the walk stops at 7, since 12 would be too many. A line
    // that fills the view by itself becomes the top.
    while (top > 0 && used < capacity) {
        const std::size_t rows = RowsOfLine(top - 1, capacity);
        if (used + rows > capacity)
            break;
        used += rows;
        --top;
    }
    return top;
}

void TMemo::FollowEnd()
{
    const std::uint64_t count = m_lines.Count();
    // Kept so that a later comparison with m_topLine tells whether the view still rests at the
    // end.
    m_followTop = count == 0 ? 0 : TopForBottomLine(count - 1);
    SetTopLine(m_followTop);
}

void TMemo::SetTopLine(std::uint64_t line)
{
    const std::uint64_t count = m_lines.Count();
    // Set before the bar moves: scrollContentsBy, called from setValue, then finds both in
    // agreement and leaves the line alone.
    m_topLine = count == 0 ? 0 : std::min(line, count - 1);
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() != ClampToInt(m_topLine))
        bar->setValue(ClampToInt(m_topLine)); // scrollContentsBy repaints
    else
        viewport()->update();
}

void TMemo::scrollContentsBy(int, int)
{
    // Lines past INT_MAX are reached with the keyboard only; the bar then stays at its end.
    const int value = verticalScrollBar()->value();
    // Equal values mean that the bar merely followed SetTopLine, so the exact 64-bit line is kept.
    // When they differ, the bar itself was moved and its value decides.
    if (value != ClampToInt(m_topLine))
        m_topLine = static_cast<std::uint64_t>(value);
    viewport()->update();
}

int TMemo::LinesPerPage() const
{
    const std::uint64_t count = m_lines.Count();
    const auto capacity = static_cast<std::size_t>(VisibleRowCount());
    std::size_t used = 0;
    int lines = 0;
    for (std::uint64_t line = m_topLine; line < count; ++line) {
        used += RowsOfLine(line, capacity);
        if (used > capacity)
            break;
        ++lines;
    }
    // This holds only if the loop ran to the last line, so `used` is within the capacity and the
    // difference cannot wrap. With 10 rows and a last 3 lines that take 4 of them, the page is 3 +
    // 6 = 9 lines.
    if (m_topLine + static_cast<std::uint64_t>(lines) >= count)
        lines += static_cast<int>(capacity - used); // empty rows below the end count as lines
    // A top line taller than the view leaves the count at 0, and paging would then not move at
    // all.
    return std::max(1, lines);
}

std::vector<TMemo::Row> TMemo::VisibleRows() const
{
    std::vector<Row> rows;
    const std::uint64_t count = m_lines.Count();
    // The partly visible row at the bottom is drawn too.
    const auto capacity = static_cast<std::size_t>(std::ceil(viewport()->height() / m_rowHeight));
    const qreal width = WrapWidth();
    for (std::uint64_t line = m_topLine; line < count && rows.size() < capacity; ++line) {
        const std::string_view text = m_lines.Line(line);
        if (!m_wordWrap) {
            // Text may run on into the right margin, so the margin is added to the width. The row
            // counts as the line's last only if the whole line was taken.
            const std::size_t end = ShownBytes(text, m_advance, width + TextMargin);
            rows.push_back({line, 0, end, end == text.size()});
            continue;
        }
        std::size_t start = 0;
        // An empty line also gets a row, on which the caret or a selected line break can be drawn.
        do {
            const std::size_t end = NextRowEnd(text, start, m_advance, width);
            rows.push_back({line, start, end, end >= text.size()});
            start = end;
        } while (start < text.size() && rows.size() < capacity);
    }
    return rows;
}

void TMemo::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(m_drawFont);
    const QPalette& pal = palette();
    const QColor textColor = pal.color(QPalette::Text);
    const QColor highlight =
        pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    const QColor highlightText =
        pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
    // After selecting backwards the caret lies before the anchor, so the two are put in order
    // first.
    const TextPosition selStart = std::min(m_anchor, m_caret);
    const TextPosition selEnd = std::max(m_anchor, m_caret);
    const bool selected = HasSelection();
    const bool showCaret = hasFocus() && m_lines.Count() > 0;

    const std::vector<Row> rows = VisibleRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const std::string_view text = m_lines.Line(row.line).substr(row.start, row.end - row.start);
        const qreal top = static_cast<qreal>(r) * m_rowHeight;
        const qreal baseline = top + m_ascent;
        // The selected part of this row, in offsets of the row's line.
        std::uint64_t lo = row.end;
        std::uint64_t hi = row.end;
        bool breakSelected = false;
        if (selected && row.line >= selStart.line && row.line <= selEnd.line) {
            lo = row.line == selStart.line ? selStart.offset : 0;
            // UINT64_MAX means up to the line's end; the clamp below cuts it to the row's.
            hi = row.line == selEnd.line ? selEnd.offset : UINT64_MAX;
            breakSelected = row.lastOfLine && row.line < selEnd.line;
            // For a row of bytes 10 to 20 and a selection of 5 to 14 in its line, lo becomes 10
            // and hi 14, so a is 0 and b is 4. A row of the same line outside the selection gets
            // equal values, and its middle part is empty.
            lo = std::clamp<std::uint64_t>(lo, row.start, row.end);
            hi = std::clamp<std::uint64_t>(hi, row.start, row.end);
        }
        const auto a = static_cast<std::size_t>(lo - row.start);
        const auto b = static_cast<std::size_t>(std::max(hi, lo) - row.start);
        qreal x = TextMargin;
        const std::string_view parts[3] = {text.substr(0, a), text.substr(a, b - a),
                                           text.substr(b)};
        for (int p = 0; p < 3; ++p) {
            const qreal w = Width(parts[p], m_advance);
            if (p == 1 && !parts[p].empty())
                painter.fillRect(QRectF(x, top, w, m_rowHeight), highlight);
            if (!parts[p].empty()) {
                painter.setPen(p == 1 ? highlightText : textColor);
                painter.drawText(QPointF(x, baseline), Glyphs(parts[p]));
            }
            x += w;
        }
        if (breakSelected) // the line break is selected: a space's width of it shows that
            painter.fillRect(QRectF(x, top, m_advance[' '], m_rowHeight), highlight);
        // Where a line wraps, one offset is both the end of a row and the start of the next. The
        // caret is drawn on the later row, and at a row's end only when that is the end of the
        // line.
        if (showCaret && row.line == m_caret.line && m_caret.offset >= row.start &&
            (m_caret.offset < row.end || (row.lastOfLine && m_caret.offset == row.end))) {
            const qreal cx =
                TextMargin +
                Width(text.substr(0, static_cast<std::size_t>(m_caret.offset - row.start)),
                      m_advance);
            painter.fillRect(QRectF(std::floor(cx), top, 1, m_rowHeight), textColor);
        }
    }
}

void TMemo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // m_followTop still belongs to the old size here, so the comparison must come before FollowEnd
    // recomputes it. A view that was scrolled elsewhere keeps its top line.
    const bool following = m_topLine == m_followTop;
    if (following)
        FollowEnd();
    UpdateScrollBar();
}

void TMemo::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        const bool following = m_topLine == m_followTop;
        // FollowEnd wraps with the advance table and row height, so these must be those of the new
        // font by then.
        UpdateFontMetrics();
        if (following)
            FollowEnd();
        UpdateScrollBar();
        viewport()->update();
    }
}

void TMemo::SetWordWrap(bool on)
{
    if (on == m_wordWrap)
        return;
    const bool following = m_topLine == m_followTop;
    // Changed after the comparison but before FollowEnd, which counts rows according to this flag.
    m_wordWrap = on;
    if (following)
        FollowEnd();
    UpdateScrollBar();
    viewport()->update();
}

TextPosition TMemo::EndPosition() const
{
    const std::uint64_t count = m_lines.Count();
    if (count == 0)
        return {};
    return {count - 1, m_lines.Line(count - 1).size()};
}

TextPosition TMemo::Clamp(TextPosition p) const
{
    const std::uint64_t count = m_lines.Count();
    if (count == 0)
        return {};
    // A line that no longer exists leads to the end of the text, not to the same offset in the
    // last line.
    if (p.line >= count)
        return EndPosition();
    p.offset = std::min<std::uint64_t>(p.offset, m_lines.Line(p.line).size());
    return p;
}

void TMemo::SetSelection(TextPosition anchor, TextPosition caret)
{
    // The view is not scrolled, so selecting everything leaves the reader's place alone.
    m_anchor = Clamp(anchor);
    m_caret = Clamp(caret);
    viewport()->update();
}

void TMemo::SelectAll()
{
    SetSelection({}, EndPosition());
}

std::uint64_t TMemo::LineStart(std::uint64_t line) const
{
    // The distance between the two pointers is the line's byte offset, which requires Line to
    // return a view into the very buffer that Text returns.
    return static_cast<std::uint64_t>(m_lines.Line(line).data() - m_lines.Text().data());
}

std::uint64_t TMemo::SelectedBytes() const
{
    if (!HasSelection())
        return 0;
    // For "ab" and "cd", stored with CR LF between them, a selection from offset 1 of the first
    // line to offset 1 of the second gives 4 + 1 - 0 - 1 - 1 = 3: "b", the line break and "c".
    const TextPosition s = std::min(m_anchor, m_caret);
    const TextPosition e = std::max(m_anchor, m_caret);
    // In the store each line ends in CR LF; the copy joins lines with one "\n".
    return LineStart(e.line) + e.offset - LineStart(s.line) - s.offset - (e.line - s.line);
}

QString TMemo::SelectedText() const
{
    const std::uint64_t bytes = SelectedBytes();
    // The result is empty both without a selection and over the limit; CopyToClipboard tests the
    // two cases itself to tell them apart.
    if (bytes == 0 || bytes > m_copyLimit)
        return {};
    const TextPosition s = std::min(m_anchor, m_caret);
    const TextPosition e = std::max(m_anchor, m_caret);
    const auto& chars = MemoCopyChars();
    // The loop below must write exactly this many characters, as nothing checks `out` against the
    // end of the buffer.
    QString text(static_cast<qsizetype>(bytes), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::uint64_t line = s.line; line <= e.line; ++line) {
        std::string_view part = m_lines.Line(line);
        // The tail is cut before the head because both offsets count from the line's start. For 2
        // to 4 in "abcdef" this leaves "abcd" and then "cd"; the other order would go wrong when
        // both ends are in one line.
        if (line == e.line)
            part = part.substr(0, static_cast<std::size_t>(e.offset));
        if (line == s.line)
            part = part.substr(static_cast<std::size_t>(s.offset));
        for (char c : part)
            *out++ = chars[Byte(c)];
        if (line != e.line)
            *out++ = QLatin1Char('\n');
    }
    return text;
}

void TMemo::CopyToClipboard()
{
    if (!HasSelection())
        return;
    // Over the limit the copy is refused outright: a cut-off copy would pass for the whole.
    if (SelectedBytes() > m_copyLimit) {
        QApplication::beep();
        return;
    }
    QGuiApplication::clipboard()->setText(SelectedText());
}

QMenu* TMemo::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(QString::fromUtf8("Копировать"), this, &TMemo::CopyToClipboard);
    // The enabled states are fixed when the menu is built, so contextMenuEvent builds a new one
    // each time.
    copy->setEnabled(HasSelection());
    QAction* all = menu->addAction(QString::fromUtf8("Выделить всё"), this, &TMemo::SelectAll);
    all->setEnabled(m_lines.Count() > 0);
    return menu;
}

void TMemo::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(this);
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

TextPosition TMemo::PositionAt(QPointF point) const
{
    const std::vector<Row> rows = VisibleRows();
    if (rows.empty())
        return {};
    // A negative number must not be converted to an unsigned row index. Points above the view take
    // the first row, and points below take the last one in view.
    const qreal y = std::max<qreal>(0, point.y());
    const auto r = std::min(rows.size() - 1, static_cast<std::size_t>(y / m_rowHeight));
    const Row& row = rows[r];
    // Below the end of the whole text x does not matter. Below a row that is merely the last one
    // in view, x still picks the place in that row.
    if (point.y() >= static_cast<qreal>(rows.size()) * m_rowHeight &&
        row.line + 1 == m_lines.Count() && row.lastOfLine)
        return EndPosition();
    const std::string_view text = m_lines.Line(row.line).substr(row.start, row.end - row.start);
    std::size_t offset = HitTestRow(text, m_advance, point.x() - TextMargin);
    // Past the end of a wrapped row the caret stays on it rather than the next row's start.
    if (!row.lastOfLine && offset == text.size() && offset > 0 &&
        (m_wordWrap || row.end == m_lines.Line(row.line).size()))
        --offset;
    return {row.line, row.start + offset};
}

void TMemo::EnsureCaretVisible()
{
    if (m_lines.Count() == 0)
        return;
    if (m_caret.line < m_topLine) {
        SetTopLine(m_caret.line);
        return;
    }
    // Each line takes a row at least, so a caret this far down is out of sight for sure.
    const auto capacity = static_cast<std::uint64_t>(VisibleRowCount());
    // The caret is not above the top here, so the subtraction cannot wrap, and the loop visits at
    // most `capacity` lines.
    if (m_caret.line - m_topLine < capacity) {
        std::uint64_t used = 0;
        for (std::uint64_t line = m_topLine; line <= m_caret.line; ++line)
            used += RowsOfLine(line, static_cast<std::size_t>(capacity));
        // All rows of the caret's line must fit, unless it is the top line already, where making
        // it the top again would gain nothing.
        if (used <= capacity || m_caret.line == m_topLine) {
            viewport()->update();
            return;
        }
    }
    SetTopLine(TopForBottomLine(m_caret.line));
}

void TMemo::MoveCaret(TextPosition caret, bool extend)
{
    m_caret = Clamp(caret);
    // With `extend` the anchor stays, and the selection runs from it to the new caret.
    if (!extend)
        m_anchor = m_caret;
    EnsureCaretVisible();
    viewport()->update();
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const std::uint64_t count = m_lines.Count();
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Leaving here also protects the code below, where count - 1 would wrap for an empty store.
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The cases change this copy, and MoveCaret clamps it at the end. Going up or down from offset
    // 20 to a line of 5 bytes therefore lands at 5, and the old column is not remembered.
    TextPosition c = m_caret;
    const auto lineSize = [this](std::uint64_t line) -> std::uint64_t {
        return m_lines.Line(line).size();
    };
    // Measured before any scrolling, since the number of lines on a page depends on m_topLine.
    const auto page = static_cast<std::uint64_t>(LinesPerPage());
    switch (event->key()) {
    case Qt::Key_Left:
        if (c.offset > 0)
            --c.offset;
        else if (c.line > 0)
            c = {c.line - 1, lineSize(c.line - 1)};
        break;
    case Qt::Key_Right:
        if (c.offset < lineSize(c.line))
            ++c.offset;
        else if (c.line + 1 < count)
            c = {c.line + 1, 0};
        break;
    case Qt::Key_Up:
        if (ctrl) { // scrolls the view only
            SetTopLine(m_topLine > 0 ? m_topLine - 1 : 0);
            return;
        }
        if (c.line > 0)
            c = {c.line - 1, c.offset};
        break;
    case Qt::Key_Down:
        if (ctrl) {
            // No upper test is needed, as SetTopLine stops at the last line.
            SetTopLine(m_topLine + 1);
            return;
        }
        if (c.line + 1 < count)
            c = {c.line + 1, c.offset};
        break;
    case Qt::Key_PageUp:
        c.line = c.line > page ? c.line - page : 0;
        // View and caret move by the same number of lines; MoveCaret scrolls once more only if the
        // caret would be out of sight.
        SetTopLine(m_topLine > page ? m_topLine - page : 0);
        break;
    case Qt::Key_PageDown:
        c.line = std::min(c.line + page, count - 1);
        SetTopLine(m_topLine + page);
        break;
    case Qt::Key_Home:
        c = ctrl ? TextPosition{} : TextPosition{c.line, 0};
        break;
    case Qt::Key_End:
        c = ctrl ? EndPosition() : TextPosition{c.line, lineSize(c.line)};
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    MoveCaret(c, extend);
}

void TMemo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const TextPosition p = PositionAt(event->position());
    m_caret = p;
    // A click with Shift keeps the anchor and so extends the selection to the clicked place.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = p;
    m_dragging = true;
    viewport()->update();
}

void TMemo::DragTo(QPointF point)
{
    m_caret = PositionAt(point);
    viewport()->update();
}

void TMemo::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragPoint = event->position();
    const bool outside = m_dragPoint.y() < 0 || m_dragPoint.y() >= viewport()->height();
    // A mouse held still outside the view sends no move events, so the timer repeats the last
    // point every 50 ms. It is not restarted while running, or steady movement would keep putting
    // off its next tick.
    if (outside && !m_dragTimer.isActive())
        m_dragTimer.start(50, this);
    else if (!outside)
        m_dragTimer.stop();
    DragTo(m_dragPoint);
}

void TMemo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_dragTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    if (m_dragPoint.y() < 0)
        SetTopLine(m_topLine > 0 ? m_topLine - 1 : 0);
    else
        SetTopLine(m_topLine + 1);
    // The point has not changed, but the lines under it have, so the selection grows with the
    // scrolling.
    DragTo(m_dragPoint);
}

void TMemo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_dragTimer.stop();
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_lines.Count() == 0)
        return;
    const TextPosition p = PositionAt(event->position());
    // The whole line is selected rather than a word, without its line break, as both ends lie in
    // the same line.
    SetSelection({p.line, 0}, {p.line, m_lines.Line(p.line).size()});
}

void TMemo::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret and the highlight colours depend on the focus, so the text must be drawn again.
    viewport()->update();
}

void TMemo::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
