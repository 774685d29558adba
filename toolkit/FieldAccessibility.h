#pragma once

class QLineEdit;
class QWidget;

namespace combinations {

// Makes screen readers meet every line edit (a dialog's, the file dialog's, the count field's
// edit box) as LineEditAccessible and the count field as SpinEditAccessible, in place of Qt's
// own (once per process; call it before the first such field is read).
void InstallFieldAccessibility();
// A new line edit, made once the factory is in place.
QLineEdit* NewLineEdit(QWidget* parent);

} // namespace combinations
