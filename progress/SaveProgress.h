#pragma once

#include "files/FileContent.h"
#include "files/WholeFileWrite.h"

#include <string>

namespace combinations {

// WriteWholeFile on a thread of its own while the caller's thread, the user interface's,
// keeps handling its events: paint events only at first, then, once the save has lasted
// about half a second, a modal progress dialog with a Cancel button too. Without a widget
// application (or called from another thread) it simply writes.
Result<> WriteShowingProgress(const std::string& path, const FileContent& content);

} // namespace combinations
