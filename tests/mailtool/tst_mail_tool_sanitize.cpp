// vontari-mailtool sanitize: its options, and the built program turning mail HTML on standard input into
// the reader's complete document.
#include "mail_tool_error.h"
#include "sanitize_command.h"
#include "support/test_env.h"

#include <QProcess>
#include <QTest>

namespace {

struct Run {
    // Stays at -1 when the program does not start or does not exit normally.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built program's sanitize call; closing the write channel ends its standard input, so
// the program can read the whole mail and finish.
Run sanitize(const QStringList &options, const QByteArray &input)
{
    QProcess process;
    process.start(TestEnv::binDir() + QStringLiteral("/vontari-mailtool"),
                  QStringList{QStringLiteral("sanitize")} + options);
    // A program that fails to start yields the default run, with exit code -1 and no output.
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    Run run;
    // A crash gives -1 instead of an exit code, so it cannot pass as success.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The sample mail holds an inline event handler, a remote image, a remote image sized one by one
// pixel, and a script, so that each sanitizing option has something to act on.
const QByteArray kMail = "<p onclick=\"steal()\">Hi \xc3\xab</p>"
                         "<img src=\"https://cdn.example.com/banner.png\" alt=\"b\">"
                         "<img src=\"https://t.example.com/open.gif\" width=\"1\" height=\"1\">"
                         "<script>alert(1)</script>";

} // namespace

class TstMailToolSanitize : public QObject {
    Q_OBJECT

private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("trackers");
        QTest::addColumn<bool>("dark");
        // The defaults are no remote images, tracker removal on and dark mode off; the order in
        // which options are given does not matter.
        QTest::newRow("defaults") << QStringList{} << false << true << false;
        QTest::newRow("all") << QStringList{"--dark", "--no-tracker-removal", "--remote-images"} << true
                             << false << true;
    }
    void options()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, remote);
        QFETCH(bool, trackers);
        QFETCH(bool, dark);
        // The expected fields are listed in the order remote images, tracker removal, dark.
        QCOMPARE(SanitizeCommand::parse(options), (SanitizeCommand{remote, trackers, dark}));
    }

    void unknownOptionsAreUsageErrors()
    {
        // The parser throws for an unknown option, and the program turns it into exit code 2 with
        // the option named on standard error.
        QVERIFY_THROWS_EXCEPTION(MailToolError, SanitizeCommand::parse({QStringLiteral("--images")}));
        const Run run = sanitize({QStringLiteral("--images")}, kMail);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("--images")));
    }

    void theProgramPrintsTheReadersDocument_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // By default the output is a complete document whose image policy allows only data and
        // blob images; remote images are replaced by a notice, while the text stays, and handlers,
        // scripts and the dark filter are all absent.
        QTest::newRow("defaults") << QStringList{}
                                  << QStringList{"External image blocked", "img-src data: blob:;",
                                                 "<!DOCTYPE html>", "Hi ë"}
                                  << QStringList{"cdn.example.com", "open.gif", "onclick", "<script",
                                                 "invert(1)"};
        // Allowing remote images adds https and http to the image policy, while tracker removal,
        // still on, drops the one-pixel image.
        QTest::newRow("remote images")
            << QStringList{"--remote-images"}
            << QStringList{"https://cdn.example.com/banner.png", "img-src data: blob: https: http:;"}
            << QStringList{"External image blocked", "open.gif"};
        QTest::newRow("trackers kept, dark")
            << QStringList{"--remote-images", "--no-tracker-removal", "--dark"}
            << QStringList{"open.gif", "filter: invert(1) hue-rotate(180deg)"} << QStringList{"onclick"};
    }
    void theProgramPrintsTheReadersDocument()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const Run run = sanitize(options, kMail);
        QCOMPARE(run.exitCode, 0);
        // The program's output must equal what the command produces in-process for the same
        // options and input.
        QCOMPARE(run.out, SanitizeCommand::parse(options).run(QString::fromUtf8(kMail)));
        for (const QString &text : present)
            QVERIFY2(run.out.contains(text), qPrintable(text));
        for (const QString &text : absent)
            QVERIFY2(!run.out.contains(text), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TstMailToolSanitize)
#include "tst_mail_tool_sanitize.moc"
