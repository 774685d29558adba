/*
 * Tells how long ago a key event last reached the application, through an event filter on the
 * application object that restarts one shared timer.
 */
#include "toolkit/KeyQuiet.h"

#include <QCoreApplication>
#include <QEvent>

namespace combinations {

KeyQuiet::KeyQuiet() : QObject(QCoreApplication::instance())
{
    QCoreApplication::instance()->installEventFilter(this);
}

KeyQuiet& KeyQuiet::Instance()
{
    static KeyQuiet* instance = new KeyQuiet; // the application owns it
    return *instance;
}

bool KeyQuiet::KeyRecentlyPressed()
{
    const KeyQuiet& quiet = Instance();
    return quiet.m_sinceKey.isValid() && quiet.m_sinceKey.elapsed() < HoldMs;
}

bool KeyQuiet::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before it tries a key as a shortcut, so keys that a shortcut takes
    // count too.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        m_sinceKey.start();
    return QObject::eventFilter(watched, event);
}

} // namespace combinations
