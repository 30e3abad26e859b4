// DefaultMailRepository over a real SQLite cache and the demo provider's Dovecot: cache-first first
// load, offline fallback, incremental sync (new and deleted messages, UIDVALIDITY change) and bodies
// that survive header-only syncs.
#include "foundation/localization.h"
#include "mail/protocol/services/imap_mail_exception.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_cache_rows.h"
#include "mail/repository/mail_core.h"
#include "mailbox/mail_error_text.h"
#include "support/demo_provider_fixture.h"
#include "support/run_task.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// A message without a uid counts as -1. The list is sorted so that comparisons ignore the order
// the messages came in, and so that last() is the highest uid.
QList<qint64> uidsOf(const QList<MailMessageItem> &items)
{
    QList<qint64> uids;
    for (const MailMessageItem &item : items)
        uids << item.message().uid.value_or(-1);
    std::sort(uids.begin(), uids.end());
    return uids;
}

// The paths are sorted for the same reason: comparing folder lists must not depend on their order.
QStringList pathsOf(const QList<MailFolderItem> &folders)
{
    QStringList paths;
    for (const MailFolderItem &folder : folders)
        paths << folder.path();
    paths.sort();
    return paths;
}

} // namespace

// The slots depend on running in their declared order. m_first is filled by the first slot, the
// SQLite cache under m_dataDir persists across slots, and m_moved is set by
// deletedMessageLeavesCache and read by newMessageArrivesWithSync. Reordering or skipping slots
// breaks the later ones.
class TstMailRepository : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstLoadFillsCacheThenAnswersFromCache();
    void offlineFirstLoadFallsBackToCache();
    void slowServerRunsIntoFirstLoadLimit();
    void fetchedBodySurvivesHeaderOnlySync();
    void deletedMessageLeavesCache();
    void newMessageArrivesWithSync();
    void uidValidityChangeRebuildsFolder();
    void firstSyncOfAFolderKeepsItsSelect();

private:
    // reachable=false points IMAP at m_closedPort, where nothing listens, so every connection
    // fails and the repository behaves as if offline. An empty email falls back to the provider's
    // account.
    StoredAccount account(bool reachable = true, const QString &email = {}) const;
    DefaultMailRepository &repository() { return m_core->repository(); }
    SqliteMailLocalStore &store() { return m_core->localStore(); }
    // Looks up the trash folder in the first load's folders and returns a default item if there is
    // none.
    MailFolderItem trash() const;

    DemoProviderFixture m_provider;
    std::unique_ptr<ImapMailService> m_service;
    QTemporaryDir m_dataDir;
    std::unique_ptr<MailCore> m_core;
    // Set once in initTestCase to a local port that was free and has since been closed.
    quint16 m_closedPort = 0;
    // The online first load. Later slots use its folders and inbox.
    MailboxLoadResult m_first;
    // The message that deletedMessageLeavesCache moved to trash, kept so newMessageArrivesWithSync
    // can move it back.
    std::optional<MailMessageItem> m_moved;
};

void TstMailRepository::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    QVERIFY(m_dataDir.isValid());
    QVERIFY2(m_provider.start(80), qPrintable(m_provider.errorString()));
    m_service = std::make_unique<ImapMailService>(m_provider.caFile());
    m_core = TestTask::run(MailCore::create(*m_service, m_dataDir.path()));
    // Listening on port 0 makes the system pick a free port. Closing the probe straight away
    // leaves a port that refuses connections.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_closedPort = probe.serverPort();
    probe.close();
}

// The cache is closed here, while the temporary directory and the provider it was built over still
// exist.
void TstMailRepository::cleanupTestCase()
{
    m_core.reset();
}

StoredAccount TstMailRepository::account(bool reachable, const QString &email) const
{
    StoredAccount account;
    account.email = email.isEmpty() ? m_provider.email() : email;
    account.mailPassword = m_provider.password();
    account.imapHost = m_provider.mailHost();
    account.imapPort = reachable ? m_provider.imapsPort() : m_closedPort;
    account.imapSecurity = QStringLiteral("ssl");
    account.smtpHost = m_provider.mailHost();
    account.smtpPort = m_provider.smtpsPort();
    account.smtpSecurity = QStringLiteral("ssl");
    return account;
}

MailFolderItem TstMailRepository::trash() const
{
    const auto it = std::find_if(m_first.folders.cbegin(), m_first.folders.cend(),
                                 [](const MailFolderItem &f) { return f.isTrash(); });
    return it == m_first.folders.cend() ? MailFolderItem() : *it;
}

void TstMailRepository::firstLoadFillsCacheThenAnswersFromCache()
{
    // Nothing is cached before the first load, so the cache-only load returns nullopt.
    QVERIFY(!TestTask::run(repository().loadCachedInitialMailbox(account())).has_value());

    // The online load may take up to 90 s. It returns one page of 30 messages and writes folders,
    // messages and sync state into the cache.
    m_first = TestTask::run(repository().loadInitialMailbox(account()), 90000);
    QVERIFY(m_first.inbox.isInbox());
    QCOMPARE(m_first.messages.size(), 30);

    const std::optional<MailboxLoadResult> cached =
        TestTask::run(repository().loadCachedInitialMailbox(account()));
    QVERIFY(cached.has_value());
    QCOMPARE(pathsOf(cached->folders), pathsOf(m_first.folders));
    QCOMPARE(cached->inbox.path(), m_first.inbox.path());
    QVERIFY(cached->inbox.isInbox());
    QCOMPARE(uidsOf(cached->messages), uidsOf(m_first.messages));
    // The cached folder list must put the inbox first, and the trash must be found among the
    // folders of the online load.
    QVERIFY(cached->folders.first().isInbox());
    QVERIFY(trash().isTrash());

    const std::optional<MailSyncState> state =
        TestTask::run(store().readSyncState(m_provider.email(), m_first.inbox.path()));
    QVERIFY(state.has_value());
    // uidsOf sorts ascending, so last() is the highest uid loaded, which the sync state must
    // record as lastUid.
    QCOMPARE(state->lastUid, uidsOf(m_first.messages).last());
    QCOMPARE(state->uidValidity, m_first.inbox.mailbox().uidValidity);
}

// With the server unreachable, loadInitialMailbox must not throw for an account it has cached. It
// must answer exactly what the cache-only load gives. A caught exception is turned into its
// readable text so the failure says why.
void TstMailRepository::offlineFirstLoadFallsBackToCache()
{
    MailboxLoadResult offline;
    try {
        offline = TestTask::run(repository().loadInitialMailbox(account(false)), 90000);
    } catch (const ImapMailException &e) {
        QFAIL(qPrintable(MailErrorText::of(e.error())));
    }
    const std::optional<MailboxLoadResult> cached =
        TestTask::run(repository().loadCachedInitialMailbox(account()));
    QVERIFY(cached.has_value());
    QCOMPARE(offline, *cached);

    // An account that was never loaded has nothing cached, so going offline throws.
    const QString stranger = QStringLiteral("never-loaded@example.invalid");
    QVERIFY_THROWS_EXCEPTION(ImapMailException,
                             TestTask::run(repository().loadInitialMailbox(account(false, stranger)), 90000));

    // A page the cache cannot fill comes from the server and is cached; offline, the cached part answers.
    const int exists = m_first.inbox.mailbox().messagesExists;
    QVERIFY2(exists > 30 && exists < 60, "the demo inbox should fill one page and part of a second");
    // Page 2 is not cached yet, so with no server there is nothing to answer with and the call
    // throws.
    QVERIFY_THROWS_EXCEPTION(
        ImapMailException,
        TestTask::run(repository().loadFolderPage(account(false), m_first.inbox, 2), 60000));
    // Online, page 2 holds the exists-30 messages past the first page. It is the last page and is
    // written into the cache.
    const MailMessagePage online =
        TestTask::run(repository().loadFolderPage(account(), m_first.inbox, 2), 60000);
    QCOMPARE(online.messages.size(), exists - 30);
    QVERIFY(!online.hasMore);
    // After the online fetch, the same page offline comes from the cache with the same uids. Page
    // 0 offline gives the full first page of 30, with more to follow.
    const MailMessagePage offlinePage =
        TestTask::run(repository().loadFolderPage(account(false), m_first.inbox, 2), 60000);
    QCOMPARE(uidsOf(offlinePage.messages), uidsOf(online.messages));
    QVERIFY(!offlinePage.hasMore);
    const MailMessagePage page1 =
        TestTask::run(repository().loadFolderPage(account(false), m_first.inbox, 0));
    QCOMPARE(page1.messages.size(), 30);
    QVERIFY(page1.hasMore);
}

// The server accepts the TCP connection but never sends anything, so only the repository's time
// limit ends the wait.
void TstMailRepository::slowServerRunsIntoFirstLoadLimit()
{
    // A server that accepts and then says nothing: the first load gives up at its limit and answers from
    // the cache.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    StoredAccount stalled = account();
    stalled.imapPort = silent.serverPort();
    // This repository shares store(), so its fallback is the cache filled by earlier slots. Its
    // 300 ms limit is far below the 60 s the test waits.
    DefaultMailRepository quick(*m_service, store(), std::chrono::milliseconds(300));
    const MailboxLoadResult result = TestTask::run(quick.loadInitialMailbox(stalled), 60000);
    const std::optional<MailboxLoadResult> cached =
        TestTask::run(repository().loadCachedInitialMailbox(account()));
    QVERIFY(cached.has_value());
    QCOMPARE(result, *cached);
}

// The loop fetches each cached inbox message in full until it finds one with no attachments and a
// non-blank body. That fetch must store the body in the cache, which hasBody() confirms.
void TstMailRepository::fetchedBodySurvivesHeaderOnlySync()
{
    const QList<MailMessageItem> cached =
        TestTask::run(repository().loadCachedFolder(account(), m_first.inbox, 0));
    QVERIFY(!cached.isEmpty());
    std::optional<MailMessageItem> opened;
    for (const MailMessageItem &item : cached) {
        const MailMessageItem full =
            TestTask::run(repository().fetchFullMessage(account(), m_first.inbox, item), 60000);
        if (!full.hasAttachments() && !full.bodyText().trimmed().isEmpty()) {
            opened = item;
            break;
        }
    }
    QVERIFY2(opened.has_value(), "no message without attachments in the demo inbox");
    const qint64 uid = *opened->message().uid;
    const std::optional<CachedMailMessage> withBody =
        TestTask::run(store().readMessage(m_provider.email(), m_first.inbox.path(), uid));
    QVERIFY(withBody && withBody->hasBody());

    // A header-only sync of the inbox rewrites its rows, but the stored body text and HTML must
    // stay as they were.
    const QList<MailMessageItem> synced =
        TestTask::run(repository()._syncFolder(account(), m_first.inbox), 60000);
    QVERIFY(!synced.isEmpty());
    const std::optional<CachedMailMessage> after =
        TestTask::run(store().readMessage(m_provider.email(), m_first.inbox.path(), uid));
    QVERIFY(after.has_value());
    QCOMPARE(after->bodyText, withBody->bodyText);
    QCOMPARE(after->bodyHtml, withBody->bodyHtml);

    // Opened again while offline: the cached body answers without the network.
    const MailMessageItem again =
        TestTask::run(repository().fetchFullMessage(account(false), m_first.inbox, *opened), 60000);
    // Offline, opening the message again returns the cached body rather than failing.
    QCOMPARE(again.cachedBodyText(), withBody->bodyText);
    QCOMPARE(again.cachedBodyHtml(), withBody->bodyHtml);
}

// The newest message by uid (a missing uid counts as 0) is moved to trash through the service
// directly, so the cache does not see the move. The next sync must notice the message is gone and
// drop it from both its result and the cache.
void TstMailRepository::deletedMessageLeavesCache()
{
    const QList<MailMessageItem> cached =
        TestTask::run(repository().loadCachedFolder(account(), m_first.inbox, 0));
    const auto newest = std::max_element(cached.cbegin(), cached.cend(), [](const auto &a, const auto &b) {
        return a.message().uid.value_or(0) < b.message().uid.value_or(0);
    });
    QVERIFY(newest != cached.cend());
    m_moved = *newest;
    const qint64 uid = *m_moved->message().uid;
    TestTask::run(m_service->moveToFolder(account(), m_first.inbox, m_moved->message(), trash()), 60000);

    const QList<MailMessageItem> synced =
        TestTask::run(repository()._syncFolder(account(), m_first.inbox), 60000);
    QVERIFY(!uidsOf(synced).contains(uid));
    QVERIFY(!TestTask::run(store().readMessage(m_provider.email(), m_first.inbox.path(), uid)).has_value());
}

// The message moved to trash in the previous slot is moved back to the inbox. The server gives it
// a new uid, so it is found by messageId and not by its old uid.
void TstMailRepository::newMessageArrivesWithSync()
{
    QVERIFY(m_moved.has_value());
    const QString messageId = m_moved->message().messageId;
    const std::optional<MailSyncState> before =
        TestTask::run(store().readSyncState(m_provider.email(), m_first.inbox.path()));
    QVERIFY(before.has_value());

    const QList<MailMessageItem> trashPage =
        TestTask::run(m_service->loadFolderPage(account(), trash(), 1), 60000);
    const auto it = std::find_if(trashPage.cbegin(), trashPage.cend(), [&](const MailMessageItem &m) {
        return m.message().messageId == messageId;
    });
    QVERIFY(it != trashPage.cend());
    TestTask::run(m_service->moveToFolder(account(), trash(), it->message(), m_first.inbox), 60000);

    const QList<MailMessageItem> synced =
        TestTask::run(repository()._syncFolder(account(), m_first.inbox), 60000);
    const auto back = std::find_if(synced.cbegin(), synced.cend(), [&](const MailMessageItem &m) {
        return m.message().messageId == messageId;
    });
    QVERIFY(back != synced.cend());
    // The new uid must be above the lastUid recorded before the move, and the sync must advance
    // lastUid to it.
    QVERIFY(*back->message().uid > before->lastUid);
    const std::optional<MailSyncState> after =
        TestTask::run(store().readSyncState(m_provider.email(), m_first.inbox.path()));
    QCOMPARE(after->lastUid, *back->message().uid);
}

// A UIDVALIDITY change is faked by storing the real value plus one, along with a row at uid 999999
// that the server does not have. The sync must see the mismatch and discard the folder's old rows,
// including the fake one.
void TstMailRepository::uidValidityChangeRebuildsFolder()
{
    const QString accountId = m_provider.email();
    const QString path = m_first.inbox.path();
    std::optional<MailSyncState> state = TestTask::run(store().readSyncState(accountId, path));
    QVERIFY(state && state->uidValidity);
    const qint64 realValidity = *state->uidValidity;
    MailSyncState changed = *state;
    changed.uidValidity = realValidity + 1;
    TestTask::run(store().saveSyncState(changed));
    CachedMailMessage stale;
    stale.accountId = accountId;
    stale.folderPath = path;
    stale.uid = 999999;
    stale.subject = QStringLiteral("from the old UIDVALIDITY");
    TestTask::run(store().saveMessages({stale}));

    const QList<MailMessageItem> synced =
        TestTask::run(repository()._syncFolder(account(), m_first.inbox), 60000);
    QVERIFY(!synced.isEmpty());
    QVERIFY(!TestTask::run(store().readMessage(accountId, path, 999999)).has_value());
    const QList<CachedMailMessage> rows = TestTask::run(store().readMessages(accountId, path, 1000));
    // After the rebuild the folder holds at most one page of 30 rows. The sync state gets back the
    // server's real UIDVALIDITY, and lastUid equals the highest uid among the rows.
    QVERIFY(rows.size() <= 30);
    qint64 highest = 0;
    for (const CachedMailMessage &row : rows)
        highest = std::max(highest, row.uid);
    const std::optional<MailSyncState> rebuilt = TestTask::run(store().readSyncState(accountId, path));
    QCOMPARE(rebuilt->uidValidity, std::optional<qint64>(realValidity));
    QCOMPARE(rebuilt->lastUid, highest);
}

void TstMailRepository::firstSyncOfAFolderKeepsItsSelect()
{
    // A folder never synced before: its state comes from the folder's SELECT, so that a later change of
    // UIDVALIDITY is noticed there too.
    const auto sent =
        std::find_if(m_first.folders.cbegin(), m_first.folders.cend(),
                     [](const MailFolderItem &f) { return f.mailbox().flags.testFlag(MailboxFlag::sent); });
    QVERIFY(sent != m_first.folders.cend());
    QVERIFY(!sent->mailbox().uidValidity); // the folder list does not know it
    QVERIFY(!TestTask::run(store().readSyncState(m_provider.email(), sent->path())));
    const QList<MailMessageItem> page = TestTask::run(repository()._syncFolder(account(), *sent), 60000);
    QVERIFY(!page.isEmpty());
    const std::optional<MailSyncState> state =
        TestTask::run(store().readSyncState(m_provider.email(), sent->path()));
    QVERIFY(state);
    QVERIFY(state->uidValidity.has_value());
    QVERIFY(state->uidNext.has_value());
    // uidNext must be above lastUid, and the stored message count must cover at least the page the
    // sync returned.
    QVERIFY(state->messageCount >= page.size());
    QVERIFY(*state->uidNext > state->lastUid);
}

QTEST_GUILESS_MAIN(TstMailRepository)
#include "tst_mail_repository.moc"
