#include "AppIcon.h"

QString DesktopEntryName()
{
    return QStringLiteral(COMBINATIONS_APP_ID);
}

QIcon ApplicationIcon()
{
    QIcon builtIn;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/combinations-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(DesktopEntryName(), builtIn);
}
