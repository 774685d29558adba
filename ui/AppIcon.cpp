#include "ui/AppIcon.h"

#include <QSize>

// Outside any namespace, as Q_INIT_RESOURCE declares the resources' loader where it stands.
static void LoadIconResources()
{
    // The pictures are in this static library's resources, which the linker would otherwise
    // leave out of a program that never names them.
    Q_INIT_RESOURCE(resources);
}

namespace combinations {

QString DesktopEntryName()
{
    return QStringLiteral(COMBINATIONS_APP_ID);
}

QIcon ApplicationIcon()
{
    LoadIconResources();
    QIcon builtIn;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/combinations-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(DesktopEntryName(), builtIn);
}

} // namespace combinations
