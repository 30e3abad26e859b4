/*
 * Validates the fields of the sign-in screen and the add-account dialog, and supplies the failure
 * texts both forms show.
 */
#include "features/auth/login_form_rules.h"

#include "foundation/localization.h"

#include <QRegularExpression>

namespace LoginFormRules {

QString signInEmailError(const QString &email)
{
    const QString trimmed = email.trimmed();
    if (trimmed.contains(QLatin1Char('@')) && trimmed.size() > 4)
        return {};
    return AppText::tr(QStringLiteral("Enter a valid email address."),
                       QStringLiteral("Vendos një adresë emaili të vlefshme."));
}

QString signInPasswordError(const QString &password)
{
    if (!password.isEmpty())
        return {};
    return AppText::tr(QStringLiteral("Enter your password."), QStringLiteral("Vendos password-in."));
}

QString addAccountEmailError(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (pattern.match(email.trimmed()).hasMatch())
        return {};
    return AppText::tr(QStringLiteral("Enter a valid email address."),
                       QStringLiteral("Shkruaj një email të vlefshëm."));
}

QString addAccountPasswordError(const QString &password)
{
    // The password is not trimmed, so a single space counts as entered.
    if (!password.isEmpty())
        return {};
    return AppText::tr(QStringLiteral("Enter the password."), QStringLiteral("Shkruaj fjalëkalimin."));
}

QString connectionFailedText()
{
    // The same text in both languages.
    return QStringLiteral("Nuk u realizua lidhja me serverin.");
}

QString missingPartText(LoginFormatError::MissingPart part)
{
    switch (part) {
    case LoginFormatError::MissingPart::data:
        return QStringLiteral("Login response data mungon.");
    case LoginFormatError::MissingPart::server:
        return QStringLiteral("Server data mungon.");
    case LoginFormatError::MissingPart::imap:
        return QStringLiteral("IMAP configuration mungon.");
    }
    // Reached only for a value outside the enum's named cases, which answers an empty text.
    return {};
}

QString withoutExceptionPrefix(const QString &text)
{
    // Removes only a prefix at the very start, e.g. "RuntimeException: timeout" becomes "timeout".
    // The word part may be empty, so a bare "Exception:" is removed too.
    static const QRegularExpression prefix(QStringLiteral("^\\w*Exception:\\s*"));
    QString stripped = text;
    stripped.remove(prefix);
    return stripped;
}

} // namespace LoginFormRules
