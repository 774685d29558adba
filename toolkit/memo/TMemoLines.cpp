#include "toolkit/memo/TMemoLines.h"

namespace combinations {

void TMemoLines::Clear()
{
    m_lines.Clear();
    m_changed();
}

void TMemoLines::StartRun(std::int32_t count)
{
    m_lines.StartRun(count);
    m_changed();
}

void TMemoLines::Attach(const LineSource* source)
{
    m_attached = source;
    m_changed();
}

void TMemoLines::PostSync()
{
    m_syncPending = true;
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            m_syncPending = false;
            m_changed();
        },
        Qt::QueuedConnection);
}

std::string TMemoLines::Text() const
{
    std::string text(static_cast<std::size_t>(m_lines.TextBytes()), '\0');
    m_lines.Read(0, text.data(), text.size());
    return text;
}

} // namespace combinations
