/*
 * Turns the attribute words of a LIST reply into MailboxFlags by matching each trimmed, lowercased
 * word against a fixed table.
 */
#include "mail/protocol/records/mailbox.h"

#include <array>
#include <utility>

namespace {
// Keys are lowercase with their leading backslash; both "\junk" and "\spam" map to the junk flag.
constexpr std::array<std::pair<const char *, MailboxFlag>, 18> kAttributes{{
    {"\\inbox", MailboxFlag::inbox},
    {"\\sent", MailboxFlag::sent},
    {"\\drafts", MailboxFlag::drafts},
    {"\\trash", MailboxFlag::trash},
    {"\\junk", MailboxFlag::junk},
    {"\\spam", MailboxFlag::junk},
    {"\\archive", MailboxFlag::archive},
    {"\\flagged", MailboxFlag::flagged},
    {"\\noselect", MailboxFlag::noSelect},
    {"\\all", MailboxFlag::all},
    {"\\important", MailboxFlag::important},
    {"\\haschildren", MailboxFlag::hasChildren},
    {"\\hasnochildren", MailboxFlag::hasNoChildren},
    {"\\noinferiors", MailboxFlag::noInferiors},
    {"\\marked", MailboxFlag::marked},
    {"\\unmarked", MailboxFlag::unmarked},
    {"\\subscribed", MailboxFlag::subscribed},
    {"\\nonexistent", MailboxFlag::nonExistent},
}};
} // namespace

MailboxFlags mailboxFlagsFromAttributes(const QStringList &attributes)
{
    MailboxFlags flags;
    // Flags are OR-ed together, so repeated or overlapping attributes are harmless; " \Sent" and
    // "\HasNoChildren" give sent | hasNoChildren, and unknown words add nothing.
    for (const QString &attribute : attributes) {
        const QString lower = attribute.trimmed().toLower();
        for (const auto &[text, flag] : kAttributes) {
            if (lower == QLatin1String(text))
                flags |= flag;
        }
        // "\remote" is matched outside the table, with the same lowercase comparison.
        if (lower == QLatin1String("\\remote"))
            flags |= MailboxFlag::remote;
    }
    return flags;
}
