#pragma once

#include "files/FileContent.h"

#include <QString>
#include <functional>
#include <string_view>

namespace combinations {

// Writes `content` as the whole content of the file at `path` without ever destroying what
// was there (see OutputFile): a link is written through to its target, a replaced file keeps
// its mode and owner, and the new content replaces the old only once every byte is written
// and on the disk. A save that lasts longer than about half a second shows its progress with
// a Cancel button, and the window keeps painting meanwhile.
//
// Returns true when saved, false when the user cancelled (the old file stays as it was and
// nothing is left behind). On failure the old file stays as it was, no temporary file is
// left, the system's reason goes to qWarning(), and an Exception is thrown:
//   "Cannot create file <path>"  when the file cannot be created or may not be written (or
//                                the target exists and is not a regular file);
//   "Stream write error"         when reserving its space, writing or syncing fails.
bool SaveBytesToFile(const QString& path, const FileContent& content);
bool SaveBytesToFile(const QString& path, std::string_view bytes);

// SaveBytesToFile to `path`, as a writer of content that is handed over later.
std::function<bool(const FileContent&)> FileWriterTo(const QString& path);

} // namespace combinations
