#pragma once

class QLabel;
class QLineEdit;
class QString;

namespace combinations {

// Refuses what was typed in `field` of a dialog: a beep, `why` shown in `label` (hidden until
// then) and told to screen readers, and the field focused again to be corrected.
void RefuseField(QLineEdit& field, QLabel& label, const QString& why);

} // namespace combinations
