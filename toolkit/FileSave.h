#pragma once

#include <QString>
#include <string_view>

// Writes `bytes` as the whole content of the file at `path` without ever destroying what was
// there: the bytes go to a temporary file in the same folder, which replaces the target only
// once every byte is written and flushed. On failure the old file stays as it was, no
// temporary file is left, and an Exception is thrown:
//   "Cannot create file <path>"  when the file cannot be created (or the target exists and is
//                                not a regular file);
//   "Stream write error"         when writing fails after the file was created.
void SaveBytesToFile(const QString& path, std::string_view bytes);
