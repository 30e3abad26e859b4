/*
 * Words the user sees for mail and offline-store failures, each chosen through AppText::tr between
 * an English and an Albanian text. of joins the phrase for what was being done (action) with the
 * phrase for what went wrong (failure) as "action: failure". A tookTooLong failure is instead one
 * whole sentence per action, and an error with no action gives the failure alone. The store
 * overload and sentCopyWarning build on the same helpers.
 */
#include "mailbox/mail_error_text.h"

#include "foundation/localization.h"

namespace {

// Short form used by every text below; AppText decides which language is shown.
QString tr(const QString &english, const QString &albanian)
{
    return AppText::tr(english, albanian);
}

// Three actions have their own sentence; every other one falls back to the bare action phrase with
// no folder, so loadFolder and sync end without a folder name.
QString tookTooLong(MailError::Action action)
{
    switch (action) {
    case MailError::Action::loadAccount:
        return tr(QStringLiteral("Loading the mailbox took too long."),
                  QStringLiteral("Ngarkimi i kutisë postare zgjati shumë."));
    case MailError::Action::download:
        return tr(QStringLiteral("Downloading the email took too long."),
                  QStringLiteral("Shkarkimi i email-it zgjati shumë."));
    case MailError::Action::markRead:
        return tr(QStringLiteral("Marking the email as read took too long."),
                  QStringLiteral("Shënimi i email-it si i lexuar zgjati shumë."));
    default:
        // An error with action none reaches this and gets an empty text.
        return MailErrorText::action(action, QString());
    }
}

} // namespace

QString MailErrorText::of(const MailError &error)
{
    // Checked before the action, so a tookTooLong error never gets the "action: " prefix.
    if (error.kind == MailError::Kind::tookTooLong)
        return tookTooLong(error.action);
    if (error.action == MailError::Action::none)
        return failure(error);
    return action(error.action, error.folder) + QStringLiteral(": ") + failure(error);
}

QString MailErrorText::failure(const MailError &error)
{
    using Kind = MailError::Kind;
    // The cases below use name for a step, a folder, a role or an address, and detail for text
    // inserted unchanged into both languages.
    const QString &name = error.name;
    switch (error.kind) {
    case Kind::untrustedCertificate:
        return tr(QStringLiteral("The server certificate is not trusted (") + error.detail +
                      QStringLiteral(")."),
                  QStringLiteral("Certifikata e serverit nuk është e besueshme (") + error.detail +
                      QStringLiteral(")."));
    case Kind::starttlsMissing:
        return tr(QStringLiteral("The server does not offer STARTTLS."),
                  QStringLiteral("Serveri nuk ofron STARTTLS."));
    case Kind::starttlsRefused:
        return tr(QStringLiteral("The server refused STARTTLS."),
                  QStringLiteral("Serveri refuzoi STARTTLS."));
    case Kind::stepTimeout: {
        // E.g. step "FETCH" and 30 seconds read: IMAP stopped at step "FETCH" after 30 seconds.
        const QString seconds = QString::number(error.seconds);
        return tr(QStringLiteral("IMAP stopped at step \"") + name + QStringLiteral("\" after ") + seconds +
                      QStringLiteral(" seconds."),
                  QStringLiteral("IMAP u ndal te hapi \"") + name + QStringLiteral("\" pas ") + seconds +
                      QStringLiteral(" sekondash."));
    }
    case Kind::tookTooLong:
        // Reached only by direct callers of failure, because of handles this kind before calling
        // failure.
        return tookTooLong(error.action);
    case Kind::folderListUnanswered:
        return tr(QStringLiteral("The IMAP server did not respond while listing folders."),
                  QStringLiteral("Serveri IMAP nuk u përgjigj gjatë listimit të folderëve."));
    case Kind::noInbox:
        return tr(QStringLiteral("The IMAP server did not return a usable Inbox."),
                  QStringLiteral("Serveri IMAP nuk ktheu një Inbox të përdorshëm."));
    case Kind::groupFolder:
        return tr(name + QStringLiteral(" is a group folder and cannot be opened."),
                  name + QStringLiteral(" është folder grupues dhe nuk mund të hapet."));
    case Kind::noRoleFolder:
        return tr(QStringLiteral("The server has no ") + name + QStringLiteral(" folder."),
                  QStringLiteral("Serveri nuk ka folder target për ") + name + QStringLiteral("."));
    case Kind::noMessageId:
        return tr(QStringLiteral("The email has no valid UID or sequence ID."),
                  QStringLiteral("Email-i nuk ka UID ose sequence ID të vlefshme."));
    case Kind::messageGone:
        return tr(QStringLiteral("The email is no longer in the selected folder."),
                  QStringLiteral("Email-i nuk u gjet më në folderin e zgjedhur."));
    case Kind::messageNotBuilt:
        return tr(QStringLiteral("The MIME message could not be built."),
                  QStringLiteral("Mesazhi MIME nuk mund të ndërtohej."));
    case Kind::messageTooLarge:
        // The limit appears only in these words; nothing here checks a size.
        return tr(QStringLiteral("Attachments cannot be larger than 50 MB in total."),
                  QStringLiteral("Madhësia totale e bashkëngjitjeve nuk mund të kalojë 50 MB."));
    case Kind::invalidAddress:
        return tr(QStringLiteral("The address \"") + name + QStringLiteral("\" cannot be used."),
                  QStringLiteral("Adresa \"") + name + QStringLiteral("\" nuk mund të përdoret."));
    case Kind::recipientRejected:
        return tr(QStringLiteral("The server refused the recipient ") + name + QStringLiteral(" (") +
                      error.detail + QStringLiteral(")."),
                  QStringLiteral("Serveri refuzoi marrësin ") + name + QStringLiteral(" (") + error.detail +
                      QStringLiteral(")."));
    case Kind::accountIncomplete:
        return tr(QStringLiteral("Add this account again to save its IMAP settings."),
                  QStringLiteral("Kjo llogari duhet shtuar përsëri që të ruhet konfigurimi IMAP."));
    case Kind::idleClosed:
        return tr(QStringLiteral("The IDLE connection was closed."), QStringLiteral("Lidhja IDLE u mbyll."));
    // These kinds have no sentence of their own and fall through to the detail text, which may be
    // empty.
    case Kind::unreachable:
    case Kind::tls:
    case Kind::connectionLost:
    case Kind::authentication:
    case Kind::serverRejected:
    case Kind::timeout:
    case Kind::localFile:
    case Kind::other:
        break;
    }
    // What the library or the server said is all there is to tell (it has no translation).
    return error.detail;
}

QString MailErrorText::action(MailError::Action action, const QString &folder)
{
    using Action = MailError::Action;
    switch (action) {
    case Action::none:
        break;
    case Action::loadAccount:
        return tr(QStringLiteral("Could not load the IMAP account"),
                  QStringLiteral("Nuk u ngarkua llogaria IMAP"));
    case Action::connect:
        return tr(QStringLiteral("Could not connect to IMAP"), QStringLiteral("Nuk u lidhëm me IMAP"));
    case Action::loadFolder:
        return QStringLiteral("Nuk u ngarkua ") + folder;
    case Action::loadMessages:
        return tr(QStringLiteral("Could not load the messages"), QStringLiteral("Nuk u ngarkuan mesazhet"));
    case Action::sync:
        // The folder is added to both texts, e.g. "Could not sync Archive".
        return tr(QStringLiteral("Could not sync ") + folder, QStringLiteral("Nuk u sinkronizua ") + folder);
    case Action::download:
        return tr(QStringLiteral("Could not download the email content"),
                  QStringLiteral("Nuk u shkarkua përmbajtja e email-it"));
    case Action::search:
        return tr(QStringLiteral("Search failed"), QStringLiteral("Kërkimi dështoi"));
    case Action::addStar:
        return tr(QStringLiteral("Could not add the star"), QStringLiteral("Nuk u shtua ylli"));
    case Action::removeStar:
        return tr(QStringLiteral("Could not remove the star"), QStringLiteral("Nuk u hoq ylli"));
    case Action::markRead:
        return tr(QStringLiteral("Could not mark as read"), QStringLiteral("Nuk u shënua si i lexuar"));
    case Action::markUnread:
        return tr(QStringLiteral("Could not mark as unread"), QStringLiteral("Nuk u shënua si i palexuar"));
    case Action::saveAnswered:
        return QStringLiteral("Nuk u ruajt statusi replied");
    case Action::saveForwarded:
        return QStringLiteral("Nuk u ruajt statusi forwarded");
    case Action::move:
        return QStringLiteral("Nuk u zhvendos mesazhi");
    case Action::send:
        return tr(QStringLiteral("Sending failed"), QStringLiteral("Dërgimi dështoi"));
    case Action::saveDraft:
        return tr(QStringLiteral("The draft was not saved on the server"),
                  QStringLiteral("Drafti nuk u ruajt në server"));
    }
    // Also reached for none, and for any Action value outside the listed cases.
    return QString();
}

QString MailErrorText::of(MailStoreException::Kind kind)
{
    // Failing to open the cache and finding it unreadable share one text; every other kind gets
    // the read-or-write text.
    if (kind == MailStoreException::Kind::OpenFailed || kind == MailStoreException::Kind::Unreadable) {
        return tr(QStringLiteral("The offline mail cache could not be opened."),
                  QStringLiteral("Ruajtja jashtë linje e postës nuk mund të hapej."));
    }
    return tr(QStringLiteral("The offline mail cache could not be read or written."),
              QStringLiteral("Ruajtja jashtë linje e postës nuk mund të lexohej ose të shkruhej."));
}

QString MailErrorText::sentCopyWarning(const MailError &error)
{
    // The send itself succeeded, so the prefix says so and of(error) explains the failed copy,
    // e.g. "...Sent: Could not connect to IMAP: " followed by the detail.
    return tr(QStringLiteral("The email was sent, but the copy was not saved to Sent: "),
              QStringLiteral("Emaili u dërgua, por kopja nuk u ruajt në Sent: ")) +
           of(error);
}
