#include "mailbox/signatures/signature_sync_error.h"

#include "foundation/localization.h"

QString SignatureSyncError::describe() const
{
    QString kindName;
    switch (kind) {
    case Kind::notSignedIn:
        kindName = QStringLiteral("not signed in");
        break;
    case Kind::noAnswer:
        kindName = QStringLiteral("no answer");
        break;
    case Kind::sessionExpired:
        kindName = QStringLiteral("session expired");
        break;
    case Kind::refused:
        kindName = QStringLiteral("refused with status %1").arg(status);
        break;
    case Kind::invalidAnswer:
        kindName = QStringLiteral("invalid answer (status %1)").arg(status);
        break;
    case Kind::notStored:
        kindName = QStringLiteral("not stored");
        break;
    }
    return detail.isEmpty() ? kindName : kindName + QStringLiteral(": ") + detail;
}

QString SignatureSyncErrorText::of(const SignatureSyncError &error)
{
    switch (error.kind) {
    case SignatureSyncError::Kind::notSignedIn:
        return AppText::tr(
            QStringLiteral("This account is not signed in with the provider on this device."),
            QStringLiteral("Kjo llogari nuk është e identifikuar te ofruesi në këtë pajisje."));
    case SignatureSyncError::Kind::noAnswer:
        return AppText::tr(QStringLiteral("The server could not be reached."),
                           QStringLiteral("Serveri nuk u arrit."));
    case SignatureSyncError::Kind::sessionExpired:
        return AppText::tr(
            QStringLiteral("The session with the server has expired. Sign in to this account again."),
            QStringLiteral("Sesioni me serverin ka skaduar. Identifikohu sërish në këtë llogari."));
    case SignatureSyncError::Kind::refused:
        return AppText::tr(
            QStringLiteral("The server did not accept the signature (error %1).").arg(error.status),
            QStringLiteral("Serveri nuk e pranoi firmën (gabim %1).").arg(error.status));
    case SignatureSyncError::Kind::invalidAnswer:
        return AppText::tr(QStringLiteral("The server returned an invalid response."),
                           QStringLiteral("Serveri ktheu përgjigje të pavlefshme."));
    case SignatureSyncError::Kind::notStored:
        return AppText::tr(QStringLiteral("The signature could not be saved on this device."),
                           QStringLiteral("Firma nuk u ruajt në këtë pajisje."));
    }
    return {};
}
