#pragma once

#include "toolkit/memo/MemoLayout.h"
#include "toolkit/memo/MemoSelection.h"
#include "toolkit/memo/MemoTextWindow.h"
#include "toolkit/memo/ScrollScale.h"
#include "toolkit/memo/TMemoLines.h"
#include "toolkit/memo/TextPosition.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QMenu;

namespace combinations {

// The character tables of the memo as QChars: what it shows for each byte, and what each byte
// stands for when copied (see CodePage1251.h).
const std::array<QChar, 256>& MemoGlyphs();
const std::array<QChar, 256>& MemoCopyChars();

// The read-only listing view: paints only the rows in sight, straight from the lines' source.
// The scroll bar's value is the index of the top line (scaled beyond INT_MAX lines, see
// ScrollScale); the top row may be a later row of it.
class TMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Copy refuses a selection of more bytes than this, with a beep and a note, leaving the
    // clipboard as it was: the text would take twice as much again as a QString.
    static constexpr std::uint64_t MaxCopyBytes = 64'000'000;
    // Pixels between the viewport's left edge and the text.
    static constexpr int TextMargin = MemoLayout::TextMargin;

    explicit TMemo(QWidget* parent = nullptr);
    ~TMemo() override;

    TMemoLines* Lines() noexcept { return &m_lines; }
    const TMemoLines* Lines() const noexcept { return &m_lines; }

    bool WordWrap() const noexcept { return m_layout.WordWrap(); }
    void SetWordWrap(bool on);

    // Selection: from the anchor to the caret, in either order.
    const MemoSelection& Selection() const noexcept { return m_selection; }
    TextPosition Anchor() const noexcept { return m_selection.Anchor(); }
    TextPosition Caret() const noexcept { return m_selection.Caret(); }
    bool HasSelection() const noexcept { return m_selection.HasSelection(); }
    // Both ends are clamped to the listing.
    void SetSelection(TextPosition anchor, TextPosition caret);
    void SelectAll();
    // Moves the caret (the anchor with it unless `extend`) and scrolls it into view.
    void MoveCaret(TextPosition caret, bool extend);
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

    const MemoLayout& Layout() const noexcept { return m_layout; }
    // The font text is drawn with (the widget font without kerning or shaping) and the width
    // of each byte in it.
    const QFont& DrawFont() const noexcept { return m_layout.DrawFont(); }
    const AdvanceTable& Advances() const noexcept { return m_layout.Advances(); }

    // What screen readers were last told, and the telling.
    const MemoAccessNotifier& AccessNotifier() const noexcept { return *m_access; }
    MemoAccessNotifier& AccessNotifier() noexcept { return *m_access; }

    // How many times the view has caught up with the lines (queued syncs and clears).
    int SyncCount() const noexcept { return m_syncCount; }

signals:
    // A selection appeared (true) or went away (false).
    void copyAvailable(bool available);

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
    enum class Follow { End, Free };

    // Brings the view up to the lines and shows the end of the listing.
    void SyncView();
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
    void DragTo(QPointF point);
    // After the selection or the caret changed: repaint, actions, screen readers.
    void SelectionChanged();
    void OfferPrimarySelection();
    std::string_view LineText(std::uint64_t line) const;

    TMemoLines m_lines;
    MemoLayout m_layout;
    MemoSelection m_selection;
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
    // program, so the bar moves once a second while lines pour in.
    static constexpr int BarIntervalMs = 1000;
    QElapsedTimer m_barShown;
    QBasicTimer m_barTimer;
    bool m_barPending = false;
    std::uint64_t m_barLines = 0; // the lines the bar was last shown for
    ScrollScale m_scale;
    std::uint64_t m_copyLimit = MaxCopyBytes;
    int m_syncCount = 0;
    QAction* m_copyAction;
    QAction* m_selectAllAction;
    QList<QPointer<QAction>> m_contextActions;
    std::unique_ptr<MemoAccessNotifier> m_access;
    // Room for a line the source builds; one for reading, one for painting.
    mutable std::string m_scratch;
    mutable std::string m_paintScratch;
};

} // namespace combinations
