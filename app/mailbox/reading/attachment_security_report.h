#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One thing AttachmentSecurity found wrong with a file name.
enum class AttachmentRisk {
    unsafePath,         // "..", a slash or a backslash
    dangerousExtension, // a program, script, installer, disk image or shortcut
    doubleExtension,    // a dangerous extension hidden behind or before another one
    typeMismatch,       // the declared media type does not match the extension
    hiddenCharacters,   // direction overrides or invisible characters that disguise the name
};

// What AttachmentSecurity found in a file name: the cleaned name and the reasons to warn, in the order found.
struct AttachmentSecurityReport {
    QString safeFileName;
    bool blocked = false; // at least one reason
    QStringList reasons;  // texts in the language current when the report was made, one per risk
    QList<AttachmentRisk> risks;

    // Whether opening the file could start a program (the risk the confirmation names).
    bool canRunCode() const
    {
        return risks.contains(AttachmentRisk::dangerousExtension) ||
               risks.contains(AttachmentRisk::doubleExtension);
    }

    bool operator==(const AttachmentSecurityReport &) const = default;
};
