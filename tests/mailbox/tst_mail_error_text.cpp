// MailErrorText: every kind of mail failure and every action in front of one, in both languages, and the
// run-time language switch.
#include "foundation/localization.h"
#include "mail/protocol/services/imap_mail_exception.h"
#include "mailbox/mail_error_text.h"
#include "mailbox/mailbox_failure_text.h"

#include <QTest>

Q_DECLARE_METATYPE(MailError)
Q_DECLARE_METATYPE(MailStoreException::Kind)
Q_DECLARE_METATYPE(MailboxListFailure)

namespace {

using Kind = MailError::Kind;
using Action = MailError::Action;

MailError named(Kind kind, const QString &name)
{
    return MailError::named(kind, name);
}

MailError detailed(Kind kind, const QString &detail)
{
    return MailError::of(kind, detail);
}

} // namespace

class TstMailErrorText : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { AppText::use(QStringLiteral("en")); }
    void kinds_data();
    void kinds();
    void actions_data();
    void actions();
    void actionAlreadyNamedIsKept();
    void storeKinds_data();
    void storeKinds();
    void sentCopyWarning();
    void languageSwitchAtRunTime();
    void mailboxFailures_data();
    void mailboxFailures();
};

void TstMailErrorText::kinds_data()
{
    QTest::addColumn<MailError>("error");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("albanian");

    const QString lost = QStringLiteral("FETCH: the connection was lost");
    QTest::newRow("unreachable") << detailed(Kind::unreachable,
                                             QStringLiteral("connect: the connection was refused"))
                                 << QStringLiteral("connect: the connection was refused")
                                 << QStringLiteral("connect: the connection was refused");
    QTest::newRow("tls") << detailed(Kind::tls, QStringLiteral("the TLS handshake failed"))
                         << QStringLiteral("the TLS handshake failed")
                         << QStringLiteral("the TLS handshake failed");
    QTest::newRow("untrusted certificate")
        << detailed(Kind::untrustedCertificate, QStringLiteral("wrong host name"))
        << QStringLiteral("The server certificate is not trusted (wrong host name).")
        << QStringLiteral("Certifikata e serverit nuk është e besueshme (wrong host name).");
    QTest::newRow("no STARTTLS") << MailError::of(Kind::starttlsMissing)
                                 << QStringLiteral("The server does not offer STARTTLS.")
                                 << QStringLiteral("Serveri nuk ofron STARTTLS.");
    QTest::newRow("STARTTLS refused")
        << MailError::of(Kind::starttlsRefused) << QStringLiteral("The server refused STARTTLS.")
        << QStringLiteral("Serveri refuzoi STARTTLS.");
    QTest::newRow("connection lost") << detailed(Kind::connectionLost, lost) << lost << lost;
    QTest::newRow("authentication") << detailed(
                                           Kind::authentication,
                                           QStringLiteral("LOGIN: login failed (Authentication failed.)"))
                                    << QStringLiteral("LOGIN: login failed (Authentication failed.)")
                                    << QStringLiteral("LOGIN: login failed (Authentication failed.)");
    QTest::newRow("server rejected") << detailed(Kind::serverRejected,
                                                 QStringLiteral("RCPT TO: 550 no such user"))
                                     << QStringLiteral("RCPT TO: 550 no such user")
                                     << QStringLiteral("RCPT TO: 550 no such user");
    QTest::newRow("timeout") << detailed(Kind::timeout, QStringLiteral("the server did not answer in time"))
                             << QStringLiteral("the server did not answer in time")
                             << QStringLiteral("the server did not answer in time");
    QTest::newRow("step timeout") << MailError::stepTimeout(QStringLiteral("load-inbox"), 35)
                                  << QStringLiteral("IMAP stopped at step \"load-inbox\" after 35 seconds.")
                                  << QStringLiteral("IMAP u ndal te hapi \"load-inbox\" pas 35 sekondash.");
    QTest::newRow("loading took too long")
        << MailError::tookTooLong(Action::loadAccount) << QStringLiteral("Loading the mailbox took too long.")
        << QStringLiteral("Ngarkimi i kutisë postare zgjati shumë.");
    QTest::newRow("download took too long")
        << MailError::tookTooLong(Action::download) << QStringLiteral("Downloading the email took too long.")
        << QStringLiteral("Shkarkimi i email-it zgjati shumë.");
    QTest::newRow("marking read took too long")
        << MailError::tookTooLong(Action::markRead)
        << QStringLiteral("Marking the email as read took too long.")
        << QStringLiteral("Shënimi i email-it si i lexuar zgjati shumë.");
    QTest::newRow("folder list unanswered")
        << MailError::of(Kind::folderListUnanswered)
        << QStringLiteral("The IMAP server did not respond while listing folders.")
        << QStringLiteral("Serveri IMAP nuk u përgjigj gjatë listimit të folderëve.");
    QTest::newRow("no inbox") << MailError::of(Kind::noInbox)
                              << QStringLiteral("The IMAP server did not return a usable Inbox.")
                              << QStringLiteral("Serveri IMAP nuk ktheu një Inbox të përdorshëm.");
    QTest::newRow("group folder") << named(Kind::groupFolder, QStringLiteral("Projects"))
                                  << QStringLiteral("Projects is a group folder and cannot be opened.")
                                  << QStringLiteral("Projects është folder grupues dhe nuk mund të hapet.");
    QTest::newRow("no role folder") << named(Kind::noRoleFolder, QStringLiteral("important"))
                                    << QStringLiteral("The server has no important folder.")
                                    << QStringLiteral("Serveri nuk ka folder target për important.");
    QTest::newRow("no message id") << MailError::of(Kind::noMessageId)
                                   << QStringLiteral("The email has no valid UID or sequence ID.")
                                   << QStringLiteral("Email-i nuk ka UID ose sequence ID të vlefshme.");
    QTest::newRow("message gone") << MailError::of(Kind::messageGone)
                                  << QStringLiteral("The email is no longer in the selected folder.")
                                  << QStringLiteral("Email-i nuk u gjet më në folderin e zgjedhur.");
    QTest::newRow("message not built")
        << MailError::of(Kind::messageNotBuilt) << QStringLiteral("The MIME message could not be built.")
        << QStringLiteral("Mesazhi MIME nuk mund të ndërtohej.");
    QTest::newRow("local file") << detailed(Kind::localFile,
                                            QStringLiteral("the attachment could not be read: No such file"))
                                << QStringLiteral("the attachment could not be read: No such file")
                                << QStringLiteral("the attachment could not be read: No such file");
    QTest::newRow("account incomplete")
        << MailError::of(Kind::accountIncomplete)
        << QStringLiteral("Add this account again to save its IMAP settings.")
        << QStringLiteral("Kjo llogari duhet shtuar përsëri që të ruhet konfigurimi IMAP.");
    QTest::newRow("IDLE closed") << MailError::of(Kind::idleClosed)
                                 << QStringLiteral("The IDLE connection was closed.")
                                 << QStringLiteral("Lidhja IDLE u mbyll.");
    QTest::newRow("other") << detailed(Kind::other, QStringLiteral("out of memory"))
                           << QStringLiteral("out of memory") << QStringLiteral("out of memory");
}

// Both tables: the error, its English text, its Albanian text.
void TstMailErrorText::kinds()
{
    QFETCH(MailError, error);
    QFETCH(QString, english);
    QFETCH(QString, albanian);
    AppText::use(QStringLiteral("en"));
    QCOMPARE(MailErrorText::of(error), english);
    AppText::use(QStringLiteral("sq"));
    QCOMPARE(MailErrorText::of(error), albanian);
}

void TstMailErrorText::actions_data()
{
    QTest::addColumn<MailError>("error");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("albanian");

    const QString detail = QStringLiteral("SELECT: the connection was lost");
    const MailError lost = detailed(Kind::connectionLost, detail);
    const QString suffix = QStringLiteral(": ") + detail;
    auto row = [&](const char *name, Action action, const QString &english, const QString &albanian,
                   const QString &folder = {}) {
        QTest::newRow(name) << lost.during(action, folder) << english + suffix << albanian + suffix;
    };
    row("load account", Action::loadAccount, QStringLiteral("Could not load the IMAP account"),
        QStringLiteral("Nuk u ngarkua llogaria IMAP"));
    row("load folder", Action::loadFolder, QStringLiteral("Nuk u ngarkua Arkiva"),
        QStringLiteral("Nuk u ngarkua Arkiva"), QStringLiteral("Arkiva"));
    row("load messages", Action::loadMessages, QStringLiteral("Could not load the messages"),
        QStringLiteral("Nuk u ngarkuan mesazhet"));
    row("sync", Action::sync, QStringLiteral("Could not sync INBOX"),
        QStringLiteral("Nuk u sinkronizua INBOX"), QStringLiteral("INBOX"));
    row("download", Action::download, QStringLiteral("Could not download the email content"),
        QStringLiteral("Nuk u shkarkua përmbajtja e email-it"));
    row("search", Action::search, QStringLiteral("Search failed"), QStringLiteral("Kërkimi dështoi"));
    row("add star", Action::addStar, QStringLiteral("Could not add the star"),
        QStringLiteral("Nuk u shtua ylli"));
    row("remove star", Action::removeStar, QStringLiteral("Could not remove the star"),
        QStringLiteral("Nuk u hoq ylli"));
    row("mark read", Action::markRead, QStringLiteral("Could not mark as read"),
        QStringLiteral("Nuk u shënua si i lexuar"));
    row("mark unread", Action::markUnread, QStringLiteral("Could not mark as unread"),
        QStringLiteral("Nuk u shënua si i palexuar"));
    row("save answered", Action::saveAnswered, QStringLiteral("Nuk u ruajt statusi replied"),
        QStringLiteral("Nuk u ruajt statusi replied"));
    row("save forwarded", Action::saveForwarded, QStringLiteral("Nuk u ruajt statusi forwarded"),
        QStringLiteral("Nuk u ruajt statusi forwarded"));
    row("move", Action::move, QStringLiteral("Nuk u zhvendos mesazhi"),
        QStringLiteral("Nuk u zhvendos mesazhi"));
    row("send", Action::send, QStringLiteral("Sending failed"), QStringLiteral("Dërgimi dështoi"));
    row("save draft", Action::saveDraft, QStringLiteral("The draft was not saved on the server"),
        QStringLiteral("Drafti nuk u ruajt në server"));
    // A set-up failure in front of which the first load names the connection; both parts are translated.
    QTest::newRow("connect") << MailError::of(Kind::starttlsMissing).during(Action::connect)
                             << QStringLiteral(
                                    "Could not connect to IMAP: The server does not offer STARTTLS.")
                             << QStringLiteral("Nuk u lidhëm me IMAP: Serveri nuk ofron STARTTLS.");
    QTest::newRow("folder and step") << MailError::stepTimeout(QStringLiteral("sync-select-INBOX"), 20)
                                            .during(Action::sync, QStringLiteral("INBOX"))
                                     << QStringLiteral("Could not sync INBOX: IMAP stopped at step "
                                                       "\"sync-select-INBOX\" after 20 seconds.")
                                     << QStringLiteral("Nuk u sinkronizua INBOX: IMAP u ndal te hapi "
                                                       "\"sync-select-INBOX\" pas 20 sekondash.");
}

void TstMailErrorText::actions()
{
    kinds();
}

void TstMailErrorText::actionAlreadyNamedIsKept()
{
    const MailError first =
        MailError::of(Kind::serverRejected, QStringLiteral("STORE: NO")).during(Action::markRead);
    QCOMPARE(first.during(Action::loadAccount), first);
    QCOMPARE(MailErrorText::of(first.during(Action::loadAccount)),
             QStringLiteral("Could not mark as read: STORE: NO"));
}

void TstMailErrorText::storeKinds_data()
{
    QTest::addColumn<MailStoreException::Kind>("kind");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("albanian");
    const QString openedEn = QStringLiteral("The offline mail cache could not be opened.");
    const QString openedSq = QStringLiteral("Ruajtja jashtë linje e postës nuk mund të hapej.");
    const QString usedEn = QStringLiteral("The offline mail cache could not be read or written.");
    const QString usedSq =
        QStringLiteral("Ruajtja jashtë linje e postës nuk mund të lexohej ose të shkruhej.");
    QTest::newRow("open failed") << MailStoreException::Kind::OpenFailed << openedEn << openedSq;
    QTest::newRow("unreadable") << MailStoreException::Kind::Unreadable << openedEn << openedSq;
    QTest::newRow("sql") << MailStoreException::Kind::Sql << usedEn << usedSq;
    QTest::newRow("format") << MailStoreException::Kind::Format << usedEn << usedSq;
}

void TstMailErrorText::storeKinds()
{
    QFETCH(MailStoreException::Kind, kind);
    QFETCH(QString, english);
    QFETCH(QString, albanian);
    AppText::use(QStringLiteral("en"));
    QCOMPARE(MailErrorText::of(kind), english);
    AppText::use(QStringLiteral("sq"));
    QCOMPARE(MailErrorText::of(kind), albanian);
}

void TstMailErrorText::sentCopyWarning()
{
    const MailError error =
        MailError::of(Kind::serverRejected, QStringLiteral("APPEND: NO [OVERQUOTA] Quota exceeded"));
    AppText::use(QStringLiteral("en"));
    QCOMPARE(
        MailErrorText::sentCopyWarning(error),
        QStringLiteral("The email was sent, but the copy was not saved to Sent: APPEND: NO [OVERQUOTA] Quota "
                       "exceeded"));
    AppText::use(QStringLiteral("sq"));
    QCOMPARE(MailErrorText::sentCopyWarning(error),
             QStringLiteral(
                 "Emaili u dërgua, por kopja nuk u ruajt në Sent: APPEND: NO [OVERQUOTA] Quota exceeded"));
}

void TstMailErrorText::languageSwitchAtRunTime()
{
    // The same value, kept across a language switch, reads in the language current when it is shown.
    const MailError error = MailError::of(Kind::messageGone);
    AppText::use(QStringLiteral("sq"));
    const QString albanian = MailErrorText::of(error);
    AppText::use(QStringLiteral("en"));
    const QString english = MailErrorText::of(error);
    QCOMPARE(albanian, QStringLiteral("Email-i nuk u gjet më në folderin e zgjedhur."));
    QCOMPARE(english, QStringLiteral("The email is no longer in the selected folder."));
}

QTEST_GUILESS_MAIN(TstMailErrorText)
void TstMailErrorText::mailboxFailures_data()
{
    QTest::addColumn<MailboxListFailure>("failure");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("albanian");

    QTest::newRow("no accounts") << MailboxListFailure::noAccounts()
                                 << QStringLiteral("No email accounts are registered.")
                                 << QStringLiteral("Nuk ka llogari email të regjistruara.");
    QTest::newRow("inbox") << MailboxListFailure::inbox(QStringLiteral("ana@example.test"))
                           << QStringLiteral("The Inbox for ana@example.test could not be loaded.")
                           << QStringLiteral("Nuk u ngarkua dot Inbox-i i ana@example.test.");
    QTest::newRow("folder") << MailboxListFailure::folder(QStringLiteral("Arkiva"))
                            << QStringLiteral("The Arkiva folder could not be loaded.")
                            << QStringLiteral("Folderi Arkiva nuk u ngarkua.");
    const std::exception_ptr refused =
        std::make_exception_ptr(ImapMailException(MailError::of(MailError::Kind::authentication)));
    const MailboxListFailure accounts = MailboxListFailure::ofAccounts(
        {{QStringLiteral("ana@example.test"), refused}, {QStringLiteral("ben@example.test"), refused}});
    AppText::use(QStringLiteral("en"));
    const QString english = MailErrorText::of(MailError::of(MailError::Kind::authentication));
    AppText::use(QStringLiteral("sq"));
    const QString albanian = MailErrorText::of(MailError::of(MailError::Kind::authentication));
    AppText::use(QStringLiteral("en"));
    QTest::newRow("accounts, one line each")
        << accounts
        << QStringLiteral("ana@example.test: ") + english + QStringLiteral("\nben@example.test: ") + english
        << QStringLiteral("ana@example.test: ") + albanian + QStringLiteral("\nben@example.test: ") +
               albanian;
}

void TstMailErrorText::mailboxFailures()
{
    QFETCH(MailboxListFailure, failure);
    QFETCH(QString, english);
    QFETCH(QString, albanian);
    // One failure value, its words chosen again after each switch of language.
    QCOMPARE(MailboxFailureText::of(failure), english);
    AppText::use(QStringLiteral("sq"));
    QCOMPARE(MailboxFailureText::of(failure), albanian);
    AppText::use(QStringLiteral("en"));
    QCOMPARE(MailboxFailureText::of(failure), english);
}

#include "tst_mail_error_text.moc"
