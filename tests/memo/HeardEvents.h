#pragma once

#include "toolkit/memo/TMemo.h"

#include <QAccessible>
#include <QObject>
#include <QString>
#include <functional>

namespace combinations {

// The events a memo tells screen readers while this lives, with Qt told that a reader listens.
// The memo's reader state is brought up to it first, as a reader that comes reads it.
class HeardEvents {
public:
    HeardEvents(TMemo& memo, std::function<void(const QAccessibleEvent&)> heard)
    {
        QAccessible::setActive(true);
        m_connection = QObject::connect(&detail::MemoPeer::AccessNotifier(memo),
                                        &detail::MemoAccessNotifier::told, std::move(heard));
    }
    ~HeardEvents()
    {
        QObject::disconnect(m_connection);
        QAccessible::setActive(false);
    }
    HeardEvents(const HeardEvents&) = delete;
    HeardEvents& operator=(const HeardEvents&) = delete;

private:
    QMetaObject::Connection m_connection;
};

// A caret or selection event as a reader takes it in: "caret 7", "selection 3-7 caret 7";
// empty for other events.
inline QString CaretOrSelection(const QAccessibleEvent& event)
{
    if (event.type() == QAccessible::TextCaretMoved)
        return QStringLiteral("caret %1")
            .arg(static_cast<const QAccessibleTextCursorEvent&>(event).cursorPosition());
    if (event.type() == QAccessible::TextSelectionChanged) {
        const auto& e = static_cast<const QAccessibleTextSelectionEvent&>(event);
        return QStringLiteral("selection %1-%2 caret %3")
            .arg(e.selectionStart())
            .arg(e.selectionEnd())
            .arg(e.cursorPosition());
    }
    return {};
}

} // namespace combinations
