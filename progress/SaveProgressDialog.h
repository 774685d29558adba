#pragma once

#include "files/WholeFileWrite.h"

#include <QProgressDialog>
#include <cstdint>

namespace combinations {

// The progress of one save, the one window that takes input while the save goes on (see
// SaveInputBlock), and that nothing but the end of the save takes down: Escape and the title bar's
// close button ask for what its Cancel button asks for, and the dialog stays until the writing has
// stopped. Once the save is past its point of no return (see WriteCancel) the button is disabled
// and the label says that the save can no longer be stopped.
class SaveProgressDialog : public QProgressDialog {
public:
    SaveProgressDialog(WriteCancel& cancel, std::uint64_t size, QWidget* parent);

    // Shows `done` bytes of the size written, and the save's stage.
    void Update(std::uint64_t done);

    // Cancel, Escape and the close button: stops the save if it still may be stopped.
    void RequestCancel();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    WriteCancel& m_cancel;
    std::uint64_t m_size;
    std::uint64_t m_done = 0;
};

} // namespace combinations
