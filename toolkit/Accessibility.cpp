/*
 * Answers screen readers' questions about toolkit objects. Once InstallAccessibility has
 * registered Factory, Qt calls it with a class name and an object, and takes either a new
 * interface or null, which lets other factories try. The interfaces keep no state of their own:
 * progress answers are read from the live ReaderProgress at the time of the call. FormAccessible
 * appends the form's ReaderProgress objects after its widgets, and ProgressAccessible gives the
 * window as its parent, so the tree can be walked both ways.
 */
#include "toolkit/Accessibility.h"

#include "toolkit/Controls.h"
#include "toolkit/ReaderProgress.h"

#include <QAccessibleWidget>

namespace combinations {

namespace {

// A ReaderProgress: a progress bar in its window, shown while its work goes.
class ProgressAccessible : public QAccessibleObject, public QAccessibleValueInterface {
public:
    explicit ProgressAccessible(ReaderProgress* progress) : QAccessibleObject(progress) {}

    QWindow* window() const override
    {
        QWidget* window = Progress()->Window();
        return window ? window->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(Progress()->Window());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return Progress()->Name();
        // The cast truncates, so 99.7 reads as "99%" and "100%" appears only at the full value.
        if (t == QAccessible::Value)
            return QStringLiteral("%1%").arg(static_cast<int>(Progress()->Percent()));
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::ProgressBar; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !Progress()->Running();
        s.readOnly = true;
        return s;
    }
    QRect rect() const override
    {
        const QWidget* area = Progress()->Area();
        if (!area)
            return {};
        return {area->mapToGlobal(QPoint(0, 0)), area->size()};
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast moves the pointer to the second base; passing plain this as void* would give Qt
        // the address of the QAccessibleObject part.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    QVariant currentValue() const override { return Progress()->Percent(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    ReaderProgress* Progress() const { return static_cast<ReaderProgress*>(object()); }
};

// A TForm: a window whose children are its widgets and then its ReaderProgress objects.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {}

    int childCount() const override
    {
        return QAccessibleWidget::childCount() + static_cast<int>(Progresses().size());
    }
    // Indexes run through the widgets first: with 3 widgets and 2 progress objects, 3 and 4 are
    // the progress objects and 5 gives null.
    QAccessibleInterface* child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const QList<ReaderProgress*> progresses = Progresses();
        return index - widgets < progresses.size()
                   ? QAccessible::queryAccessibleInterface(progresses[index - widgets])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && child->role() == QAccessible::ProgressBar) {
            // A progress bar that is not a ReaderProgress casts to null, is not found, and falls
            // through to the base lookup.
            const qsizetype at =
                Progresses().indexOf(qobject_cast<ReaderProgress*>(child->object()));
            if (at >= 0)
                return QAccessibleWidget::childCount() + static_cast<int>(at);
        }
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    QList<ReaderProgress*> Progresses() const
    {
        // Direct children only, since a ReaderProgress is parented to its window; child and
        // indexOfChild both number from this list, so their indexes agree.
        return widget()->findChildren<ReaderProgress*>(Qt::FindDirectChildrenOnly);
    }
};

QAccessibleInterface* Factory(const QString& key, QObject* object)
{
    // TForm and TPanel have no meta-object of their own: they are met as what they derive from.
    if (key == QLatin1String("combinations::ReaderProgress"))
        if (auto* progress = qobject_cast<ReaderProgress*>(object))
            return new ProgressAccessible(progress);
    // Plain widgets arrive under this key too, as do derived ones once Qt walks up to their base
    // class, so the dynamic cast picks out the forms.
    if (key == QLatin1String("QWidget"))
        if (auto* form = dynamic_cast<TForm*>(object))
            return new FormAccessible(form);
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

} // namespace combinations
