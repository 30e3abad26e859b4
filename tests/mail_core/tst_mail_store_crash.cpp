// Crash safety: a writer process is killed (SIGKILL) again and again while it writes batches. After
// every kill the database passes PRAGMA integrity_check and holds whole batches only.

#include "mail/store/sqlite/sqlite_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// This is the number of times a writer process is started and then killed.
constexpr int kRounds = 20;
// The writer is told to put this many rows in each batch. Every subject group counted below must
// have exactly this many rows.
constexpr int kRowsPerBatch = 300;
} // namespace

class MailStoreCrashTest : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesWholeBatches();
};

void MailStoreCrashTest::killedWriterLeavesWholeBatches()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The writer helper program must sit next to the test executable.
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/store_crash_writer");
    QVERIFY(QFile::exists(writer));
    const QString path = dir.path() + QStringLiteral("/mail_core/vontari_mail_v2.sqlite");
    // A fixed seed makes the kill points repeat from one run to the next.
    QRandomGenerator random(20260611);
    // This is the first batch number handed to the next writer. Numbers continue across rounds, so
    // every batch gets its own subject.
    qint64 nextBatch = 0;

    for (int round = 0; round < kRounds; ++round) {
        // bounded(1, 5) yields 1 to 4, so the writer is killed after one to four reported commits.
        const int killAfter = int(random.bounded(1, 5)); // committed batches to see before the kill
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(writer, {dir.path(), QString::number(nextBatch), QString::number(kRowsPerBatch)});
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
        qint64 lastSeen = -1;
        int seen = 0;
        QByteArray pending;
        // Output arrives in arbitrary chunks. pending keeps a partial line until its newline
        // arrives, and only lines beginning "committed " count. Their text after the 10-character
        // prefix is the batch number.
        while (seen < killAfter) {
            QVERIFY2(process.waitForReadyRead(30000), "the writer stopped writing");
            pending += process.readAllStandardOutput();
            qsizetype newline;
            while ((newline = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(newline);
                pending.remove(0, newline + 1);
                if (line.startsWith("committed ")) {
                    lastSeen = line.mid(10).toLongLong();
                    ++seen;
                }
            }
        }
        // The kill comes right after the last awaited commit line, so the writer may be in the
        // middle of its next batch.
        process.kill(); // SIGKILL
        QVERIFY(process.waitForFinished(10000));

        auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite);
        QCOMPARE(db->queryText("PRAGMA integrity_check"), QStringLiteral("ok"));
        auto batches = db->prepare("SELECT subject, count(*) FROM messages GROUP BY subject");
        qint64 highest = -1;
        qint64 batchCount = 0;
        while (batches.step()) {
            // The subject's text after its first six characters is read as the batch number.
            const qint64 batch = batches.columnText(0).mid(6).toLongLong();
            QCOMPARE(batches.columnInt64(1), kRowsPerBatch);
            highest = qMax(highest, batch);
            ++batchCount;
        }
        // Every batch reported as committed is there, whole; nothing else but whole batches.
        QVERIFY2(
            highest >= lastSeen,
            qPrintable(QStringLiteral("round %1: saw %2, found %3").arg(round).arg(lastSeen).arg(highest)));
        // Batches are numbered from 0. A count equal to highest + 1 therefore means no numbers are
        // missing, and the row-count check means each batch present is whole. A batch that
        // committed before its line was read is allowed.
        QCOMPARE(batchCount, highest + 1);
        // The next writer starts after the highest batch actually found, not after the last one
        // reported.
        nextBatch = highest + 1;
    }
}

QTEST_GUILESS_MAIN(MailStoreCrashTest)
#include "tst_mail_store_crash.moc"
