/*
 * Seeds a data folder the way a signed-in client would leave it, then checks that the cache
 * database file exists. seed builds a bench account and hands it to the session store. It then
 * saves the built-in remote settings through the remote config cache. Last, it opens the SQLite
 * mail store, initializes it, writes the four folders and writes the corpus messages in batches.
 * TestTask::run waits for each asynchronous call before the next starts, so the steps run strictly
 * in that order. Any exception thrown along the way becomes a false return, with its text in
 * error.
 */
#include "start_data.h"

#include "foundation/account/stored_account.h"
#include "foundation/admin/remote_config_cache.h"
#include "foundation/keychain_secure_store.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "store_corpus.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <exception>
#include <numeric>
#include <vector>

namespace {

// Messages per saveMessages call in seed: 12001 messages would go in as three calls, the last
// holding 2001.
constexpr int kBatch = 5000;

// IMAP and SMTP both point at loopback on the same settings.serverPort, so one local server
// answers both. The token expires thirty days after the current UTC time.
StoredAccount benchAccount(const StartData::Settings &settings)
{
    StoredAccount account;
    account.email = settings.email;
    account.accessToken = QStringLiteral("bench-session-token");
    account.expiresAt = QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODateWithMs);
    account.serverName = QStringLiteral("Bench");
    account.serverType = QStringLiteral("imap");
    account.imapHost = QStringLiteral("127.0.0.1");
    account.imapPort = settings.serverPort;
    account.imapSecurity = QStringLiteral("ssl");
    account.mailPassword = QStringLiteral("bench-mailbox-password");
    account.smtpHost = QStringLiteral("127.0.0.1");
    account.smtpPort = settings.serverPort;
    account.smtpSecurity = QStringLiteral("ssl");
    account.platform = QStringLiteral("linux");
    account.deviceName = QStringLiteral("Linux Desktop");
    account.lastLoginAt = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    return account;
}

// Only INBOX counts messages, with a tenth of them unread by integer division (100000 gives 10000,
// 9 gives 0). The three other folders are empty.
QList<CachedMailFolder> benchFolders(const QString &email, int messages)
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto folder = [&](const QString &path, const QString &use, qint64 count) {
        CachedMailFolder f;
        f.accountId = email;
        f.path = path;
        // Only INBOX gets a display name that differs from its path.
        f.displayName = path == QLatin1String("INBOX") ? QStringLiteral("Inbox") : path;
        f.specialUse = use;
        f.messageCount = count;
        f.unreadCount = count / 10;
        f.updatedAt = now;
        return f;
    };
    return {folder(QStringLiteral("INBOX"), QStringLiteral("inbox"), messages),
            folder(QStringLiteral("Sent"), QStringLiteral("sent"), 0),
            folder(QStringLiteral("Drafts"), QStringLiteral("drafts"), 0),
            folder(QStringLiteral("Trash"), QStringLiteral("trash"), 0)};
}

// The corpus with every message in INBOX and the newest ones given the cached bodies.
QList<CachedMailMessage> benchMessages(const StartData::Settings &settings)
{
    StoreCorpus::Settings corpus;
    corpus.messages = settings.messages;
    corpus.accountId = settings.email;
    // The corpus spreads rows over several folders; moving every row to INBOX makes them match the
    // counts benchFolders reports.
    QList<CachedMailMessage> messages = StoreCorpus::generate(corpus);
    for (CachedMailMessage &m : messages)
        m.folderPath = QStringLiteral("INBOX");

    // The page order of the cache: received time (else update time) descending, then UID descending.
    std::vector<qsizetype> order(messages.size());
    // Indexes into messages are sorted instead of the messages themselves, so the list keeps its
    // generated order.
    std::iota(order.begin(), order.end(), 0);
    const auto sortTime = [&](qsizetype i) {
        const CachedMailMessage &m = messages[i];
        return m.receivedAt ? *m.receivedAt : m.updatedAt;
    };
    const auto newer = [&](qsizetype a, qsizetype b) {
        const QDateTime ta = sortTime(a), tb = sortTime(b);
        // Equal times fall back to the UID. For example, two messages at the same second with UIDs
        // 7 and 9 put 9 first.
        return ta != tb ? ta > tb : messages[a].uid > messages[b].uid;
    };
    // Clamped so a body list longer than the corpus can't index past the end. With 3 bodies and
    // 100000 messages, only the top 3 positions are sorted.
    const qsizetype withBodies = std::min<qsizetype>(settings.bodies.size(), messages.size());
    // partial_sort orders only the first withBodies positions, which is enough to find the newest
    // messages without sorting the whole corpus.
    std::partial_sort(order.begin(), order.begin() + withBodies, order.end(), newer);
    for (qsizetype n = 0; n < withBodies; ++n) {
        CachedMailMessage &m = messages[order[n]];
        // bodies[0] lands on the newest message and bodies[1] on the next, matching the
        // newest-first order of Settings::bodies.
        const StartData::Body &body = settings.bodies[n];
        // A plain-text body clears any HTML the corpus generated. An HTML body takes the message
        // preview as its text part.
        if (body.html.isEmpty()) {
            m.bodyHtml.reset();
            m.bodyText = body.text;
        } else {
            m.bodyHtml = body.html;
            m.bodyText = m.preview;
        }
        m.hasAttachments = false;
    }
    return messages;
}

} // namespace

QString StartData::databasePath(const QString &dataDir)
{
    // Fixed location of the store's database under dataDir; seed checks that this file exists
    // after writing.
    return dataDir + QStringLiteral("/mail_core/vontari_mail_v2.sqlite");
}

QStringList StartData::readHtmlDocuments(const QString &folder)
{
    QStringList documents;
    const QDir dir(folder);
    // Takes only regular files matching *.html, in name order. A file that fails to open is
    // skipped, so the list can be shorter than the number of matches.
    for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            documents << QString::fromUtf8(file.readAll());
    }
    return documents;
}

bool StartData::seed(const Settings &settings, QString *error)
{
    try {
        KeychainSecureStore secure;
        const QString dataDir = settings.dataDir;
        // dataDir is captured by value, so the mirror's folder callable holds its own copy of the
        // path.
        AccountMirror mirror([dataDir] { return dataDir; });
        SessionStore sessions(secure, mirror);
        // TestTask::run waits for the returned task, so the account is written before anything
        // else is seeded.
        TestTask::run(sessions.saveAccount(benchAccount(settings)));
        // The remote settings an earlier start fetched, kept as the client keeps them.
        RemoteConfigCache remoteSettings(secure);
        TestTask::run(remoteSettings.save(RemoteAppSettings::builtInDefaults()));

        SqliteMailLocalStore store(settings.dataDir);
        // Awaited before saveFolders and saveMessages, which then run on the initialized store.
        TestTask::run(store.initialize());
        TestTask::run(store.saveFolders(benchFolders(settings.email, settings.messages)));
        const QList<CachedMailMessage> messages = benchMessages(settings);
        // mid clamps at the list end, so the last batch carries the remainder; an empty message
        // list makes no save calls.
        for (qsizetype at = 0; at < messages.size(); at += kBatch)
            TestTask::run(store.saveMessages(messages.mid(at, kBatch)));
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    // A run that throws nothing but leaves no file at databasePath still fails, and error names
    // the expected path.
    if (!QFile::exists(databasePath(settings.dataDir))) {
        if (error)
            *error = QStringLiteral("the cache database was not written at %1")
                         .arg(databasePath(settings.dataDir));
        return false;
    }
    return true;
}
