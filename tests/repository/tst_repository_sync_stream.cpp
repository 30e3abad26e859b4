// A folder sync handed over a chunk at a time: the hand-over itself (bounded, stoppable, finished on
// failure) and the repository's sync against a scripted server whose range spans several chunks and
// whose connection drops in the middle of it. Whole chunks already stored stay, the sync state does not
// move until the range is complete, and the next sync picks up the rest.
#include "foundation/localization.h"
#include "mail/protocol/services/folder_sync_chunks.h"
#include "mail/protocol/services/imap_mail_exception.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_core.h"
#include "mailbox/mail_error_text.h"
#include "support/run_task.h"
#include "support/scripted_imap_server.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// This is the scripted server's first line on connect. Its capability list offers plain
// authentication, which fits the "plain" security mode the clients below are given.
const QByteArray kGreeting = "* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] fake ready\r\n";
// 1199 messages, UIDs up to 1199: after a stored last UID of 1 the new range is 2:1199, three chunks.
const QByteArray kSelect = "* 1199 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 1200] ok\r\n";

// Builds one untagged FETCH answer that uses the UID as the sequence number as well. Subject and
// Message-ID are built from the number, so each row is distinct: uid 3 gives "* 3 FETCH (UID 3
// ..." with subject "Message 3".
QByteArray fetchLine(qint64 uid)
{
    const QByteArray n = QByteArray::number(uid);
    return "* " + n + " FETCH (UID " + n + " FLAGS (\\Seen) RFC822.SIZE 120 ENVELOPE (" +
           "\"Mon, 7 Dec 2026 10:00:00 +0000\" \"Message " + n +
           "\" ((\"Eva\" NIL \"eva\" \"vontari.test\")) " +
           "NIL NIL ((NIL NIL \"ana\" \"vontari.test\")) NIL NIL NIL \"<" + n + "@vontari.test>\"))\r\n";
}

// The answers are concatenated in the order given. An empty list yields an empty answer.
QByteArray fetchAnswer(std::initializer_list<qint64> uids)
{
    QByteArray answer;
    for (const qint64 uid : uids)
        answer += fetchLine(uid);
    return answer;
}

// A sync piece holding one message with the given UID, so the queue tests can check order by
// reading the first message's UID.
FolderSyncResult pieceWith(qint64 uid)
{
    FolderSyncResult piece;
    MailMessageItem::Fields fields;
    fields.message.uid = uid;
    piece.messages << MailMessageItem(fields);
    return piece;
}

} // namespace

class TstRepositorySyncStream : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppText::use(QStringLiteral("en")); }
    void chunksArriveInOrderAndEnd();
    void fullQueueHoldsTheWriterUntilTaken();
    void closingReleasesAWaitingWriter();
    void droppedSyncKeepsWholeChunksAndItsState();
    void largeRangeIsMergedInSeveralBatches();
    void failedRebuildKeepsTheCache();

private:
    // Declared in this order so that core, created over service and dataDir's path, is destroyed
    // before both of them.
    struct Client {
        QTemporaryDir dataDir;
        ImapMailService service;
        std::unique_ptr<MailCore> core;
        StoredAccount account;
        MailFolderItem inbox;
    };
    // A mail core over a fresh cache whose inbox was last synced up to UID 1 (UIDVALIDITY 7), for the
    // scripted server on `port`.
    static std::unique_ptr<Client> clientFor(quint16 port);
    static QList<qint64> cachedUids(Client &client);
};

// Builds the core synchronously over a fresh temporary directory. It then seeds a stored sync
// state, so the first `_syncFolder` call starts from that state and not from an empty cache.
std::unique_ptr<TstRepositorySyncStream::Client> TstRepositorySyncStream::clientFor(quint16 port)
{
    auto client = std::make_unique<Client>();
    client->core = TestTask::run(MailCore::create(client->service, client->dataDir.path()));
    client->account.email = QStringLiteral("eva@vontari.test");
    client->account.mailPassword = QStringLiteral("secret-pass");
    client->account.imapHost = QStringLiteral("127.0.0.1");
    client->account.imapPort = port;
    client->account.imapSecurity = QStringLiteral("plain");
    Mailbox inbox;
    inbox.path = QStringLiteral("INBOX");
    inbox.name = QStringLiteral("INBOX");
    inbox.flags = MailboxFlag::inbox;
    client->inbox = MailFolderItem(inbox);
    // lastUid 1 with UIDVALIDITY 7 matches kSelect, so a sync asks only for UIDs 2 and up. A
    // server that reports another UIDVALIDITY sends the folder down the rebuild path instead.
    MailSyncState stored;
    stored.accountId = client->account.email;
    stored.folderPath = inbox.path;
    stored.lastUid = 1;
    stored.uidValidity = 7;
    TestTask::run(client->core->localStore().saveSyncState(stored));
    return client;
}

// Reads up to 100000 rows, well above the 6,400 of the largest test, and sorts the UIDs ascending
// so comparisons do not depend on the store's row order.
QList<qint64> TstRepositorySyncStream::cachedUids(Client &client)
{
    const QList<CachedMailMessage> rows = TestTask::run(
        client.core->localStore().readMessages(client.account.email, client.inbox.path(), 100000));
    QList<qint64> uids;
    for (const CachedMailMessage &row : rows)
        uids << row.uid;
    std::sort(uids.begin(), uids.end());
    return uids;
}

// A writer thread pushes five one-message pieces into a queue with capacity 2, then finishes. The
// reader must see UIDs 1 to 5 in push order even though the writer is held back whenever two are
// waiting.
void TstRepositorySyncStream::chunksArriveInOrderAndEnd()
{
    auto chunks = std::make_shared<FolderSyncChunks>(2);
    std::thread writer([chunks] {
        for (qint64 uid = 1; uid <= 5; ++uid)
            chunks->push(pieceWith(uid));
        chunks->finish();
    });
    QList<qint64> seen;
    for (;;) {
        const std::optional<FolderSyncResult> piece = TestTask::run(chunks->next());
        // An empty optional is the end: finish was called and every piece has been taken.
        if (!piece)
            break;
        seen << *piece->messages.first().message().uid;
    }
    // Joined before comparing, so finish has returned and the final next() below cannot race it.
    writer.join();
    QCOMPARE(seen, (QList<qint64>{1, 2, 3, 4, 5}));
    // Finished and drained: it stays ended.
    QVERIFY(!TestTask::run(chunks->next()).has_value());
}

void TstRepositorySyncStream::fullQueueHoldsTheWriterUntilTaken()
{
    // With capacity 1 the first push returns at once and the second blocks until the reader takes
    // a piece.
    auto chunks = std::make_shared<FolderSyncChunks>(1);
    std::atomic<int> pushed = 0;
    std::thread writer([chunks, &pushed] {
        for (qint64 uid = 1; uid <= 2; ++uid) {
            chunks->push(pieceWith(uid));
            ++pushed;
        }
        chunks->finish();
    });
    QTRY_COMPARE(pushed.load(), 1);
    // The second push waits for room.
    QCOMPARE(pushed.load(), 1);
    // Taking piece 1 makes room, which lets the blocked second push return and pushed reach 2.
    QCOMPARE(*TestTask::run(chunks->next())->messages.first().message().uid, 1);
    QTRY_COMPARE(pushed.load(), 2);
    QCOMPARE(*TestTask::run(chunks->next())->messages.first().message().uid, 2);
    QVERIFY(!TestTask::run(chunks->next()).has_value());
    writer.join();
}

void TstRepositorySyncStream::closingReleasesAWaitingWriter()
{
    auto chunks = std::make_shared<FolderSyncChunks>(1);
    std::atomic<int> accepted = 0;
    std::atomic<int> refused = 0;
    std::thread writer([chunks, &accepted, &refused] {
        for (qint64 uid = 1; uid <= 3; ++uid)
            ++(chunks->push(pieceWith(uid)) ? accepted : refused);
    });
    // The first piece fills the queue; the second push waits until the reader closes.
    QTRY_COMPARE(accepted.load(), 1);
    // Closing releases the push that is waiting for room with false, and the third push is refused
    // as well, so it ends at one accepted and two refused.
    chunks->close();
    writer.join();
    QCOMPARE(accepted.load(), 1);
    QCOMPARE(refused.load(), 2);
    // After close, next() yields nothing, even though the accepted first piece was never taken.
    QVERIFY(!TestTask::run(chunks->next()).has_value());
}

void TstRepositorySyncStream::droppedSyncKeepsWholeChunksAndItsState()
{
    ScriptedImapServer server(kGreeting);
    // The stored last UID of 1 and 1199 EXISTS give the range 2:1199. It is fetched in chunks of
    // 500: 2:501, 502:1001 and 1002:1199.
    server.script("SELECT", kSelect);
    server.script("UID FETCH 2:501", fetchAnswer({2, 3, 4}));
    // The second chunk answers by dropping the connection, so the sync fails after one whole chunk
    // is stored.
    server.script("UID FETCH 502:1001", "DROP");
    std::unique_ptr<Client> client = clientFor(server.port());
    QVERIFY(client->dataDir.isValid());
    DefaultMailRepository &repository = client->core->repository();
    SqliteMailLocalStore &store = client->core->localStore();
    const QString address = client->account.email;
    const QString path = client->inbox.path();

    try {
        TestTask::run(repository._syncFolder(client->account, client->inbox), 30000);
        QFAIL("a sync over a dropped connection succeeded");
    } catch (const ImapMailException &e) {
        // The failure reaches the caller as an ImapMailException whose text names the folder being
        // synced.
        QVERIFY2(MailErrorText::of(e.error()).startsWith(QStringLiteral("Could not sync ") +
                                                         client->inbox.name() + QStringLiteral(": ")),
                 qPrintable(MailErrorText::of(e.error())));
    }
    QCOMPARE(cachedUids(*client), (QList<qint64>{2, 3, 4}));
    // lastUid stays 1 because the range never completed, so the next sync asks again from UID 2.
    QCOMPARE(TestTask::run(store.readSyncState(address, path))->lastUid, 1);

    // The second sync refetches 2:501 with the same three rows; the cached UIDs below show they
    // replace the stored rows rather than duplicate them.
    server.script("UID FETCH 502:1001", fetchAnswer({700}));
    server.script("UID FETCH 1002:1199", fetchAnswer({1100, 1199}));
    const QList<MailMessageItem> page =
        TestTask::run(repository._syncFolder(client->account, client->inbox), 30000);
    QCOMPARE(page.size(), 6);
    QCOMPARE(cachedUids(*client), (QList<qint64>{2, 3, 4, 700, 1100, 1199}));
    const std::optional<MailSyncState> after = TestTask::run(store.readSyncState(address, path));
    QCOMPARE(after->lastUid, 1199);
    // uidNext comes from the UIDNEXT in kSelect.
    QCOMPARE(after->uidNext, std::optional<qint64>(1200));
    // Two chunks the first time; three and the refresh window the second.
    QCOMPARE(server.commands().count("UID FETCH"), 2 + 4);
}

void TstRepositorySyncStream::largeRangeIsMergedInSeveralBatches()
{
    // 6,400 new messages: thirteen chunks, merged a few thousand rows at a time while the next are fetched.
    constexpr qint64 lastNew = 6401;
    // The new range 2:6401 splits into 500-UID chunks: twelve full ones and a last one, 6002:6401,
    // of 400, which makes thirteen.
    ScriptedImapServer server(kGreeting);
    server.script("SELECT", "* 6401 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 6402] ok\r\n");
    for (qint64 first = 2; first <= lastNew; first += 500) {
        // Clamps the final chunk to the last UID; for first = 6002 this gives 6401, not 6501.
        const qint64 last = std::min(lastNew, first + 499);
        QByteArray answer;
        for (qint64 uid = first; uid <= last; ++uid)
            answer += fetchLine(uid);
        server.script("UID FETCH " + QByteArray::number(first) + ':' + QByteArray::number(last), answer);
    }
    std::unique_ptr<Client> client = clientFor(server.port());
    QVERIFY(client->dataDir.isValid());

    const QList<MailMessageItem> page =
        TestTask::run(client->core->repository()._syncFolder(client->account, client->inbox), 60000);
    // The returned page holds 30 items while the cache holds all 6,400 new rows.
    QCOMPARE(page.size(), 30);
    const QList<qint64> uids = cachedUids(*client);
    QCOMPARE(uids.size(), lastNew - 1);
    QCOMPARE(uids.first(), 2);
    QCOMPARE(uids.last(), lastNew);
    const std::optional<MailSyncState> after =
        TestTask::run(client->core->localStore().readSyncState(client->account.email, client->inbox.path()));
    QCOMPARE(after->lastUid, lastNew);
}

void TstRepositorySyncStream::failedRebuildKeepsTheCache()
{
    // A new UIDVALIDITY: the folder is rebuilt from its newest page, and that fetch fails.
    ScriptedImapServer server(kGreeting);
    server.script("SELECT", "* 1199 EXISTS\r\n* OK [UIDVALIDITY 8] ok\r\n* OK [UIDNEXT 1200] ok\r\n");
    // The rebuild's fetch is answered by dropping the connection.
    server.script("FETCH", "DROP");
    std::unique_ptr<Client> client = clientFor(server.port());
    QVERIFY(client->dataDir.isValid());
    SqliteMailLocalStore &store = client->core->localStore();
    const QString address = client->account.email;
    const QString path = client->inbox.path();
    // A row stored before the sync, under the old UIDVALIDITY, that must survive the failed
    // rebuild.
    CachedMailMessage kept;
    kept.accountId = address;
    kept.folderPath = path;
    kept.uid = 1;
    kept.subject = QStringLiteral("Cached before the rebuild");
    kept.updatedAt = QDateTime::currentDateTime();
    TestTask::run(store.saveMessages({kept}));

    QVERIFY_THROWS_EXCEPTION(
        ImapMailException,
        TestTask::run(client->core->repository()._syncFolder(client->account, client->inbox), 30000));
    // Confirms the failure came at the fetch and not at sign-in or SELECT.
    QVERIFY(server.commands().contains("FETCH"));
    // The cached rows and the sync state stay until a new page replaces them.
    QCOMPARE(cachedUids(*client), QList<qint64>{1});
    // The stored UIDVALIDITY is still the old 7, not the 8 the server reported.
    QCOMPARE(TestTask::run(store.readSyncState(address, path))->uidValidity, std::optional<qint64>(7));
}

QTEST_GUILESS_MAIN(TstRepositorySyncStream)
#include "tst_repository_sync_stream.moc"
