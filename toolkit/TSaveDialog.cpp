#include "toolkit/TSaveDialog.h"

#include "toolkit/FieldAccessibility.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace combinations {

namespace {

// Qt reads a name filter's patterns from its trailing "(...)". A label that already ends with
// the pattern in brackets is passed as it is; otherwise the pattern is added in brackets and
// hidden, so the dialog still shows exactly the label.
QString QtNameFilter(const QString& label, const QString& pattern, bool* hideDetails)
{
    *hideDetails = false;
    if (pattern.isEmpty()) {
        return label;
    }
    QString patterns = pattern;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString bracketed = QStringLiteral("(%1)").arg(patterns);
    if (label.isEmpty()) {
        return bracketed;
    }
    if (label.endsWith(bracketed)) {
        return label;
    }
    *hideDetails = true;
    return QStringLiteral("%1 %2").arg(label, bracketed);
}

// Qt's file dialog keeps its history, last folder, sidebar and header in the user's
// QtProject.conf and reads them back at the next start. The program writes no configuration:
// Qt's settings go to a place no file can be made in, and the dialog's state is kept in
// memory for the session instead (see QtSaveDialogPrompter).
void KeepQtSettingsOutOfTheUsersFiles()
{
    static const bool done = [] {
        const QString nowhere = QStringLiteral("/dev/null/settings");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    (void)done;
}

} // namespace

std::optional<QString> QtSaveDialogPrompter::AskFileName(QWidget* parent, const QString& title,
                                                         const QString& filterLabel,
                                                         const QString& pattern,
                                                         const QString& initialName)
{
    KeepQtSettingsOutOfTheUsersFiles();
    InstallFieldAccessibility();
    QFileDialog dialog(parent, title);
    if (!m_dialogState.isEmpty())
        dialog.restoreState(m_dialogState);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    bool hideDetails = false;
    const QString nameFilter = QtNameFilter(filterLabel, pattern, &hideDetails);
    // We ask about an existing file ourselves, and the same widget dialog is used everywhere.
    QFileDialog::Options options =
        QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite;
    if (hideDetails) {
        options |= QFileDialog::HideNameFilterDetails;
    }
    dialog.setOptions(options);
    if (!nameFilter.isEmpty()) {
        dialog.setNameFilter(nameFilter);
    }
    dialog.setSizeGripEnabled(m_options.EnableSizing);
    if (!initialName.isEmpty()) {
        const QFileInfo initial(initialName);
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    const int result = dialog.exec();
    m_dialogState = dialog.saveState();
    if (result != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) {
        return std::nullopt;
    }
    return files.first();
}

QString QtSaveDialogPrompter::OverwriteQuestion(const QString& path)
{
    return QStringLiteral("Файл %1 уже существует.\nЗаменить его?").arg(QFileInfo(path).fileName());
}

bool QtSaveDialogPrompter::AskOverwrite(QWidget* parent, const QString& title, const QString& path)
{
    QMessageBox box(QMessageBox::Warning, title, OverwriteQuestion(path),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

void TSaveDialog::SetFilter(const QString& filter)
{
    m_filter = filter;
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        m_filterLabel = filter;
        m_filterPattern.clear();
        return;
    }
    m_filterLabel = filter.left(bar);
    // Only the first entry is used; anything after a further "|" is ignored.
    m_filterPattern = filter.mid(bar + 1).section(QLatin1Char('|'), 0, 0);
}

void TSaveDialog::SetDefaultExt(const QString& ext)
{
    m_defaultExt = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
}

QString TSaveDialog::WithDefaultExt(const QString& name, const QString& defaultExt)
{
    if (defaultExt.isEmpty()) {
        return name;
    }
    const QString lastComponent = name.section(QLatin1Char('/'), -1);
    if (lastComponent.contains(QLatin1Char('.'))) {
        return name;
    }
    return name + QLatin1Char('.') + defaultExt;
}

bool TSaveDialog::Execute(QWidget* parent)
{
    SaveDialogPrompter* prompter = m_prompter;
    if (prompter == nullptr) {
        m_qtPrompter.SetOptions(m_options);
        prompter = &m_qtPrompter;
    }
    QString offered = m_fileName;
    for (;;) {
        const std::optional<QString> answer =
            prompter->AskFileName(parent, m_title, m_filterLabel, m_filterPattern, offered);
        if (!answer || answer->isEmpty()) {
            return false;
        }
        const QString name = WithDefaultExt(*answer, m_defaultExt);
        if (m_options.OverwritePrompt && QFileInfo::exists(name) &&
            !prompter->AskOverwrite(parent, m_title, name)) {
            // As the system dialog does: back to the file dialog, at the name just refused.
            offered = name;
            continue;
        }
        m_fileName = name;
        return true;
    }
}

} // namespace combinations
