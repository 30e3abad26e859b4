// Moving 1,000 selected messages to another folder: the mail service's bulk move (one connection, the UIDs
// as one set per chunk of 500, with the check which of them are still there) against one raw UID MOVE of
// the same number of messages through bare libetpan calls, on the same Dovecot. Each run moves a fresh
// block of 1,000 for each side, in alternating order; medians over the runs. Target: within 1.5x.
#include "bench_provider.h"
#include "bench_table.h"
#include "maildir_corpus.h"

#include "foundation/localization.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <libetpan/libetpan.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr quint32 kSeed = 18;
constexpr int kBlock = 1000;

// The bare client: connect, LOGIN, SELECT INBOX, then `work`, then LOGOUT. False on any failure.
template <typename F> bool bare(const StoredAccount &account, F &&work)
{
    mailimap *imap = mailimap_new(0, nullptr);
    const QByteArray host = account.imapHost.toUtf8();
    const QByteArray user = account.email.toUtf8();
    const QByteArray password = account.mailPassword.toUtf8();
    bool ok = false;
    int code = mailimap_ssl_connect(imap, host.constData(), static_cast<uint16_t>(account.imapPort));
    if ((code == MAILIMAP_NO_ERROR_AUTHENTICATED || code == MAILIMAP_NO_ERROR_NON_AUTHENTICATED) &&
        mailimap_login(imap, user.constData(), password.constData()) == MAILIMAP_NO_ERROR &&
        mailimap_select(imap, "INBOX") == MAILIMAP_NO_ERROR) {
        ok = work(imap);
        mailimap_logout(imap);
    }
    mailimap_free(imap);
    return ok;
}

QList<qint64> allUids(const StoredAccount &account)
{
    QList<qint64> uids;
    bare(account, [&](mailimap *imap) {
        mailimap_search_key *key = mailimap_search_key_new_all();
        clist *result = nullptr;
        const int code = mailimap_uid_search(imap, nullptr, key, &result);
        mailimap_search_key_free(key);
        if (code != MAILIMAP_NO_ERROR)
            return false;
        for (clistiter *it = clist_begin(result); it; it = clist_next(it))
            uids << *static_cast<uint32_t *>(clist_content(it));
        mailimap_search_result_free(result);
        return true;
    });
    std::sort(uids.begin(), uids.end());
    return uids;
}

bool bareCreate(const StoredAccount &account, const QByteArray &path)
{
    return bare(account,
                [&](mailimap *imap) { return mailimap_create(imap, path.constData()) == MAILIMAP_NO_ERROR; });
}

// One raw UID MOVE of first:last, timed from connect to logout.
double bareMove(const StoredAccount &account, qint64 first, qint64 last, const QByteArray &target, bool *ok)
{
    QElapsedTimer clock;
    clock.start();
    *ok = bare(account, [&](mailimap *imap) {
        mailimap_set *set =
            mailimap_set_new_interval(static_cast<uint32_t>(first), static_cast<uint32_t>(last));
        const int code = mailimap_uid_move(imap, set, target.constData());
        mailimap_set_free(set);
        return code == MAILIMAP_NO_ERROR;
    });
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AppText::use(QStringLiteral("en"));
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    BenchProvider provider;
    if (!provider.start(QStringLiteral("bench")))
        return 1;
    const StoredAccount account = provider.account();
    // What the provider put in the inbox of a new user is left out: the corpus's messages come after it
    // and take the next, contiguous UIDs.
    const QList<qint64> seeded = allUids(account);
    MaildirCorpus corpus(provider.maildir(), kSeed, account.email);
    if (!corpus.write(0, 2 * runs * kBlock)) {
        std::fprintf(stderr, "%s\n", qPrintable(corpus.errorString()));
        return 1;
    }
    const QByteArray targetPath("Moved");
    if (!bareCreate(account, targetPath)) {
        std::fprintf(stderr, "could not create the target folder\n");
        return 1;
    }
    // This SELECT indexes the new files; both sides then meet the same warm server.
    QList<qint64> uids = allUids(account);
    uids.removeIf([&seeded](qint64 uid) { return seeded.contains(uid); });
    if (uids.size() != 2 * runs * kBlock) {
        std::fprintf(stderr, "the inbox holds %lld messages, not %d\n", static_cast<long long>(uids.size()),
                     2 * runs * kBlock);
        return 1;
    }

    ImapMailService service(provider.fixture().caFile());
    const MailboxLoadResult loaded = TestTask::run(service.loadInitialMailbox(account), 120000);
    Mailbox target;
    target.path = QString::fromUtf8(targetPath);
    target.name = target.path;
    const MailFolderItem targetFolder(target);

    std::vector<double> ours;
    std::vector<double> reference;
    for (int run = 0; run < runs; ++run) {
        const QList<qint64> mine = uids.mid((2 * run) * kBlock, kBlock);
        const QList<qint64> theirs = uids.mid((2 * run + 1) * kBlock, kBlock);
        auto measureOurs = [&] {
            QElapsedTimer clock;
            clock.start();
            const ImapBulkResult result =
                TestTask::run(service.moveMessages(account, loaded.inbox, mine, targetFolder), 300000);
            ours.push_back(double(clock.nsecsElapsed()) / 1e6);
            return result.done.size() == kBlock && !result.error;
        };
        auto measureBare = [&] {
            bool ok = false;
            reference.push_back(bareMove(account, theirs.first(), theirs.last(), targetPath, &ok));
            return ok;
        };
        const bool ok = run % 2 == 0 ? (measureOurs() && measureBare()) : (measureBare() && measureOurs());
        if (!ok) {
            std::fprintf(stderr, "run %d: a move failed\n", run + 1);
            return 1;
        }
        std::printf("run %d: bulk move %.1f ms, raw UID MOVE %.1f ms\n", run + 1, ours.back(),
                    reference.back());
    }
    const double oursMs = median(ours);
    const double referenceMs = median(reference);
    printTableRow(QStringLiteral("bulk: move 1,000 selected messages (ms, median of %1)").arg(runs),
                  fixed(oursMs), fixed(referenceMs), fixed(oursMs / referenceMs, 2) + QStringLiteral("x"),
                  QStringLiteral("<= 1.5x"));
    return 0;
}
