// MailboxController against the demo provider's Dovecot with a real SQLite cache: All Inboxes from the
// cache then the server with two accounts, paging, stale results, offline behaviour, opening a message,
// background sync results and the account-level actions.
#include "foundation/account/account_engine.h"
#include "foundation/desktop/desktop_bridge.h"
#include "foundation/desktop/desktop_channel.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_core.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mail/sync/preferences/sync_preferences_store.h"
#include "mail/sync/realtime/imap_idle_manager.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/mailbox_failure_text.h"
#include "mailbox/mailbox_keys.h"
#include "mailbox/session/mail_session.h"
#include "support/demo_account.h"
#include "support/demo_provider_fixture.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

// Gathers the distinct account keys of the items, so tests can check which accounts appear in a
// list without caring about order or how many rows each has; an empty list gives an empty set.
QSet<QString> accountsOf(const QList<UnifiedMailItem> &items)
{
    QSet<QString> accounts;
    for (const UnifiedMailItem &item : items)
        accounts.insert(item.accountKey());
    return accounts;
}

// Unlike accountsOf this keeps list order and duplicates, so tests can compare the exact sequence
// (the first key after a sync result) or count distinct keys through a QSet.
QStringList keysOf(const QList<UnifiedMailItem> &items)
{
    QStringList keys;
    for (const UnifiedMailItem &item : items)
        keys << item.uniqueKey();
    return keys;
}

// Records what reaches the notification, compose and signature seams.
class RecordingSink : public MailNotificationSink, public ComposeHooks, public SignatureHooks {
public:
    // Keeps the opener handed over at start; the seams test only checks that one was given.
    void start(OpenMessage open) override { opener = std::move(open); }
    // Appends rather than replaces, so every notification shown across several sync results stays
    // countable.
    void show(const QList<StoredMailNotification> &notifications) override { shown += notifications; }
    void dismiss(const QStringList &keys) override { dismissed += keys; }
    // Each badge update is kept in order; tests compare only the last one with the controller's
    // total unread.
    void updateBadge(int totalUnread) override { badges << totalUnread; }
    // The compose log records the order of seam calls: after initialize the test expects the
    // signatures entry before the scheduled send, and after dispose the stop entry last.
    void configureSignatureSync() override { compose << QStringLiteral("signatures"); }
    void resumed() override { compose << QStringLiteral("signatures on resume"); }
    void startScheduledSend() override { compose << QStringLiteral("scheduled send"); }
    void stop() override { compose << QStringLiteral("stop"); }

    OpenMessage opener;
    QList<StoredMailNotification> shown;
    QStringList dismissed;
    QList<int> badges;
    QStringList compose;
};

// The host's end of the desktop channel: records the methods called.
class HostChannel : public DesktopChannel {
public:
    // Records only the method name, drops the argument and always answers success, so the
    // controller carries on as if the host had acted; the test expects exactly one showWindow
    // call.
    DesktopChannelReply call(const QString &method, const QVariant &) override
    {
        calls << method;
        return DesktopChannelReply::success();
    }
    QStringList calls;
};

} // namespace

// One signed-in user: a secure store, the account mirror, the session store with the given accounts, the
// account engine and, once a controller is made, the mail session over one data folder.
struct UserSession {
    // Member order is construction order: the mirror's lambda reads home through this, the store
    // needs secure and mirror, and the engine needs the store, so moving a member above what it
    // uses would hand it an unbuilt object.
    QTemporaryDir home;
    MemorySecureStore secure;
    AccountMirror mirror{[this] { return home.path(); }};
    SessionStore store{secure, mirror};
    AccountEngine accounts{store};
    // Created on the first makeController call of a test and declared last, so it is destroyed
    // before the engine and stores it was built over.
    std::unique_ptr<MailSession> mail;

    // Ends the mail session (its work under way finishes first), then lets it go.
    void end()
    {
        // Nothing to end when the test never made a controller.
        if (mail)
            TestTask::run(mail->end(), 120000);
        // Reset only after end returned, so the session object outlives its own end task.
        mail.reset();
    }
};

// QtTest runs the private slots in declared order; several of them read the cache that
// allInboxesFromNetworkWithTwoAccounts writes into m_cacheDir, so that slot must stay ahead of the
// others that use the shared folder.
class TstMailboxController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void allInboxesFromNetworkWithTwoAccounts();
    void allInboxesFromCacheWhenOffline();
    void noCacheAndFailuresShowErrorLines();
    void inboxPagesAndOlderPages();
    void folderSwitchDropsStaleResult();
    void allInboxesLeftDuringTheCacheAsksNoServer();
    void virtualViews();
    void selectMessageDownloadsAndMarksSeen();
    void backgroundSyncResultUpdatesAllInboxes();
    void openByKeyAndServerSearch();
    void seamsReceiveNotificationsAndComposeCalls();
    void refreshWhileRefreshingDoesNothing();
    void accountsChangedForgetsRemovedAccount();
    void logoutAllSignsOutAndClearsCache();

private:
    // With reachable false the account keeps its credentials but points its IMAP port at
    // m_closedPort, so every server request fails while the cache still answers.
    StoredAccount first(bool reachable = true) const;
    StoredAccount second(bool reachable = true) const;
    StoredAccount account(const QString &email, const QString &password, bool reachable) const;
    std::unique_ptr<MailboxController> makeController(const QList<StoredAccount> &accounts,
                                                      const QString &dataDir, bool backgroundSync = false);
    // Asks the server directly through m_imap, so the answer does not depend on the controller's
    // cache or its in-memory flags.
    QSet<qint64> unreadUidsOnServer(const StoredAccount &account);

    DemoProviderFixture m_provider;
    // An IMAP client of the test's own that trusts the provider's CA; it sets up and checks server
    // state independently of the controller under test.
    std::unique_ptr<ImapMailService> m_imap;
    QTemporaryDir m_cacheDir; // shared by the tests that build on the first load's cache
    // Zero until initTestCase has found a port.
    quint16 m_closedPort = 0;
    std::unique_ptr<UserSession> m_session;
    // The clock every controller reads through the lambda in makeController; virtualViews moves it
    // forward to make a snooze fall due without waiting.
    QDateTime m_now;
};

void TstMailboxController::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    QVERIFY(m_cacheDir.isValid());
    // A provider that fails to start aborts the whole test case and reports the fixture's error
    // text.
    QVERIFY2(m_provider.start(80), qPrintable(m_provider.errorString()));
    m_imap = std::make_unique<ImapMailService>(m_provider.caFile());
    // Binds an ephemeral localhost port and closes it again, leaving a port number that has no
    // listener straight afterwards; accounts made with reachable false connect there and fail.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_closedPort = probe.serverPort();
    probe.close();
}

void TstMailboxController::cleanupTestCase()
{
    // Ends the last test's session while the event loop its end task runs on is still available.
    if (m_session)
        m_session->end();
    m_session.reset();
}

void TstMailboxController::init()
{
    // The previous test's session ends here rather than in a cleanup slot; its end waits for
    // repository work under way before the next test builds fresh records.
    if (m_session)
        m_session->end();
    // Clears the static remembered accounts of SessionStore so the new store starts with no
    // accounts from an earlier test.
    SessionStore::forgetRememberedAccounts();
    m_session = std::make_unique<UserSession>();
    // Each test starts its clock at the real current time.
    m_now = QDateTime::currentDateTime();
}

StoredAccount TstMailboxController::account(const QString &email, const QString &password,
                                            bool reachable) const
{
    // Only imapPort differs between the reachable and unreachable forms, so both carry the same
    // identity and email.
    StoredAccount account = demoStoredAccount(m_provider, email, password);
    if (!reachable)
        account.imapPort = m_closedPort;
    return account;
}

StoredAccount TstMailboxController::first(bool reachable) const
{
    return account(m_provider.email(), m_provider.password(), reachable);
}

StoredAccount TstMailboxController::second(bool reachable) const
{
    return account(m_provider.secondEmail(), m_provider.secondPassword(), reachable);
}

std::unique_ptr<MailboxController> TstMailboxController::makeController(const QList<StoredAccount> &accounts,
                                                                        const QString &dataDir,
                                                                        bool backgroundSync)
{
    // Accounts are saved to the store, then the sync preference, then the engine reloads, so the
    // session sees the accounts and the background flag together.
    for (const StoredAccount &a : accounts)
        TestTask::run(m_session->store.saveAccount(a));
    SyncPreferencesStore preferences(m_session->secure);
    // The background sync flag is written before the reload so that a scheduler is or is not
    // created when the controller starts its services.
    TestTask::run(preferences.save(SyncPreferences().copyWith(backgroundSync)));
    TestTask::run(m_session->accounts.reload());
    // A second call within one test reuses the first session: its dataDir argument is then ignored
    // and accounts already saved stay, which virtualViews relies on when it passes an empty list.
    if (!m_session->mail) {
        MailSession::Settings settings;
        settings.dataDir = dataDir;
        settings.extraCaFile = m_provider.caFile();
        m_session->mail = std::make_unique<MailSession>(m_session->accounts, m_session->secure, settings);
    }
    // The clock lambda reads m_now through this at each call, so moving m_now after the controller
    // exists still reaches it.
    return std::make_unique<MailboxController>(m_session->store, *m_session->mail, nullptr,
                                               [this] { return m_now; });
}

QSet<qint64> TstMailboxController::unreadUidsOnServer(const StoredAccount &account)
{
    // The initial load is needed only for its inbox folder, which loadUnreadMessages takes as its
    // argument.
    const MailboxLoadResult loaded = TestTask::run(m_imap->loadInitialMailbox(account), 60000);
    QSet<qint64> uids;
    // A message without a UID is recorded as -1, so it never matches a real UID in the tests'
    // contains checks.
    for (const MailMessageItem &m : TestTask::run(m_imap->loadUnreadMessages(account, loaded.inbox), 60000))
        uids.insert(m.message().uid.value_or(-1));
    return uids;
}

void TstMailboxController::allInboxesFromNetworkWithTwoAccounts()
{
    // Runs first and fills m_cacheDir from the server; later tests open the same folder as a ready
    // cache.
    auto controller = makeController({first(), second()}, m_cacheDir.path());
    TestTask::run(controller->initialize(), 120000);
    QVERIFY(controller->mailCore());
    QCOMPARE(controller->view(), MailboxView::allInboxes);
    QVERIFY(!controller->loading());
    QVERIFY(!controller->failure().has_value());
    const QList<UnifiedMailItem> items = controller->visibleItems();
    QCOMPARE(accountsOf(items), (QSet<QString>{first().identity(), second().identity()}));
    const int secondCount = controller->inboxMessages(second().email).size();
    // The second inbox is smaller than a page while the first fills one, which the test takes as a
    // page of 30.
    QVERIFY(secondCount > 0 && secondCount < 30);
    QCOMPARE(controller->inboxMessages(first().email).size(), 30);
    // All Inboxes merges the first page of each inbox: with 12 messages in the second inbox, 30 +
    // 12 = 42 rows.
    QCOMPARE(items.size(), 30 + secondCount);
    QVERIFY(controller->hasMore()); // the first inbox holds more than one page
    // The merged list is newest first across accounts; equal times are allowed in either order.
    for (int i = 1; i < items.size(); ++i)
        QVERIFY(items.at(i - 1).sortTime() >= items.at(i).sortTime());
    QCOMPARE(controller->selectedAccount()->email, first().email);
    // The total counts every account's unread, so it is at least the first account's share.
    QVERIFY(controller->totalUnread() >= controller->accountUnread(first().email));
    QVERIFY(!controller->backgroundSync()); // switched off in the preferences
    QVERIFY(controller->realtimeCoordinator());
    QVERIFY(controller->idleManager());
    QTRY_VERIFY_WITH_TIMEOUT(controller->idleManager()->isConnected(first().identity()), 30000);
    // After dispose the controller can still be queried, and its IDLE manager reports itself
    // disposed.
    controller->dispose();
    QVERIFY(controller->idleManager()->isDisposed());
}

void TstMailboxController::allInboxesFromCacheWhenOffline()
{
    // The cache of the previous test; both servers unreachable now.
    auto controller = makeController({first(false), second(false)}, m_cacheDir.path());
    QList<int> shownSizes;
    // Records the list size at every change; the first entry is what the cache phase showed before
    // any network attempt ended.
    connect(controller.get(), &MailboxController::visibleItemsChanged, this,
            [&] { shownSizes << controller->visibleItems().size(); });
    TestTask::run(controller->initialize(), 120000);
    QVERIFY(!shownSizes.isEmpty());
    const int cached =
        controller->inboxMessages(first().email).size() + controller->inboxMessages(second().email).size();
    // Over 30 because the first inbox's cached page alone holds 30 and the second inbox adds its
    // own rows.
    QVERIFY(cached > 30);
    QCOMPARE(shownSizes.first(), cached); // the cache phase filled the list before the network answered
    QCOMPARE(controller->visibleItems().size(), cached);
    // An offline start that can show cached mail reports no failure.
    QVERIFY(!controller->failure().has_value());
    QVERIFY(!controller->loading());
}

void TstMailboxController::noCacheAndFailuresShowErrorLines()
{
    QTemporaryDir empty;
    // A fresh empty folder: no cache and no reachable server, so nothing can be shown.
    auto controller = makeController({first(false), second(false)}, empty.path());
    TestTask::run(controller->initialize(), 120000);
    QVERIFY(controller->visibleItems().isEmpty());
    QVERIFY(!controller->loading());
    QVERIFY(controller->failure().has_value());
    QCOMPARE(controller->failure()->kind, MailboxListFailure::Kind::accountsFailed);
    // The failure text has one line per failed account in account order, each starting with the
    // email and a colon.
    const QStringList lines = MailboxFailureText::of(*controller->failure()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith(first().email + QStringLiteral(": ")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith(second().email + QStringLiteral(": ")), qPrintable(lines.at(1)));
    // Something must follow the "email: " prefix, so the line carries a reason and not just the
    // address.
    QVERIFY(lines.at(0).size() > first().email.size() + 2);

    // One account's inbox with nothing to show: its own error text.
    TestTask::run(controller->openAccountInbox(second().email), 120000);
    QCOMPARE(controller->view(), MailboxView::accountInbox);
    // A single account's inbox view reports its own sentence instead of the per-account lines.
    QCOMPARE(controller->failure() ? MailboxFailureText::of(*controller->failure()) : QString(),
             QStringLiteral("The Inbox for ") + second().email + QStringLiteral(" could not be loaded."));
}

void TstMailboxController::inboxPagesAndOlderPages()
{
    auto controller = makeController({first(), second()}, m_cacheDir.path());
    TestTask::run(controller->initialize(), 120000);
    const std::optional<MailFolderItem> inbox = controller->inboxFolder(first().email);
    QVERIFY(inbox.has_value());
    const int exists = inbox->mailbox().messagesExists;
    // Between 30 and 60 messages means page 2 is both partial and the last one, which the counts
    // below rely on.
    QVERIFY2(exists > 30 && exists < 60, "the demo inbox should fill one page and part of a second");

    // All Inboxes: scrolling near the end fetches the next page of the inbox that has more.
    const int before = controller->visibleItems().size();
    QSignalSpy scrolled(controller.get(), &MailboxController::scrollTo);
    // Offset 1200 is saved under the All Inboxes view key, and the test expects this scroll to
    // start fetching the next page of the inbox that has more.
    controller->handleScroll(1200, 500);
    QCOMPARE(controller->savedOffset(QStringLiteral("unified::inbox")), 1200.0);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->loadingOlder() && controller->visibleItems().size() > before,
                             60000);
    // Only the first inbox had more, so the list grows by its remainder: with 45 messages, 45 - 30
    // = 15 rows.
    QCOMPARE(controller->visibleItems().size(), before + exists - 30);
    QVERIFY(!controller->hasMore());
    QCOMPARE(controller->inboxMessages(first().email).size(), exists);

    // One account's inbox: a page of 30 has more; the older page completes it.
    TestTask::run(controller->openAccountInbox(first().email), 120000);
    QCOMPARE(controller->visibleItems().size(), 30);
    QVERIFY(controller->hasMore());
    // The page counter is kept per mailbox key: 2 after the first page, 3 after the older page.
    const QString key = MailboxKeys::mailboxKey(first().email, inbox->path());
    QCOMPARE(controller->nextPage(key), 2);
    TestTask::run(controller->loadOlderMessages(), 60000);
    QCOMPARE(controller->visibleItems().size(), exists);
    QVERIFY(!controller->hasMore());
    QCOMPARE(controller->nextPage(key), 3);
    const QStringList pageKeys = keysOf(controller->visibleItems());
    // A set of keys as large as the inbox proves the two pages did not overlap.
    QCOMPARE(QSet<QString>(pageKeys.cbegin(), pageKeys.cend()).size(), exists);

    // The small inbox has no older page.
    TestTask::run(controller->openAccountInbox(second().email), 120000);
    QVERIFY(controller->visibleItems().size() < 30);
    QVERIFY(!controller->hasMore());
    // Back in All Inboxes the remembered offset is restored.
    TestTask::run(controller->loadAllInboxes(), 120000);
    // Returning to All Inboxes emits scrollTo with the offset saved by handleScroll earlier.
    QCOMPARE(scrolled.last().first().toDouble(), 1200.0);
}

void TstMailboxController::folderSwitchDropsStaleResult()
{
    auto controller = makeController({first(), second()}, m_cacheDir.path());
    TestTask::run(controller->initialize(), 120000);
    const QList<MailFolderItem> folders = controller->foldersByAccount(first().email);
    // Asks the server folder by folder and stops at the first selectable non-inbox folder whose
    // first page is not empty.
    const auto other = std::find_if(folders.cbegin(), folders.cend(), [&](const MailFolderItem &f) {
        return !f.isInbox() && !f.isNoSelect() &&
               !TestTask::run(m_imap->loadFolderPage(first(), f, 1), 60000).isEmpty();
    });
    QVERIFY2(other != folders.cend(), "a folder besides the inbox with messages");

    // Not awaited: openFolder switches the view at once, before its load has finished.
    QCoro::Task<void> folderLoad = controller->openFolder(first().email, other->path());
    QCOMPARE(controller->view(), MailboxView::folder);
    // The folder load is still in flight when All Inboxes is loaded; its late result must change
    // neither the view nor the rows.
    TestTask::run(controller->loadAllInboxes(), 120000);
    TestTask::run(std::move(folderLoad), 120000);
    QCOMPARE(controller->view(), MailboxView::allInboxes);
    QVERIFY(!controller->selectedFolder().has_value());
    for (const UnifiedMailItem &item : controller->visibleItems())
        QVERIFY2(item.folderPath() != other->path(), qPrintable(item.uniqueKey()));
    QVERIFY(!controller->loading());

    // The folder on its own shows its messages.
    TestTask::run(controller->openFolder(first().email, other->path()), 120000);
    QCOMPARE(controller->view(), MailboxView::folder);
    QVERIFY(!controller->visibleItems().isEmpty());
    for (const UnifiedMailItem &item : controller->visibleItems())
        QCOMPARE(item.folderPath(), other->path());
}

void TstMailboxController::allInboxesLeftDuringTheCacheAsksNoServer()
{
    // A cache of its own: loads of earlier tests' controllers may still be writing to the shared one.
    QTemporaryDir cacheDir;
    auto controller = makeController({first(), second()}, cacheDir.path());
    TestTask::run(controller->initialize(), 120000);
    SqliteMailLocalStore &store = controller->mailCore()->localStore();
    const QList<MailMessageItem> loaded = controller->inboxMessages(first().email);
    QVERIFY(!loaded.isEmpty());
    const qint64 uid = *loaded.first().message().uid;
    const QString inbox = controller->inboxFolder(first().email)->path();
    // Reads the row straight from SQLite, bypassing the controller's in-memory list.
    const auto cached = [&] {
        return TestTask::run(store.readMessage(first().email, inbox, uid)).has_value();
    };

    // A row missing from the cache comes back with the server's page when the view stays.
    TestTask::run(store.deleteMessage(first().email, inbox, uid));
    TestTask::run(controller->loadAllInboxes(), 120000);
    QVERIFY(cached());

    // Left for the Pinned view as soon as All Inboxes shows (the cache read may answer before the event
    // loop runs again): the servers are not asked, so the row stays missing.
    TestTask::run(store.deleteMessage(first().email, inbox, uid));
    std::optional<QCoro::Task<void>> pinned;
    // Switches to Pinned at the first state change that shows All Inboxes; the pinned check keeps
    // it to one switch.
    const QMetaObject::Connection leave =
        connect(controller.get(), &MailboxController::stateChanged, this, [&] {
            if (!pinned && controller->view() == MailboxView::allInboxes)
                pinned.emplace(controller->showPinnedMessages());
        });
    TestTask::run(controller->loadAllInboxes(), 120000);
    // Disconnected before the pinned task runs, so later state changes start no second switch.
    disconnect(leave);
    QVERIFY(pinned);
    TestTask::run(std::move(*pinned), 60000);
    QCOMPARE(controller->view(), MailboxView::pinned);
    // The row is still missing, so no server page for All Inboxes was written after the view was
    // left.
    QVERIFY(!cached());
}

void TstMailboxController::virtualViews()
{
    auto controller = makeController({first(), second()}, m_cacheDir.path());
    // Points into all, a local copy that survives the controller being replaced below, so it stays
    // valid.
    const UnifiedMailItem *pinned = nullptr;
    TestTask::run(controller->initialize(), 120000);
    const QList<UnifiedMailItem> all = controller->visibleItems();
    QVERIFY(all.size() > 3);

    TestTask::run(controller->showUnreadMessages(), 120000);
    QCOMPARE(controller->view(), MailboxView::unread);
    QCOMPARE(controller->viewKey(), QStringLiteral("virtual::unread"));
    // The Unread view across all accounts has no selected account.
    QVERIFY(!controller->selectedAccount().has_value());
    for (const UnifiedMailItem &item : controller->visibleItems())
        QVERIFY(!item.message().isSeen());
    QVERIFY(!controller->hasMore());

    // One account's Unread view is another view than all accounts': a message open in one closes.
    const auto seen = std::find_if(all.cbegin(), all.cend(),
                                   [](const UnifiedMailItem &item) { return item.message().isSeen(); });
    QVERIFY(seen != all.cend());
    // Any message will do here; opening it only sets up an open item that the next view must
    // close.
    TestTask::run(controller->selectMessage(*seen), 60000);
    QVERIFY(controller->openItem().has_value());
    TestTask::run(controller->showUnreadMessages(second().email), 120000);
    QCOMPARE(controller->unreadViewAccount().value_or(QString()), second().email);
    QVERIFY(!controller->openItem().has_value());
    for (const UnifiedMailItem &item : controller->visibleItems())
        QCOMPARE(item.accountKey(), second().identity());

    TestTask::run(controller->showStarredMessages(), 120000);
    QCOMPARE(controller->viewKey(), QStringLiteral("virtual::starred"));
    for (const UnifiedMailItem &item : controller->visibleItems())
        QVERIFY(item.message().isFlagged());

    // Pinned and snoozed are local: saved keys come back at the next start.
    pinned = &all.at(1);
    TestTask::run(m_session->store.savePinnedMessageKeys({pinned->uniqueKey()}));
    QMap<QString, QDateTime> snoozes;
    // One snooze wakes an hour after m_now, the other fell due a minute before it.
    snoozes.insert(all.at(2).uniqueKey(), m_now.addSecs(3600));
    snoozes.insert(all.at(3).uniqueKey(), m_now.addSecs(-60)); // already due
    TestTask::run(m_session->store.saveSnoozedMessages(snoozes));
    // A new controller over the same session and data folder; the empty list saves no accounts but
    // keeps those already stored.
    controller = makeController({}, m_cacheDir.path());
    TestTask::run(controller->initialize(), 120000);
    // Two snoozes were saved and the due one is released at start, leaving 1, both in memory and
    // in the store.
    QTRY_COMPARE(controller->snoozedUntil().size(), 1); // the due one was released at start
    QCOMPARE(TestTask::run(m_session->store.readSnoozedMessages()).size(), 1);
    // A snoozed message is left out of the display list but is still among the visible items.
    QVERIFY(!keysOf(controller->displayItems()).contains(all.at(2).uniqueKey()));
    QVERIFY(keysOf(controller->visibleItems()).contains(all.at(2).uniqueKey()));
    TestTask::run(controller->showPinnedMessages());
    QCOMPARE(keysOf(controller->visibleItems()), QStringList{pinned->uniqueKey()});
    TestTask::run(controller->showSnoozedMessages());
    QCOMPARE(keysOf(controller->displayItems()), QStringList{all.at(2).uniqueKey()});
    // At the wake time it returns to All Inboxes.
    m_now = m_now.addSecs(3601);
    TestTask::run(controller->releaseExpiredSnoozes());
    // The view still shows Snoozed, which is now empty.
    QVERIFY(controller->visibleItems().isEmpty());
    TestTask::run(controller->loadAllInboxes(), 120000);
    QVERIFY(keysOf(controller->displayItems()).contains(all.at(2).uniqueKey()));
}

void TstMailboxController::selectMessageDownloadsAndMarksSeen()
{
    auto controller = makeController({first(), second()}, m_cacheDir.path());
    TestTask::run(controller->initialize(), 120000);
    const QList<UnifiedMailItem> items = controller->visibleItems();
    const auto target = std::find_if(items.cbegin(), items.cend(), [](const UnifiedMailItem &item) {
        // Needs a UID to mark it on the server and no attachments so it can stand in as a
        // header-only row.
        return item.message().message().uid.has_value() && !item.message().hasAttachments();
    });
    QVERIFY(target != items.cend());
    const StoredAccount owner = target->accountKey() == first().identity() ? first() : second();
    const MailFolderItem inbox = *controller->inboxFolder(owner.email);
    // Make it unread on the server and in the item.
    TestTask::run(m_imap->markUnseen(owner, inbox, target->message().message()), 60000);
    const qint64 uid = *target->message().message().uid;
    QVERIFY(unreadUidsOnServer(owner).contains(uid));
    // The row as a header-only cache entry would give it: no body, no parts.
    MailMessageItem::Fields headers = target->message().fields();
    headers.message.parts.clear();
    headers.message.hasBody = false;
    headers.cachedBodyText.reset();
    headers.cachedBodyHtml.reset();
    headers.isSeen = false;
    const UnifiedMailItem unread = target->withMessage(MailMessageItem(headers));
    QVERIFY(MailboxController::_messageBodyNeedsHydration(unread.message()));
    const int unreadBefore = controller->accountUnread(owner.email);

    QSignalSpy openChanged(controller.get(), &MailboxController::openItemChanged);
    // Not awaited: the open item and opening key are set at once, before the download.
    QCoro::Task<void> opening = controller->selectMessage(unread);
    QCOMPARE(controller->openItem()->uniqueKey(), unread.uniqueKey());
    QCOMPARE(controller->openingKey().value_or(QString()), unread.uniqueKey());
    TestTask::run(std::move(opening), 60000);
    QVERIFY(!controller->openingKey().has_value());
    QVERIFY(controller->openItem().has_value());
    const MailMessageItem opened = controller->openItem()->message();
    QVERIFY(!MailboxController::_messageBodyNeedsHydration(opened));
    QVERIFY(opened.isSeen());
    // std::max guards the case where the count was already 0, so the expected value never goes
    // negative.
    QCOMPARE(controller->accountUnread(owner.email), std::max(0, unreadBefore - 1));
    const QList<UnifiedMailItem> now = controller->visibleItems();
    const auto row = std::find_if(now.cbegin(), now.cend(), [&](const UnifiedMailItem &i) {
        return i.uniqueKey() == unread.uniqueKey();
    });
    QVERIFY(row != now.cend());
    QVERIFY(row->message().isSeen());
    QVERIFY(!MailboxController::_messageBodyNeedsHydration(row->message()));
    // The server's flag may change after the open returned, so it is polled for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!unreadUidsOnServer(owner).contains(uid), 30000);

    // A second open during a download takes the pane and keeps it when the first download ends.
    QList<UnifiedMailItem> headerOnly;
    // Takes two other rows that have UIDs and no attachments, stripped to headers in the same way.
    for (const UnifiedMailItem &item : controller->visibleItems()) {
        if (item.uniqueKey() == unread.uniqueKey() || !item.message().message().uid ||
            item.message().hasAttachments())
            continue;
        MailMessageItem::Fields fields = item.message().fields();
        fields.message.parts.clear();
        fields.message.hasBody = false;
        fields.cachedBodyText.reset();
        fields.cachedBodyHtml.reset();
        // Marked seen so these opens change no flag on the server.
        fields.isSeen = true;
        headerOnly << item.withMessage(MailMessageItem(fields));
        if (headerOnly.size() == 2)
            break;
    }
    QCOMPARE(headerOnly.size(), 2);
    // Both opens start before either finishes; the later selection takes the pane at once.
    QCoro::Task<void> firstOpen = controller->selectMessage(headerOnly.at(0));
    QCoro::Task<void> secondOpen = controller->selectMessage(headerOnly.at(1));
    QCOMPARE(controller->openItem()->uniqueKey(), headerOnly.at(1).uniqueKey());
    TestTask::run(std::move(firstOpen), 60000);
    TestTask::run(std::move(secondOpen), 60000);
    // The first download ending later does not take the pane back.
    QCOMPARE(controller->openItem()->uniqueKey(), headerOnly.at(1).uniqueKey());
    QVERIFY(!MailboxController::_messageBodyNeedsHydration(controller->openItem()->message()));
    QVERIFY(!controller->openingKey().has_value());

    // An item whose folder is unknown cannot be opened.
    QSignalSpy notices(controller.get(), &MailboxController::notice);
    // A folder path the account does not have, so the item cannot be resolved.
    const UnifiedMailItem stray(owner.email, QStringLiteral("No/Such/Folder"), unread.message());
    TestTask::run(controller->selectMessage(stray));
    QCOMPARE(notices.size(), 1);
    QCOMPARE(
        MailboxFailureText::of(notices.first().first().value<MailboxNotice>()),
        QStringLiteral("The account or folder for this email could not be resolved. Refresh the mailbox and "
                       "try again."));
    QVERIFY(!controller->openingKey().has_value());
}

void TstMailboxController::backgroundSyncResultUpdatesAllInboxes()
{
    auto controller = makeController({first(), second()}, m_cacheDir.path(), true);
    // Saved before initialize, so the blocked list is in the store when the controller starts.
    TestTask::run(m_session->store.saveBlockedSenders({QStringLiteral("blocked@spam.test")}));
    TestTask::run(controller->initialize(), 120000);
    QVERIFY(controller->backgroundSync());
    QTRY_VERIFY_WITH_TIMEOUT(!controller->backgroundSync()->isRunning(), 60000);

    // A hand-made result: one new message and one from a blocked sender.
    BackgroundSyncResult result;
    result.account = second();
    result.folders = controller->foldersByAccount(second().email);
    result.inbox = *controller->inboxFolder(second().email);
    result.messages = controller->inboxMessages(second().email);
    MailMessageItem::Fields fresh;
    fresh.message.uid = 900001;
    fresh.subject = QStringLiteral("Fresh news");
    fresh.senderEmail = QStringLiteral("friend@example.test");
    // Received a day ahead, so the new message sorts first in All Inboxes.
    fresh.receivedAt = QDateTime::currentDateTime().addDays(1);
    result.messages.prepend(MailMessageItem(fresh));
    MailMessageItem::Fields blocked = fresh;
    blocked.message.uid = 900002;
    // Spaces and capitals differ from the saved entry; the test expects the sender blocked all the
    // same.
    blocked.senderEmail = QStringLiteral(" Blocked@Spam.test ");
    result.messages.prepend(MailMessageItem(blocked));
    const int unreadBefore = controller->accountUnread(second().email);
    TestTask::run(controller->applyBackgroundSyncResult(result));

    const QStringList keys = keysOf(controller->visibleItems());
    // Row keys take the form identity::folder path::UID.
    const QString freshKey =
        second().identity() + QStringLiteral("::") + result.inbox.path() + QStringLiteral("::900001");
    QCOMPARE(keys.first(), freshKey);
    QVERIFY(!keys.contains(second().identity() + QStringLiteral("::") + result.inbox.path() +
                           QStringLiteral("::900002")));
    QCOMPARE(controller->accountUnread(second().email), unreadBefore + 1);
    QCOMPARE(controller->mailNotifications().size(), 1);
    // The notification's key names the inbox as inbox, not by its folder path.
    QCOMPARE(controller->mailNotifications().first().messageKey,
             second().identity() + QStringLiteral("::inbox::900001"));
    // The store write is awaited by polling, since it can finish after applyBackgroundSyncResult
    // returned.
    QTRY_COMPARE(TestTask::run(m_session->store.readMailNotifications()).size(), 1);
    // The same result again notifies nothing new.
    TestTask::run(controller->applyBackgroundSyncResult(result));
    QCOMPARE(controller->mailNotifications().size(), 1);

    // A real cycle: a message leaves the second inbox on the server; the next sync takes it off the list.
    const UnifiedMailItem leaving =
        *std::find_if(controller->visibleItems().cbegin(), controller->visibleItems().cend(),
                      [&](const UnifiedMailItem &i) {
                          // The uid below 900000 leaves out the two hand-made rows.
                          return i.accountKey() == second().identity() && i.message().message().uid < 900000;
                      });
    const QList<MailFolderItem> folders = controller->foldersByAccount(second().email);
    const MailFolderItem trash =
        *std::find_if(folders.cbegin(), folders.cend(), [](const MailFolderItem &f) { return f.isTrash(); });
    // Moved on the server only; the controller learns of it through the real sync below.
    TestTask::run(m_imap->moveToFolder(second(), result.inbox, leaving.message().message(), trash), 60000);
    // The real cycle replaces the second inbox with the server's state, so the hand-made row goes
    // as well.
    TestTask::run(controller->backgroundSync()->syncNow(), 120000);
    QVERIFY(!keysOf(controller->visibleItems()).contains(leaving.uniqueKey()));
    QVERIFY(!keysOf(controller->visibleItems()).contains(freshKey));
    // Moves the first message on Trash's first page back into the second inbox, so the inbox has
    // its count again for the tests after this one.
    TestTask::run(m_imap->moveToFolder(
                      second(), trash,
                      TestTask::run(m_imap->loadFolderPage(second(), trash, 1), 60000).first().message(),
                      result.inbox),
                  60000);
}

void TstMailboxController::openByKeyAndServerSearch()
{
    auto controller = makeController({first(), second()}, m_cacheDir.path());
    TestTask::run(controller->initialize(), 120000);
    const QList<MailMessageItem> loaded = controller->inboxMessages(second().email);
    QVERIFY(!loaded.isEmpty());
    const MailMessageItem wanted = loaded.last();
    // Uses the upper-cased email in the key; the test expects the lookup to find the account all
    // the same.
    const QString key =
        second().email.toUpper() + QStringLiteral("::inbox::") + QString::number(*wanted.message().uid);
    QSignalSpy inboxOpened(controller.get(), &MailboxController::accountInboxOpened);
    // A notification's message comes to the front: the host is asked to show its window and the screen's
    // window is shown.
    HostChannel host;
    // The bridge sends to the recording channel and is detached right after the call, before the
    // stack object goes.
    DesktopBridge::attach(&host);
    QWindow window;
    // The controller needs a window to bring forward; the test checks that it becomes visible.
    controller->setAppWindow(&window);
    TestTask::run(controller->openMessageByKey(key), 60000);
    DesktopBridge::attach(nullptr);
    QCOMPARE(host.calls, QStringList{QStringLiteral("showWindow")});
    QVERIFY(window.isVisible());
    QCOMPARE(controller->view(), MailboxView::accountInbox);
    QCOMPARE(controller->selectedAccount()->identity(), second().identity());
    // The screen expands that account's sidebar tile, as when the inbox is opened from the sidebar.
    QCOMPARE(inboxOpened.count(), 1);
    QCOMPARE(inboxOpened.first().first().toString(), second().email);
    QVERIFY(controller->openItem().has_value());
    QCOMPARE(controller->openItem()->message().message().uid, wanted.message().uid);

    // A push without a message key opens the account's inbox only.
    TestTask::run(controller->loadAllInboxes(), 120000);
    // With an empty message key only the account's inbox opens and no message is open.
    TestTask::run(controller->openFromPush(QString(), first().email), 60000);
    QCOMPARE(controller->view(), MailboxView::accountInbox);
    QCOMPARE(controller->selectedAccount()->identity(), first().identity());
    QVERIFY(!controller->openItem().has_value());

    // Local search set and server search.
    QCOMPARE(controller->localSearchItems().size(), controller->inboxMessages(first().email).size() +
                                                        controller->inboxMessages(second().email).size());
    // value(0) gives an empty string when the subject has no word, which the next check catches.
    const QString word = wanted.subject().split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    QVERIFY(!word.isEmpty());
    const QList<UnifiedMailItem> found = TestTask::run(controller->searchOnServers(word), 120000);
    QVERIFY(!found.isEmpty());
    QVERIFY(std::any_of(found.cbegin(), found.cend(), [&](const UnifiedMailItem &i) {
        return i.accountKey() == second().identity() && i.message().message().uid == wanted.message().uid;
    }));
}

void TstMailboxController::seamsReceiveNotificationsAndComposeCalls()
{
    auto controller = makeController({first(), second()}, m_cacheDir.path());
    RecordingSink sink;
    // The seams are set before initialize, so the start-up calls already reach the sink.
    controller->setNotificationSink(&sink);
    controller->setComposeHooks(&sink);
    controller->setSignatureHooks(&sink);
    TestTask::run(controller->initialize(), 120000);
    // Initialize configures the signatures before it starts the scheduled send.
    QCOMPARE(sink.compose, (QStringList{QStringLiteral("signatures"), QStringLiteral("scheduled send")}));
    QVERIFY(sink.opener);
    QVERIFY(!sink.badges.isEmpty());
    QCOMPARE(sink.badges.last(), controller->totalUnread());

    // New mail in a sync result is shown; a message read meanwhile has its notification dismissed.
    BackgroundSyncResult result;
    result.account = second();
    result.folders = controller->foldersByAccount(second().email);
    result.inbox = *controller->inboxFolder(second().email);
    result.messages = controller->inboxMessages(second().email);
    MailMessageItem::Fields fresh;
    fresh.message.uid = 900101;
    fresh.subject = QStringLiteral("Seam news");
    fresh.senderEmail = QStringLiteral("friend@example.test");
    fresh.receivedAt = QDateTime::currentDateTime().addDays(1);
    result.messages.prepend(MailMessageItem(fresh));
    // A message already read (so the cache copy stays as it is), else the oldest.
    const auto seen = std::find_if(result.messages.cbegin(), result.messages.cend(),
                                   [](const MailMessageItem &m) { return m.isSeen(); });
    // A message already seen is used so its cache copy stays as it is; with none, the oldest is
    // used.
    const MailMessageItem read = seen != result.messages.cend() ? *seen : result.messages.last();
    // Remembering the message as seen makes the next sync result dismiss its notification.
    controller->rememberSeen(second().email, result.inbox.path(), read, true);
    TestTask::run(controller->applyBackgroundSyncResult(result));
    QCOMPARE(sink.shown.size(), 1);
    QCOMPARE(sink.shown.first().messageKey, second().identity() + QStringLiteral("::inbox::900101"));
    QVERIFY(sink.dismissed.contains(second().identity() + QStringLiteral("::inbox::") +
                                    QString::number(*read.message().uid)));
    QCOMPARE(sink.badges.last(), controller->totalUnread());

    // A return to the foreground pulls the signatures again.
    controller->setForeground(false);
    controller->setForeground(true);
    QCOMPARE(sink.compose.last(), QStringLiteral("signatures on resume"));

    controller->dispose();
    QCOMPARE(sink.compose.last(), QStringLiteral("stop"));
}

void TstMailboxController::refreshWhileRefreshingDoesNothing()
{
    auto controller = makeController({first(), second()}, m_cacheDir.path());
    TestTask::run(controller->initialize(), 120000);
    const int generation = controller->loadGeneration();
    // Not awaited, so the refreshing flag can be checked while the refresh runs.
    QCoro::Task<void> running = controller->refresh();
    QVERIFY(controller->refreshing());
    TestTask::run(controller->refresh()); // returns at once
    TestTask::run(std::move(running), 120000);
    QVERIFY(!controller->refreshing());
    // Only one load generation was added, so the second refresh started no load.
    QCOMPARE(controller->loadGeneration(), generation + 1);
}

void TstMailboxController::accountsChangedForgetsRemovedAccount()
{
    auto controller = makeController({first(), second()}, m_cacheDir.path());
    TestTask::run(controller->initialize(), 120000);
    TestTask::run(controller->openAccountInbox(second().email), 120000);
    // Removed from the store directly; the controller learns of it only through
    // reloadAccountsAfterSettings.
    TestTask::run(m_session->store.removeAccount(second().email));
    QSignalSpy loggedOut(controller.get(), &MailboxController::loggedOut);
    TestTask::run(controller->reloadAccountsAfterSettings(), 120000);
    QCOMPARE(controller->accounts().size(), 1);
    QCOMPARE(controller->selectedAccount()->email, first().email);
    QCOMPARE(accountsOf(controller->visibleItems()), QSet<QString>{first().identity()});
    QVERIFY(controller->foldersByAccount(second().email).isEmpty());
    // The removed account's cache is cleared after the reload has returned, so it is polled.
    QTRY_VERIFY_WITH_TIMEOUT(
        !TestTask::run(controller->mailCore()->repository().loadCachedInitialMailbox(second())).has_value(),
        20000);
    // One account remains, so there is no logout yet.
    QCOMPARE(loggedOut.size(), 0);

    // The last account removed: back to sign-in.
    TestTask::run(m_session->store.removeAccount(first().email));
    TestTask::run(controller->reloadAccountsAfterSettings(), 120000);
    QCOMPARE(loggedOut.size(), 1);
}

void TstMailboxController::logoutAllSignsOutAndClearsCache()
{
    // A data folder of its own, so clearing the cache here leaves the shared one alone.
    QTemporaryDir dataDir;
    auto controller = makeController({first(), second()}, dataDir.path());
    TestTask::run(controller->initialize(), 120000);
    QVERIFY(
        TestTask::run(controller->mailCore()->repository().loadCachedInitialMailbox(first())).has_value());
    QSignalSpy loggedOut(controller.get(), &MailboxController::loggedOut);
    TestTask::run(controller->logoutAll(), 60000);
    QCOMPARE(loggedOut.size(), 1);
    QVERIFY(TestTask::run(m_session->store.readAccounts()).isEmpty());
    // The cache for the first account is gone, while the mail core is still there to ask.
    QVERIFY(
        !TestTask::run(controller->mailCore()->repository().loadCachedInitialMailbox(first())).has_value());
}

// QTEST_MAIN builds the application and runs the slots in declared order, which the shared cache
// relies on.
QTEST_MAIN(TstMailboxController)
#include "tst_mailbox_controller.moc"
