// MessageActions against the demo provider's Dovecot with a real SQLite cache: delete with undo and with its
// time run out, archive, spam and moves, read and flag shown at once and rolled back when the server
// refuses, actions on 500 selected messages as UID sets, and queued deletes finished after a restart.
#include "foundation/account/account_engine.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_core.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "mail/sync/preferences/sync_preferences_store.h"
#include "mailbox/actions/message_action_text.h"
#include "mailbox/actions/message_actions.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/session/mail_session.h"
#include "support/demo_account.h"
#include "support/demo_provider_fixture.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QStringList keysOf(const QList<UnifiedMailItem> &items)
{
    QStringList keys;
    for (const UnifiedMailItem &item : items)
        keys << item.uniqueKey();
    return keys;
}

bool containsKey(const QList<UnifiedMailItem> &items, const QString &key)
{
    return keysOf(items).contains(key);
}

} // namespace

// Each test runs against one demo IMAP server started once in initTestCase. init builds a fresh
// controller and MessageActions for every test, while the MailSession and the cache directory live
// for the whole run, so messages moved or deleted on the server by one test stay gone for the
// tests after it.
class TstMessageActions : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. The account is saved before the engine reloads so that the
    // reload finds it, and sync preferences are saved before any session is created. The folder
    // list is read straight from the server, not from the code under test.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void deleteUndoRestoresListCacheAndCount();
    void deleteExpiresToTrash();
    void deletingAgainLeavesOnlyThatMessageItsEarlierBatch();
    void moveOneMessage_data();
    void moveOneMessage();
    void readAndFlagShownAtOnce();
    void flagRolledBackWhenTheMessageIsGone();
    void markUnreadOnUnreadChangesNothing();
    void bulkActionsOnFiveHundred_data();
    void bulkActionsOnFiveHundred();
    void bulkMoveNeedsOneFolder();
    void queuedDeletesFinishAfterRestart();
    void flushCarriesOutWaitingDeletes();
    void pinAndSnoozeStayLocal();

private:
    StoredAccount account() const;
    // The default undo window of 400 ms lets scheduled deletes expire within a test's wait. Tests
    // that must undo, or must restart before the deletes run, replace m_actions with a 60 s
    // window.
    void start(std::chrono::milliseconds undo = 400ms);
    void stop();
    MailFolderItem folderOf(MailboxFlag role) const;
    int countIn(const MailFolderItem &folder) const;
    QList<UnifiedMailItem> inboxItems(int count) const;
    QSet<qint64> uidsIn(const MailFolderItem &folder, const QByteArray &flag) const;

    DemoProviderFixture m_provider;
    // Direct IMAP client on the fixture's CA file, used to read and change server state outside
    // the code under test.
    std::unique_ptr<ImapMailService> m_imap;
    QTemporaryDir m_dataDir; // the cache survives a restart of the screen
    MemorySecureStore m_secure;
    std::unique_ptr<AccountMirror> m_mirror;
    std::unique_ptr<SessionStore> m_store;
    std::unique_ptr<AccountEngine> m_accounts;
    std::unique_ptr<MailSession> m_mail;
    std::unique_ptr<MailboxController> m_controller;
    std::unique_ptr<MessageActions> m_actions;
    // Folders loaded once in initTestCase; folderOf searches this list.
    QList<MailFolderItem> m_folders;
};

void TstMessageActions::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    QVERIFY(m_dataDir.isValid());
    QVERIFY2(m_provider.start(1300), qPrintable(m_provider.errorString()));
    m_imap = std::make_unique<ImapMailService>(m_provider.caFile());
    m_mirror = std::make_unique<AccountMirror>([this] { return m_dataDir.path(); });
    m_store = std::make_unique<SessionStore>(m_secure, *m_mirror);
    m_accounts = std::make_unique<AccountEngine>(*m_store);
    TestTask::run(m_store->saveAccount(account()));
    SyncPreferencesStore preferences(m_secure);
    TestTask::run(preferences.save(SyncPreferences().copyWith(false)));
    TestTask::run(m_accounts->reload());
    m_folders = TestTask::run(m_imap->loadInitialMailbox(account()), 60000).folders;
}

void TstMessageActions::cleanupTestCase()
{
    // The controller is disposed before the session is ended, and the session is given a long
    // limit to end before it is destroyed.
    stop();
    if (m_mail)
        TestTask::run(m_mail->end(), 120000);
    m_mail.reset();
}

void TstMessageActions::init()
{
    start();
}

void TstMessageActions::cleanup()
{
    stop();
}

StoredAccount TstMessageActions::account() const
{
    return demoStoredAccount(m_provider);
}

// The MailSession is created only on the first call and then reused, so a later call builds a new
// controller and actions over the same session and cache directory, as a restart of the screen
// would. Every test reads both the visible list and the local store, so initialize must leave both
// in place.
void TstMessageActions::start(std::chrono::milliseconds undo)
{
    if (!m_mail) {
        MailSession::Settings settings;
        settings.dataDir = m_dataDir.path();
        settings.extraCaFile = m_provider.caFile();
        m_mail = std::make_unique<MailSession>(*m_accounts, m_secure, settings);
    }
    m_controller = std::make_unique<MailboxController>(*m_store, *m_mail, nullptr);
    TestTask::run(m_controller->initialize(), 120000);
    QVERIFY(!m_controller->visibleItems().isEmpty());
    QVERIFY(m_controller->localStore());
    m_actions = std::make_unique<MessageActions>(*m_controller, *m_store, *m_mail, undo);
}

void TstMessageActions::stop()
{
    // The actions object is destroyed first because it was built over the controller that is
    // disposed next.
    m_actions.reset();
    if (m_controller)
        m_controller->dispose();
    m_controller.reset();
}

// Returns the first selectable folder whose role matches. Only archive, junk and trash are
// recognised, so any other role, or no match, gives a default-constructed folder, which the tests
// reject by its path.
MailFolderItem TstMessageActions::folderOf(MailboxFlag role) const
{
    for (const MailFolderItem &folder : m_folders) {
        const bool plays = (role == MailboxFlag::archive && folder.isArchive()) ||
                           (role == MailboxFlag::junk && folder.isJunk()) ||
                           (role == MailboxFlag::trash && folder.isTrash());
        if (plays && !folder.isNoSelect())
            return folder;
    }
    return {};
}

// The message count the server reports when the folder's first page is selected, so it measures
// what reached the server and not what the local list shows.
int TstMessageActions::countIn(const MailFolderItem &folder) const
{
    return TestTask::run(m_imap->loadSelectedFolderPage(account(), folder, 1), 60000)
        .folder.mailbox()
        .messagesExists;
}

// The flag argument chooses the query: "UNSEEN" gives the folder's unread UIDs, and any other
// value gives its flagged UIDs. A message without a UID is recorded as -1.
QSet<qint64> TstMessageActions::uidsIn(const MailFolderItem &folder, const QByteArray &flag) const
{
    const QList<MailMessageItem> messages =
        flag == "UNSEEN" ? TestTask::run(m_imap->loadUnreadMessages(account(), folder), 60000)
                         : TestTask::run(m_imap->loadFlaggedMessages(account(), folder), 60000);
    QSet<qint64> uids;
    for (const MailMessageItem &message : messages)
        uids.insert(message.message().uid.value_or(-1));
    return uids;
}

// The newest `count` inbox messages as list items, read from the server's headers.
QList<UnifiedMailItem> TstMessageActions::inboxItems(int count) const
{
    const MailFolderItem inbox = *m_controller->inboxFolder(account().email);
    // The first page supplies the current UID validity that syncFolder needs.
    const FolderPageResult page = TestTask::run(m_imap->loadSelectedFolderPage(account(), inbox, 1), 60000);
    // Everything after the first UID, as a sync from a cache that holds only that one would fetch it.
    const FolderSyncResult all =
        TestTask::run(m_imap->syncFolder(account(), inbox, 1, page.folder.mailbox().uidValidity), 120000);
    QList<UnifiedMailItem> items;
    for (const MailMessageItem &message : all.messages) {
        // Stops once count items are collected. If the sync returns fewer messages, fewer items
        // come back, which bulkActionsOnFiveHundred checks.
        if (items.size() == count)
            break;
        items << UnifiedMailItem(account().email, inbox.path(), message);
    }
    return items;
}

void TstMessageActions::deleteUndoRestoresListCacheAndCount()
{
    // A 60 s window keeps the batch pending while undo is tested.
    m_actions = std::make_unique<MessageActions>(*m_controller, *m_store, *m_mail, 60s);
    const QList<UnifiedMailItem> three = m_controller->visibleItems().mid(0, 3);
    const int before = countIn(*m_controller->inboxFolder(account().email));
    const int unread = m_controller->accountUnread(account().email);
    // Only unseen messages among the three should lower the unread count. The expected value is
    // clamped at zero, as the controller's count cannot go below it.
    int unseen = 0;
    for (const UnifiedMailItem &item : three)
        unseen += item.message().isSeen() ? 0 : 1;
    QSignalSpy notices(m_actions.get(), &MessageActions::notice);
    m_actions->scheduleDelete(three + three.mid(0, 1)); // a duplicate counts once
    QCOMPARE(notices.size(), 1);
    // The notice's first argument carries the batch id that undoDelete takes later.
    const auto deleted = notices.at(0).at(0).value<MessageActionNotice>();
    QCOMPARE(deleted.kind, MessageActionNotice::Kind::deleted);
    QCOMPARE(MessageActionText::of(deleted), QStringLiteral("3 messages deleted"));
    for (const UnifiedMailItem &item : three)
        QVERIFY(!containsKey(m_controller->visibleItems(), item.uniqueKey()));
    QCOMPARE(m_controller->accountUnread(account().email), std::max(0, unread - unseen));
    SqliteMailLocalStore *store = m_controller->localStore();
    const qint64 uid = *three.first().message().message().uid;
    // The cache is updated asynchronously, so QTRY_ polls until the cached row is gone and one
    // pending operation is stored per distinct message, three in all.
    QTRY_VERIFY(!TestTask::run(store->readMessage(account().email, three.first().folderPath(), uid)));
    QTRY_COMPARE(TestTask::run(store->readPendingOperations(account().email)).size(), 3);

    // Undo must put the three back at the top in their old order, restore the unread count and the
    // cached row, and empty the queue.
    m_actions->undoDelete(deleted.batch);
    const QList<UnifiedMailItem> shown = m_controller->visibleItems();
    QCOMPARE(keysOf(shown.mid(0, 3)), keysOf(three));
    QCOMPARE(m_controller->accountUnread(account().email), unread);
    QTRY_VERIFY(TestTask::run(store->readMessage(account().email, three.first().folderPath(), uid)));
    QTRY_VERIFY(TestTask::run(store->readPendingOperations(account().email)).isEmpty());
    QCOMPARE(countIn(*m_controller->inboxFolder(account().email)), before); // nothing reached the server
}

void TstMessageActions::deleteExpiresToTrash()
{
    const MailFolderItem trash = folderOf(MailboxFlag::trash);
    QVERIFY(!trash.path().isEmpty());
    const int inTrash = countIn(trash);
    const int inInbox = countIn(*m_controller->inboxFolder(account().email));
    // With the default 400 ms window the batch runs without any undo. The second signal argument
    // is the bulk result, which must list both messages as done with no error.
    QSignalSpy done(m_actions.get(), &MessageActions::deletesCarriedOut);
    m_actions->scheduleDelete(m_controller->visibleItems().mid(0, 2));
    QVERIFY(done.wait(30000));
    const auto result = done.at(0).at(1).value<ImapBulkResult>();
    QCOMPARE(result.done.size(), 2);
    QVERIFY(!result.error);
    // Server counts confirm a move to Trash rather than a purge: Trash gains two and the inbox
    // loses two.
    QCOMPARE(countIn(trash), inTrash + 2);
    QCOMPARE(countIn(*m_controller->inboxFolder(account().email)), inInbox - 2);
    QTRY_VERIFY(TestTask::run(m_controller->localStore()->readPendingOperations(account().email)).isEmpty());
}

// Deleting a message that is already in a pending batch moves it into a new batch. Undoing the
// first batch then restores only the other two, and the moved message stays hidden until its own
// batch is undone.
void TstMessageActions::deletingAgainLeavesOnlyThatMessageItsEarlierBatch()
{
    m_actions = std::make_unique<MessageActions>(*m_controller, *m_store, *m_mail, 60s);
    const QList<UnifiedMailItem> items = m_controller->visibleItems().mid(0, 3);
    m_actions->scheduleDelete(items);
    const int first = m_actions->undoWindow().batchOf(items.at(0).uniqueKey());
    // The same message deleted again (say from the reading pane of a list that still showed it).
    m_actions->scheduleDelete({items.at(0)});
    const int second = m_actions->undoWindow().batchOf(items.at(0).uniqueKey());
    QVERIFY(second != first);
    QCOMPARE(keysOf(m_actions->undoWindow().itemsOf(first)), keysOf(items.mid(1)));
    m_actions->undoDelete(first);
    QCOMPARE(keysOf(m_controller->visibleItems().mid(0, 2)), keysOf(items.mid(1)));
    QVERIFY(!containsKey(m_controller->visibleItems(), items.at(0).uniqueKey()));
    m_actions->undoDelete(second);
    QVERIFY(containsKey(m_controller->visibleItems(), items.at(0).uniqueKey()));
    // No batch is left pending once both batches are undone.
    QCOMPARE(m_actions->undoWindow().pendingCount(), 0);
    // Nothing is left queued for a later start to carry out.
    QTRY_VERIFY(TestTask::run(m_controller->localStore()->readPendingOperations(account().email)).isEmpty());
}

// "how" picks the path taken. "swipe" uses a swipe action chosen from the role, "folder" asks for
// a folder and then moves the message there, and "pane" moves the message open in the reading
// pane. "role" is the target folder's MailboxFlag stored as an int.
void TstMessageActions::moveOneMessage_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("role");
    QTest::newRow("archive") << "swipe" << int(MailboxFlag::archive);
    QTest::newRow("spam") << "swipe" << int(MailboxFlag::junk);
    QTest::newRow("chosen folder") << "folder" << int(MailboxFlag::archive);
    QTest::newRow("reading pane trash") << "pane" << int(MailboxFlag::trash);
}

void TstMessageActions::moveOneMessage()
{
    QFETCH(QString, how);
    QFETCH(int, role);
    const MailFolderItem target = folderOf(MailboxFlag(role));
    QVERIFY(!target.path().isEmpty());
    const int inTarget = countIn(target);
    const UnifiedMailItem item = m_controller->visibleItems().first();
    QSignalSpy notices(m_actions.get(), &MessageActions::notice);
    if (how == QLatin1String("swipe")) {
        // Only junk maps to the spam swipe; every other role in these rows takes the archive
        // swipe.
        const SwipeAction action =
            MailboxFlag(role) == MailboxFlag::junk ? SwipeAction::spam : SwipeAction::archive;
        QVERIFY(TestTask::run(m_actions->perform(item, action), 60000));
    } else if (how == QLatin1String("folder")) {
        // A move swipe only asks for a folder, once; the move itself happens in moveToFolder.
        QSignalSpy asked(m_actions.get(), &MessageActions::chooseFolder);
        TestTask::run(m_actions->perform(item, SwipeAction::move), 60000);
        QCOMPARE(asked.size(), 1);
        const QList<MailFolderItem> targets = m_actions->moveTargets(item);
        // The offered targets must leave out the message's own folder and every folder that cannot
        // be selected.
        QVERIFY(std::none_of(targets.cbegin(), targets.cend(), [&](const MailFolderItem &f) {
            return f.path() == item.folderPath() || f.isNoSelect();
        }));
        TestTask::run(m_actions->moveToFolder(item, target), 60000);
    } else {
        TestTask::run(m_controller->selectMessage(item), 60000);
        TestTask::run(m_actions->moveOpenItem(MailboxFlag(role)), 60000);
        // Moving the open message also closes it.
        QVERIFY(!m_controller->openItem());
    }
    // On every path, a move of a single message shows no notice.
    QCOMPARE(notices.size(), 0);
    QVERIFY(!containsKey(m_controller->visibleItems(), item.uniqueKey()));
    QCOMPARE(countIn(target), inTarget + 1);
}

void TstMessageActions::readAndFlagShownAtOnce()
{
    const UnifiedMailItem item = m_controller->visibleItems().first();
    const bool flagged = item.message().isFlagged();
    // The task is created but not yet run, so the check right after it sees the change before the
    // server has answered.
    QCoro::Task<bool> flag = m_actions->perform(item, SwipeAction::flag);
    // Shown before the server answered.
    QCOMPARE(m_controller->visibleItems().first().message().isFlagged(), !flagged);
    QVERIFY(TestTask::run(std::move(flag), 60000));
    const MailFolderItem inbox = *m_controller->inboxFolder(account().email);
    QCOMPARE(uidsIn(inbox, "FLAGGED").contains(*item.message().message().uid), !flagged);

    // Takes the item as it is shown after the flag change, so the read toggle starts from the
    // current state.
    const UnifiedMailItem current = m_controller->visibleItems().first();
    const bool seen = current.message().isSeen();
    const int unread = m_controller->accountUnread(account().email);
    QCoro::Task<bool> read = m_actions->perform(current, SwipeAction::toggleRead);
    QCOMPARE(m_controller->visibleItems().first().message().isSeen(), !seen);
    // The unread count moves by one, and on the way down it is clamped at zero.
    QCOMPARE(m_controller->accountUnread(account().email), seen ? unread + 1 : std::max(0, unread - 1));
    QVERIFY(TestTask::run(std::move(read), 60000));
    // Once the task finishes, the message is unseen on the server exactly when it was seen before
    // the toggle.
    QCOMPARE(uidsIn(inbox, "UNSEEN").contains(*item.message().message().uid), seen);
}

void TstMessageActions::flagRolledBackWhenTheMessageIsGone()
{
    const UnifiedMailItem item = m_controller->visibleItems().first();
    // Another client moved it away: the server refuses the flag change for this folder.
    const MailFolderItem inbox = *m_controller->inboxFolder(account().email);
    // Moving the message to Archive directly over IMAP makes the later flag change fail. The
    // action must return false, keep the message in the list with its old flag, and emit one
    // failed notice that has text.
    TestTask::run(m_imap->moveToFlag(account(), inbox, item.message().message(), MailboxFlag::archive),
                  60000);
    QSignalSpy notices(m_actions.get(), &MessageActions::notice);
    const bool flagged = item.message().isFlagged();
    QVERIFY(!TestTask::run(m_actions->perform(item, SwipeAction::flag), 60000));
    const QList<UnifiedMailItem> shown = m_controller->visibleItems();
    const auto found = std::find_if(shown.cbegin(), shown.cend(), [&](const UnifiedMailItem &i) {
        return i.uniqueKey() == item.uniqueKey();
    });
    QVERIFY(found != shown.cend());
    QCOMPARE(found->message().isFlagged(), flagged);
    QCOMPARE(notices.size(), 1);
    const auto failed = notices.at(0).at(0).value<MessageActionNotice>();
    QCOMPARE(failed.kind, MessageActionNotice::Kind::failed);
    QVERIFY(!MessageActionText::of(failed).isEmpty());
}

// Marking an already unread message as unread succeeds, but it must leave both the unread count
// and the number of seen overrides unchanged.
void TstMessageActions::markUnreadOnUnreadChangesNothing()
{
    const QList<UnifiedMailItem> shown = m_controller->visibleItems();
    const auto unread = std::find_if(shown.cbegin(), shown.cend(),
                                     [](const UnifiedMailItem &i) { return !i.message().isSeen(); });
    QVERIFY(unread != shown.cend());
    const int count = m_controller->accountUnread(account().email);
    const int overrides = m_controller->marks().seenOverrideCount();
    QVERIFY(TestTask::run(m_actions->perform(*unread, SwipeAction::markUnread), 60000));
    QCOMPARE(m_controller->accountUnread(account().email), count);
    QCOMPARE(m_controller->marks().seenOverrideCount(), overrides);
}

void TstMessageActions::bulkActionsOnFiveHundred_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("mark read") << int(SwipeAction::markRead);
    QTest::newRow("archive") << int(SwipeAction::archive);
}

void TstMessageActions::bulkActionsOnFiveHundred()
{
    QFETCH(int, action);
    // The items are built from the server's headers rather than from the visible list, so the
    // inbox must hold at least 500 messages.
    const QList<UnifiedMailItem> items = inboxItems(500);
    QCOMPARE(items.size(), 500);
    const MailFolderItem inbox = *m_controller->inboxFolder(account().email);
    const int inInbox = countIn(inbox);
    QSignalSpy notices(m_actions.get(), &MessageActions::notice);
    // A single summary notice with no failures is expected for the whole set, within a limit of
    // five minutes.
    TestTask::run(m_actions->runBulk(items, SwipeAction(action)), 300000);
    QCOMPARE(notices.size(), 1);
    const auto summary = notices.at(0).at(0).value<MessageActionNotice>();
    QCOMPARE(summary.kind, MessageActionNotice::Kind::updated);
    QCOMPARE(summary.failures, 0);
    QCOMPARE(MessageActionText::of(summary), QStringLiteral("500 messages updated"));
    // Mark read is checked against the server's unseen UIDs. Archive is checked by the inbox count
    // dropping by 500 and by every item leaving the list.
    if (SwipeAction(action) == SwipeAction::markRead) {
        const QSet<qint64> unseen = uidsIn(inbox, "UNSEEN");
        for (const UnifiedMailItem &item : items)
            QVERIFY(!unseen.contains(*item.message().message().uid));
    } else {
        QCOMPARE(countIn(inbox), inInbox - 500);
        for (const UnifiedMailItem &item : items)
            QVERIFY(!containsKey(m_controller->visibleItems(), item.uniqueKey()));
    }
}

void TstMessageActions::bulkMoveNeedsOneFolder()
{
    QList<UnifiedMailItem> items = m_controller->visibleItems().mid(0, 2);
    // The third item is the first message labelled with the Archive path, so the selection spans
    // two folders. bulkMove must refuse it with one notice and move nothing out of the inbox.
    items << UnifiedMailItem(account().email, folderOf(MailboxFlag::archive).path(), items.first().message());
    QSignalSpy notices(m_actions.get(), &MessageActions::notice);
    const int inInbox = countIn(*m_controller->inboxFolder(account().email));
    TestTask::run(m_actions->bulkMove(items, folderOf(MailboxFlag::junk)), 60000);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(MessageActionText::of(notices.at(0).at(0).value<MessageActionNotice>()),
             QStringLiteral("Select messages from the same account and folder to move them."));
    QCOMPARE(countIn(*m_controller->inboxFolder(account().email)), inInbox);
}

void TstMessageActions::queuedDeletesFinishAfterRestart()
{
    m_actions = std::make_unique<MessageActions>(*m_controller, *m_store, *m_mail, 60s);
    const MailFolderItem trash = folderOf(MailboxFlag::trash);
    const int inTrash = countIn(trash);
    const QList<UnifiedMailItem> two = m_controller->visibleItems().mid(0, 2);
    m_actions->scheduleDelete(two);
    // The test waits until both deletes are stored as pending operations, since after the restart
    // the deletes can only be finished from what reached the cache.
    QTRY_COMPARE(TestTask::run(m_controller->localStore()->readPendingOperations(account().email)).size(), 2);
    // The program ends before the undo window closed and without carrying them out.
    m_actions.reset();
    m_controller->dispose();
    m_controller.reset();
    // Trash is unchanged, so nothing was sent before the teardown.
    QCOMPARE(countIn(trash), inTrash);

    start();
    // start reuses the same session and data directory. finishQueuedDeletes must move both
    // messages to Trash, empty the queue and keep them out of the list.
    TestTask::run(m_actions->finishQueuedDeletes(), 120000);
    QCOMPARE(countIn(trash), inTrash + 2);
    QVERIFY(TestTask::run(m_controller->localStore()->readPendingOperations(account().email)).isEmpty());
    for (const UnifiedMailItem &item : two)
        QVERIFY(!containsKey(m_controller->visibleItems(), item.uniqueKey()));
}

void TstMessageActions::flushCarriesOutWaitingDeletes()
{
    m_actions = std::make_unique<MessageActions>(*m_controller, *m_store, *m_mail, 60s);
    const MailFolderItem trash = folderOf(MailboxFlag::trash);
    const int inTrash = countIn(trash);
    m_actions->scheduleDelete(m_controller->visibleItems().mid(0, 1));
    // Flushing sends the waiting delete even though the 60 s window is still open. The delete must
    // still land in Trash after the actions object is destroyed, so the server count is polled for
    // up to 30 s.
    m_actions->flushPendingDeletes();
    m_actions.reset(); // the screen goes
    QTRY_COMPARE_WITH_TIMEOUT(countIn(trash), inTrash + 1, 30000);
    QTRY_VERIFY(TestTask::run(m_controller->localStore()->readPendingOperations(account().email)).isEmpty());
}

void TstMessageActions::pinAndSnoozeStayLocal()
{
    // Pinning and snoozing are checked only against the controller and the session store, not
    // against the server.
    const UnifiedMailItem item = m_controller->visibleItems().first();
    m_actions->togglePinned(item);
    QVERIFY(m_controller->pinnedKeys().contains(item.uniqueKey()));
    QTRY_VERIFY(TestTask::run(m_store->readPinnedMessageKeys()).contains(item.uniqueKey()));
    m_actions->togglePinned(item);
    QVERIFY(!m_controller->pinnedKeys().contains(item.uniqueKey()));

    QSignalSpy notices(m_actions.get(), &MessageActions::notice);
    const QDateTime wake = QDateTime::currentDateTime().addDays(1);
    m_actions->snooze(item, wake);
    QVERIFY(!containsKey(m_controller->visibleItems(), item.uniqueKey()));
    QCOMPARE(MessageActionText::of(notices.at(0).at(0).value<MessageActionNotice>()),
             QStringLiteral("Email snoozed"));
    // Compared at second precision, so differences below a second do not fail the test.
    QTRY_COMPARE(TestTask::run(m_store->readSnoozedMessages()).value(item.uniqueKey()).toSecsSinceEpoch(),
                 wake.toSecsSinceEpoch());
    // An item built from empty message fields must give an empty block address.
    QVERIFY(MessageActions::blockAddress(UnifiedMailItem(account().email, item.folderPath(),
                                                         MailMessageItem(MailMessageItem::Fields{})))
                .isEmpty());
}

QTEST_MAIN(TstMessageActions)
#include "tst_message_actions.moc"
