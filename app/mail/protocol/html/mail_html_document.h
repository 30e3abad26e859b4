#pragma once

#include "mail/protocol/records/mail_attachment_item.h"

#include <QList>
#include <QString>

// Wraps processed mail HTML into the complete document the embedded web view loads: a Content-Security-Policy
// that allows no scripts, frames, forms or remote loads (remote images only when allowed), base styles and
// the optional dark inversion. Pure and stateless.
class MailHtmlDocument {
public:
    static QString build(bool allowRemoteImages, bool darkInvert,
                         const QList<MailAttachmentItem> &inlineResources, const QString &html);
    // "cid:" references replaced by data URIs of the matching inline resources.
    static QString resolveCid(const QString &html, const QList<MailAttachmentItem> &inlineResources);

    static QString head(bool allowRemoteImages, bool darkInvert);
};
