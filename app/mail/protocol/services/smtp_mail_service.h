#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/delivery_options.h"
#include "mail/protocol/records/message_threading.h"
#include "mail/protocol/records/outgoing_attachment.h"
#include "mail/protocol/services/smtp_mail_exception.h"
#include "mail/protocol/services/smtp_results.h"
#include "mail/protocol/services/smtp_timeouts.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SmtpMailOperations;

// Sends mail over SMTP, files the Sent copy over IMAP and keeps server drafts. Stateless: every call opens
// its own connections on a worker thread and always closes them. The only error it lets out is
// SmtpMailException, carrying the failure as a MailError.
class SmtpMailService {
public:
    // extraCaFile: a PEM file trusted beside the system store; tempRoot: where the "vontari_mail_send"
    // staging folder lives (the system temporary directory when empty).
    explicit SmtpMailService(QString extraCaFile = {}, QString tempRoot = {}, SmtpTimeouts timeouts = {});

    // Delivery options: priority and read receipt become headers of the message (and of a draft); a delivery
    // receipt is asked of the server when it offers DSN (SmtpSendResult::deliveryReceiptRequested).
    // Attachments over 50 MiB together and addresses an SMTP envelope cannot carry are refused before any
    // connection is made. threading: the In-Reply-To and References of a reply or forward
    // (MessageThreading::replyTo of the message answered), kept by its drafts too.
    QCoro::Task<SmtpSendResult> send(StoredAccount account, QStringList to, QStringList cc, QStringList bcc,
                                     QString subject, QString html, QString text,
                                     QList<OutgoingAttachment> attachments, DeliveryOptions options = {},
                                     MessageThreading threading = {});
    QCoro::Task<DraftSaveResult> saveDraft(StoredAccount account, QStringList to, QStringList cc,
                                           QStringList bcc, QString subject, QString html, QString text,
                                           QList<OutgoingAttachment> attachments,
                                           std::optional<qint64> replaceUid, DeliveryOptions options = {},
                                           MessageThreading threading = {});
    // The RFC 822 bytes of a draft (no network).
    QByteArray buildDraftMessage(const StoredAccount &account, const QStringList &to, const QStringList &cc,
                                 const QStringList &bcc, const QString &subject, const QString &html,
                                 const QString &text, const QList<OutgoingAttachment> &attachments,
                                 const MessageThreading &threading = {}) const;
    // Never fails.
    QCoro::Task<void> deleteDraft(StoredAccount account, QString folderPath, qint64 uid);

    SmtpMailOperations _operations(const StoredAccount &account) const;

private:
    QString m_extraCaFile;
    QString m_tempRoot;
    SmtpTimeouts m_timeouts;
};
