/*
 * Keeps the memo's listing and tells its view of changes: clearing, starting a run and attaching a
 * source call the view's callback at once, while PostSync queues that call. Text and saving read
 * the listing as one stretch of bytes.
 */
#include "TMemoLines.h"

#include "FileSave.h"

namespace {

// The memo's lines as the bytes of the file they are saved to, from a copy of their own.
class ListingContent final : public FileContent {
public:
    explicit ListingContent(const ListingLines& lines) : m_copy(lines) {}
    std::uint64_t Size() const override { return m_copy.TextBytes(); }
    void Read(std::uint64_t offset, char* out, std::size_t length) const override
    {
        m_copy.Read(offset, out, length);
    }

private:
    ListingCopy m_copy;
};

} // namespace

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
    // Set before queueing, so lines added until the lambda runs post nothing more. The lambda
    // clears it before m_changed, so a line added during the callback posts a new sync.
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

bool TMemoLines::SaveToFile(const QString& path) const
{
    return SaveBytesToFile(path, ListingContent(m_lines));
}
