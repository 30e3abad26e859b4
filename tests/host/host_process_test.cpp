// The real vontari_mail program, started as separate processes against a stand-in application module:
// hand-over between two starts, the "--minimized" rule, forwarded arguments, start failures and the
// end of the run. Every install lives in its own folder with its own runtime folder, so the instances
// of one test never meet those of another (or a real running one).
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {
// The limit for every wait on a host process, a socket or a log line in this file.
constexpr int kTimeoutMs = 60000;

// Chooses what makeInstall puts at data/app.so: a copy of FAKE_MODULE, nothing at all, a plain
// text file, or a copy of FAKE_MODULE_WITHOUT_ENTRY.
enum class Module { Recording, Missing, NotALibrary, WithoutEntry };

// One private install. The program copy, the data folder, the runtime folder and the module log
// all live under dir, which QTemporaryDir deletes when the Install is destroyed.
struct Install {
    QTemporaryDir dir;
    QString program;
    QString runtimeDir;
    QString logPath;
};

// Returns nullptr as soon as any step fails, so a test only has to check the pointer with QVERIFY.
std::unique_ptr<Install> makeInstall(Module module)
{
    auto install = std::make_unique<Install>();
    if (!install->dir.isValid())
        return nullptr;
    const QDir root(install->dir.path());
    install->program = root.filePath(QStringLiteral("vontari_mail"));
    install->runtimeDir = root.filePath(QStringLiteral("runtime"));
    install->logPath = root.filePath(QStringLiteral("module.log"));
    if (!QFile::copy(QStringLiteral(HOST_PROGRAM), install->program) ||
        !root.mkpath(QStringLiteral("data")) || !root.mkpath(QStringLiteral("runtime")))
        return nullptr;
    // Owner-only access, which the XDG base directory rules require of a runtime folder.
    QFile::setPermissions(install->runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The module file sits at data/app.so beside the program copy; the Missing case leaves it
    // absent.
    const QString modulePath = root.filePath(QStringLiteral("data/app.so"));
    switch (module) {
    case Module::Recording:
        if (!QFile::copy(QStringLiteral(FAKE_MODULE), modulePath))
            return nullptr;
        break;
    case Module::WithoutEntry:
        if (!QFile::copy(QStringLiteral(FAKE_MODULE_WITHOUT_ENTRY), modulePath))
            return nullptr;
        break;
    case Module::NotALibrary: {
        QFile file(modulePath);
        if (!file.open(QIODevice::WriteOnly) || file.write("this is not a shared library\n") <= 0)
            return nullptr;
        break;
    }
    case Module::Missing:
        break;
    }
    return install;
}

// Starts the program and returns without waiting for it. The environment forces offscreen
// rendering with the software Quick backend and points XDG_RUNTIME_DIR at the install's own
// folder, so its lock and socket stay private. It also passes the log path; extra entries are
// inserted last, so they override earlier values.
std::unique_ptr<QProcess> startHost(const Install &install, const QStringList &arguments,
                                    const QList<QPair<QString, QString>> &extraEnvironment = {})
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), install.runtimeDir);
    environment.insert(QStringLiteral("VONTARI_FAKE_MODULE_LOG"), install.logPath);
    for (const auto &[name, value] : extraEnvironment)
        environment.insert(name, value);
    process->setProcessEnvironment(environment);
    // Separate channels keep stderr out of standard output, whose text the tests count.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(install.program, arguments);
    return process;
}

// Reads the whole log. A missing file gives an empty list, and the empty piece after the final
// newline is dropped, so each element is one written line.
QList<QByteArray> logLines(const Install &install)
{
    QFile file(install.logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// True once the module has written any line; its first line is the argument list it received.
bool moduleStarted(const Install &install)
{
    return !logLines(install).isEmpty();
}

// Matches a whole line exactly, so a visible but not maximised window does not count.
bool windowShown(const Install &install)
{
    return logLines(install).contains("window visible=1 state=maximized");
}

// Must name the same socket the host listens on: the file name carries the user id, and the folder
// is the install's runtime folder.
QString handOverSocket(const Install &install)
{
    return QDir(install.runtimeDir).filePath(QStringLiteral("VontariMail.SingleInstance-%1").arg(::getuid()));
}

// Two round trips through the running instance's hand-over socket with a request it ignores: once the
// second one is answered, the instance's event loop has completed turns after its start-up.
bool syncWithRunningInstance(const Install &install)
{
    for (int round = 0; round < 2; ++round) {
        QLocalSocket socket;
        socket.connectToServer(handOverSocket(install));
        if (!socket.waitForConnected(kTimeoutMs))
            return false;
        socket.write("sync\n");
        if (!socket.waitForBytesWritten(kTimeoutMs))
            return false;
        // The instance may already have closed the connection. waitForDisconnected on an
        // unconnected socket returns false, so without this check a finished round would count as
        // a failure.
        if (socket.state() != QLocalSocket::UnconnectedState && !socket.waitForDisconnected(kTimeoutMs))
            return false;
    }
    return true;
}

// Returns the exit code of a run that must end on its own. A timeout or an abnormal exit gives -1,
// a value no test expects.
int runToEnd(const Install &install, const QStringList &arguments,
             const QList<QPair<QString, QString>> &extraEnvironment = {})
{
    auto process = startHost(install, arguments, extraEnvironment);
    if (!process->waitForFinished(kTimeoutMs) || process->exitStatus() != QProcess::NormalExit)
        return -1;
    return process->exitCode();
}

// terminate sends SIGTERM, so the host must handle it and exit normally. Dying from the signal
// counts as a crash exit and gives -1.
int stopHost(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(kTimeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}
} // namespace

class HostProcessTest : public QObject {
    Q_OBJECT
private slots:
    // The first start is minimised and, after the sync, still has no window. A plain second start
    // hands over, exits 0 and makes the first instance show its window and print the hand-over
    // message exactly once.
    void secondStartShowsTheRunningWindow()
    {
        auto install = makeInstall(Module::Recording);
        QVERIFY(install);
        auto first = startHost(*install, {QStringLiteral("--minimized")});
        QTRY_VERIFY_WITH_TIMEOUT(moduleStarted(*install), kTimeoutMs);
        QVERIFY(syncWithRunningInstance(*install));
        QVERIFY(!windowShown(*install));

        QCOMPARE(runToEnd(*install, {}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(windowShown(*install), kTimeoutMs);
        QCOMPARE(stopHost(*first), 0);
        QCOMPARE(first->readAllStandardOutput().count("show requested by another start"), 1);
        // Only the first start ran the module.
        QCOMPARE(logLines(*install).count(R"(["--minimized"])"), 1);
    }

    // Minimised second starts, with or without other arguments, exit 0 without asking for the
    // window. The sync ensures any show they caused would already have been logged.
    void minimizedSecondStartDoesNothing()
    {
        auto install = makeInstall(Module::Recording);
        QVERIFY(install);
        auto first = startHost(*install, {QStringLiteral("--minimized")});
        QTRY_VERIFY_WITH_TIMEOUT(moduleStarted(*install), kTimeoutMs);

        QCOMPARE(runToEnd(*install, {QStringLiteral("--minimized")}), 0);
        QCOMPARE(runToEnd(*install, {QStringLiteral("--autostart"), QStringLiteral("--minimized")}), 0);
        QVERIFY(syncWithRunningInstance(*install));
        QVERIFY(!windowShown(*install));

        // A plain start afterwards is the only one that asks for the window.
        QCOMPARE(runToEnd(*install, {}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(windowShown(*install), kTimeoutMs);
        QCOMPARE(stopHost(*first), 0);
        QCOMPARE(first->readAllStandardOutput().count("show requested by another start"), 1);
    }

    // The host tests the whole command line for the substring, so "--minimized" inside a longer
    // argument still keeps the window hidden. The 10-character "--minimize" does not.
    void firstShowFollowsTheMinimizedRule_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no arguments") << QStringList{} << true;
        QTest::newRow("--minimized") << QStringList{"--minimized"} << false;
        QTest::newRow("inside a longer argument") << QStringList{"--note=--minimized-later"} << false;
        QTest::newRow("too short") << QStringList{"--minimize"} << true;
    }
    void firstShowFollowsTheMinimizedRule()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, shown);
        auto install = makeInstall(Module::Recording);
        QVERIFY(install);
        auto host = startHost(*install, arguments);
        QTRY_VERIFY_WITH_TIMEOUT(moduleStarted(*install), kTimeoutMs);
        QVERIFY(syncWithRunningInstance(*install));
        if (shown)
            QTRY_VERIFY_WITH_TIMEOUT(windowShown(*install), kTimeoutMs);
        else
            QVERIFY(!windowShown(*install));
        QCOMPARE(stopHost(*host), 0);
    }

    // Arguments must reach the module unchanged, including non-ASCII text and a trailing empty
    // string. They also include -reverse, which QGuiApplication itself would take as an option.
    void argumentsArriveAsUtf8()
    {
        auto install = makeInstall(Module::Recording);
        QVERIFY(install);
        const QStringList arguments{QStringLiteral("--minimized"), QStringLiteral("përshëndetje çka"),
                                    QStringLiteral("日本語"), QStringLiteral("-reverse"), QString()};
        auto host = startHost(*install, arguments);
        QTRY_VERIFY_WITH_TIMEOUT(moduleStarted(*install), kTimeoutMs);
        // The first log line is a JSON array of the arguments the module received, compared with
        // the list that was sent.
        const QJsonDocument received = QJsonDocument::fromJson(logLines(*install).first());
        QCOMPARE(received.array().toVariantList(), QVariant(arguments).toList());
        QCOMPARE(stopHost(*host), 0);
    }

    void startFailuresExitWithOne_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("entryResult");
        QTest::newRow("no data/app.so") << int(Module::Missing) << QString();
        QTest::newRow("not a library") << int(Module::NotALibrary) << QString();
        QTest::newRow("no entry point") << int(Module::WithoutEntry) << QString();
        QTest::newRow("entry point reports failure") << int(Module::Recording) << QStringLiteral("7");
    }
    // Every row must exit with code 1. An empty entryResult still sets the variable, to an empty
    // value.
    void startFailuresExitWithOne()
    {
        QFETCH(int, module);
        QFETCH(QString, entryResult);
        auto install = makeInstall(Module(module));
        QVERIFY(install);
        QCOMPARE(runToEnd(*install, {}, {{QStringLiteral("VONTARI_FAKE_MODULE_RESULT"), entryResult}}), 1);
    }

    // After a normal stop, the next minimised start must run the module again. The log is removed
    // first so moduleStarted sees only the new start.
    void endOfSessionQuitsWithZeroAndFreesTheInstance()
    {
        auto install = makeInstall(Module::Recording);
        QVERIFY(install);
        auto first = startHost(*install, {});
        QTRY_VERIFY_WITH_TIMEOUT(windowShown(*install), kTimeoutMs);
        QCOMPARE(stopHost(*first), 0);

        // The guard went with the process: the next start is a first instance again and runs the module.
        QFile::remove(install->logPath);
        auto next = startHost(*install, {QStringLiteral("--minimized")});
        QTRY_VERIFY_WITH_TIMEOUT(moduleStarted(*install), kTimeoutMs);
        QCOMPARE(stopHost(*next), 0);
    }

    // kill ends the process with SIGKILL, so it cannot clean up its lock or socket file.
    void crashedInstanceDoesNotBlockTheNext()
    {
        auto install = makeInstall(Module::Recording);
        QVERIFY(install);
        auto first = startHost(*install, {QStringLiteral("--minimized")});
        QTRY_VERIFY_WITH_TIMEOUT(moduleStarted(*install), kTimeoutMs);
        first->kill();
        QVERIFY(first->waitForFinished(kTimeoutMs));

        // Stale lock and socket file are left behind; the next start takes over.
        QFile::remove(install->logPath);
        auto next = startHost(*install, {QStringLiteral("--minimized")});
        QTRY_VERIFY_WITH_TIMEOUT(moduleStarted(*install), kTimeoutMs);
        // A plain start after the takeover must reach the new instance and get its window shown,
        // so the new instance's hand-over socket works too.
        QCOMPARE(runToEnd(*install, {}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(windowShown(*install), kTimeoutMs);
        QCOMPARE(stopHost(*next), 0);
    }
};

QTEST_GUILESS_MAIN(HostProcessTest)
#include "host_process_test.moc"
