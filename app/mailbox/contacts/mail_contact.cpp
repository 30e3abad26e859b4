/*
 * Derived views of one contact, plus a field-by-field copy; label and initials both fall back to
 * the address when the display name is blank.
 */
#include "mailbox/contacts/mail_contact.h"

#include "mail/protocol/text/safe_text.h"

#include <QRegularExpression>

QString MailContact::normalizedEmail() const
{
    return email.trimmed().toLower();
}

QString MailContact::label() const
{
    const QString name = displayName.trimmed();
    if (name.isEmpty())
        return normalizedEmail();
    return name + QStringLiteral(" <") + normalizedEmail() + QStringLiteral(">");
}

QString MailContact::initials() const
{
    QString source = displayName.trimmed();
    if (source.isEmpty())
        source = normalizedEmail().section(QLatin1Char('@'), 0, 0);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString result;
    int words = 0;
    // Only the first two whitespace-separated words count: for "Ana Maria Berisha" it joins what
    // SafeText::initial gives for Ana and for Maria, while an address part such as "ana.b" is a
    // single word.
    for (const QString &word : source.split(blanks, Qt::SkipEmptyParts)) {
        if (words == 2)
            break;
        ++words;
        result += SafeText::initial(word, QString());
    }
    return result;
}

MailContact MailContact::copyWith(std::optional<QString> newEmail, std::optional<QString> newDisplayName,
                                  std::optional<int> newInteractionCount,
                                  std::optional<std::optional<QDateTime>> newLastInteractionAt,
                                  std::optional<bool> newIsFavorite) const
{
    MailContact copy = *this;
    if (newEmail)
        copy.email = *newEmail;
    if (newDisplayName)
        copy.displayName = *newDisplayName;
    if (newInteractionCount)
        copy.interactionCount = *newInteractionCount;
    // The nested optional tells keeping from clearing: std::nullopt keeps the time, while an
    // engaged but empty inner value removes it.
    if (newLastInteractionAt)
        copy.lastInteractionAt = *newLastInteractionAt;
    if (newIsFavorite)
        copy.isFavorite = *newIsFavorite;
    return copy;
}
