#include "Accessibility.h"

#include "Controls.h"
#include "MemoAccessible.h"
#include "TMemo.h"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface* Factory(const QString& key, QObject* object)
{
    if (key == QLatin1String("TMemo"))
        if (auto* memo = qobject_cast<TMemo*>(object))
            return new MemoAccessible(memo);
    // TForm and TPanel have no meta-object of their own: they are met as what they derive from.
    if (key == QLatin1String("QWidget"))
        if (auto* form = dynamic_cast<TForm*>(object))
            return new QAccessibleWidget(form, QAccessible::Window);
    if (key == QLatin1String("QFrame"))
        if (auto* panel = dynamic_cast<TPanel*>(object))
            return new QAccessibleWidget(panel, QAccessible::Pane);
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
