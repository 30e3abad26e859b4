#pragma once

#include "mailbox/unified_mail_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Messages for the search tests, built from a few fields.
namespace SearchItems {

struct Fields {
    qint64 uid = 1;
    QString account = QStringLiteral("ana@vontari.test");
    QString folder = QStringLiteral("INBOX");
    QString subject;
    QString sender;
    QString senderEmail = QStringLiteral("someone@example.test");
    QString to;
    QString cc;
    QString preview;
    QString body;
    QString attachmentName;
    qint64 attachmentSize = 0;
    bool seen = true;
    bool flagged = false;
    int day = 1; // December 2026, noon UTC
};

UnifiedMailItem item(const Fields &fields);

} // namespace SearchItems
