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
};

void TestSmoke::programStartsAndKeepsRunning()
{
    const QString program = QCoreApplication::applicationDirPath() + "/combinations";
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

QTEST_GUILESS_MAIN(TestSmoke)

#include "tst_smoke.moc"
