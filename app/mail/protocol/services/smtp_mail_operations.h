#pragma once

#include "mail/protocol/message/outgoing_message.h"
#include "mail/protocol/records/delivery_options.h"
#include "mail/protocol/records/message_threading.h"
#include "mail/protocol/records/outgoing_attachment.h"
#include "mail/protocol/services/imap_timeouts.h"
#include "mail/protocol/services/mail_socket_type.h"
#include "mail/protocol/services/smtp_results.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ImapConnection;

// What send and the drafts work from (the compose screen's fields).
struct OutgoingMail {
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString html;
    QString text;
    QList<OutgoingAttachment> attachments;
    DeliveryOptions options;
    MessageThreading threading; // of a reply or forward, empty for a new message

    bool operator==(const OutgoingMail &) const = default;
};

// The blocking bodies of the SMTP service. Each opens its own connections and closes them, also on
// failure. Failures leave as MailFailure, naming the action (send, draft) where that is part of what is
// shown.
class SmtpMailOperations {
public:
    SmtpMailOperations(QString email, MailServerSettings imap, MailServerSettings smtp, QString stagingRoot);

    SmtpSendResult send(const OutgoingMail &mail) const;
    DraftSaveResult saveDraft(const OutgoingMail &mail, std::optional<qint64> replaceUid) const;
    void deleteDraft(const QString &folderPath, qint64 uid) const noexcept;
    QByteArray buildDraftMessage(const OutgoingMail &mail) const;

    // The part after "@" when the address splits into exactly two parts there, else "localhost".
    static QString _domainFromEmail(const QString &email);
    // Characters not allowed in file names become "_", white space runs one space, trimmed; empty gives
    // "attachment.bin".
    static QString _stagedName(const QString &name);
    // The staging folder: "vontari_mail_send" in the given temporary directory.
    static QString stagingFolder(const QString &tempRoot);
    // The message as pieces of itself without the named header (every occurrence, folded lines included):
    // the copy for SMTP is the stored copy without Bcc, and is never built or copied a second time.
    static QList<QByteArrayView> _withoutHeader(const QByteArray &message, QByteArrayView name);
    // Refuses, before any connection, what must never reach a server: attachments over the limit, and
    // addresses an SMTP envelope cannot carry (control characters, white space, angle brackets).
    static void _checkBeforeSending(const QString &from, const OutgoingMail &mail);
    // Refuses attachments over the limit.
    static void _checkSize(const OutgoingMail &mail);

    // Attachments over this many bytes together (50 MiB) are refused.
    static constexpr qint64 maxAttachmentBytes = 52'428'800;

private:
    QList<QString> _stage(const QList<OutgoingAttachment> &attachments) const;
    OutgoingMessage _message(const OutgoingMail &mail, const QString &subject) const;
    static void _removeDraft(ImapConnection &connection, const QString &folder, qint64 uid) noexcept;

    QString m_email;
    MailServerSettings m_imap;
    MailServerSettings m_smtp;
    QString m_stagingRoot;
};
