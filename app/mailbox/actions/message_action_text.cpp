/*
 * Turns a MessageActionNotice into the text shown to the user and supplies the fixed texts of the
 * undo button and the move and block dialogs. Each text is written in two languages and
 * AppText::tr picks one. of() builds the summary from the notice's kind and counts, then, for
 * every kind but failed, adds the run's first error in parentheses when there is one.
 */
#include "mailbox/actions/message_action_text.h"

#include "foundation/localization.h"
#include "mailbox/error_text.h"
#include "mailbox/mail_error_text.h"

namespace {

// Keeps both versions of each text side by side at the place where it is used.
QString tr(const QString &english, const QString &albanian)
{
    return AppText::tr(english, albanian);
}

QString number(int n)
{
    return QString::number(n);
}

} // namespace

namespace {

// Declared ahead so that of() can come first.
QString summaryText(const MessageActionNotice &notice);

} // namespace

QString MessageActionText::of(const MessageActionNotice &notice)
{
    // Example: updated with count 3, failures 1 and an error gives the counts text followed by the
    // error text in parentheses; a failed notice never gets this suffix, since its summary already
    // is the error.
    const QString text = summaryText(notice);
    // A bulk run that failed part-way says why after its counts.
    if (notice.kind != MessageActionNotice::Kind::failed && notice.error)
        return text + QStringLiteral(" (") + MailErrorText::of(*notice.error) + QStringLiteral(")");
    return text;
}

namespace {

QString summaryText(const MessageActionNotice &notice)
{
    using Kind = MessageActionNotice::Kind;
    switch (notice.kind) {
    case Kind::failed:
        // A MailError takes precedence over an exception pointer; with neither, the text is empty.
        if (notice.error)
            return MailErrorText::of(*notice.error);
        return notice.failure ? errorTextOf(notice.failure) : QString();
    case Kind::deleted:
        // The plural wording is used for every count, 1 included.
        return tr(number(notice.count) + QStringLiteral(" messages deleted"),
                  number(notice.count) + QStringLiteral(" mesazhe u fshinë"));
    case Kind::updated:
        // Example: count 3 with failures 0 gives the plain form, "3 messages updated"; with
        // failures 1 it gives the form that names both counts.
        if (notice.failures > 0) {
            return tr(number(notice.count) + QStringLiteral(" updated, ") + number(notice.failures) +
                          QStringLiteral(" failed"),
                      number(notice.count) + QStringLiteral(" u përditësuan, ") + number(notice.failures) +
                          QStringLiteral(" dështuan"));
        }
        return tr(number(notice.count) + QStringLiteral(" messages updated"),
                  number(notice.count) + QStringLiteral(" mesazhe u përditësuan"));
    case Kind::moved:
        return tr(number(notice.count) + QStringLiteral(" messages moved"),
                  number(notice.count) + QStringLiteral(" mesazhe u zhvendosën"));
    case Kind::notMoved:
        // Reads `failures`, not `count`, since notMoved carries the messages that failed.
        return tr(number(notice.failures) + QStringLiteral(" messages could not be moved"),
                  number(notice.failures) + QStringLiteral(" mesazhe nuk u zhvendosën"));
    case Kind::sameFolderNeeded:
        return tr(QStringLiteral("Select messages from the same account and folder to move them."),
                  QStringLiteral("Zgjidh mesazhe nga e njëjta llogari dhe folder për t’i zhvendosur."));
    case Kind::snoozed:
        return tr(QStringLiteral("Email snoozed"), QStringLiteral("Email-i u shty"));
    }
    // Reached only with a value outside the enum.
    return {};
}

} // namespace

QString MessageActionText::undo()
{
    return tr(QStringLiteral("UNDO"), QStringLiteral("ANULO"));
}

QString MessageActionText::moveDialogTitle()
{
    return tr(QStringLiteral("Move to folder"), QStringLiteral("Zhvendos në folder"));
}

QString MessageActionText::blockTitle()
{
    return tr(QStringLiteral("Block sender?"), QStringLiteral("Të bllokohet dërguesi?"));
}

QString MessageActionText::blockText(const QString &address)
{
    // The address is placed, unchanged, in the middle of both versions.
    return tr(QStringLiteral("Emails from ") + address +
                  QStringLiteral(" will go to Spam. You can unblock in Settings."),
              QStringLiteral("Email-et nga ") + address +
                  QStringLiteral(" do të shkojnë te Spam. Mund ta zhbllokosh te Cilësimet."));
}

QString MessageActionText::cancel()
{
    return tr(QStringLiteral("Cancel"), QStringLiteral("Anulo"));
}

QString MessageActionText::block()
{
    return tr(QStringLiteral("Block"), QStringLiteral("Blloko"));
}
