#include "toolkit/Controls.h"

#include "toolkit/FieldAccessibility.h"
#include "toolkit/ReaderProgress.h"

#include <QAccessibleWidget>

namespace combinations {

namespace {

// A TForm: a window whose children are its widgets and then its ReaderProgress objects.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {}

    int childCount() const override
    {
        return QAccessibleWidget::childCount() + static_cast<int>(Progresses().size());
    }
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
        return widget()->findChildren<ReaderProgress*>(Qt::FindDirectChildrenOnly);
    }
};

QAccessibleInterface* ControlsFactory(const QString& key, QObject* object)
{
    // TForm and TPanel have no meta-object of their own: they are met as what they derive from.
    if (key == QLatin1String("QWidget"))
        if (auto* form = dynamic_cast<TForm*>(object))
            return new FormAccessible(form);
    if (key == QLatin1String("QFrame"))
        if (auto* panel = dynamic_cast<TPanel*>(object))
            return new QAccessibleWidget(panel, QAccessible::Pane);
    return nullptr;
}

// Makes screen readers meet the controls as what they are (once per process): a TForm as a
// window, so that its title, with a run's progress in it, is a window's name, with its
// ReaderProgress objects among its children as progress bars, and a TPanel as a pane.
void InstallControlsAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(ControlsFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    InstallControlsAccessibility();
    InstallFieldAccessibility();
}

TPanel::TPanel(QWidget* parent) : QFrame(parent)
{
    InstallControlsAccessibility();
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

} // namespace combinations
