#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

namespace combinations {

struct SaveDialogOptions {
    bool OverwritePrompt = false; // ask before an existing file is chosen
    bool HideReadOnly = false;    // no "open read-only" box (Qt's dialog has none anyway)
    bool EnableSizing = false;    // the dialog can be resized
};

// The person at the dialog; tests install a fake.
class SaveDialogPrompter {
public:
    virtual ~SaveDialogPrompter() = default;
    // Shows the file dialog; returns the name the user confirmed, or nothing on cancel.
    virtual std::optional<QString> AskFileName(QWidget* parent, const QString& title,
                                               const QString& filterLabel, const QString& pattern,
                                               const QString& initialName) = 0;
    // "File exists, replace it?"; true to replace.
    virtual bool AskOverwrite(QWidget* parent, const QString& title, const QString& path) = 0;
};

// The real dialogs: Qt's own (non-native) file dialog in save mode and a Да/Нет message box.
class QtSaveDialogPrompter final : public SaveDialogPrompter {
public:
    void SetOptions(const SaveDialogOptions& options) { m_options = options; }
    std::optional<QString> AskFileName(QWidget* parent, const QString& title,
                                       const QString& filterLabel, const QString& pattern,
                                       const QString& initialName) override;
    bool AskOverwrite(QWidget* parent, const QString& title, const QString& path) override;

    // "Файл <name> уже существует.\nЗаменить его?" with the file name of `path`.
    static QString OverwriteQuestion(const QString& path);

private:
    SaveDialogOptions m_options;
    // The file dialog's history, folders, sidebar and view, for this session only.
    QByteArray m_dialogState;
};

// The save dialog as the window's form describes it.
class TSaveDialog {
public:
    void SetTitle(const QString& title) { m_title = title; }
    const QString& Title() const { return m_title; }

    // One entry "Label|pattern", e.g. "Текстовые файлы (*.txt)|*.txt". Without a "|" the
    // whole text is the label and the pattern is empty (every file).
    void SetFilter(const QString& filter);
    const QString& Filter() const { return m_filter; }
    const QString& FilterLabel() const { return m_filterLabel; }
    const QString& FilterPattern() const { return m_filterPattern; }

    // Appended (after a ".") to a confirmed name that has no extension; given without the dot.
    void SetDefaultExt(const QString& ext);
    const QString& DefaultExt() const { return m_defaultExt; }

    void SetOptions(const SaveDialogOptions& options) { m_options = options; }
    const SaveDialogOptions& Options() const { return m_options; }

    // The name last confirmed; offered again by the next Execute.
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }

    // True when the user confirmed a name; FileName() then holds it. On cancel FileName()
    // stays as it was.
    bool Execute(QWidget* parent = nullptr);

    // nullptr: the real Qt dialogs (the default). The prompter is not owned.
    void SetPrompter(SaveDialogPrompter* prompter) { m_prompter = prompter; }

    // `name` with "." + `defaultExt` appended when its last path component has no ".".
    static QString WithDefaultExt(const QString& name, const QString& defaultExt);

private:
    QString m_title;
    QString m_filter;
    QString m_filterLabel;
    QString m_filterPattern;
    QString m_defaultExt;
    SaveDialogOptions m_options;
    QString m_fileName;
    SaveDialogPrompter* m_prompter = nullptr;
    QtSaveDialogPrompter m_qtPrompter;
};

} // namespace combinations
