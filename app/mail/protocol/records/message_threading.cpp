#include "mail/protocol/records/message_threading.h"

#include "mail/protocol/records/mime_message.h"

#include <QRegularExpression>

namespace {

// The id as headers and envelopes hand it over: trimmed, outer angle brackets removed.
QString bare(const QString &id)
{
    QString out = id.trimmed();
    if (out.size() >= 2 && out.startsWith(QLatin1Char('<')) && out.endsWith(QLatin1Char('>')))
        out = out.mid(1, out.size() - 2).trimmed();
    return out;
}

// The single message an In-Reply-To header names: its one bracketed id, or the whole text when it is one
// bare id. Empty when it names none or several.
QString singleIdOf(const QString &inReplyTo)
{
    static const QRegularExpression bracketed(QStringLiteral("<([^<>]*)>"));
    QStringList ids;
    for (const QRegularExpressionMatch &match : bracketed.globalMatch(inReplyTo))
        ids << match.captured(1).trimmed();
    if (ids.isEmpty()) {
        const QString whole = inReplyTo.trimmed();
        return MessageThreading::isUsableId(whole) ? whole : QString();
    }
    return ids.size() == 1 && MessageThreading::isUsableId(ids.first()) ? ids.first() : QString();
}

} // namespace

bool MessageThreading::isUsableId(const QString &id)
{
    if (id.isEmpty() || id.size() > maxIdLength)
        return false;
    for (const QChar c : id) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

MessageThreading MessageThreading::replyTo(const MimeMessage &source)
{
    const QString messageId = bare(source.messageId);
    if (!isUsableId(messageId))
        return {};
    QStringList chain;
    for (const QString &reference : source.references) {
        const QString id = bare(reference);
        if (isUsableId(id) && id != messageId)
            chain << id;
    }
    if (chain.isEmpty()) {
        const QString parent = singleIdOf(source.inReplyTo);
        if (!parent.isEmpty() && parent != messageId)
            chain << parent;
    }
    chain << messageId;
    // The first id names the conversation's start and the last ones the nearest messages: what goes is the
    // oldest of those in between.
    if (chain.size() > maxReferences)
        chain.remove(1, chain.size() - maxReferences);
    return MessageThreading{messageId, chain};
}
