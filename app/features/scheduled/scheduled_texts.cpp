/*
 * These functions return the scheduled-email screen's user-facing texts, each in English or
 * Albanian through AppText::tr. Send times are formatted with a locale picked the same way.
 * stateOf chooses one status line from the message's fields in a fixed order of precedence.
 * failureOf turns a stored failure name back into a MailError so that MailErrorText can word it.
 */
#include "features/scheduled/scheduled_texts.h"

#include "foundation/localization.h"
#include "mailbox/mail_error_text.h"

#include <QLocale>

namespace ScheduledTexts {

namespace {

// Language is checked on every call, so a language switch applies to the next formatted time
// without any cached state.
QLocale locale()
{
    return AppText::isAlbanian() ? QLocale(QLocale::Albanian, QLocale::Albania)
                                 : QLocale(QLocale::English, QLocale::UnitedKingdom);
}

// Tries every Kind from 0 up to other. This assumes the enum values are contiguous and that other
// is the last one. A name matching no kind gives nullopt.
std::optional<MailError::Kind> kindNamed(const QString &name)
{
    for (int k = 0; k <= int(MailError::Kind::other); ++k) {
        const auto kind = MailError::Kind(k);
        if (MailError::kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

} // namespace

QString noMessages()
{
    return AppText::tr(QStringLiteral("No scheduled emails"),
                       QStringLiteral("Nuk ka email-e të planifikuara"));
}

QString noSubject()
{
    return AppText::tr(QStringLiteral("(No subject)"), QStringLiteral("(Pa subjekt)"));
}

QString sendTime(const QDateTime &time)
{
    // The time is converted to local time first. The format gives the day without a leading zero,
    // a short month name, a four-digit year and a 24-hour time.
    return locale().toString(time.toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm"));
}

QString failureOf(const ScheduledMessage &message)
{
    // The missing-account marker is checked before the kind lookup. Any unknown failure name falls
    // back to Kind::other, with the stored detail kept.
    if (message.failure == QLatin1String(ScheduledMessage::kAccountMissing))
        return AppText::tr(QStringLiteral("the sending account is no longer signed in"),
                           QStringLiteral("llogaria dërguese nuk është më e identifikuar"));
    MailError error;
    error.kind = kindNamed(message.failure).value_or(MailError::Kind::other);
    error.detail = message.failureDetail;
    return MailErrorText::failure(error);
}

QString stateOf(const ScheduledMessage &message)
{
    // The first matching case wins: an unreadable send time, then interrupted, then sending, then
    // failing. A message in none of these gets an empty string, meaning no status line.
    if (!message.sendAt)
        return AppText::tr(QStringLiteral("The send time could not be read. Choose a new time or cancel it."),
                           QStringLiteral("Ora e dërgimit nuk u lexua. Zgjidh një orë të re ose anuloje."));
    if (message.interrupted)
        return AppText::tr(
            QStringLiteral("Sending was interrupted and it may have gone out. Look in Sent, then reschedule "
                           "or cancel it."),
            QStringLiteral("Dërgimi u ndërpre dhe mund të jetë dërguar. Shiko te Sent, pastaj "
                           "riplanifikoje ose anuloje."));
    if (message.sendingSince)
        return AppText::tr(QStringLiteral("Sending…"), QStringLiteral("Po dërgohet…"));
    if (message.isFailing()) {
        // With no retryAt, %2 is filled with an empty string.
        const QString next = message.retryAt ? sendTime(*message.retryAt) : QString();
        return AppText::tr(QStringLiteral("Not sent yet: %1. Next try: %2."),
                           QStringLiteral("Ende i padërguar: %1. Prova tjetër: %2."))
            .arg(failureOf(message), next);
    }
    return {};
}

QString keptAside()
{
    return AppText::tr(
        QStringLiteral("Some scheduled emails could not be read. A copy of them was kept on this device."),
        QStringLiteral(
            "Disa email-e të planifikuara nuk u lexuan. Një kopje e tyre u ruajt në këtë pajisje."));
}

QString readFailed()
{
    return AppText::tr(QStringLiteral("The scheduled emails could not be read."),
                       QStringLiteral("Email-et e planifikuara nuk u lexuan."));
}

QString changeFailed()
{
    return AppText::tr(QStringLiteral("The change could not be saved. Try again."),
                       QStringLiteral("Ndryshimi nuk u ruajt. Provo përsëri."));
}

QString chooseFutureTime()
{
    return AppText::tr(QStringLiteral("Choose a future time."),
                       QStringLiteral("Zgjidh një orë në të ardhmen."));
}

QString invalidDate()
{
    return AppText::tr(QStringLiteral("That date does not exist."), QStringLiteral("Ajo datë nuk ekziston."));
}

QString beingSent()
{
    return AppText::tr(QStringLiteral("This email is being sent right now."),
                       QStringLiteral("Ky email po dërgohet tani."));
}

QString gone()
{
    return AppText::tr(QStringLiteral("This email is no longer scheduled: it was sent or cancelled."),
                       QStringLiteral("Ky email nuk është më i planifikuar: u dërgua ose u anulua."));
}

QString cancelled()
{
    return AppText::tr(QStringLiteral("Scheduled email cancelled"),
                       QStringLiteral("Email-i i planifikuar u anulua"));
}

QString rescheduled(const QDateTime &time)
{
    // Uses the same locale and format as sendTime.
    return AppText::tr(QStringLiteral("Will be sent %1"), QStringLiteral("Do të dërgohet më %1"))
        .arg(sendTime(time));
}

} // namespace ScheduledTexts
