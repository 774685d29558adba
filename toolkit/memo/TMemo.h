#pragma once

#include "lines/LineSource.h"
#include "toolkit/memo/BorrowedSource.h"
#include "toolkit/memo/MemoAccessNotifier.h"
#include "toolkit/memo/MemoLayout.h"
#include "toolkit/memo/MemoSelection.h"
#include "toolkit/memo/QueuedCall.h"
#include "toolkit/memo/ScrollScale.h"
#include "toolkit/memo/TMemoLines.h"
#include "toolkit/memo/TextPosition.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

class QMenu;

namespace combinations {

namespace detail {
class MemoAccessible;
struct MemoPeer;
} // namespace detail

// The character tables of the memo as QChars: what it shows for each byte, and what each byte
// stands for when copied (see CodePage1251.h).
const std::array<QChar, 256>& MemoGlyphs();
const std::array<QChar, 256>& MemoCopyChars();

// The read-only listing view: paints only the rows in sight, straight from the lines' source.
// The scroll bar's value is the index of the top line (scaled beyond INT_MAX lines, see
// ScrollScale); the top row may be a later row of it.
//
// The memo keeps no lines of its own: it shows a source that its caller owns and keeps while
// the memo shows it, given when the memo is made or later with SetLines (the window's
// listing, whose operations Lines() then names). The caller tells it of each change
// (LinesChanged, LinesAdded). A memo given no lines shows none.
class TMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Copy refuses a selection of more bytes than this, with a beep and a note, leaving the
    // clipboard as it was: the text would take twice as much again as a QString.
    static constexpr std::uint64_t MaxCopyBytes = 64'000'000;
    // Pixels between the viewport's left edge and the text.
    static constexpr int TextMargin = detail::MemoLayout::TextMargin;

    explicit TMemo(QWidget* parent = nullptr);
    explicit TMemo(const LineSource& source, QWidget* parent = nullptr);
    ~TMemo() override;

    // Shows `lines` from now on (the caller keeps them while the memo shows them); Lines()
    // names them.
    void SetLines(TMemoLines& lines);
    // The lines given by SetLines; nullptr before, and for a memo made with a source.
    TMemoLines* Lines() noexcept { return m_lines; }
    const TMemoLines* Lines() const noexcept { return m_lines; }
    // The lines it shows.
    const LineSource& Source() const noexcept { return m_source; }
    // The source's lines came or went: the view catches up now and shows the end of the
    // listing.
    void LinesChanged();
    // Lines came: the view catches up once at its next event pass, however many come before.
    void LinesAdded() { m_linesAdded.Request(); }

    bool WordWrap() const noexcept { return m_layout.WordWrap(); }
    void SetWordWrap(bool on);

    // Selection: from the anchor to the caret, in either order.
    TextPosition Anchor() const noexcept { return m_selection.Anchor(); }
    TextPosition Caret() const noexcept { return m_selection.Caret(); }
    bool HasSelection() const noexcept { return m_selection.HasSelection(); }
    // Both ends are clamped to the listing.
    void SetSelection(TextPosition anchor, TextPosition caret);
    void SelectAll();
    // Moves the caret (the anchor with it unless `extend`) and scrolls it into view.
    void MoveCaret(TextPosition caret, bool extend);
    // Selects from `anchor` to `caret` (both clamped) as one move: the anchor is scrolled into
    // view, then the caret, and screen readers hear only where it ended.
    void SelectAndShow(TextPosition anchor, TextPosition caret);
    // Bytes of the selection as copied: the selected bytes, each line break counted once.
    std::uint64_t SelectedBytes() const;
    // What Copy puts on the clipboard: the selection decoded from Windows-1251, lines joined
    // with "\n"; empty when nothing is selected or the selection is over CopyLimit().
    QString SelectedText() const;
    void CopyToClipboard();
    std::uint64_t CopyLimit() const noexcept { return m_copyLimit; }
    void SetCopyLimit(std::uint64_t bytes) noexcept { m_copyLimit = bytes; }

    // "Копировать" and "Выделить всё", shared by the keys and the context menu; copy is
    // enabled while there is a selection (see copyAvailable), select-all while there are lines.
    QAction* CopyAction() const noexcept { return m_copyAction; }
    QAction* SelectAllAction() const noexcept { return m_selectAllAction; }
    // The context menu with those actions, then the added ones; the caller owns the menu.
    QMenu* CreateContextMenu(QWidget* parent);
    // Commands of the window on the listing, at the end of the context menu (after a
    // separator). The memo does not own them.
    void AddContextActions(const QList<QAction*>& actions);

    // The top line and the start of the first of its rows in sight.
    TextPosition Top() const noexcept { return m_top; }
    std::uint64_t TopLine() const noexcept { return m_top.line; }
    // Shows `line` at the top, no further down than the end of the listing allows.
    void SetTopLine(std::uint64_t line);
    // Scrolls as little as brings the row of `p` into sight, as the caret is kept in sight.
    void ShowPosition(TextPosition p);
    // Whether the view keeps the end of the listing in sight when it changes size or font.
    bool FollowsEnd() const noexcept { return m_follow == Follow::End; }
    // Rows that fit in the viewport in full (at least 1).
    int VisibleRowCount() const;
    // The rows in sight, the partly visible one at the bottom included.
    std::vector<MemoRow> VisibleRows() const;
    // The position under a point of the viewport.
    TextPosition PositionAt(QPointF point) const;
    // Where the byte at `p` is drawn in the viewport; empty when it is out of sight.
    QRectF CharacterRect(TextPosition p) const;
    // Where the byte at `p` is drawn, or would be were the view scrolled to it, in the
    // viewport's coordinates: out of sight it lies off the viewport, above it for a position
    // before the top, below it for one after. Rows are counted exactly over the lines near
    // the view and as one a line further off, so the work stays bounded and the place still
    // grows with `p`.
    QRectF CharacterPlace(TextPosition p) const;

    // The height of a row, in pixels.
    qreal RowHeight() const noexcept { return m_layout.RowHeight(); }
    // The font text is drawn with (the widget font without kerning or shaping) and the width
    // of each byte in it.
    const QFont& DrawFont() const noexcept { return m_layout.DrawFont(); }
    const AdvanceTable& Advances() const noexcept { return m_layout.Advances(); }

signals:
    // A selection appeared (true) or went away (false).
    void copyAvailable(bool available);

protected:
    // Takes Copy and Select All as key presses rather than as its actions' shortcuts.
    bool event(QEvent* event) override;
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
    // Where the caret is, for input methods and for the context menu the Menu key opens (Qt
    // opens it at the centre of this rectangle).
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    friend class detail::MemoAccessible;
    friend struct detail::MemoPeer;
    enum class Follow { End, Free };

    // What screen readers were last told, brought up to the view first if they missed
    // something while none listened.
    const detail::MemoAccessNotifier& AccessNotifier();

    // The work of both constructors, once the lines are in place.
    void Init();
    static void InstallAccessibility();
    // Scroll bar range, end top, and what follows from a new size, font or wrap mode.
    void Relayout();
    void UpdateScrollBar();
    void ShowScrollBar();
    // A step or a page of the scroll bar's own.
    void BarAction(int action);
    void FollowEnd();
    void SetTop(TextPosition top);
    void EnsureCaretVisible();
    int LinesPerPage() const;
    // The rows from the row that starts at `from` to the one that starts at `to` (from <= to),
    // a line far from the view (not NearView) taken as one row that starts at its start.
    std::uint64_t RowsBetween(TextPosition from, TextPosition to) const;
    // Whether `line` is within NearLines() of the top line: its rows are counted exactly.
    bool NearView(std::uint64_t line) const;
    std::uint64_t NearLines() const;
    void DragTo(QPointF point);
    // After the selection or the caret changed: repaint, actions, screen readers.
    void SelectionChanged();
    // What screen readers are told: the user moved, the lines changed. Moves made while a
    // ReaderBatch lasts are told once, as one, when the outermost ends: one change of the text
    // at most, and the caret last, where it ended.
    void TellMoved();
    void TellListingChanged();
    void TellFocusIn();
    detail::MemoView ReaderView() const;
    class ReaderBatch {
    public:
        explicit ReaderBatch(TMemo& memo) : m_memo(memo) { ++m_memo.m_batchDepth; }
        ~ReaderBatch();
        ReaderBatch(const ReaderBatch&) = delete;
        ReaderBatch& operator=(const ReaderBatch&) = delete;

    private:
        TMemo& m_memo;
    };
    void OfferPrimarySelection();
    std::string_view LineText(std::uint64_t line) const;

    TMemoLines* m_lines = nullptr;
    detail::BorrowedSource m_source;
    detail::QueuedCall m_linesAdded{*this, [this] { LinesChanged(); }};
    detail::MemoLayout m_layout;
    detail::MemoSelection m_selection;
    TextPosition m_top;
    // The top that shows the end of the listing: the furthest the view scrolls.
    TextPosition m_endTop;
    Follow m_follow = Follow::End;
    bool m_hadSelection = false;
    // Inside SyncView: screen readers hear of the new lines, throttled, not of each move.
    bool m_syncing = false;
    bool m_dragging = false;
    QPointF m_dragPoint;
    QBasicTimer m_dragTimer;
    // When new lines last moved the scroll bar, and a move of it that waits its turn. Each
    // move is an event that a screen reader handles with many calls back to this busy
    // program, so the bar moves once a second while lines pour in, every five seconds while
    // a reader listens.
    static constexpr int BarIntervalMs = 1000;
    // A repaint for lines that came waits for the next frame.
    static constexpr int PaintIntervalMs = 16;
    QBasicTimer m_paintTimer;
    void RequestPaint();
    static constexpr int ReaderBarIntervalMs = 5000;
    QElapsedTimer m_barShown;
    QBasicTimer m_barTimer;
    bool m_barPending = false;
    std::uint64_t m_barLines = 0; // the lines the bar was last shown for
    detail::ScrollScale m_scale;
    std::uint64_t m_copyLimit = MaxCopyBytes;
    QAction* m_copyAction = new QAction(QStringLiteral("Копировать"), this);
    QAction* m_selectAllAction = new QAction(QStringLiteral("Выделить всё"), this);
    QList<QPointer<QAction>> m_contextActions;
    detail::MemoAccessNotifier m_access{*this, m_source};
    int m_batchDepth = 0;
    bool m_movedInBatch = false;
    // Room for a line the source builds; one for reading, one for painting.
    mutable std::string m_scratch;
    mutable std::string m_paintScratch;
};

namespace detail {

// The memo's insides for its own tests: what screen readers were last told.
struct MemoPeer {
    static const MemoAccessNotifier& AccessNotifier(TMemo& memo) { return memo.AccessNotifier(); }
};

} // namespace detail

} // namespace combinations
