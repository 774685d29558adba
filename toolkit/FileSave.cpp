/*
 * Saves bytes or a listing to a file. Both public forms end in the FileContent overload of
 * SaveBytesToFile, which hands the content to WriteShowingProgress and turns its Result into true
 * for a finished save, false for a cancelled one and an Exception for other failures.
 */
#include "toolkit/FileSave.h"

#include "lines/ListingCopy.h"
#include "toolkit/Exception.h"
#include "toolkit/SaveProgress.h"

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
    // A cancelled save is an outcome, not an error: the caller gets false, with no log line.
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

namespace {

// The memo's lines as the bytes of the file they are saved to, from a copy of their own.
class ListingContent final : public FileContent {
public:
    explicit ListingContent(const ComputedListing& listing) : m_copy(listing) {}
    std::uint64_t Size() const override { return m_copy.TextBytes(); }
    void Read(std::uint64_t offset, char* out, std::size_t length) const override
    {
        m_copy.Read(offset, out, length);
    }

private:
    ListingCopy m_copy;
};

} // namespace

bool SaveToFile(const TMemoLines& lines, const QString& path)
{
    // The temporary ListingContent lives until this call returns, by which time the writing thread
    // has been joined.
    return SaveBytesToFile(path, ListingContent(lines.Listing()));
}

} // namespace combinations
