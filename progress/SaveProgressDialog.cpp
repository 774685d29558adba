/*
 * Shows how far a save has got and passes requests to stop it on to the shared WriteCancel. Update
 * derives the label, the button and the bar from the byte count and the cancel state.
 */
#include "progress/SaveProgressDialog.h"

#include "progress/WorkProgress.h"
#include "text/Units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>

namespace combinations {

namespace {

constexpr int Steps = 1000;

} // namespace

SaveProgressDialog::SaveProgressDialog(WriteCancel& cancel, std::uint64_t size, QWidget* parent)
    : QProgressDialog(parent), m_cancel(cancel), m_size(size)
{
    SetUpWorkDialog(*this, QStringLiteral("Сохранение"), Steps, [this] { RequestCancel(); });
    // Follows the set-up because the bar needs its range first: an empty save sets 1000 at once.
    Update(0);
}

void SaveProgressDialog::Update(std::uint64_t done)
{
    m_done = done;
    // Looked up by type, as QProgressDialog has no getter for its cancel button.
    auto* button = findChild<QPushButton*>();
    const QString written =
        QStringLiteral("%1 из %2 МБ").arg(MegabytesDown(m_done)).arg(MegabytesUp(m_size));
    QString label;
    if (m_cancel.Cancelled()) {
        label = QStringLiteral("Отмена сохранения…");
    } else if (!m_cancel.Committed()) {
        label = QStringLiteral("Сохранение… %1").arg(written);
    } else if (m_done < m_size) {
        // Rewritten in place: stopping now would leave the file part new.
        label = QStringLiteral("Сохранение… %1\nФайл переписывается на месте, отменить нельзя.")
                    .arg(written);
    } else {
        label = QStringLiteral("Запись на диск… %1\nОтменить сохранение уже нельзя.").arg(written);
    }
    if (label != labelText())
        setLabelText(label);
    if (button != nullptr)
        button->setEnabled(!m_cancel.Cancelled() && !m_cancel.Committed());
    // A size of 0 counts as complete, which also avoids dividing by zero; 500 of 2000 bytes give
    // 250.
    const double share =
        m_size == 0 ? 1.0 : static_cast<double>(m_done) / static_cast<double>(m_size);
    const int value = static_cast<int>(share * Steps);
    if (value != this->value())
        setValue(value);
}

void SaveProgressDialog::RequestCancel()
{
    if (!m_cancel.Cancel())
        QApplication::beep(); // past the point of no return; the label says so
    // Repeats the last count so that the label and button change at once, without waiting for the
    // next poll.
    Update(m_done);
}

void SaveProgressDialog::reject()
{
    // The base class's reject would hide the dialog while the writing still goes on.
    RequestCancel();
}

void SaveProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    RequestCancel();
}

} // namespace combinations
