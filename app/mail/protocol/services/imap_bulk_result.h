#pragma once

#include "mail/protocol/services/mail_error.h"

#include <QList>
#include <QMetaType>

#include <optional>

// What a change of many messages of one folder did, by UID: carried out, no longer in the folder (deleted
// or moved elsewhere meanwhile), or not carried out because of `error` (the first failure, which ended the
// run: the chunks after it were not tried).
struct ImapBulkResult {
    QList<qint64> done;
    QList<qint64> gone;
    QList<qint64> failed;
    std::optional<MailError> error;

    bool operator==(const ImapBulkResult &) const = default;
};

Q_DECLARE_METATYPE(ImapBulkResult)
