#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace combinations {

// While a save goes on, the user's input (keys, clicks, the wheel, shortcuts, context menus)
// reaches no window but the save's progress dialog, once there is one: it is dropped, not
// held for later. Close requests still reach every window, so closing the main window during
// a save can be answered (after the save). It filters the application's events while it lives.
class SaveInputBlock : public QObject {
public:
    SaveInputBlock();
    ~SaveInputBlock() override;
    SaveInputBlock(const SaveInputBlock&) = delete;
    SaveInputBlock& operator=(const SaveInputBlock&) = delete;

    // The one window that takes input from now on.
    void Allow(QWidget* dialog);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool InDialog(QObject* object) const;

    QPointer<QWidget> m_dialog;
};

} // namespace combinations
