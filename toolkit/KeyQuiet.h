#pragma once

#include <QElapsedTimer>
#include <QObject>

namespace combinations {

// Whether the user pressed a key a moment ago. A screen reader that is busy with the
// program's own announcements answers the user's keys late, and Qt 6.4 then loses keys: it
// hands a key on after 100 ms without an answer, and takes the late answer for the next
// key's, which it may then drop. So what the program announces by itself (the progress of a
// run, its title) waits while the user is pressing keys.
class KeyQuiet : public QObject {
    Q_OBJECT
public:
    // Announcements wait this long after a key.
    static constexpr int HoldMs = 2000;

    // Watches the application's keys from the first call on.
    static bool KeyRecentlyPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyQuiet();
    static KeyQuiet& Instance();

    QElapsedTimer m_sinceKey;
};

} // namespace combinations
