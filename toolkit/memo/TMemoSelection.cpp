// The memo's selection, its copying and its context menu.
#include "toolkit/memo/TMemo.h"

#include "text/Units.h"
#include "toolkit/memo/ReaderNote.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

namespace combinations {

void TMemo::SetSelection(TextPosition anchor, TextPosition caret)
{
    m_selection.Set(m_source, anchor, caret);
    SelectionChanged();
}

void TMemo::SelectAll()
{
    SetSelection({}, EndPosition(m_source));
    OfferPrimarySelection();
}

void TMemo::MoveCaret(TextPosition caret, bool extend)
{
    const ReaderBatch batch(*this);
    m_selection.MoveCaret(m_source, caret, extend);
    EnsureCaretVisible();
    SelectionChanged();
}

void TMemo::SelectAndShow(TextPosition anchor, TextPosition caret)
{
    const ReaderBatch batch(*this);
    m_selection.MoveCaret(m_source, anchor, false);
    EnsureCaretVisible();
    m_selection.MoveCaret(m_source, caret, true);
    EnsureCaretVisible();
    SelectionChanged();
}

void TMemo::SelectionChanged()
{
    RequestPaint();
    const bool has = HasSelection();
    if (has != m_hadSelection) {
        m_hadSelection = has;
        emit copyAvailable(has);
    }
    if (!m_syncing)
        TellMoved();
}

std::uint64_t TMemo::SelectedBytes() const
{
    return m_selection.SelectedBytes(m_source);
}

QString TMemo::SelectedText() const
{
    return m_selection.SelectedText(m_source, m_copyLimit, m_scratch);
}

void TMemo::CopyToClipboard()
{
    if (!HasSelection())
        return;
    // Over the limit the copy is refused outright: a cut-off copy would pass for the whole.
    if (SelectedBytes() > m_copyLimit) {
        QApplication::beep();
        ShowNote(*this, QStringLiteral("Не скопировано: выделено %1 МБ, а копировать можно "
                                       "не больше %2 МБ.")
                            .arg(MegabytesUp(SelectedBytes()))
                            .arg(MegabytesUp(m_copyLimit)));
        return;
    }
    QGuiApplication::clipboard()->setText(SelectedText());
}

void TMemo::OfferPrimarySelection()
{
    // X11's primary selection, for a middle-click paste; over the limit it is not offered.
    // Over the limit an earlier selection of ours is taken back, so that a paste does not give
    // text that is no longer selected.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    if (SelectedBytes() <= m_copyLimit)
        clipboard->setText(SelectedText(), QClipboard::Selection);
    else if (clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
}

QMenu* TMemo::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(m_copyAction);
    menu->addAction(m_selectAllAction);
    if (!m_contextActions.isEmpty())
        menu->addSeparator();
    for (const QPointer<QAction>& action : m_contextActions) {
        if (action)
            menu->addAction(action);
    }
    return menu;
}

void TMemo::AddContextActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions)
        m_contextActions.append(action);
}

void TMemo::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace combinations
