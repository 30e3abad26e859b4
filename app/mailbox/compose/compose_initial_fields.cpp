/*
 * Works out what the compose fields hold when the screen opens. prepare takes the first case that
 * applies: a continued server draft supplies every field from the saved message; with no source,
 * or for a new message, only the initial To is kept; otherwise the mode fills To, CC and the
 * subject. Reply-all removes duplicates across To and CC through one set seeded with the accounts'
 * identities. The subject helpers add a prefix only when none is already there.
 */
#include "mailbox/compose/compose_initial_fields.h"

#include "mail/protocol/message/email_address_parser.h"

#include <QSet>
#include <QStringList>

namespace {

QString bareAddresses(const QList<MailAddress> &addresses)
{
    QStringList out;
    for (const MailAddress &address : addresses) {
        // Display names are dropped and entries with a blank email are skipped, so the field gets
        // only addresses joined with ", ".
        const QString email = address.email.trimmed();
        if (!email.isEmpty())
            out.append(email);
    }
    return out.join(QStringLiteral(", "));
}

// Addresses in order, lower-cased, each once, leaving out those already taken (which grows).
QStringList addNew(const QStringList &candidates, QSet<QString> &taken)
{
    QStringList out;
    for (const QString &candidate : candidates) {
        // An address parseOne cannot read falls back to its trimmed, lower-cased text, so it is
        // still compared and kept.
        const QString address =
            EmailAddressParser::parseOne(candidate).value_or(candidate.trimmed().toLower());
        if (address.isEmpty() || taken.contains(address))
            continue;
        // Because the set is shared across calls, an address that appears in both the source's To
        // and CC stays only in To.
        taken.insert(address);
        out.append(address);
    }
    return out;
}

QStringList emailsOf(const QList<MailAddress> &addresses)
{
    QStringList out;
    for (const MailAddress &address : addresses)
        out.append(address.email);
    return out;
}

bool startsWithPrefix(const QString &subject, std::initializer_list<QStringView> prefixes)
{
    const QString text = subject.trimmed();
    for (const QStringView prefix : prefixes) {
        // Leading white space and case are ignored, so " RE: x" counts as a reply subject and is
        // returned unchanged, untrimmed.
        if (text.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QString ComposeInitialFields::replySubject(const QString &subject)
{
    if (startsWithPrefix(subject, {u"re:"}))
        return subject;
    return QStringLiteral("Re: ") + subject;
}

QString ComposeInitialFields::forwardSubject(const QString &subject)
{
    if (startsWithPrefix(subject, {u"fwd:", u"fw:"}))
        return subject;
    return QStringLiteral("Fwd: ") + subject;
}

ComposeInitialFields ComposeInitialFields::prepare(ComposeMode mode,
                                                   const std::optional<MailMessageItem> &source,
                                                   const QList<StoredAccount> &accounts,
                                                   const QString &initialTo,
                                                   const std::optional<ServerDraft> &serverDraft)
{
    ComposeInitialFields fields;
    // A server draft and both reply modes overwrite this value. A forward keeps it, as does a new
    // message.
    fields.to = initialTo.trimmed();

    if (serverDraft) {
        const MimeMessage &draft = serverDraft->message.message();
        fields.to = bareAddresses(draft.to);
        fields.cc = bareAddresses(draft.cc);
        fields.bcc = bareAddresses(draft.bcc);
        fields.showCcBcc = !fields.cc.isEmpty() || !fields.bcc.isEmpty();
        fields.subject = serverDraft->message.subject();
        const QString body = serverDraft->message.bodyText();
        // A draft without text reads as the reader's "no text content" notice, which is not the user's text.
        if (body != MailMessageItem::noTextContentEnglish() &&
            body != MailMessageItem::noTextContentAlbanian())
            fields.body = body;
        return fields;
    }
    // A source passed with newMessage is ignored.
    if (!source || mode == ComposeMode::newMessage)
        return fields;

    switch (mode) {
    case ComposeMode::newMessage:
        break;
    case ComposeMode::reply:
        fields.to = source->senderEmail().trimmed();
        fields.subject = replySubject(source->subject());
        break;
    case ComposeMode::replyAll: {
        QSet<QString> taken;
        // Any address equal to one of the accounts' identities is taken in advance, so it is left
        // out of both To and CC.
        for (const StoredAccount &account : accounts)
            taken.insert(account.identity());
        const MimeMessage &message = source->message();
        // The sender comes first in To, ahead of the original To recipients.
        const QStringList to = addNew(QStringList{source->senderEmail()} + emailsOf(message.to), taken);
        const QStringList cc = addNew(emailsOf(message.cc), taken);
        fields.to = to.join(QStringLiteral(", "));
        fields.cc = cc.join(QStringLiteral(", "));
        fields.showCcBcc = !cc.isEmpty();
        fields.subject = replySubject(source->subject());
        break;
    }
    case ComposeMode::forward:
        fields.subject = forwardSubject(source->subject());
        break;
    }
    return fields;
}
