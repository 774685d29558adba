#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

// Starts the real program as a user would, and checks what a user sees of it.
class TestSmoke : public QObject {
    Q_OBJECT
private slots:
    void windowAppearsAsDesigned_data();
    void windowAppearsAsDesigned();
    void argumentsAreAnsweredWithoutAWindow_data();
    void argumentsAreAnsweredWithoutAWindow();
};

namespace {

QString Program()
{
    return QCoreApplication::applicationDirPath() + "/combinations";
}

// Ends a process that still runs: politely first.
void End(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished(10'000);
    }
}

// An X server of the test's own: Xvfb picks a free display itself and names it once it
// accepts connections. Without -noreset the server resets each time its last client leaves,
// and a client connecting meanwhile is refused: each X client asking for the window would
// reset it until the program is connected, and a program slow to connect (a sanitizer build
// on a busy machine) could be refused and end. What the server says goes to the test's own
// standard error, which is read, so that it never fills a pipe and stops the server.
class PrivateDisplay {
public:
    ~PrivateDisplay() { End(m_server); }

    // The reason when the server could not be started.
    std::optional<QString> Start()
    {
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1024x768x24",
                                                "-nolisten", "tcp", "-noreset"});
        if (!m_server.waitForStarted(10'000))
            return "Xvfb could not be started (./dev installs it): " + m_server.errorString();
        QByteArray said;
        while (!said.contains('\n')) {
            if (!m_server.waitForReadyRead(30'000))
                return QStringLiteral("Xvfb named no display (its messages are above)");
            said += m_server.readAllStandardOutput();
        }
        m_name = ':' + QString::fromLatin1(said.trimmed());
        return std::nullopt;
    }
    const QString& Name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// What an X client tool prints about the display, or the reason it failed.
struct ToolAnswer {
    bool ok = false;
    QString out;
};

ToolAnswer AskX(const QString& display, const QString& tool, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("LC_ALL", "C.UTF-8"); // titles come back as the UTF-8 the window set
    process.setProcessEnvironment(env);
    process.start(tool, arguments);
    if (!process.waitForFinished(10'000))
        return {false, tool + ": " + process.errorString()};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {false, tool + " failed: " + QString::fromLocal8Bit(process.readAllStandardError())};
    return {true, out};
}

int Field(const QString& info, const QString& label)
{
    const QRegularExpression field(QRegularExpression::escape(label) +
                                   QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = field.match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// What a running process waits in, each of its threads: its state and the kernel function it
// sleeps in, from /proc.
QString WhatItWaitsIn(qint64 pid)
{
    const QString task = QStringLiteral("/proc/%1/task").arg(pid);
    QStringList threads;
    for (const QString& id : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(task + '/' + id + "/status");
        QFile wchan(task + '/' + id + "/wchan");
        QString state;
        if (status.open(QIODevice::ReadOnly)) {
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("State:\\s*([^\\n]*)"))
                    .match(QString::fromLatin1(status.readAll()));
            state = match.captured(1);
        }
        const QString in =
            wchan.open(QIODevice::ReadOnly) ? QString::fromLatin1(wchan.readAll()) : QString();
        threads << QStringLiteral("%1 %2 in %3").arg(id, state, in.isEmpty() ? "?" : in);
    }
    return threads.isEmpty() ? QStringLiteral("no threads in ") + task : threads.join(u'\n');
}

} // namespace

// On an X server of its own and with nothing of the caller's desktop, the program opens one
// window, which any X client reads as designed: the form's caption, its client size at its place,
// in sight; and the program says nothing on the way. In the POSIX locale too: the title the
// window manager shows is _NET_WM_NAME, UTF-8 whatever the locale.
void TestSmoke::windowAppearsAsDesigned_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("POSIX locale") << "C";
    QTest::newRow("UTF-8 locale") << "C.UTF-8";
}

void TestSmoke::windowAppearsAsDesigned()
{
    QFETCH(QString, locale);
    const QString program = Program();
    QVERIFY2(QFileInfo(program).isExecutable(),
             qPrintable("the program is not built beside this test: " + program));
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 qPrintable(QString("%1 is not installed (./dev installs it)").arg(tool)));
    PrivateDisplay display;
    const std::optional<QString> failed = display.Start();
    QVERIFY2(!failed, qPrintable(failed.value_or(QString())));

    QTemporaryDir home;
    QVERIFY2(home.isValid(), qPrintable(home.errorString()));
    const QString runtime = home.filePath("runtime");
    QVERIFY(QDir().mkdir(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment env;
    const QProcessEnvironment caller = QProcessEnvironment::systemEnvironment();
    // What finds the program's libraries, and what a sanitizer build is told.
    for (const char* name :
         {"PATH", "LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (caller.contains(QString::fromLatin1(name)))
            env.insert(QString::fromLatin1(name), caller.value(QString::fromLatin1(name)));
    }
    env.insert("DISPLAY", display.Name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("LC_ALL", locale);
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(program, {});
    QVERIFY2(app.waitForStarted(10'000), qPrintable(app.errorString()));
    struct Ender {
        QProcess& process;
        ~Ender() { End(process); }
    } ender{app};

    // Its window, as any client finds it: by the process id the window carries.
    const QString pid = QString::number(app.processId());
    QStringList windows;
    QString asked;
    // Generous: a sanitizer build on a machine busy with the other tests starts slowly.
    QElapsedTimer waited;
    waited.start();
    while (windows.isEmpty() && waited.elapsed() < 120'000) {
        QVERIFY2(
            app.state() == QProcess::Running,
            qPrintable(QString("the program ended (%1 %2), stderr:\n%3")
                           .arg(app.exitStatus() == QProcess::CrashExit ? "signal" : "exit code")
                           .arg(app.exitCode())
                           .arg(QString::fromLocal8Bit(app.readAllStandardError()))));
        const ToolAnswer found =
            AskX(display.Name(), "xdotool", {"search", "--onlyvisible", "--pid", pid});
        // Until the window is there, the search fails.
        if (found.ok)
            windows = found.out.split(u'\n', Qt::SkipEmptyParts);
        asked = found.out;
        // Waiting on the program's own output also drains its pipes, which would otherwise
        // fill and stop it in mid-write.
        if (windows.isEmpty())
            app.waitForReadyRead(50);
    }
    QVERIFY2(windows.size() == 1,
             qPrintable(QString("the program's visible windows after %1 ms: %2; its threads:\n%3\n"
                                "its stderr:\n%4")
                            .arg(waited.elapsed())
                            .arg(asked, WhatItWaitsIn(app.processId()),
                                 QString::fromLocal8Bit(app.readAllStandardError()))));

    const ToolAnswer title = AskX(display.Name(), "xdotool", {"getwindowname", windows[0]});
    QVERIFY2(title.ok, qPrintable(title.out));
    QCOMPARE(title.out, QStringLiteral("Для Ксилы за поцелуй. :)))\n"));
    const ToolAnswer info = AskX(display.Name(), "xwininfo", {"-id", windows[0]});
    QVERIFY2(info.ok, qPrintable(info.out));
    QCOMPARE(QSize(Field(info.out, "Width"), Field(info.out, "Height")), QSize(265, 292));
    // No window manager here moves it: it stands where the form puts it.
    QCOMPARE(
        QPoint(Field(info.out, "Absolute upper-left X"), Field(info.out, "Absolute upper-left Y")),
        QPoint(192, 114));
    QVERIFY2(info.out.contains("Map State: IsViewable"), qPrintable(info.out));

    QVERIFY(app.state() == QProcess::Running);
    QCOMPARE(QString::fromLocal8Bit(app.readAllStandardOutput()), QString());
    QCOMPARE(QString::fromLocal8Bit(app.readAllStandardError()), QString());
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
