/*
 * Lets screen readers follow a piece of work as a progress bar that is never drawn. ReaderProgress
 * holds the state and sends the events, while ProgressAccessible, made by the factory when Qt
 * asks, reads that state afresh for each question. A run goes from Start through SetPercent to
 * Finish, and every event leaves through Send. Value events in between are held back by time and
 * by recent keys, but the stored percentage is kept current.
 */
#include "toolkit/ReaderProgress.h"

#include "toolkit/KeyQuiet.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QWidget>
#include <algorithm>

namespace combinations {

namespace {

// A ReaderProgress: a progress bar in its window, shown while its work goes.
class ProgressAccessible : public QAccessibleObject, public QAccessibleValueInterface {
public:
    explicit ProgressAccessible(ReaderProgress* progress) : QAccessibleObject(progress) {}

    QWindow* window() const override
    {
        QWidget* window = Progress()->Window();
        // windowHandle() is itself null until the widget has a native window, so callers can get
        // null for either reason.
        return window ? window->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(Progress()->Window());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return Progress()->Name();
        // The cast cuts off the fraction, so 99.7 reads as "99%" and "100%" appears only at a full
        // 100.
        if (t == QAccessible::Value)
            return QStringLiteral("%1%").arg(static_cast<int>(Progress()->Percent()));
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::ProgressBar; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !Progress()->Running();
        s.readOnly = true;
        return s;
    }
    QRect rect() const override
    {
        const QWidget* area = Progress()->Area();
        if (!area)
            return {};
        return {area->mapToGlobal(QPoint(0, 0)), area->size()};
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    QVariant currentValue() const override { return Progress()->Percent(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    ReaderProgress* Progress() const { return static_cast<ReaderProgress*>(object()); }
};

QAccessibleInterface* ProgressFactory(const QString& key, QObject* object)
{
    // The class name in Qt's meta-object includes the namespace, so the key must carry it to
    // match.
    if (key == QLatin1String("combinations::ReaderProgress"))
        if (auto* progress = qobject_cast<ReaderProgress*>(object))
            return new ProgressAccessible(progress);
    return nullptr;
}

} // namespace

ReaderProgress::ReaderProgress(QWidget& window, QWidget& area, const QString& name)
    : QObject(&window), m_area(&area), m_name(name)
{
    // Screen readers meet every ReaderProgress as a progress bar in its window.
    static const bool installed = [] {
        QAccessible::installFactory(ProgressFactory);
        return true;
    }();
    (void)installed;
}

QWidget* ReaderProgress::Window() const
{
    return static_cast<QWidget*>(parent());
}

void ReaderProgress::Start()
{
    // The state is set before the events go out, because a reader may answer an event by asking
    // for state() or the value at once.
    m_running = true;
    m_percent = 0;
    TellShown();
    TellValue();
}

void ReaderProgress::SetPercent(double percent)
{
    // The value is stored even when it is not told, so a reader that asks gets the latest. Nothing
    // is queued: with calls 300, 700 and 1100 ms after the last telling, only the third can send
    // an event.
    m_percent = std::clamp(percent, 0.0, 100.0);
    if (m_running && m_sinceTold.isValid() && m_sinceTold.elapsed() >= MinIntervalMs &&
        !KeyQuiet::KeyRecentlyPressed())
        TellValue();
}

void ReaderProgress::Finish(bool completed)
{
    // A second Finish, or one without a Start, sends nothing.
    if (!m_running)
        return;
    if (completed) {
        m_percent = 100;
        // The final 100 is told while the bar still counts as shown; hiding comes after it.
        TellValue();
    }
    m_running = false;
    TellShown();
}

void ReaderProgress::TellValue()
{
    m_sinceTold.start();
    QAccessibleValueChangeEvent event(this, m_percent);
    Send(event);
}

void ReaderProgress::TellShown()
{
    QAccessible::State changed;
    // This marks which flag changed, not its new value, so it is true for both showing and hiding.
    // The new value comes from state().
    changed.invisible = true;
    QAccessibleStateChangeEvent event(this, changed);
    Send(event);
}

void ReaderProgress::Send(QAccessibleEvent& event)
{
    QAccessible::updateAccessibility(&event);
    emit told(event);
}

} // namespace combinations
