#include "mail/protocol/services/mail_failure.h"

#include "foundation/localization.h"

MailFailure::MailFailure(Kind kind, QString english, QString albanian)
    : m_kind(kind), m_english(std::move(english)), m_albanian(std::move(albanian)),
      m_what(m_english.toStdString())
{}

MailFailure MailFailure::imapStepTimeout(const QString &step, int seconds)
{
    const QString count = QString::number(seconds);
    return MailFailure(Kind::timeout,
                       QStringLiteral("IMAP stopped at step \"") + step + QStringLiteral("\" after ") +
                           count + QStringLiteral(" seconds."),
                       QStringLiteral("IMAP u ndal te hapi \"") + step + QStringLiteral("\" pas ") + count +
                           QStringLiteral(" sekondash."));
}

MailFailure MailFailure::prefixed(const QString &englishPrefix, const QString &albanianPrefix) const
{
    return MailFailure(Kind::service, englishPrefix + QStringLiteral(": ") + m_english,
                       albanianPrefix + QStringLiteral(": ") + m_albanian);
}

QString MailFailure::text() const
{
    return AppText::tr(m_english, m_albanian);
}
