#include "mailbox/mailbox_failure_text.h"

#include "foundation/localization.h"
#include "mailbox/error_text.h"

#include <QStringList>

QString MailboxFailureText::of(const MailboxListFailure &failure)
{
    switch (failure.kind) {
    case MailboxListFailure::Kind::noAccounts:
        return AppText::tr(QStringLiteral("No email accounts are registered."),
                           QStringLiteral("Nuk ka llogari email të regjistruara."));
    case MailboxListFailure::Kind::inboxNotLoaded:
        return AppText::tr(
            QStringLiteral("The Inbox for ") + failure.address + QStringLiteral(" could not be loaded."),
            QStringLiteral("Nuk u ngarkua dot Inbox-i i ") + failure.address + QStringLiteral("."));
    case MailboxListFailure::Kind::folderNotLoaded:
        return AppText::tr(
            QStringLiteral("The ") + failure.folderName + QStringLiteral(" folder could not be loaded."),
            QStringLiteral("Folderi ") + failure.folderName + QStringLiteral(" nuk u ngarkua."));
    case MailboxListFailure::Kind::accountsFailed: {
        QStringList lines;
        for (const MailboxListFailure::Account &account : failure.accounts)
            lines << account.address + QStringLiteral(": ") + errorTextOf(account.failure);
        return lines.join(QLatin1Char('\n'));
    }
    }
    return {};
}

QString MailboxFailureText::of(const MailboxNotice &notice)
{
    switch (notice.kind) {
    case MailboxNotice::Kind::messageUnresolved:
        return AppText::tr(
            QStringLiteral(
                "The account or folder for this email could not be resolved. Refresh the mailbox and "
                "try again."),
            QStringLiteral("Llogaria ose folderi i këtij email-i nuk u gjet. Rifresko mailbox-in dhe provo "
                           "përsëri."));
    case MailboxNotice::Kind::downloadFailed:
        return AppText::tr(QStringLiteral("The full email could not be downloaded: "),
                           QStringLiteral("Email-i i plotë nuk u shkarkua dot: ")) +
               errorTextOf(notice.failure);
    case MailboxNotice::Kind::actionFailed:
        return errorTextOf(notice.failure);
    case MailboxNotice::Kind::olderPagesFailed:
        return AppText::tr(QStringLiteral("Older messages could not be loaded."),
                           QStringLiteral("Mesazhet më të vjetra nuk u ngarkuan."));
    }
    return {};
}
