#pragma once

#include <QIcon>
#include <QString>

namespace combinations {

// The name the program is installed under: its desktop entry's and its icon's.
QString DesktopEntryName();

// The program's icon from the icon theme, or, where the theme has none, the one built into
// the program, drawn for each size from 16 to 256 px.
QIcon ApplicationIcon();

} // namespace combinations
