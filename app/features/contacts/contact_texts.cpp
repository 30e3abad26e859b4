/*
 * Builds the address book's user-facing messages. Each one passes an English text and its Albanian
 * counterpart together to AppText::tr, which decides which one is returned. Messages that carry
 * data add it in one of two ways. A %1 placeholder is filled after translation, or the address is
 * joined to both texts before translation.
 */
#include "features/contacts/contact_texts.h"

#include "foundation/localization.h"

namespace ContactTexts {

QString noContacts()
{
    return AppText::tr(QStringLiteral("No contacts yet"), QStringLiteral("Nuk ka ende kontakte"));
}

QString noMatches(const QString &searchText)
{
    // The search text is trimmed before it fills %1, so "  ann " gives "No contacts match “ann”.".
    return AppText::tr(QStringLiteral("No contacts match “%1”."),
                       QStringLiteral("Asnjë kontakt nuk përputhet me “%1”."))
        .arg(searchText.trimmed());
}

QString addressProblem(ContactAddressProblem problem)
{
    // Each named problem has its own hint. invalid, and any value not listed, falls through to the
    // generic message after the switch.
    switch (problem) {
    case ContactAddressProblem::empty:
        return AppText::tr(QStringLiteral("Enter an email address."),
                           QStringLiteral("Vendos një adresë email-i."));
    case ContactAddressProblem::containsSpace:
        return AppText::tr(QStringLiteral("An email address cannot contain spaces."),
                           QStringLiteral("Adresa e email-it nuk mund të ketë hapësira."));
    case ContactAddressProblem::missingAt:
        return AppText::tr(
            QStringLiteral("An email address needs an @ sign, as in name@example.com."),
            QStringLiteral("Adresa e email-it duhet të ketë shenjën @, si te emri@shembull.com."));
    case ContactAddressProblem::domainWithoutDot:
        return AppText::tr(QStringLiteral("The part after @ must be a domain such as example.com."),
                           QStringLiteral("Pjesa pas @ duhet të jetë një domen si shembull.com."));
    case ContactAddressProblem::invalid:
        break;
    }
    return AppText::tr(QStringLiteral("Enter a valid email."),
                       QStringLiteral("Vendos një email të vlefshëm."));
}

QString addressTaken()
{
    return AppText::tr(QStringLiteral("Another contact already has this address."),
                       QStringLiteral("Një kontakt tjetër e ka tashmë këtë adresë."));
}

QString keptAside()
{
    return AppText::tr(
        QStringLiteral("Some saved contacts could not be read. An unchanged copy of them was kept "
                       "aside, and the list shows what could be read."),
        QStringLiteral("Disa kontakte të ruajtura nuk u lexuan dot. Një kopje e pandryshuar e tyre "
                       "u ruajt mënjanë dhe lista tregon ato që u lexuan."));
}

QString readFailed()
{
    return AppText::tr(
        QStringLiteral("Contacts could not be read from the secure store. Nothing was changed."),
        QStringLiteral("Kontaktet nuk u lexuan dot nga ruajtja e sigurt. Asgjë nuk u ndryshua."));
}

QString saveFailed()
{
    return AppText::tr(
        QStringLiteral("The change could not be saved to the secure store. Nothing was changed."),
        QStringLiteral("Ndryshimi nuk u ruajt dot në ruajtjen e sigurt. Asgjë nuk u ndryshua."));
}

QString senderSaved(const QString &address, bool added)
{
    // The address is joined to both language variants before translation, so the address itself is
    // never translated. added picks between "saved" and "already in Contacts".
    return added ? AppText::tr(address + QStringLiteral(" saved in Contacts."),
                               address + QStringLiteral(" u ruajt te Kontaktet."))
                 : AppText::tr(address + QStringLiteral(" is already in Contacts."),
                               address + QStringLiteral(" është tashmë te Kontaktet."));
}

} // namespace ContactTexts
