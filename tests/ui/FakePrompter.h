/*
 * Plays the user's part at the save prompt without opening a dialog: a test sets the reply
 * beforehand, and reads afterwards what the form passed in and what state it was in then.
 */
#pragma once

#include "ui/Unit1.h"

#include <QStringList>
#include <QWidget>
#include <optional>

namespace combinations {

// The person at the save dialog: answers every prompt with `answer` and notes what it saw.
class FakePrompter : public SaveDialogPrompter {
public:
    // Empty means the user cancelled.
    std::optional<QString> answer;
    int prompts = 0;
    QStringList offeredNames;
    QString title;
    QString filterLabel;
    QString pattern;
    bool formVisibleAtPrompt = false;
    // Starts true, so a check for false passes only once a prompt has come.
    bool formRunningAtPrompt = true;
    // Borrowed from the test, which logs its error boxes there too.
    QStringList* events = nullptr;

    std::optional<QString> AskFileName(QWidget* parent, const QString& dialogTitle,
                                       const QString& label, const QString& filterPattern,
                                       const QString& initialName) override
    {
        ++prompts;
        offeredNames.append(initialName);
        title = dialogTitle;
        filterLabel = label;
        pattern = filterPattern;
        formVisibleAtPrompt = parent && parent->isVisible();
        formRunningAtPrompt = Form1 && Form1->Running();
        if (events)
            events->append(QStringLiteral("prompt"));
        return answer;
    }
    bool AskOverwrite(QWidget*, const QString&, const QString&) override { return true; }
};

} // namespace combinations
