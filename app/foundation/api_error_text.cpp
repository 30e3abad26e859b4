/*
 * Maps each ApiError kind to a message that AppText::tr picks from an English and an Albanian
 * text.
 */
#include "foundation/api_error_text.h"

#include "foundation/localization.h"

QString ApiErrorText::of(const ApiError &error)
{
    switch (error.kind) {
    case ApiError::Kind::invalidResponse:
        // Falls through to the shared text after the switch. That text also covers any value
        // outside the listed kinds.
        break;
    case ApiError::Kind::signInRefused:
        // The server's own words, when it gave some, are what the user is told.
        if (error.serverMessage)
            return *error.serverMessage;
        return AppText::tr(QStringLiteral("Sign-in failed."), QStringLiteral("Login-i dështoi."));
    case ApiError::Kind::accountNotSaved:
        return AppText::tr(QStringLiteral("The account was verified but could not be saved on this device."),
                           QStringLiteral("Llogaria u verifikua, por nuk u ruajt në pajisje."));
    case ApiError::Kind::reportNotSent:
        return AppText::tr(QStringLiteral("The report could not be sent."),
                           QStringLiteral("Raporti nuk u dërgua."));
    }
    return AppText::tr(QStringLiteral("The server returned an invalid response."),
                       QStringLiteral("Serveri ktheu përgjigje të pavlefshme."));
}
