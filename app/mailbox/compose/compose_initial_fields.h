#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mailbox/compose/compose_mode.h"

#include <QList>
#include <QString>

#include <optional>

// A draft in the server's Drafts folder that the user continues.
struct ServerDraft {
    QString folder;
    MailMessageItem message;
    std::optional<qint64> uid;
};

// What the compose screen's fields hold when it opens.
struct ComposeInitialFields {
    QString to, cc, bcc, subject, body;
    bool showCcBcc = false;

    // A continued server draft gives its own fields; otherwise the mode decides: a reply goes to the sender,
    // a reply to all to the sender and every other recipient except the user's own addresses (each address
    // once, in To or in CC), a forward to nobody yet. A non-blank initialTo is the To of a new message.
    static ComposeInitialFields prepare(ComposeMode mode, const std::optional<MailMessageItem> &source,
                                        const QList<StoredAccount> &accounts, const QString &initialTo,
                                        const std::optional<ServerDraft> &serverDraft);
    // "Re: " in front unless the subject already starts with "Re:" (any case); "Fwd: " unless it starts
    // with "Fwd:" or "Fw:".
    static QString replySubject(const QString &subject);
    static QString forwardSubject(const QString &subject);

    bool operator==(const ComposeInitialFields &) const = default;
};
