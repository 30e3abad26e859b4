#pragma once

#include "mail/protocol/records/mail_attachment_item.h"
#include "mail/store/attachments/attachment_cache_identity.h"
#include "mailbox/reading/attachment_action_exception.h"
#include "mailbox/reading/attachment_security_report.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AttachmentCacheManager;

// Opens a received attachment with the system's default application or saves it where the user chose,
// taking its bytes from the attachment cache (or from the message, storing them in the cache). Every failure
// is an AttachmentActionException.
class AttachmentService {
public:
    // Opens a local file with its default application; answers why it could not, nothing on success.
    using Opener = std::function<QCoro::Task<std::optional<AttachmentActionError>>(QString path)>;

    // tempDir: where the "vontari_mail_attachments" folder for opened files lives (the system's temporary
    // folder when empty). opener: the desktop's default application (DesktopOpener) when empty.
    explicit AttachmentService(AttachmentCacheManager &cache, QString tempDir = {}, Opener opener = {});

    // The security report of a received attachment (file name and media type).
    static AttachmentSecurityReport inspect(const MailAttachmentItem &attachment);

    // The attachment's bytes: the cache first, else the bytes the message carries (stored into the cache).
    QCoro::Task<QByteArray> _resolveData(MailAttachmentItem attachment, AttachmentCacheIdentity identity);
    // Writes the attachment into the private attachments folder under its cleaned name and opens it; returns
    // the path. An attachment whose security report blocks it is opened only when riskAccepted (the user
    // confirmed the warning that names the risk); otherwise nothing is written or started.
    QCoro::Task<QString> open(MailAttachmentItem attachment, AttachmentCacheIdentity identity,
                              bool riskAccepted = false);
    // Writes the attachment into the private attachments folder under its cleaned name; returns the path
    // (open() without the opener; previews read the file from there).
    QCoro::Task<QString> materialize(MailAttachmentItem attachment, AttachmentCacheIdentity identity);
    // Writes the attachment to path, chosen by the user in the save dialog (empty: the dialog was
    // cancelled); returns the path. A file already there is kept only when it holds exactly these bytes.
    QCoro::Task<QString> saveAs(MailAttachmentItem attachment, AttachmentCacheIdentity identity,
                                QString path);

    // The folder open() writes into.
    QString attachmentsFolder() const;
    static QString saveDialogTitle();

private:
    AttachmentCacheManager &m_cache;
    QString m_tempDir;
    Opener m_opener;
};
