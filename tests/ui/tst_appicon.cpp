/*
 * Checks the program's icon from both its sources, the built-in pictures and the desktop's icon
 * theme, and the desktop entry name that the theme looks it up by. Before each test the theme
 * search is pointed at a private temporary folder, so icons installed on the machine cannot decide
 * the result. One test writes a theme into that folder.
 */
#include "toolkit/Application.h"
#include "ui/AppIcon.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace combinations;

namespace {

const QList<int> Sizes{16, 22, 24, 32, 48, 64, 128, 256};

// An icon theme of one icon, a plain square of `colour` at `size` px under the program's name.
void WriteTheme(const QString& root, int size, QColor colour)
{
    const QString theme = root + QStringLiteral("/hicolor");
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    QVERIFY(QDir(theme).mkpath(folder));
    QFile index(theme + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // The folder fills both %1 places and the size fills %2: for 48 px the index lists 48x48/apps
    // and describes it in a section of that name with Size=48.
    index.write(QStringLiteral("[Icon Theme]\nName=Hicolor\nDirectories=%1\n\n[%1]\nSize=%2\n"
                               "Type=Fixed\n")
                    .arg(folder)
                    .arg(size)
                    .toUtf8());
    index.close();
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(colour);
    QVERIFY(square.save(QStringLiteral("%1/%2/%3.png").arg(theme, folder, DesktopEntryName())));
}

} // namespace

class TestAppIcon : public QObject {
    Q_OBJECT

private slots:
    void init();
    void builtInIconHasEverySizeDrawnForIt_data();
    void builtInIconHasEverySizeDrawnForIt();
    void windowTakesTheThemesIcon();
    void desktopEntryNameIsTheProgramsId();

private:
    // Shared by all the tests and not emptied between them. QtTest runs the slots in the order
    // declared, so the built-in pictures are checked before a theme is written here.
    QTemporaryDir m_themes;
};

void TestAppIcon::init()
{
    // No theme at all, unless a test writes one.
    QIcon::setThemeSearchPaths({m_themes.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
}

void TestAppIcon::builtInIconHasEverySizeDrawnForIt_data()
{
    QTest::addColumn<int>("size");
    for (const int size : Sizes)
        QTest::addRow("%d px", size) << size;
}

void TestAppIcon::builtInIconHasEverySizeDrawnForIt()
{
    QFETCH(int, size);
    const QIcon icon = ApplicationIcon();
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    const QImage drawn(QStringLiteral(":/icons/combinations-%1.png").arg(size));
    QCOMPARE(drawn.size(), QSize(size, size));
    QVERIFY(drawn.hasAlphaChannel());
    // Transparent around the picture: its corners are clear.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
        QCOMPARE(qAlpha(drawn.pixel(corner)), 0);
    // The icon at that size is the picture drawn for it, not another one scaled.
    const QImage shown = icon.pixmap(QSize(size, size)).toImage();
    // Both sides go to one pixel format first, as images in different formats can compare unequal
    // though they look the same.
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestAppIcon::windowTakesTheThemesIcon()
{
    WriteTheme(m_themes.path(), 48, Qt::green);
    // The same path as in init(), set again because the folder was still empty then: this makes Qt
    // look the theme up anew.
    QIcon::setThemeSearchPaths({m_themes.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    TForm1 form;
    const QImage shown = form.windowIcon().pixmap(QSize(48, 48)).toImage();
    QCOMPARE(QColor(shown.pixel(24, 24)), QColor(Qt::green));
    QCOMPARE(QGuiApplication::desktopFileName(), DesktopEntryName());
}

void TestAppIcon::desktopEntryNameIsTheProgramsId()
{
    // Reverse-DNS, as desktop entries and AppStream components are named.
    QVERIFY2(DesktopEntryName().count(QLatin1Char('.')) >= 2, qPrintable(DesktopEntryName()));
    // Qt's desktopFileName is given without the suffix, and the test above expects it to equal
    // this name.
    QVERIFY(!DesktopEntryName().endsWith(QStringLiteral(".desktop")));
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Application->Initialize();
    TestAppIcon test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appicon.moc"
