#pragma once

#include <QAccessible>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace combinations {

// A progress indicator for screen readers alone: nothing on the screen changes. It is met as
// a progress bar, a child of the window it belongs to, that shows while the work goes and
// hides when it ends; readers announce its value from time to time and read it on request.
// Its place on the screen is that of `area`, so that readers take it for a thing in sight.
class ReaderProgress : public QObject {
    Q_OBJECT
public:
    // Value changes are told at most this often during the work, and not while the user
    // presses keys (KeyQuiet); its start and its end at once.
    static constexpr int MinIntervalMs = 1000;

    ReaderProgress(QWidget& window, QWidget& area, const QString& name);

    void Start();
    // `percent` done, 0 to 100.
    void SetPercent(double percent);
    // The work ended; `completed` puts the value at 100.
    void Finish(bool completed);

    bool Running() const noexcept { return m_running; }
    double Percent() const noexcept { return m_percent; }
    const QString& Name() const noexcept { return m_name; }
    QWidget* Window() const;
    QWidget* Area() const { return m_area.data(); }

signals:
    // Each event told to screen readers, as it is told (whether or not one listens).
    void told(const QAccessibleEvent& event);

private:
    void TellValue();
    void TellShown();
    void Send(QAccessibleEvent& event);

    QPointer<QWidget> m_area;
    QString m_name;
    double m_percent = 0;
    bool m_running = false;
    QElapsedTimer m_sinceTold;
};

} // namespace combinations
