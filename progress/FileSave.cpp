/*
 * Turns the outcome of a write with progress into what callers handle: true when saved, false when
 * cancelled, an exception when it failed. The other two functions both end in the first.
 */
#include "progress/FileSave.h"

#include "progress/SaveProgress.h"
#include "toolkit/Exception.h"

#include <QDir>
#include <QFile>
#include <QtDebug>

namespace combinations {

bool SaveBytesToFile(const QString& path, const FileContent& content)
{
    const Result<> saved = WriteShowingProgress(QFile::encodeName(path).toStdString(), content);
    if (saved)
        return true;
    const Failure& failure = saved.Error();
    // Checked before the warning, so that a cancelled save is not logged as a failure.
    if (failure.stage == Stage::Cancel)
        return false;
    qWarning("Saving %s failed: %s", qPrintable(path), failure.Message().c_str());
    if (failure.stage == Stage::Open)
        throw Exception(QString("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    throw Exception("Stream write error");
}

bool SaveBytesToFile(const QString& path, std::string_view bytes)
{
    return SaveBytesToFile(path, BytesContent(bytes));
}

std::function<bool(const FileContent&)> FileWriterTo(const QString& path)
{
    // Holds its own copy of the path, since the writer may be called after the caller's string is
    // gone.
    return [path](const FileContent& content) { return SaveBytesToFile(path, content); };
}

} // namespace combinations
