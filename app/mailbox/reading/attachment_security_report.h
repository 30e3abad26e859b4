#pragma once

#include <QString>
#include <QStringList>

// What AttachmentSecurity found in a file name: the cleaned name and the reasons to warn, in the order found.
struct AttachmentSecurityReport {
    QString safeFileName;
    bool blocked = false; // at least one reason
    QStringList reasons;

    bool operator==(const AttachmentSecurityReport &) const = default;
};
