#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Starts the real program and checks that it comes up and stays up quietly.
class TestSmoke : public QObject {
    Q_OBJECT
private slots:
    void programStartsAndKeepsRunning();
    void argumentsAreAnsweredWithoutAWindow_data();
    void argumentsAreAnsweredWithoutAWindow();
};

namespace {

QString Program()
{
    return QCoreApplication::applicationDirPath() + "/combinations";
}

} // namespace

void TestSmoke::programStartsAndKeepsRunning()
{
    const QString program = Program();
    QVERIFY2(QFileInfo(program).isExecutable(),
             qPrintable("the program is not built beside this test: " + program));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(program, {});
    QVERIFY2(process.waitForStarted(10'000), qPrintable(process.errorString()));

    // Still running after a while: it did not fail on start-up.
    const bool ended = process.waitForFinished(1500);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    if (!ended) {
        process.terminate();
        if (!process.waitForFinished(10'000)) {
            process.kill();
            process.waitForFinished(10'000);
        }
    }
    QVERIFY2(!ended, qPrintable(QString("the program ended by itself, exit code %1, stderr:\n%2")
                                    .arg(process.exitCode())
                                    .arg(errors)));

    // What the offscreen platform and a missing session say on every start is no error.
    static const QRegularExpression harmless(
        QStringLiteral("This plugin does not support|^QStandardPaths: "));
    QStringList suspicious;
    for (const QString& line : errors.split(u'\n', Qt::SkipEmptyParts)) {
        if (!harmless.match(line).hasMatch())
            suspicious.append(line);
    }
    QVERIFY2(suspicious.isEmpty(), qPrintable(suspicious.join(u'\n')));
    QCOMPARE(process.state(), QProcess::NotRunning);
}

// --help and --version are answered on standard output, with no display to open a window on;
// every other argument is refused, Qt's own options too.
void TestSmoke::argumentsAreAnsweredWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("toFullDisk");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString tryHelp = QStringLiteral("\nTry 'combinations --help' for more information.\n");
    QTest::newRow("--help") << QStringList{"--help"} << false << 0
                            << "Usage: combinations [--help | --version]\n"
                            << QString();
    QTest::newRow("--version") << QStringList{"--version"} << false << 0
                               << "combinations (Combinations) " COMBINATIONS_VERSION "\n"
                               << QString();
    QTest::newRow("both: the help")
        << QStringList{"--version", "--help"} << false << 0 << "Usage: combinations" << QString();
    QTest::newRow("an unknown option") << QStringList{"--count=5"} << false << 2 << QString()
                                       << "combinations: unrecognized option '--count=5'" + tryHelp;
    QTest::newRow("an argument") << QStringList{"5"} << false << 2 << QString()
                                 << "combinations: unexpected argument '5'" + tryHelp;
    QTest::newRow("after --help") << QStringList{"--help", "x"} << false << 2 << QString()
                                  << "combinations: unexpected argument 'x'" + tryHelp;
    QTest::newRow("Qt's -qwindowtitle")
        << QStringList{"-qwindowtitle", "XYZ"} << false << 2 << QString()
        << "combinations: unrecognized option '-qwindowtitle'" + tryHelp;
    QTest::newRow("Qt's -reverse") << QStringList{"-reverse"} << false << 2 << QString()
                                   << "combinations: unrecognized option '-reverse'" + tryHelp;
    QTest::newRow("Qt's -platform")
        << QStringList{"-platform", "offscreen"} << false << 2 << QString()
        << "combinations: unrecognized option '-platform'" + tryHelp;
    QTest::newRow("the help to a full disk")
        << QStringList{"--help"} << true << 1 << QString()
        << "combinations: cannot write to standard output: No space left on device\n";
}

void TestSmoke::argumentsAreAnsweredWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, toFullDisk);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
    if (toFullDisk)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(Program(), arguments);
    QVERIFY2(process.waitForFinished(10'000), qPrintable(process.errorString()));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    const QString gotOut = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(gotOut.startsWith(out) && (!out.isEmpty() || gotOut.isEmpty()), qPrintable(gotOut));
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), err);
}

QTEST_GUILESS_MAIN(TestSmoke)

#include "tst_smoke.moc"
