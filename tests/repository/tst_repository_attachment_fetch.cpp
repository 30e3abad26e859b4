// Opening a message through DefaultMailRepository::fetchFullMessage over a real SQLite cache and the demo
// provider's Dovecot: a message with attachments is always downloaded whole from the server, whatever the
// cache holds for it (headers only, or a body); only a message without attachments whose body is cached
// is answered from the cache (checked with an unreachable server).
#include "foundation/localization.h"
#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/mail_worker_pool.h"
#include "mail/repository/mail_cache_rows.h"
#include "mail/repository/mail_core.h"
#include "support/demo_provider_fixture.h"
#include "support/run_task.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// This text is written into cache rows as the body. Seeing it in an answer proves the answer came
// from the cache, and its absence proves the body came from the server.
const QString kStaleText = QStringLiteral("Stale cached text");
// Must match the filename in the Content-Disposition header that withAttachment writes.
const QString kPdfName = QStringLiteral("raporti-vjetor.pdf");

// A raw multipart/mixed message with one text part and one base64 PDF part marked as an
// attachment. The given address goes into the To header.
QByteArray withAttachment(const QString &to)
{
    return "From: Arta Krasniqi <arta@example.test>\r\nTo: " + to.toUtf8() +
           "\r\nSubject: Raporti me shtojcë\r\nMessage-ID: <attachment-1@example.test>\r\n"
           "Date: Tue, 15 Dec 2026 09:00:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
           "--outer\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe report is attached.\r\n"
           "--outer\r\nContent-Type: application/pdf; name=\"raporti-vjetor.pdf\"\r\n"
           "Content-Disposition: attachment; filename=\"raporti-vjetor.pdf\"\r\n"
           "Content-Transfer-Encoding: "
           "base64\r\n\r\nJVBERi0xLjQKJcfsj6IKMSAwIG9iago8PD4+CmVuZG9iagp0cmFpbGVyCjw8Pj4KJSVFT0YK\r\n"
           "--outer--\r\n";
}

// A single-part plain text message with no attachment, used for the cases that may be answered
// from the cache.
QByteArray plain(const QString &to)
{
    return "From: Luan Hoxha <luan@example.test>\r\nTo: " + to.toUtf8() +
           "\r\nSubject: Takimi nesër\r\nMessage-ID: <plain-1@example.test>\r\n"
           "Date: Tue, 15 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\nSee you tomorrow at nine.\r\n";
}

} // namespace

// initTestCase appends both messages to the server once. Each data row of openMessage clears the
// inbox cache and writes a single row of its own, so nothing one row stores leaks into the next.
class TstRepositoryAttachmentFetch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void openMessage_data();
    void openMessage();

private:
    // Only the IMAP settings are filled. reachable=false swaps in m_closedPort, so any network
    // attempt fails.
    StoredAccount account(bool reachable) const;
    qint64 append(const QByteArray &message);

    DemoProviderFixture m_provider;
    std::unique_ptr<ImapMailService> m_service;
    QTemporaryDir m_dataDir;
    std::unique_ptr<MailCore> m_core;
    quint16 m_closedPort = 0;
    MailFolderItem m_inbox;
    // Items from the service's first inbox page, keyed by uid (-1 if an item has none). They are
    // what the server list would show for each message.
    QHash<qint64, MailMessageItem> m_serverItems;
    qint64 m_attachmentUid = 0;
    qint64 m_plainUid = 0;
};

void TstRepositoryAttachmentFetch::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    QVERIFY(m_dataDir.isValid());
    QVERIFY2(m_provider.start(5, {QStringLiteral("--users"), QStringLiteral("shtojca")}),
             qPrintable(m_provider.errorString()));
    m_service = std::make_unique<ImapMailService>(m_provider.caFile());
    m_core = TestTask::run(MailCore::create(*m_service, m_dataDir.path()));
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_closedPort = probe.serverPort();
    probe.close();

    // append returns the uid the server reported for the APPEND, or 0 if there was none, so a
    // value above 0 means both messages landed.
    m_attachmentUid = append(withAttachment(account(true).email));
    m_plainUid = append(plain(account(true).email));
    QVERIFY(m_attachmentUid > 0 && m_plainUid > 0);
    const MailboxLoadResult mailbox = TestTask::run(m_service->loadInitialMailbox(account(true)), 60000);
    m_inbox = mailbox.inbox;
    const int firstPage = 1;
    for (const MailMessageItem &item :
         TestTask::run(m_service->loadFolderPage(account(true), m_inbox, firstPage)))
        m_serverItems.insert(item.message().uid.value_or(-1), item);
    QVERIFY(m_serverItems.contains(m_attachmentUid));
    QVERIFY(m_serverItems.contains(m_plainUid));
    QCOMPARE(m_serverItems.value(m_attachmentUid).attachments().size(), 1);
    QVERIFY(!m_serverItems.value(m_plainUid).hasAttachments());
}

void TstRepositoryAttachmentFetch::cleanupTestCase()
{
    m_core.reset();
}

StoredAccount TstRepositoryAttachmentFetch::account(bool reachable) const
{
    StoredAccount account;
    account.email = m_provider.value(QStringLiteral("USER_1_EMAIL"));
    account.mailPassword = m_provider.value(QStringLiteral("USER_1_PASSWORD"));
    account.imapHost = m_provider.mailHost();
    account.imapPort = reachable ? m_provider.imapsPort() : m_closedPort;
    account.imapSecurity = QStringLiteral("ssl");
    return account;
}

qint64 TstRepositoryAttachmentFetch::append(const QByteArray &message)
{
    // The settings and message are captured by value, so the worker lambda holds its own copies.
    // The connection is opened, used and closed inside that one task, with a 30 s limit.
    const MailServerSettings settings = MailServerSettings::imapOf(account(true), m_provider.caFile());
    auto work = [settings, message] {
        ImapConnection connection(settings);
        connection.connect();
        const std::optional<qint64> uid = connection.append(QStringLiteral("INBOX"), message, {});
        connection.disconnect();
        return uid.value_or(0);
    };
    return TestTask::run(runMailWorker<qint64>(std::move(work)), 30000);
}

void TstRepositoryAttachmentFetch::openMessage_data()
{
    // attachmentMessage picks which message to open. cachedBody puts kStaleText into its cache
    // row, and rowMarksAttachments is the row's own attachment mark. fromServer is the expected
    // source and also decides whether the server can be reached.
    QTest::addColumn<bool>("attachmentMessage");
    QTest::addColumn<bool>("cachedBody");
    QTest::addColumn<bool>("rowMarksAttachments");
    // The item handed in: the one the server list built, or one built from a cache row whose attachment
    // mark is itemMarksAttachments (the list shows rows of the cache).
    QTest::addColumn<bool>("itemFromServerList");
    QTest::addColumn<bool>("itemMarksAttachments");
    QTest::addColumn<bool>("fromServer");

    // Every row for the attachment message expects the server, whatever the cache row or the item
    // claims. A header-only row also expects the server, since there is no body to answer with.
    QTest::newRow("attachments, header-only row") << true << false << true << false << true << true;
    QTest::newRow("attachments, header-only row not yet marked")
        << true << false << false << false << false << true;
    QTest::newRow("attachments, row with a cached body") << true << true << true << false << true << true;
    QTest::newRow("attachments, cached body, only the row marks them")
        << true << true << true << false << false << true;
    QTest::newRow("attachments, cached body, only the item lists them")
        << true << true << false << true << true << true;
    // Only a message without attachments whose body is cached is answered from the cache.
    QTest::newRow("no attachments, cached body") << false << true << false << false << false << false;
    QTest::newRow("no attachments, header-only row") << false << false << false << false << false << true;
}

void TstRepositoryAttachmentFetch::openMessage()
{
    QFETCH(bool, attachmentMessage);
    QFETCH(bool, cachedBody);
    QFETCH(bool, rowMarksAttachments);
    QFETCH(bool, itemFromServerList);
    QFETCH(bool, itemMarksAttachments);
    QFETCH(bool, fromServer);

    const qint64 uid = attachmentMessage ? m_attachmentUid : m_plainUid;
    const MailMessageItem serverItem = m_serverItems.value(uid);
    const QString accountId = account(true).email;
    const QString path = m_inbox.path();
    // The folder is emptied first, so the row written below is the only cached data for this
    // message.
    TestTask::run(m_core->localStore().clearFolder(accountId, path));
    // The row starts from the server item, then its body and attachment mark are overwritten to
    // match the data row.
    CachedMailMessage row =
        MailCacheRows::toCachedMessages(accountId, m_inbox, {serverItem}, QDateTime::currentDateTime())
            .first();
    row.bodyText = cachedBody ? std::optional<QString>(kStaleText) : std::nullopt;
    row.bodyHtml.reset();
    row.hasAttachments = rowMarksAttachments;
    TestTask::run(m_core->localStore().saveMessages({row}));
    // A copy of the row with its own attachment mark, turned into an item the way a list built
    // from cache rows would show it.
    CachedMailMessage listed = row;
    listed.hasAttachments = itemMarksAttachments;
    const MailMessageItem item = itemFromServerList ? serverItem : MailCacheRows::messageFromCache(listed);
    // Checks that the item really shows the attachment state this data row intends before it is
    // opened.
    QCOMPARE(item.hasAttachments(), itemFromServerList || itemMarksAttachments);

    // A server that cannot be reached proves that the cached answer did not touch the network.
    const MailMessageItem opened =
        TestTask::run(m_core->repository().fetchFullMessage(account(fromServer), m_inbox, item), 60000);
    const std::optional<CachedMailMessage> after =
        TestTask::run(m_core->localStore().readMessage(accountId, path, uid));
    QVERIFY(after.has_value());
    // On the cache path, both the answer and the stored row still hold the stale text.
    if (!fromServer) {
        QCOMPARE(opened.cachedBodyText(), std::optional<QString>(kStaleText));
        QCOMPARE(after->bodyText, std::optional<QString>(kStaleText));
        return;
    }
    // On the server path, the answer holds the message's real text and none of the stale cached
    // text.
    QVERIFY(opened.bodyText().contains(attachmentMessage ? QStringLiteral("The report is attached.")
                                                         : QStringLiteral("See you tomorrow at nine.")));
    QVERIFY(!opened.bodyText().contains(kStaleText));
    // The cached row was replaced whole by the downloaded message.
    QVERIFY(after->hasBody());
    QVERIFY(!after->bodyText.value_or(QString()).contains(kStaleText));
    // The stored row's attachment mark now follows the downloaded message, whatever the row said
    // before.
    QCOMPARE(after->hasAttachments, attachmentMessage);
    if (attachmentMessage) {
        // The single attachment keeps its filename from the Content-Disposition header, and its
        // data has been downloaded.
        QCOMPARE(opened.attachments().size(), 1);
        QCOMPARE(opened.attachments().first().fileName, kPdfName);
        QVERIFY(opened.attachments().first().data.has_value());
    }
}

QTEST_GUILESS_MAIN(TstRepositoryAttachmentFetch)
#include "tst_repository_attachment_fetch.moc"
