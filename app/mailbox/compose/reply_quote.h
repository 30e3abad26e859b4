#pragma once

#include "mail/protocol/records/mail_message_item.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The earlier message as it is quoted below a reply or a forward: a short header ("On …, … wrote:" for a
// reply, a forwarded-message block for a forward) and the earlier body, as HTML that keeps its design and as
// plain text. Texts are chosen in the language current when the block is built.
class ReplyQuote {
public:
    static QStringList headerLines(const MailMessageItem &message, bool isForward);
    // The quoted block: the earlier message's style sheets only reach inside the block, and remote images
    // are left out unless loadRemoteImages (the user allowed them for that message).
    static QString html(const MailMessageItem &message, bool isForward, bool loadRemoteImages);
    static QString plain(const MailMessageItem &message, bool isForward);

    // "05/03/2025 09:07" in local time; "" when absent.
    static QString _date(const std::optional<QDateTime> &dateTime);
    // The content of a processed document's body with the style sheets of its head in front; without a body
    // element, the input without its html and head tags.
    static QString _bodyOf(const QString &html);
    // "Name <address>", or only the one of the two that says something.
    static QString _who(const MailMessageItem &message);
};
