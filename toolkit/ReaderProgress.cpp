#include "toolkit/ReaderProgress.h"

#include "toolkit/Accessibility.h"

#include <QAccessible>
#include <QWidget>
#include <algorithm>

namespace combinations {

ReaderProgress::ReaderProgress(QWidget& window, QWidget& area, const QString& name)
    : QObject(&window), m_area(&area), m_name(name)
{
    InstallAccessibility();
}

QWidget* ReaderProgress::Window() const
{
    return static_cast<QWidget*>(parent());
}

void ReaderProgress::Start()
{
    m_running = true;
    m_percent = 0;
    TellShown();
    TellValue();
}

void ReaderProgress::SetPercent(double percent)
{
    m_percent = std::clamp(percent, 0.0, 100.0);
    if (m_running && m_sinceTold.isValid() && m_sinceTold.elapsed() >= MinIntervalMs)
        TellValue();
}

void ReaderProgress::Finish(bool completed)
{
    if (!m_running)
        return;
    if (completed) {
        m_percent = 100;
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
    changed.invisible = true;
    QAccessibleStateChangeEvent event(this, changed);
    Send(event);
}

void ReaderProgress::Send(QAccessibleEvent& event)
{
    if (m_sink)
        m_sink(event);
    else
        QAccessible::updateAccessibility(&event);
}

} // namespace combinations
