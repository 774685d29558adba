#include "toolkit/FieldAccessibility.h"

#include "toolkit/LineEditAccessible.h"
#include "toolkit/SpinEditAccessible.h"
#include "toolkit/TCSpinEdit.h"

#include <QAccessible>
#include <QLineEdit>

namespace combinations {

namespace {

QAccessibleInterface* FieldFactory(const QString& key, QObject* object)
{
    // Asked for each class of the object from its own up, so a QLineEdit of any subclass (the
    // file dialog's) is met here as well.
    if (key == QLatin1String("QLineEdit"))
        if (auto* edit = qobject_cast<QLineEdit*>(object))
            return new detail::LineEditAccessible(edit);
    if (key == QLatin1String(TCSpinEdit::staticMetaObject.className()))
        if (auto* spin = qobject_cast<TCSpinEdit*>(object))
            return new detail::SpinEditAccessible(spin);
    return nullptr;
}

} // namespace

void InstallFieldAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(FieldFactory);
        return true;
    }();
    (void)installed;
}

QLineEdit* NewLineEdit(QWidget* parent)
{
    InstallFieldAccessibility();
    return new QLineEdit(parent);
}

} // namespace combinations
