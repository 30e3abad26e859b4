#pragma once

#include "foundation/account/stored_account.h"
#include "foundation/storage/local_compose_draft.h"
#include "mail/protocol/records/delivery_options.h"
#include "mail/protocol/records/message_threading.h"
#include "mail/protocol/records/outgoing_attachment.h"
#include "mail/protocol/services/mail_error.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class SessionStore;
class SmtpMailService;

// What goes into a server draft: the recipients as bare addresses, the subject and both bodies.
struct DraftContent {
    QStringList to, cc, bcc;
    QString subject;
    QString html;
    QString plain;
    QList<OutgoingAttachment> attachments;
    DeliveryOptions options;
    MessageThreading threading; // a reply's or forward's place in its conversation
};

// The two homes of a compose screen's draft: the copy on this device (the session store, one per account)
// and the copy in the server's Drafts folder, which every save replaces. Failures come back as values: a
// local save says whether it was stored, a server save the mail failure. The coroutines keep what they
// need in their own frames, so the screen may go while one is under way.
class ComposeDrafts {
public:
    ComposeDrafts(SessionStore &store, std::shared_ptr<SmtpMailService> smtp);

    // Where the server copy is; absent before the first save of a new message.
    const std::optional<QString> &serverFolder() const { return m_serverFolder; }
    std::optional<qint64> serverUid() const { return m_serverUid; }
    bool hasServerCopy() const { return m_serverFolder.has_value(); }
    // A continued server draft, or what a save answered.
    void setServerCopy(const QString &folder, std::optional<qint64> uid);
    // The next save starts a new server copy (another account's Drafts folder); the old one stays.
    void forgetServerCopy()
    {
        m_serverFolder.reset();
        m_serverUid.reset();
    }

    // The stored draft of the account; none when there is none (a failed read counts as none).
    QCoro::Task<std::optional<LocalComposeDraft>> readLocal(QString email);
    // Whether the draft is stored now (an empty draft removes the stored one); a failure is logged.
    QCoro::Task<bool> saveLocal(LocalComposeDraft draft);
    // Whether nothing is stored any more for the account.
    QCoro::Task<bool> clearLocal(QString email);

    // Saves the draft in the server's Drafts folder in place of the copy saved before. The caller records
    // a successful save with setServerCopy; none on success, else the failure.
    struct ServerSave {
        std::optional<QString> folder;
        std::optional<qint64> uid;
        std::optional<MailError> error;
    };
    QCoro::Task<ServerSave> saveServer(StoredAccount account, DraftContent content);

    // Forgets the server copy and deletes it in the background (the deletion never fails).
    void removeServerCopy(const StoredAccount &account);

private:
    SessionStore &m_store;
    std::shared_ptr<SmtpMailService> m_smtp;
    std::optional<QString> m_serverFolder;
    std::optional<qint64> m_serverUid;
};
