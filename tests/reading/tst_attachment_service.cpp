// Attachment actions over the real attachment cache in a temporary folder: where the bytes come from,
// opening into the private attachments folder (hostile names stay inside it), saving, and every failure
// text.
#include "foundation/localization.h"
#include "mail/store/attachments/attachment_cache_manager.h"
#include "mailbox/reading/attachment_action_exception.h"
#include "mailbox/reading/attachment_security.h"
#include "mailbox/reading/attachment_service.h"
#include "recording_attachment_service.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using TestTask::run;

namespace {

// The declared size is the byte length; with withData false the item carries no bytes, so the
// service has to find them in the cache.
MailAttachmentItem attachment(const QString &name, const QByteArray &bytes, bool withData = true)
{
    MailAttachmentItem item{name, QStringLiteral("text/plain"), bytes.size()};
    if (withData)
        item.data = bytes;
    return item;
}

// Returns empty when the file cannot be opened, so a missing file compares equal to an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the task to completion and returns the thrown AttachmentActionException's message in the
// current language; other exception types propagate, and "<no failure>" makes an unexpected
// success visible in the comparison.
QString failureOf(QCoro::Task<QString> task)
{
    try {
        run(std::move(task));
    } catch (const AttachmentActionException &error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

// Same as failureOf but returns the error's kind; nullopt means the task succeeded.
std::optional<AttachmentActionError::Kind> failureKindOf(QCoro::Task<QString> task)
{
    try {
        run(std::move(task));
    } catch (const AttachmentActionException &error) {
        return error.error().kind;
    }
    return std::nullopt;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // An empty byte array writes 0 of 0 bytes, so an empty file counts as written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The file's identity on disk: a file replaced by a rename has another one.
quint64 inodeOf(const QString &path)
{
    struct stat info {};
    // Returns 0 when stat fails, so two failed lookups compare equal.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

} // namespace

// Every test slot builds its own Fixture, so temporary folders, cache entries and recorded opens
// start empty.
class AttachmentServiceTest : public QObject {
    Q_OBJECT

    struct Fixture : RecordingAttachmentService {
        // Tests derive other identities from this one by changing only the uid.
        const AttachmentCacheIdentity identity{QStringLiteral("me@vontari.test"), QStringLiteral("INBOX"),
                                               12};
    };

private slots:
    // Some tests switch to Albanian, and failure texts are chosen when read, so each test starts
    // again from English.
    void cleanup() { AppText::use(QStringLiteral("en")); }

    // Bytes the message carries go into the cache; later the cache answers without them.
    void resolveStoresAndReadsTheCache()
    {
        Fixture f;
        const QByteArray bytes("quarterly numbers\n");
        // The first call carries data, which is returned and stored as the single cache entry; the
        // second carries none and gets the same bytes from the cache.
        QCOMPARE(run(f.service._resolveData(attachment(QStringLiteral("n.txt"), bytes), f.identity)), bytes);
        QCOMPARE(f.cache.entries().size(), 1);
        QCOMPARE(run(f.service._resolveData(attachment(QStringLiteral("n.txt"), bytes, false), f.identity)),
                 bytes);
        // Another message's identity is another entry: not cached.
        AttachmentCacheIdentity other = f.identity;
        // uid 13 has no cache entry, so the call fails, and the message is checked in Albanian.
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
        // The expected names follow one rule: each slash or backslash and each run of two dots
        // becomes "_". For example, "../../../etc/passwd" becomes six underscores and then
        // "etc_passwd". A name made only of dots and blanks falls back to "attachment".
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
        // Names that climb are blocked: these are opened after the user's Continue.
        const QString path = run(f.service.open(attachment(name, bytes), f.identity, true));
        // The open destination is a fixed subfolder of the service's temporary path.
        const QString folder = QDir(f.temp.path()).filePath(QStringLiteral("vontari_mail_attachments"));
        QCOMPARE(path, QDir(folder).filePath(fileName));
        QCOMPARE(f.opened, QStringList{path});
        QCOMPARE(readAll(path), bytes);
        // The folder must grant no group read, other read or other write permission.
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
        // The temporary path holds only that folder afterwards, so nothing else is created there.
        QCOMPARE(QDir(f.temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("vontari_mail_attachments")});
    }

    // A different attachment under the same name and length replaces the earlier file.
    void openReplacesOtherContentOfTheSameLength()
    {
        Fixture f;
        AttachmentCacheIdentity second = f.identity;
        second.uid = 99;
        // Both files are 4 bytes under the same name, but the identities differ (uid 12 and 99);
        // the file must end up with the second content, so equal length does not count as equal
        // content.
        run(f.service.open(attachment(QStringLiteral("a.txt"), "AAAA"), f.identity));
        const QString path = run(f.service.open(attachment(QStringLiteral("a.txt"), "BBBB"), second));
        QCOMPARE(readAll(path), QByteArray("BBBB"));
    }

    void openFailures()
    {
        Fixture f;
        // A non-empty openError makes the recording opener return openFailed with that detail, and
        // the message shown is the detail itself.
        f.openError = QStringLiteral("no application for this file");
        QCOMPARE(failureOf(f.service.open(attachment(QStringLiteral("a.txt"), "x"), f.identity)),
                 f.openError);
    }

    // A folder planted as a symbolic link is refused: nothing is written through it.
    void openRefusesALinkedFolder()
    {
        Fixture f;
        QTemporaryDir elsewhere;
        // The folder name is taken in advance by a symbolic link to another temporary folder.
        QVERIFY(QFile::link(elsewhere.path(),
                            QDir(f.temp.path()).filePath(QStringLiteral("vontari_mail_attachments"))));
        const QString failure =
            failureOf(f.service.open(attachment(QStringLiteral("a.txt"), "x"), f.identity));
        // Only the start of the text is compared.
        QVERIFY2(failure.startsWith(QStringLiteral("The attachment folder is not safe to use")),
                 qPrintable(failure));
        // The opener is never called and nothing reaches the link's target.
        QVERIFY(f.opened.isEmpty());
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    void saveAs()
    {
        Fixture f;
        QTemporaryDir target;
        const QString path = QDir(target.path()).filePath(QStringLiteral("chosen name.txt"));
        // saveAs returns the path it wrote to.
        QCOMPARE(run(f.service.saveAs(attachment(QStringLiteral("a.txt"), "first"), f.identity, path)), path);
        QCOMPARE(readAll(path), QByteArray("first"));
        // The user chose to replace a file of the same length: it is written, not kept.
        AttachmentCacheIdentity second = f.identity;
        second.uid = 5;
        // "first" and "other" are both 5 bytes, so only the content tells them apart.
        run(f.service.saveAs(attachment(QStringLiteral("b.txt"), "other"), second, path));
        QCOMPARE(readAll(path), QByteArray("other"));
    }

    void saveFailures()
    {
        Fixture f;
        // An empty path counts as cancelled; the same call is checked in English and then in
        // Albanian.
        QCOMPARE(failureOf(f.service.saveAs(attachment(QStringLiteral("a.txt"), "x"), f.identity, QString())),
                 QStringLiteral("Saving was cancelled."));
        AppText::use(QStringLiteral("sq"));
        QCOMPARE(failureOf(f.service.saveAs(attachment(QStringLiteral("a.txt"), "x"), f.identity, QString())),
                 QStringLiteral("Ruajtja u anulua."));
        // Not cached and no bytes: the resolution fails before the path matters.
        QCOMPARE(failureOf(f.service.saveAs(attachment(QStringLiteral("z.txt"), "x", false), f.identity,
                                            QStringLiteral("/nonexistent/z.txt"))),
                 QStringLiteral("Attachment-i nuk gjendet në cache dhe duhet lidhje me internetin."));
        // The path lies under a folder that does not exist; only the presence of a failure text is
        // checked.
        AppText::use(QStringLiteral("en"));
        const QString failure =
            failureOf(f.service.saveAs(attachment(QStringLiteral("a.txt"), "x"), f.identity,
                                       QStringLiteral("/nonexistent-folder/a.txt")));
        QVERIFY(!failure.isEmpty() && failure != QStringLiteral("<no failure>"));
    }

    // A file already at the target is kept only when it holds exactly the attachment's bytes. Anything else,
    // even of the same length, is replaced by a new file renamed over it: a reader of the old file (a hard
    // link here) never sees it change under it.
    void plantedFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("planted");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("kept");
        // Kept means the same inode is still at the path, which happens only when the bytes are
        // identical, including two empty ones.
        QTest::newRow("open: identical")
            << "open" << QByteArray("invoice 2041") << QByteArray("invoice 2041") << true;
        QTest::newRow("open: same length, other bytes")
            << "open" << QByteArray("invoice 2041") << QByteArray("invoice 9999") << false;
        QTest::newRow("open: shorter") << "open" << QByteArray("inv") << QByteArray("invoice 2041") << false;
        QTest::newRow("open: both empty") << "open" << QByteArray() << QByteArray() << true;
        QTest::newRow("open: empty attachment over a file")
            << "open" << QByteArray("old") << QByteArray() << false;
        QTest::newRow("save: identical")
            << "save" << QByteArray("invoice 2041") << QByteArray("invoice 2041") << true;
        QTest::newRow("save: same length, other bytes")
            << "save" << QByteArray("invoice 2041") << QByteArray("invoice 9999") << false;
        QTest::newRow("save: empty attachment") << "save" << QByteArray("x") << QByteArray() << false;
    }
    void plantedFile()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, planted);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, kept);
        Fixture f;
        QTemporaryDir target;
        // Open writes into the private folder, which is created here in advance; save writes into
        // the target folder itself.
        const QString folder = action == QLatin1String("open")
                                   ? QDir(f.temp.path()).filePath(QStringLiteral("vontari_mail_attachments"))
                                   : target.path();
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("invoice.txt"));
        QVERIFY(writeFile(path, planted));
        const QString reader = QDir(target.path()).filePath(QStringLiteral("reader-view"));
        // A hard link in the target folder shares the planted file's inode, so writing in place
        // would change what the reader sees.
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(reader).constData()) == 0);
        const quint64 before = inodeOf(path);

        const MailAttachmentItem item = attachment(QStringLiteral("invoice.txt"), bytes);
        const QString written = action == QLatin1String("open")
                                    ? run(f.service.open(item, f.identity))
                                    : run(f.service.saveAs(item, f.identity, path));
        QCOMPARE(written, path);
        QCOMPARE(readAll(path), bytes);
        // The inode stays the same exactly when the file was kept; otherwise a new file has been
        // renamed over the path.
        QCOMPARE(inodeOf(path) == before, kept);
        // The reader keeps the planted bytes in both cases.
        QCOMPARE(readAll(reader), planted);
        // No temporary file is left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(),
                 action == QLatin1String("open") ? 1 : 2);
    }

    // A blocked attachment is never written or started unless the user accepted the named risk.
    void openOfABlockedAttachmentNeedsTheUsersConfirmation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<bool>("blocked");
        // The blocked rows cover a program extension, a double extension, a shortcut, a disk
        // image, a trailing dot, and a PNG name given a JPEG type.
        QTest::newRow("program") << "setup.exe"
                                 << "application/octet-stream" << true;
        QTest::newRow("program behind a document") << "invoice.pdf.exe"
                                                   << "application/pdf" << true;
        QTest::newRow("shortcut") << "photos.lnk"
                                  << "application/octet-stream" << true;
        QTest::newRow("disk image") << "update.iso"
                                    << "application/octet-stream" << true;
        QTest::newRow("script with trailing dot") << "run.ps1."
                                                  << "application/octet-stream" << true;
        QTest::newRow("type mismatch") << "photo.png"
                                       << "image/jpeg" << true;
        QTest::newRow("document") << "report.pdf"
                                  << "application/pdf" << false;
    }
    void openOfABlockedAttachmentNeedsTheUsersConfirmation()
    {
        QFETCH(QString, name);
        QFETCH(QString, mimeType);
        QFETCH(bool, blocked);
        Fixture f;
        MailAttachmentItem item{name, mimeType, 4, QByteArray("MZ program")};
        // Without the third argument, open is called without accepting the risk.
        const auto refused = failureKindOf(f.service.open(item, f.identity));
        QCOMPARE(refused.has_value(), blocked);
        if (blocked) {
            QCOMPARE(*refused, AttachmentActionError::Kind::riskNotAccepted);
            QVERIFY(f.opened.isEmpty());
            // A refused open does not even create the private folder.
            QVERIFY(
                !QFileInfo::exists(QDir(f.temp.path()).filePath(QStringLiteral("vontari_mail_attachments"))));
            // The same item opens once the risk is accepted.
            const QString path = run(f.service.open(item, f.identity, true));
            QCOMPARE(f.opened, QStringList{path});
            QCOMPARE(QFileInfo(path).fileName(), AttachmentSecurity::sanitizeFileName(name));
            // The file is written as data, never as a program.
            QCOMPARE(QFileInfo(path).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther),
                     QFileDevice::Permissions());
        } else {
            // A document that is not blocked opens without confirmation and is recorded once.
            QCOMPARE(f.opened.size(), 1);
        }
    }

    // Every failure is a kind; its text is chosen in the language current when it is shown.
    void failureTexts_data()
    {
        // The kind is carried as an int, which QTest columns take without a metatype declaration,
        // and is cast back when the exception is built.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("albanian");
        using K = AttachmentActionError::Kind;
        QTest::newRow("risk") << int(K::riskNotAccepted) << ""
                              << "This attachment can harm your computer and was not opened."
                              << "Ky attachment mund të dëmtojë kompjuterin tënd dhe nuk u hap.";
        QTest::newRow("no application")
            << int(K::noApplication) << ""
            << "No application on this computer opens this type of file. Save it and open it yourself."
            << "Asnjë aplikacion në këtë kompjuter nuk e hap këtë lloj skedari. Ruaje dhe hape vetë.";
        QTest::newRow("opener without words") << int(K::openFailed) << ""
                                              << "The attachment could not be opened."
                                              << "Attachment-i nuk mund të hapej.";
        // openFailed shows a non-empty detail as it is in both languages; notWritten appends the
        // detail in parentheses, and folderNotCreated puts it after a colon.
        QTest::newRow("opener's words") << int(K::openFailed) << "gio: permission denied"
                                        << "gio: permission denied"
                                        << "gio: permission denied";
        QTest::newRow("not written") << int(K::notWritten) << "No space left on device"
                                     << "The file could not be written. (No space left on device)"
                                     << "Skedari nuk u shkrua dot. (No space left on device)";
        QTest::newRow("folder") << int(K::folderNotCreated) << "/x"
                                << "The folder could not be created: /x"
                                << "Dosja nuk u krijua dot: /x";
    }
    void failureTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, detail);
        QFETCH(QString, english);
        QFETCH(QString, albanian);
        // The message is read from one exception before and after the language switch, so the text
        // is chosen when read, not when the exception is built.
        const AttachmentActionException error(
            AttachmentActionError{AttachmentActionError::Kind(kind), detail});
        QCOMPARE(error.message(), english);
        AppText::use(QStringLiteral("sq"));
        QCOMPARE(error.message(), albanian);
    }

    void inspectUsesNameAndType()
    {
        // The item carries no bytes, so the report depends only on the name and the type; this
        // combination gives three reasons.
        const AttachmentSecurityReport report = AttachmentService::inspect(
            MailAttachmentItem{QStringLiteral("x.pdf.exe"), QStringLiteral("application/pdf")});
        QVERIFY(report.blocked);
        QCOMPARE(report.reasons.size(), 3);
    }
};

// No GUI application is created, as this test builds no QML.
QTEST_GUILESS_MAIN(AttachmentServiceTest)
#include "tst_attachment_service.moc"
