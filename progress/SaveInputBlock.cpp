#include "progress/SaveInputBlock.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace combinations {

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

SaveInputBlock::SaveInputBlock()
{
    qApp->installEventFilter(this);
}

SaveInputBlock::~SaveInputBlock()
{
    qApp->removeEventFilter(this);
}

void SaveInputBlock::Allow(QWidget* dialog)
{
    m_dialog = dialog;
}

bool SaveInputBlock::InDialog(QObject* object) const
{
    if (m_dialog.isNull())
        return false;
    if (const auto* widget = qobject_cast<QWidget*>(object))
        return widget->window() == m_dialog;
    if (const auto* window = qobject_cast<QWindow*>(object))
        return window == m_dialog->windowHandle();
    return false;
}

bool SaveInputBlock::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride && !InDialog(object)) {
        // Taken as the widget's own key, so that no shortcut fires; the key press is dropped.
        event->accept();
        return true;
    }
    if (type == QEvent::WindowActivate && !m_dialog.isNull() && object->isWidgetType() &&
        !InDialog(object)) {
        // Another of the program's windows came to the front: the dialog goes before it.
        QTimer::singleShot(0, m_dialog, [dialog = m_dialog] {
            dialog->raise();
            dialog->activateWindow();
        });
    }
    if (type == QEvent::Shortcut) {
        // Sent to the shortcut (or action) itself: its widget decides.
        return !InDialog(object) && !InDialog(object->parent());
    }
    return IsUserInput(type) && !InDialog(object);
}

} // namespace combinations
