// The mailbox's side of search: the local set and the search on the servers through a fake searchMail.
#include "mail_fixtures.h"
#include "mailbox/search/mailbox_search.h"
#include "mailbox/views/account_mailboxes.h"
#include "mailbox_fakes.h"
#include "support/run_task.h"

#include <QTest>
#include <stdexcept>

using namespace MailboxFakes;

class TstMailboxSearch : public QObject {
    Q_OBJECT

private slots:
    void localSetIsTheLoadedInboxes();
    void serverSearchSkipsNoSelectFoldersAndFailures();
};

void TstMailboxSearch::localSetIsTheLoadedInboxes()
{
    Accounts accounts;
    accounts.list = {account(QStringLiteral("a@x.test")), account(QStringLiteral("b@x.test"))};
    AccountMailboxes mailboxes;
    const QList<UnifiedMailItem> visible{
        UnifiedMailItem(QStringLiteral("a@x.test"), QStringLiteral("Archive"), messages(50, 1).first())};
    MailboxSearch search(accounts, mailboxes, {}, [&] { return visible; });
    // Nothing loaded: the visible list.
    QCOMPARE(search.localItems(), visible);

    mailboxes.setInboxMessages(QStringLiteral("a@x.test"), messages(1, 2));
    mailboxes.setInboxMessages(QStringLiteral("b@x.test"), messages(3, 1));
    QList<qint64> uids;
    for (const UnifiedMailItem &item : search.localItems())
        uids << item.message().message().uid.value_or(-1);
    QCOMPARE(uids, (QList<qint64>{3, 2, 1}));
}

void TstMailboxSearch::serverSearchSkipsNoSelectFoldersAndFailures()
{
    Accounts accounts;
    accounts.list = {account(QStringLiteral("a@x.test")), account(QStringLiteral("b@x.test")),
                     account(QStringLiteral("c@x.test"))};
    AccountMailboxes mailboxes;
    mailboxes.setFolders(QStringLiteral("a@x.test"), folders());
    mailboxes.setFolders(QStringLiteral("b@x.test"), folders());
    // c has no folders known: it is not asked.
    QStringList asked;
    auto searchMail = [&](StoredAccount account, QList<MailFolderItem> folders,
                          QString text) -> QCoro::Task<QList<MailSearchHit>> {
        QStringList paths;
        for (const MailFolderItem &folder : folders)
            paths << folder.path();
        asked << account.email + QStringLiteral(":") + paths.join(QLatin1Char(',')) + QStringLiteral(":") +
                     text;
        if (account.email == QStringLiteral("b@x.test"))
            throw std::runtime_error("offline");
        QList<MailSearchHit> hits;
        hits << MailSearchHit{folders.last(), messages(7, 1).first()};
        hits << MailSearchHit{folders.first(), messages(9, 1).first()};
        co_return hits;
    };
    MailboxSearch search(accounts, mailboxes, searchMail, {});
    const QList<UnifiedMailItem> found = TestTask::run(search.searchOnServers(QStringLiteral("invoice")));
    QCOMPARE(asked, (QStringList{QStringLiteral("a@x.test:INBOX,Archive:invoice"),
                                 QStringLiteral("b@x.test:INBOX,Archive:invoice")}));
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).uniqueKey(), QStringLiteral("a@x.test::INBOX::9"));
    QCOMPARE(found.at(1).uniqueKey(), QStringLiteral("a@x.test::Archive::7"));

    // The same search keeping the failure: the screen says it failed instead of "nothing found".
    const ServerSearchOutcome outcome = TestTask::run(search.searchAllServers(QStringLiteral("invoice")));
    QCOMPARE(outcome.items, found);
    QCOMPARE(outcome.failures.size(), 1);
}

QTEST_MAIN(TstMailboxSearch)
#include "tst_mailbox_search.moc"
