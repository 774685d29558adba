/*
 * Checks saving to a file with a progress dialog, by running the real save on content whose reads
 * are held back. Each test starts a timer, then calls the save, which handles events while it
 * works, so the timer can look for the dialog, act on it and only then let the reads go on.
 * Afterwards the tests compare the file on disk and, for a cancelled save, the whole directory.
 */
#include "progress/FileSave.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <thread>

using namespace combinations;

namespace {

constexpr std::uint64_t Megabyte = std::uint64_t{1} << 20;

// 64 MB whose reads wait until the test lets them go on (or ten seconds have passed), so that
// the save lasts as long as the test needs.
class GatedContent : public FileContent {
public:
    void Open() { m_open = true; }

    std::uint64_t Size() const override { return 64 * Megabyte; }
    void Read(std::uint64_t offset, char* out, std::size_t length) const override
    {
        // The limit of 2000 waits of 5 ms applies to each call, so a dialog that never appears
        // ends in failed checks instead of a hang.
        for (int waited = 0; !m_open && waited < 2000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The letter follows the offset where the read starts: 0 gives 'a', 63 MB gives 63 / 8 =
        // 7, so 'h'.
        std::memset(out, static_cast<int>('a' + offset / (8 * Megabyte)), length);
    }

private:
    // Atomic because a timer on the test's thread sets it while a read waits on another.
    std::atomic<bool> m_open{false};
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QProgressDialog* ShownProgressDialog()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(window);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class SaveProgressTest : public QObject {
    Q_OBJECT

private slots:
    void longSaveShowsProgressAndKeepsEventsGoing();
    void cancelKeepsOldFile();
};

void SaveProgressTest::longSaveShowsProgressAndKeepsEventsGoing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("listing.txt");
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QString label;
    // Stays -1 until a visible dialog reports a value of 0 or more.
    int value = -1;
    GatedContent content;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (QProgressDialog* dialog = ShownProgressDialog()) {
            if (label.isEmpty())
                label = dialog->labelText();
            value = std::max(value, dialog->value());
            content.Open();
        }
    });
    watch.start(20);

    QVERIFY(SaveBytesToFile(path, content));

    QVERIFY2(ticks > 0, "no events were handled during the save");
    QVERIFY2(value >= 0, "no progress dialog was shown");
    QVERIFY2(label.startsWith(QStringLiteral("Сохранение")), qPrintable(label));
    QVERIFY(!ShownProgressDialog());
    const QByteArray written = ReadAll(path);
    QCOMPARE(written.size(), qsizetype{64 * Megabyte});
    QCOMPARE(written.at(0), 'a');
    QCOMPARE(written.back(), 'h');
}

void SaveProgressTest::cancelKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("listing.txt");
    {
        // The inner scope closes the file, so its bytes are on disk before it is copied.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old listing");
    }
    QFile::copy(path, dir.filePath("other.txt"));
    bool pressed = false;
    GatedContent content;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* dialog = ShownProgressDialog();
        if (!dialog || pressed)
            return;
        auto* cancel = dialog->findChild<QPushButton*>();
        // A failed check here leaves only the lambda; the save goes on until the reads stop
        // waiting.
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Отмена"));
        pressed = true;
        // Clicked while the reads are still held, so the save cannot finish before the cancel.
        QTest::mouseClick(cancel, Qt::LeftButton);
        content.Open();
    });
    watch.start(20);

    QVERIFY2(!SaveBytesToFile(path, content), "the save was not cancelled");

    QVERIFY(pressed);
    QCOMPARE(ReadAll(path), QByteArray("the old listing"));
    // A leftover temporary file, even a hidden one, would add a name here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"listing.txt", "other.txt"}));
}

QTEST_MAIN(SaveProgressTest)
#include "tst_saveprogress.moc"
