// The desktop opener over launcher programs written by the test: what each kind of launcher answer means.
#include "foundation/desktop/desktop_opener.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// Each test writes small shell launchers into a temporary folder and hands one to DesktopOpener
// with a grace time; open then reports whether the launcher's outcome counts as opened.
class DesktopOpenerTest : public QObject {
    Q_OBJECT

private slots:
    void launcherAnswers_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("opened");
        // Exit status 0 counts as opened; exit codes 3 and 4 do not, and neither does death by
        // signal.
        QTest::newRow("an application took it") << QStringLiteral("exit 0") << true;
        QTest::newRow("no application for the type") << QStringLiteral("exit 3") << false;
        QTest::newRow("the application failed") << QStringLiteral("exit 4") << false;
        // $$ is the shell's own process, so the launcher dies by signal instead of exiting.
        QTest::newRow("killed") << QStringLiteral("kill -9 $$") << false;
        // A launcher that waits on the application it started: it is still running after the grace time.
        QTest::newRow("still running") << QStringLiteral("exec sleep 5") << true;
    }

    void launcherAnswers()
    {
        QFETCH(QString, script);
        QFETCH(bool, opened);
        const QString launcher = writeLauncher(script);
        // A grace time of 300 ms: per the row above, a launcher still running after it counts as
        // opened.
        const DesktopOpener opener(launcher, 300ms);
        const QUrl url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("report.xyz")));
        QCOMPARE(TestTask::run(opener.open(url)), opened);
    }

    // The launcher gets the file's path, or the link, as its one argument.
    void launcherArguments_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("argument");
        // The leading dash and the spaces check that the path arrives as exactly one argument,
        // unsplit.
        const QString path = QStringLiteral("/tmp/-rf name with spaces.pdf");
        QTest::newRow("file") << QUrl::fromLocalFile(path) << path;
        // A link is passed in encoded form: the space becomes %20.
        QTest::newRow("link") << QUrl(QStringLiteral("https://example.test/a b?q=1"))
                              << QStringLiteral("https://example.test/a%20b?q=1");
    }

    void launcherArguments()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, argument);
        const QString seen = folder.filePath(QStringLiteral("arguments.txt"));
        // The launcher writes its argument count, then each argument on its own line; arg fills %1
        // with the output path, while %s stays for printf.
        const QString launcher =
            writeLauncher(QStringLiteral("printf '%s\\n' \"$#\" \"$@\" > '%1'").arg(seen));
        QVERIFY(TestTask::run(DesktopOpener(launcher, 5s).open(url)));
        QFile file(seen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // For the file row the expected text is "1", a newline, the path, and a newline.
        QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("1\n") + argument + QLatin1Char('\n'));
    }

    void missingLauncherOrUrl()
    {
        const QUrl url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("report.xyz")));
        // A launcher path that does not exist gives false.
        QVERIFY(
            !TestTask::run(DesktopOpener(folder.filePath(QStringLiteral("no-such-launcher")), 1s).open(url)));
        // An empty URL gives false even with a launcher that would exit 0.
        QVERIFY(!TestTask::run(DesktopOpener(writeLauncher(QStringLiteral("exit 0")), 1s).open(QUrl())));
    }

private:
    // Numbers each launcher, so rows never overwrite one another's script.
    QString writeLauncher(const QString &body)
    {
        const QString path = folder.filePath(QStringLiteral("launcher-%1").arg(++launchers));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // The #!/bin/sh line lets the file run directly by its path.
        file.write(QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8());
        // Owner-only read, write and execute is enough for the test process to run it.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Removed together with the launchers and arguments.txt when the test object is destroyed.
    QTemporaryDir folder;
    int launchers = 0;
};

QTEST_GUILESS_MAIN(DesktopOpenerTest)
#include "test_desktop_opener.moc"
