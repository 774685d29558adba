#include "TMemoLines.h"

#include "FileSave.h"

void TMemoLines::Clear()
{
    m_store.Clear();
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

void TMemoLines::SaveToFile(const QString& path) const
{
    SaveBytesToFile(path, m_store.Text());
}
