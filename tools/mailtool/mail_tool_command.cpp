/*
 * Turns the command line into a MailToolCommand: the first argument names the account file, the
 * second picks a call from the table of call shapes, and the rest are checked against that shape's
 * count before any is converted. Conversions go through small helpers that throw
 * MailToolError::usage on bad text, so parse either returns a fully typed command or throws, never
 * a half-filled one. The usage text that main prints after every usage error lives here too.
 */
#include "mail_tool_command.h"

#include "mail_tool_error.h"

#include <array>
#include <utility>

namespace {

using Call = MailToolCommand::Call;

// One call: its command-line name, the enum value it maps to, how many arguments after the name it
// needs, and how many more it may take.
struct CallShape {
    const char *name;
    Call call;
    int required; // arguments after the call name
    int optional;
};

// parse accepts between required and required + optional arguments. For example sync needs FOLDER
// and LAST_UID and may take UIDVALIDITY, so two or three arguments pass while one or four fail.
constexpr std::array<CallShape, 13> kCalls{{
    {"first-load", Call::firstLoad, 0, 0},
    {"page", Call::page, 2, 0},
    {"unread", Call::unread, 1, 0},
    {"flagged", Call::flagged, 1, 0},
    {"sync", Call::sync, 2, 1},
    {"fetch", Call::fetch, 2, 0},
    {"search", Call::search, 1, 0},
    {"flag", Call::flag, 3, 0},
    {"seen", Call::seen, 3, 0},
    {"move", Call::move, 3, 0},
    {"move-role", Call::moveRole, 3, 0},
    {"send", Call::send, 1, 0},
    {"draft", Call::draft, 1, 1},
}};

// The roles a message can be moved to by name, as the special-use flags name them.
constexpr std::array<std::pair<const char *, MailboxFlag>, 9> kRoles{{
    {"inbox", MailboxFlag::inbox},
    {"sent", MailboxFlag::sent},
    {"drafts", MailboxFlag::drafts},
    {"trash", MailboxFlag::trash},
    {"junk", MailboxFlag::junk},
    {"archive", MailboxFlag::archive},
    {"flagged", MailboxFlag::flagged},
    {"all", MailboxFlag::all},
    {"important", MailboxFlag::important},
}};

// Parses text as a 64-bit whole number and rejects anything below minimum. toLongLong reports
// failure for empty text, non-digits and values out of range, and all of these give the same usage
// error; UID "0" with minimum 1 fails, while LAST_UID "0" with minimum 0 passes.
qint64 number(const QString &text, const char *what, qint64 minimum)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < minimum) {
        throw MailToolError::usage(QStringLiteral("%1 must be a whole number of at least %2, not \"%3\".")
                                       .arg(QLatin1String(what))
                                       .arg(minimum)
                                       .arg(text));
    }
    return value;
}

// Only the exact lowercase words match; "On" or "yes" throw a usage error.
bool onOff(const QString &text)
{
    if (text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("off"))
        return false;
    throw MailToolError::usage(QStringLiteral("Expected on or off, not \"%1\".").arg(text));
}

// Role names are matched after trimming and lowercasing, so " Trash " selects trash; only the nine
// roles in kRoles are accepted, and the error quotes the text as typed.
MailboxFlag roleNamed(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    for (const auto &[name, flag] : kRoles) {
        if (lower == QLatin1String(name))
            return flag;
    }
    throw MailToolError::usage(QStringLiteral("Unknown role \"%1\".").arg(text));
}

} // namespace

MailToolCommand MailToolCommand::parse(const QStringList &arguments)
{
    // arguments exclude the program name, so index 0 is the account file and index 1 the call.
    if (arguments.size() < 2)
        throw MailToolError::usage(QStringLiteral("Expected ACCOUNT.json and a call."));
    const QString name = arguments.at(1);
    const CallShape *shape = nullptr;
    // The loop keeps the last match, which is the only one because the call names are distinct.
    for (const CallShape &candidate : kCalls) {
        if (name == QLatin1String(candidate.name))
            shape = &candidate;
    }
    if (!shape)
        throw MailToolError::usage(QStringLiteral("Unknown call \"%1\".").arg(name));
    // Everything after the call name; its size is checked against the shape before any member is
    // filled.
    const QStringList args = arguments.mid(2);
    if (args.size() < shape->required || args.size() > shape->required + shape->optional) {
        throw MailToolError::usage(
            QStringLiteral("Wrong number of arguments for \"%1\".").arg(QLatin1String(shape->name)));
    }

    // Members a call does not use keep their defaults, and operator== compares those too.
    MailToolCommand c;
    c.accountFile = arguments.at(0);
    c.call = shape->call;
    switch (c.call) {
    case Call::firstLoad:
        break;
    case Call::page:
        c.folder = args.at(0);
        // Pages start at 1; the parsed 64-bit value is narrowed to int for the page member.
        c.page = static_cast<int>(number(args.at(1), "N", 1));
        break;
    case Call::unread:
    case Call::flagged:
        c.folder = args.at(0);
        break;
    case Call::sync:
        c.folder = args.at(0);
        // LAST_UID may be 0, so a sync can start before any known message; uidValidity stays empty
        // unless a third argument is given.
        c.lastUid = number(args.at(1), "LAST_UID", 0);
        if (args.size() > 2)
            c.uidValidity = number(args.at(2), "UIDVALIDITY", 1);
        break;
    case Call::fetch:
        c.folder = args.at(0);
        c.uid = number(args.at(1), "UID", 1);
        break;
    case Call::search:
        c.text = args.at(0);
        break;
    case Call::flag:
    case Call::seen:
        c.folder = args.at(0);
        c.uid = number(args.at(1), "UID", 1);
        c.on = onOff(args.at(2));
        break;
    case Call::move:
        c.folder = args.at(0);
        c.uid = number(args.at(1), "UID", 1);
        c.targetFolder = args.at(2);
        break;
    case Call::moveRole:
        c.folder = args.at(0);
        c.uid = number(args.at(1), "UID", 1);
        c.role = roleNamed(args.at(2));
        break;
    case Call::send:
        c.messageFile = args.at(0);
        break;
    case Call::draft:
        c.messageFile = args.at(0);
        // Without a second argument replaceUid stays empty and no earlier draft is named.
        if (args.size() > 1)
            c.replaceUid = number(args.at(1), "REPLACE_UID", 1);
        break;
    }
    return c;
}

// One text covers both the service calls and the sanitize form, and states the exit codes main
// uses: 1 for service errors, 2 for usage errors.
QString MailToolCommand::usageText()
{
    return QStringLiteral(
        "usage: vontari-mailtool ACCOUNT.json CALL [ARGUMENTS]\n"
        "       vontari-mailtool sanitize [--remote-images] [--no-tracker-removal] [--dark] < MAIL.html\n"
        "\n"
        "ACCOUNT.json is a stored account (email, mail_password, imap_host, imap_port, imap_security,\n"
        "smtp_host, smtp_port, smtp_security). VONTARI_EXTRA_CA_CERTS names a PEM file of extra trusted "
        "CAs.\n"
        "\n"
        "calls:\n"
        "  first-load                          folders with unseen counts, the inbox and its first page\n"
        "  page FOLDER N                       page N (30 messages, newest first) of a folder\n"
        "  unread FOLDER                       unread messages of a folder\n"
        "  flagged FOLDER                      starred messages of a folder\n"
        "  sync FOLDER LAST_UID [UIDVALIDITY]  incremental sync after LAST_UID\n"
        "  fetch FOLDER UID                    one whole message with its bodies and attachments\n"
        "  search TEXT                         server search over every folder\n"
        "  flag FOLDER UID on|off              add or remove the star\n"
        "  seen FOLDER UID on|off              mark as read or unread\n"
        "  move FOLDER UID TARGET_FOLDER       move a message to another folder\n"
        "  move-role FOLDER UID ROLE           move a message to the folder of a role (trash, archive,\n"
        "                                      junk, sent, drafts, inbox, ...)\n"
        "  send MESSAGE.json                   send a message (to, cc, bcc, subject, html, text,\n"
        "                                      attachments as file paths)\n"
        "  draft MESSAGE.json [REPLACE_UID]    save a server draft, replacing an earlier copy\n"
        "\n"
        "sanitize prints the complete document the reader would show for the HTML on standard input.\n"
        "\n"
        "Results are JSON on standard output. Service errors go to standard error with exit code 1,\n"
        "usage errors exit with 2.\n");
}
