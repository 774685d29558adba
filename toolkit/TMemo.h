#pragma once

#include "Combinations.h"
#include "LineStore.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QString>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class QMenu;
class TMemo;

// Width in pixels of each byte as the memo draws it.
using AdvanceTable = std::array<qreal, 256>;

// The character the memo shows for each byte: Windows-1251, with a visible stand-in where a
// byte has no printable character (U+FFFD for 0x00 and the unassigned 0x98, U+25A1 for the
// other control bytes), so that every byte is exactly one glyph of its own width.
const std::array<QChar, 256>& MemoGlyphs();

// The character each byte stands for when text is copied: Windows-1251 with control bytes
// kept as they are, except 0x00 and 0x98, which become U+FFFD (a NUL would cut the text short
// in most programs it is pasted into, and 0x98 has no character).
const std::array<QChar, 256>& MemoCopyChars();

// Where the row that starts at byte `start` of `line` ends (exclusive) when rows are at most
// `width` wide: after the last space that fits, else after the last byte that fits; a space
// that does not fit hangs at the end of the row rather than starting the next one. A row
// always takes at least one byte, so a width narrower than one character gives one byte a row.
std::size_t NextRowEnd(std::string_view line, std::size_t start, const AdvanceTable& advance,
                       qreal width);

// The ends of the first rows of `line` (at most maxRows of them; an empty line is one empty
// row). The work is proportional to the rows returned, never to the whole line.
std::vector<std::size_t> WrapRows(std::string_view line, const AdvanceTable& advance, qreal width,
                                  std::size_t maxRows);

// The byte offset in `row` nearest to x (0 .. row.size()): a click on the right half of a
// character lands after it.
std::size_t HitTestRow(std::string_view row, const AdvanceTable& advance, qreal x);

// A place in the listing: a line and a byte offset in it (0 .. its length).
struct TextPosition {
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
    friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

// The memo's lines, `Memo1->Lines()`. Add is the hot path of a run: it appends to the store
// and, for the first line since the view last caught up, posts one queued sync to the memo.
class TMemoLines : public Listing {
public:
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

    std::uint64_t Count() const noexcept { return m_store.Count(); }
    std::string_view Line(std::uint64_t index) const noexcept { return m_store.Line(index); }
    std::string_view Text() const noexcept { return m_store.Text(); }
    LineStore& Store() noexcept { return m_store; }
    const LineStore& Store() const noexcept { return m_store; }

private:
    friend class TMemo;
    explicit TMemoLines(TMemo& memo) : m_memo(memo) {}
    void PostSync();

    TMemo& m_memo;
    LineStore m_store;
    bool m_syncPending = false;
};

// The read-only listing view: paints only the lines in sight, straight from the line store.
// The scroll bar's value is the index of the top line.
class TMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Copy refuses a selection of more bytes than this (with a beep, leaving the clipboard as
    // it was): the text would take twice as much again as a QString.
    static constexpr std::uint64_t MaxCopyBytes = 64ull << 20;
    // Pixels between the viewport's left edge and the text.
    static constexpr int TextMargin = 3;

    explicit TMemo(QWidget* parent = nullptr);
    ~TMemo() override;

    TMemoLines* Lines() noexcept { return &m_lines; }
    const TMemoLines* Lines() const noexcept { return &m_lines; }

    bool WordWrap() const noexcept { return m_wordWrap; }
    void SetWordWrap(bool on);

    // Selection: from the anchor to the caret, in either order.
    TextPosition Anchor() const noexcept { return m_anchor; }
    TextPosition Caret() const noexcept { return m_caret; }
    bool HasSelection() const noexcept { return m_anchor != m_caret; }
    // Both ends are clamped to the listing.
    void SetSelection(TextPosition anchor, TextPosition caret);
    void SelectAll();
    // Bytes of the selection as copied: the selected bytes, each line break counted once.
    std::uint64_t SelectedBytes() const;
    // What Copy puts on the clipboard: the selection decoded from Windows-1251, lines joined
    // with "\n"; empty when nothing is selected or the selection is over CopyLimit().
    QString SelectedText() const;
    void CopyToClipboard();
    std::uint64_t CopyLimit() const noexcept { return m_copyLimit; }
    void SetCopyLimit(std::uint64_t bytes) noexcept { m_copyLimit = bytes; }

    std::uint64_t TopLine() const noexcept { return m_topLine; }
    void SetTopLine(std::uint64_t line);
    // Rows that fit in the viewport in full (at least 1).
    int VisibleRowCount() const;
    // The position under a point of the viewport.
    TextPosition PositionAt(QPointF point) const;

    // The font text is drawn with (the widget font without kerning or shaping) and the width
    // of each byte in it.
    const QFont& DrawFont() const noexcept { return m_drawFont; }
    const AdvanceTable& Advances() const noexcept { return m_advance; }

    // The context menu's actions, "Копировать" and "Выделить всё"; the caller owns the menu.
    QMenu* CreateContextMenu(QWidget* parent);

    // How many times the view has caught up with the store (queued syncs and clears).
    int SyncCount() const noexcept { return m_syncCount; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    friend class TMemoLines;

    struct Row {
        std::uint64_t line;
        std::size_t start;
        std::size_t end;
        bool lastOfLine;
    };

    void QueuedSync();
    // Brings the scroll bar up to the store and shows the end of the listing.
    void SyncView();
    void UpdateFontMetrics();
    void UpdateScrollBar();
    qreal WrapWidth() const;
    std::size_t RowsOfLine(std::uint64_t line, std::size_t maxRows) const;
    // The top line that puts the end of `line` at the bottom of the viewport.
    std::uint64_t TopForBottomLine(std::uint64_t line) const;
    void FollowEnd();
    std::vector<Row> VisibleRows() const;
    void EnsureCaretVisible();
    void MoveCaret(TextPosition caret, bool extend);
    TextPosition EndPosition() const;
    TextPosition Clamp(TextPosition p) const;
    std::uint64_t LineStart(std::uint64_t line) const;
    int LinesPerPage() const;
    void DragTo(QPointF point);

    TMemoLines m_lines;
    bool m_wordWrap = true;
    QFont m_drawFont;
    AdvanceTable m_advance{};
    qreal m_rowHeight = 1;
    qreal m_ascent = 0;
    std::uint64_t m_topLine = 0;
    // The top line the view last chose to show the end; a resize keeps showing the end then.
    std::uint64_t m_followTop = 0;
    TextPosition m_anchor;
    TextPosition m_caret;
    bool m_dragging = false;
    QPointF m_dragPoint;
    QBasicTimer m_dragTimer;
    std::uint64_t m_copyLimit = MaxCopyBytes;
    int m_syncCount = 0;
};
