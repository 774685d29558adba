#include "FileSave.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Large enough that each write goes from the caller's buffer straight to the system.
constexpr std::size_t WriteChunk = std::size_t{8} << 20;

[[noreturn]] void ThrowCannotCreate(const QString& path)
{
    throw Exception(QString("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
}

// QSaveFile would replace a directory's or a device's entry with a regular file (as root it
// can), so anything that exists and is not a regular file is refused up front.
bool ExistsAndIsNotRegular(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

// Qt reports a short write (disk full part way through a chunk) as success; only the next
// write fails with the system's reason. Any short write is a failure here.
bool WriteAll(QSaveFile& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t length = std::min(bytes.size(), WriteChunk);
        const qint64 written = file.write(bytes.data(), static_cast<qint64>(length));
        if (written != static_cast<qint64>(length)) {
            if (written > 0) {
                // Sets the device's error string to the system's reason.
                file.write(bytes.data() + written, static_cast<qint64>(length) - written);
            }
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

} // namespace

void SaveBytesToFile(const QString& path, std::string_view bytes)
{
    if (path.isEmpty() || ExistsAndIsNotRegular(path)) {
        ThrowCannotCreate(path);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        ThrowCannotCreate(path);
    }
    if (!WriteAll(file, bytes) || !file.flush()) {
        file.cancelWriting();
        file.commit(); // discards the temporary file
        throw Exception("Stream write error");
    }
    if (!file.commit()) {
        throw Exception("Stream write error");
    }
}
