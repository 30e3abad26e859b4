/*
 * Checks AccountMirror's JSON file, kept in a new nested folder for each test. Reading tolerates a
 * missing or malformed file and drops passwords, tokens and blank entries. Writing has an exact
 * byte form, leaves no .tmp file behind and skips an update that changes nothing. Folder failures
 * are only logged to standard output, which a StdoutCapture collects for checking.
 */
#include "foundation/storage/account_mirror.h"
#include "stdout_capture.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Json = nlohmann::ordered_json;

class TestAccountMirror : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder;

    // A new mirror on each call, all sharing the current test's folder.
    AccountMirror mirror() const
    {
        const QString folder = m_folder;
        return AccountMirror([folder] { return folder; });
    }
    QString filePath() const { return m_folder + QStringLiteral("/vontari_accounts_mirror_v1.json"); }
    void writeFile(const QByteArray &content) const
    {
        QDir().mkpath(m_folder);
        QFile file(filePath());
        // A failed check here returns only from this helper; the calling test keeps running and is
        // still marked as failed.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    QByteArray fileContent() const
    {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // The random number gives each test its own folder inside the shared temporary directory, so
    // no file carries over.
    void init()
    {
        // A nested folder that does not exist yet: the mirror creates it with its parents.
        m_folder =
            m_dir.filePath(QStringLiteral("case-%1/app/data").arg(QRandomGenerator::global()->generate()));
    }

    void missingFileReadsEmpty()
    {
        QVERIFY(mirror().read().isEmpty());
        // Reading alone must create the folder.
        QVERIFY(QDir(m_folder).exists());
    }

    void unreadableContentReadsEmpty_data()
    {
        // None of these is a JSON object with accounts, so each must read as empty rather than
        // throw.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("blank") << QByteArray("  \n");
        QTest::newRow("array") << QByteArray(R"([{"email":"a@b.c"}])");
        QTest::newRow("corrupt") << QByteArray("{\"version\":1,\"accounts\":[{\"ema");
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01", 4);
        QTest::newRow("string") << QByteArray("\"text\"");
    }
    void unreadableContentReadsEmpty()
    {
        QFETCH(QByteArray, content);
        writeFile(content);
        QVERIFY(mirror().read().isEmpty());
    }

    void readingDropsSecretsBlankEmailsAndBlankIds()
    {
        writeFile(R"({"version":1,"accounts":[
            {"email":"ana@example.com","mail_password":"hunter2","access_token":"tok","imap_host":"h"},
            {"email":"   ","imap_host":"h"}, 7, {"imap_host":"no-email"}],
            "device_id":"   ", "active_email":" ana@example.com "})");
        // Only the first of the four entries survives: a blank email, a bare number and a missing
        // email are all dropped; a blank device id becomes absent; the active email is trimmed.
        const AccountMirrorData data = mirror().read();
        QCOMPARE(data.accounts.size(), size_t(1));
        QVERIFY(!data.accounts[0].contains("mail_password"));
        QVERIFY(!data.accounts[0].contains("access_token"));
        QCOMPARE(data.deviceId, std::nullopt);
        QCOMPARE(data.activeEmail, std::optional<QString>(QStringLiteral("ana@example.com")));

        // Written back, the hand-written password never reaches the file again.
        auto m = mirror();
        // Setting the device id forces a real change, so the file is rewritten from the filtered
        // data.
        TestTask::run(m.update(
            [](const AccountMirrorData &d) { return d.copyWith(std::nullopt, QStringLiteral("x")); }));
        QVERIFY(!fileContent().contains("hunter2"));
        QVERIFY(!fileContent().contains("tok"));
    }

    void writeFormatAndAtomicReplace()
    {
        AccountMirrorData data;
        data.accounts.push_back(Json{{"email", "a@b.c"}, {"mail_password", "p"}, {"imap_host", "h"}});
        data.activeEmail = QStringLiteral("a@b.c");
        mirror().write(data);
        // Compact JSON with version first, the password gone and no device_id key while none is
        // set.
        QCOMPARE(fileContent(), QByteArray(R"({"version":1,"accounts":[{"email":"a@b.c","imap_host":"h"}],)"
                                           R"("active_email":"a@b.c"})"));
        // The temporary file used for the replace must not remain.
        QVERIFY(!QFileInfo::exists(filePath() + QStringLiteral(".tmp")));
        QCOMPARE(mirror().read().activeEmail, data.activeEmail);
    }

    void equalUpdateDoesNotTouchTheFile()
    {
        auto m = mirror();
        // Writes the file once, giving the device id id1.
        TestTask::run(m.update(
            [](const AccountMirrorData &d) { return d.copyWith(std::nullopt, QStringLiteral("id1")); }));
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(filePath()).constData(), &before), 0);
        // An update returning its input unchanged must not rewrite the file.
        const AccountMirrorData next = TestTask::run(m.update([](const AccountMirrorData &d) { return d; }));
        QCOMPARE(next.deviceId, std::optional<QString>(QStringLiteral("id1")));
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(filePath()).constData(), &after), 0);
        // A rewrite would rename a new file over it: a new inode.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }

    void unavailableDirectoryIsLoggedAndSwallowed()
    {
        QTemporaryDir dir;
        // A plain file stands where the mirror's parent folder would be, so blocker/sub can never
        // be created.
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Started before the mirrors run, so their log lines land in the capture.
        StdoutCapture capture;
        AccountMirror blocked([blocker] { return blocker + QStringLiteral("/sub"); });
        QVERIFY(blocked.read().isEmpty());
        // The write must return without throwing, even though the folder is unavailable.
        blocked.write(AccountMirrorData{}.copyWith(std::nullopt, QStringLiteral("id")));
        // A folder provider that throws must also read as empty, and its message must reach the
        // log.
        AccountMirror throwing([]() -> QString { throw std::runtime_error("no home"); });
        QVERIFY(throwing.read().isEmpty());
        const QString log = capture.text();
        QVERIFY2(
            log.contains(QStringLiteral("[vontari.account_storage] account-mirror directory unavailable: ")),
            qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("no home")));
    }
};

QTEST_GUILESS_MAIN(TestAccountMirror)
#include "tst_account_mirror.moc"
