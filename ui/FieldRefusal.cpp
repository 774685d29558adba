#include "ui/FieldRefusal.h"

#include "toolkit/memo/ReaderNote.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace combinations {

void RefuseField(QLineEdit& field, QLabel& label, const QString& why)
{
    QApplication::beep();
    label.setText(why);
    label.show();
    field.setAccessibleDescription(why);
    field.selectAll();
    field.setFocus();
    QAccessibleEvent refused(&label, QAccessible::Alert);
    QAccessible::updateAccessibility(&refused);
    // Qt passes no alert on to readers: the reason is told as a note of the dialog too.
    ReaderNote::Tell(field, why);
}

} // namespace combinations
