// Attachment actions over the real attachment cache in a temporary folder: where the bytes come from,
// opening into the private attachments folder (hostile names stay inside it), saving, and every failure
// text.
#include "foundation/localization.h"
#include "mail/store/attachments/attachment_cache_manager.h"
#include "mailbox/reading/attachment_action_exception.h"
#include "mailbox/reading/attachment_service.h"
#include "recording_attachment_service.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using TestTask::run;

namespace {

MailAttachmentItem attachment(const QString &name, const QByteArray &bytes, bool withData = true)
{
    MailAttachmentItem item{name, QStringLiteral("text/plain"), bytes.size()};
    if (withData)
        item.data = bytes;
    return item;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString failureOf(QCoro::Task<QString> task)
{
    try {
        run(std::move(task));
    } catch (const AttachmentActionException &error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class AttachmentServiceTest : public QObject {
    Q_OBJECT

    struct Fixture : RecordingAttachmentService {
        const AttachmentCacheIdentity identity{QStringLiteral("me@vontari.test"), QStringLiteral("INBOX"),
                                               12};
    };

private slots:
    void cleanup() { AppText::use(QStringLiteral("en")); }

    // Bytes the message carries go into the cache; later the cache answers without them.
    void resolveStoresAndReadsTheCache()
    {
        Fixture f;
        const QByteArray bytes("quarterly numbers\n");
        QCOMPARE(run(f.service._resolveData(attachment(QStringLiteral("n.txt"), bytes), f.identity)), bytes);
        QCOMPARE(f.cache.entries().size(), 1);
        QCOMPARE(run(f.service._resolveData(attachment(QStringLiteral("n.txt"), bytes, false), f.identity)),
                 bytes);
        // Another message's identity is another entry: not cached.
        AttachmentCacheIdentity other = f.identity;
        other.uid = 13;
        AppText::use(QStringLiteral("sq"));
        try {
            run(f.service._resolveData(attachment(QStringLiteral("n.txt"), bytes, false), other));
            QFAIL("no failure");
        } catch (const AttachmentActionException &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Attachment-i nuk gjendet në cache dhe duhet lidhje me internetin."));
        }
    }

    void openWritesIntoThePrivateFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "notes.txt"
                               << "notes.txt";
        QTest::newRow("backslash climb") << "..\\..\\evil.txt"
                                         << "____evil.txt";
        QTest::newRow("slash climb") << "../../../etc/passwd"
                                     << "______etc_passwd";
        QTest::newRow("absolute") << "/tmp/x.txt"
                                  << "_tmp_x.txt";
        QTest::newRow("dot run") << ".."
                                 << "_";
        QTest::newRow("dots and blanks") << ". . ."
                                         << "attachment";
    }
    void openWritesIntoThePrivateFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        Fixture f;
        const QByteArray bytes("hello");
        const QString path = run(f.service.open(attachment(name, bytes), f.identity));
        const QString folder = QDir(f.temp.path()).filePath(QStringLiteral("vontari_mail_attachments"));
        QCOMPARE(path, QDir(folder).filePath(fileName));
        QCOMPARE(f.opened, QStringList{path});
        QCOMPARE(readAll(path), bytes);
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(QDir(f.temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("vontari_mail_attachments")});
    }

    // A different attachment under the same name and length replaces the earlier file.
    void openReplacesOtherContentOfTheSameLength()
    {
        Fixture f;
        AttachmentCacheIdentity second = f.identity;
        second.uid = 99;
        run(f.service.open(attachment(QStringLiteral("a.txt"), "AAAA"), f.identity));
        const QString path = run(f.service.open(attachment(QStringLiteral("a.txt"), "BBBB"), second));
        QCOMPARE(readAll(path), QByteArray("BBBB"));
    }

    void openFailures()
    {
        Fixture f;
        f.openError = QStringLiteral("no application for this file");
        QCOMPARE(failureOf(f.service.open(attachment(QStringLiteral("a.txt"), "x"), f.identity)),
                 f.openError);
    }

    // A folder planted as a symbolic link is refused: nothing is written through it.
    void openRefusesALinkedFolder()
    {
        Fixture f;
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(),
                            QDir(f.temp.path()).filePath(QStringLiteral("vontari_mail_attachments"))));
        const QString failure =
            failureOf(f.service.open(attachment(QStringLiteral("a.txt"), "x"), f.identity));
        QVERIFY2(failure.startsWith(QStringLiteral("The attachment folder is not safe to use")),
                 qPrintable(failure));
        QVERIFY(f.opened.isEmpty());
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    void saveAs()
    {
        Fixture f;
        QTemporaryDir target;
        const QString path = QDir(target.path()).filePath(QStringLiteral("chosen name.txt"));
        QCOMPARE(run(f.service.saveAs(attachment(QStringLiteral("a.txt"), "first"), f.identity, path)), path);
        QCOMPARE(readAll(path), QByteArray("first"));
        // The user chose to replace a file of the same length: it is written, not kept.
        AttachmentCacheIdentity second = f.identity;
        second.uid = 5;
        run(f.service.saveAs(attachment(QStringLiteral("b.txt"), "other"), second, path));
        QCOMPARE(readAll(path), QByteArray("other"));
    }

    void saveFailures()
    {
        Fixture f;
        QCOMPARE(failureOf(f.service.saveAs(attachment(QStringLiteral("a.txt"), "x"), f.identity, QString())),
                 QStringLiteral("Saving was cancelled."));
        AppText::use(QStringLiteral("sq"));
        QCOMPARE(failureOf(f.service.saveAs(attachment(QStringLiteral("a.txt"), "x"), f.identity, QString())),
                 QStringLiteral("Ruajtja u anulua."));
        // Not cached and no bytes: the resolution fails before the path matters.
        QCOMPARE(failureOf(f.service.saveAs(attachment(QStringLiteral("z.txt"), "x", false), f.identity,
                                            QStringLiteral("/nonexistent/z.txt"))),
                 QStringLiteral("Attachment-i nuk gjendet në cache dhe duhet lidhje me internetin."));
        AppText::use(QStringLiteral("en"));
        const QString failure =
            failureOf(f.service.saveAs(attachment(QStringLiteral("a.txt"), "x"), f.identity,
                                       QStringLiteral("/nonexistent-folder/a.txt")));
        QVERIFY(!failure.isEmpty() && failure != QStringLiteral("<no failure>"));
    }

    void inspectUsesNameAndType()
    {
        const AttachmentSecurityReport report = AttachmentService::inspect(
            MailAttachmentItem{QStringLiteral("x.pdf.exe"), QStringLiteral("application/pdf")});
        QVERIFY(report.blocked);
        QCOMPARE(report.reasons.size(), 3);
    }
};

QTEST_GUILESS_MAIN(AttachmentServiceTest)
#include "tst_attachment_service.moc"
