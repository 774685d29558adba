/*
 * Cuts lines of one-byte characters into rows and measures them by a table with one advance for
 * each byte value. NextRowEnd decides where a wrapped row ends; ForEachRow in the header calls it
 * row after row, and the methods here that count, find or list rows pass visitors to that loop.
 * Metrics and width must be set first: until then the advances are 0 and a wrapped line comes out
 * as a single row.
 */
#include "toolkit/memo/MemoLayout.h"

#include "text/CodePage1251.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace combinations::detail {

namespace {

constexpr qreal FitSlack = 1.0 / 1024; // sums of fractional advances may overshoot by a hair

// `char` may be signed: byte 0xE0 would then index the table at -32.
inline unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

} // namespace

std::size_t MemoLayoutDetail::ShownBytes(std::string_view line, const AdvanceTable& advance,
                                         qreal width)
{
    qreal x = 0;
    std::size_t i = 0;
    while (i < line.size() && x < width)
        x += advance[Byte(line[i++])];
    return i;
}

std::size_t NextRowEnd(std::string_view line, std::size_t start, const AdvanceTable& advance,
                       qreal width)
{
    const std::size_t n = line.size();
    std::size_t i = start;
    std::size_t afterSpace = 0;
    qreal x = 0;
    while (i < n) {
        const qreal a = advance[Byte(line[i])];
        // The first byte is taken whatever its width; otherwise the row would end where it starts
        // and ForEachRow would visit the same row again and again.
        if (i > start && x + a > width + FitSlack)
            break;
        x += a;
        if (line[i] == ' ')
            afterSpace = i + 1;
        ++i;
    }
    if (i == n)
        return n;
    if (line[i] == ' ')
        return i + 1;
    // With advances of 10, "ab cd ef" at width 40 stops at `d` and goes back to 3, just after the
    // space; at width 50 the space at 5 does not fit and hangs, so the row ends at 6.
    return afterSpace > start ? afterSpace : i;
}

std::vector<std::size_t> WrapRows(std::string_view line, const AdvanceTable& advance, qreal width,
                                  std::size_t maxRows)
{
    MemoLayout layout;
    layout.SetMetrics(advance, 1, 0);
    layout.SetWrapWidth(width);
    std::vector<std::size_t> ends;
    layout.ForEachRow(line, 0, maxRows, [&](std::size_t, std::size_t end, bool) {
        ends.push_back(end);
        return true;
    });
    return ends;
}

std::size_t HitTestRow(std::string_view row, const AdvanceTable& advance, qreal x)
{
    qreal left = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const qreal a = advance[Byte(row[i])];
        if (x < left + a / 2)
            return i;
        left += a;
    }
    return row.size();
}

void MemoLayout::SetFont(const QFont& font)
{
    m_drawFont = font;
    m_drawFont.setKerning(false);
    // Latin and Cyrillic need no shaping; without it every glyph keeps its own advance, so the
    // summed table matches what is drawn.
    m_drawFont.setStyleStrategy(QFont::PreferNoShaping);
    const QFontMetricsF fm(m_drawFont);
    const auto& glyphs = Cp1251Glyphs();
    for (std::size_t b = 0; b < 256; ++b)
        m_advance[b] = fm.horizontalAdvance(QChar(glyphs[b]));
    m_rowHeight = std::max<qreal>(1, std::ceil(fm.lineSpacing()));
    m_ascent = fm.ascent();
}

void MemoLayout::SetMetrics(const AdvanceTable& advance, qreal rowHeight, qreal ascent)
{
    m_advance = advance;
    m_rowHeight = std::max<qreal>(1, rowHeight);
    m_ascent = ascent;
}

void MemoLayout::SetViewportWidth(int width)
{
    // Wrapped rows keep the margin on both sides, unwrapped ones run to the right edge: a width of
    // 106 gives 100 and 103.
    m_wrapWidth = std::max<qreal>(1, width - 2 * TextMargin);
    m_clipWidth = std::max<qreal>(1, width - TextMargin);
}

std::size_t MemoLayout::RowsOfLine(std::string_view line, std::size_t maxRows) const
{
    return ForEachRow(line, 0, maxRows, [](std::size_t, std::size_t, bool) { return true; });
}

std::size_t MemoLayout::RowStartAt(std::string_view line, std::size_t offset) const
{
    std::size_t found = 0;
    ForEachRow(line, 0, SIZE_MAX, [&](std::size_t start, std::size_t end, bool last) {
        found = start;
        // `last` catches an offset at the line's end, which no row's end lies beyond.
        return !(offset < end || last);
    });
    return found;
}

std::vector<MemoRow> MemoLayout::VisibleRows(const LineSource& source, TextPosition top,
                                             std::size_t maxRows, std::string& scratch) const
{
    std::vector<MemoRow> rows;
    ForEachVisibleRow(source, top, maxRows, scratch,
                      [&](const MemoRow& row, std::string_view) { rows.push_back(row); });
    return rows;
}

TextPosition MemoLayout::TopShowingEnd(const LineSource& source, std::uint64_t line,
                                       std::size_t capacity, std::string& scratch) const
{
    if (source.Count() == LineCount(0))
        return {};
    capacity = std::max<std::size_t>(1, capacity);
    std::size_t used = 0;
    for (std::uint64_t l = line;; --l) {
        const std::string_view text = source.Line(LineIndex(l), scratch);
        const std::size_t room = capacity - used;
        // The starts of the last `room` rows, in a ring.
        std::vector<std::size_t> starts(room);
        std::size_t rows = 0;
        ForEachRow(text, 0, SIZE_MAX, [&](std::size_t start, std::size_t, bool) {
            starts[rows++ % room] = start;
            return true;
        });
        // The slot to be written next holds the oldest start kept. With room 3 and rows 0 to 4,
        // the ring holds the starts of rows 3, 4 and 2, and slot 5 % 3 = 2 gives row 2, the first
        // of the last three.
        if (rows > room)
            return {l, starts[rows % room]};
        used += rows;
        if (l == 0 || used == capacity)
            return {l, 0};
    }
}

qreal MemoLayout::Width(std::string_view bytes) const
{
    qreal x = 0;
    for (char c : bytes)
        x += m_advance[Byte(c)];
    return x;
}

void MemoLayout::Glyphs(std::string_view bytes, QString& out)
{
    const auto& glyphs = Cp1251Glyphs();
    // One QChar for each byte, so a byte offset is also an index into `out`.
    out.resize(static_cast<qsizetype>(bytes.size()));
    QChar* p = out.data();
    for (char c : bytes)
        *p++ = QChar(glyphs[Byte(c)]);
}

} // namespace combinations::detail
