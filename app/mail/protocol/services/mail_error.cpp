/*
 * Builds MailError values and turns them into English log text. Each factory sets only the fields
 * its kind needs. during attaches the user's action afterwards, as a failure passes up. isSetUp
 * and isOwn sort kinds into groups. describe joins actionName, kindName and the other fields into
 * one line.
 */
#include "mail/protocol/services/mail_error.h"

MailError MailError::of(Kind kind, QString detail)
{
    MailError error;
    error.kind = kind;
    error.detail = std::move(detail);
    return error;
}

MailError MailError::named(Kind kind, QString name)
{
    MailError error;
    error.kind = kind;
    error.name = std::move(name);
    return error;
}

// A step time-out is a named error that also records its seconds.
MailError MailError::stepTimeout(QString step, int seconds)
{
    MailError error = named(Kind::stepTimeout, std::move(step));
    error.seconds = seconds;
    return error;
}

// The action is set here directly, so a later during() leaves it and gives it no folder.
MailError MailError::tookTooLong(Action action)
{
    MailError error;
    error.kind = Kind::tookTooLong;
    error.action = action;
    return error;
}

// The first action attached wins: a failure already marked sync and then passed through
// during(loadAccount) still reads as sync, with its own folder.
MailError MailError::during(Action failedAction, QString onFolder) const
{
    if (action != Action::none)
        return *this;
    MailError error = *this;
    error.action = failedAction;
    error.folder = std::move(onFolder);
    return error;
}

bool MailError::isSetUp() const
{
    // Kinds not listed here, such as connectionLost or authentication, count as failures after
    // set-up.
    switch (kind) {
    case Kind::unreachable:
    case Kind::tls:
    case Kind::untrustedCertificate:
    case Kind::starttlsMissing:
    case Kind::starttlsRefused:
    case Kind::idleClosed:
        return true;
    default:
        return false;
    }
}

bool MailError::isOwn() const
{
    // Kinds such as messageTooLarge, invalidAddress or serverRejected are not in this group and
    // are shown behind their action.
    switch (kind) {
    case Kind::folderListUnanswered:
    case Kind::noInbox:
    case Kind::groupFolder:
    case Kind::noRoleFolder:
    case Kind::noMessageId:
    case Kind::messageGone:
    case Kind::messageNotBuilt:
    case Kind::accountIncomplete:
        return true;
    default:
        return false;
    }
}

QString MailError::kindName(Kind kind)
{
    // Kind::other breaks out to the return after the switch, which also catches any value outside
    // the enum.
    switch (kind) {
    case Kind::unreachable:
        return QStringLiteral("unreachable");
    case Kind::tls:
        return QStringLiteral("tls");
    case Kind::untrustedCertificate:
        return QStringLiteral("untrusted certificate");
    case Kind::starttlsMissing:
        return QStringLiteral("no STARTTLS");
    case Kind::starttlsRefused:
        return QStringLiteral("STARTTLS refused");
    case Kind::connectionLost:
        return QStringLiteral("connection lost");
    case Kind::authentication:
        return QStringLiteral("authentication");
    case Kind::serverRejected:
        return QStringLiteral("server rejected");
    case Kind::timeout:
        return QStringLiteral("timeout");
    case Kind::stepTimeout:
        return QStringLiteral("step timeout");
    case Kind::tookTooLong:
        return QStringLiteral("took too long");
    case Kind::folderListUnanswered:
        return QStringLiteral("folder list unanswered");
    case Kind::noInbox:
        return QStringLiteral("no inbox");
    case Kind::groupFolder:
        return QStringLiteral("group folder");
    case Kind::noRoleFolder:
        return QStringLiteral("no role folder");
    case Kind::noMessageId:
        return QStringLiteral("no message id");
    case Kind::messageGone:
        return QStringLiteral("message gone");
    case Kind::messageNotBuilt:
        return QStringLiteral("message not built");
    case Kind::messageTooLarge:
        return QStringLiteral("message too large");
    case Kind::invalidAddress:
        return QStringLiteral("invalid address");
    case Kind::recipientRejected:
        return QStringLiteral("recipient rejected");
    case Kind::localFile:
        return QStringLiteral("local file");
    case Kind::accountIncomplete:
        return QStringLiteral("account incomplete");
    case Kind::idleClosed:
        return QStringLiteral("IDLE closed");
    case Kind::other:
        break;
    }
    return QStringLiteral("other");
}

QString MailError::actionName(Action action)
{
    // Action::none gives an empty string; describe only calls this for another action.
    switch (action) {
    case Action::none:
        break;
    case Action::loadAccount:
        return QStringLiteral("load account");
    case Action::connect:
        return QStringLiteral("connect");
    case Action::loadFolder:
        return QStringLiteral("load folder");
    case Action::loadMessages:
        return QStringLiteral("load messages");
    case Action::sync:
        return QStringLiteral("sync");
    case Action::download:
        return QStringLiteral("download");
    case Action::search:
        return QStringLiteral("search");
    case Action::addStar:
        return QStringLiteral("add star");
    case Action::removeStar:
        return QStringLiteral("remove star");
    case Action::markRead:
        return QStringLiteral("mark read");
    case Action::markUnread:
        return QStringLiteral("mark unread");
    case Action::saveAnswered:
        return QStringLiteral("save answered");
    case Action::saveForwarded:
        return QStringLiteral("save forwarded");
    case Action::move:
        return QStringLiteral("move");
    case Action::send:
        return QStringLiteral("send");
    case Action::saveDraft:
        return QStringLiteral("save draft");
    }
    return QString();
}

QString MailError::describe() const
{
    // E.g. action sync, folder "INBOX", kind stepTimeout, name "select", seconds 20 give: sync
    // INBOX: step timeout "select" after 20 s.
    QString text;
    if (action != Action::none) {
        text = actionName(action);
        if (!folder.isEmpty())
            text += QLatin1Char(' ') + folder;
        text += QStringLiteral(": ");
    }
    text += kindName(kind);
    if (!name.isEmpty())
        text += QStringLiteral(" \"") + name + QLatin1Char('"');
    // The default of zero seconds adds nothing to the text.
    if (seconds > 0)
        text += QStringLiteral(" after %1 s").arg(seconds);
    // The detail comes last, after ": ", because it is free text from the library or server.
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}
