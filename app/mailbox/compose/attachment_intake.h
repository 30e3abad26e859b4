#pragma once

#include "mail/protocol/records/outgoing_attachment.h"
#include "mailbox/reading/attachment_security_report.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// A file the user picked or dropped for attaching. The bytes are read only for files within the per-file
// limit, so an oversized file is refused without being loaded.
struct PickedFile {
    QString name;
    qint64 size = 0;
    QByteArray bytes;
    bool unreadable = false;

    static PickedFile fromBytes(const QString &name, const QByteArray &bytes);
    bool operator==(const PickedFile &) const = default;
};

// Why a file was not attached. The line for the user is chosen in the language current when it is shown.
struct AttachmentRejection {
    enum class Kind {
        empty,          // no bytes at all
        unreadable,     // the file could not be read
        overFileLimit,  // over 25 MiB
        overTotalLimit, // would take the attachments over 50 MiB
        blocked,        // AttachmentSecurity found risks (risks)
    };
    Kind kind = Kind::empty;
    QString name; // as the file system would take it (AttachmentSecurity::sanitizeFileName)
    QList<AttachmentRisk> risks;

    // name + ": " + why ("over 25 MB", the reasons joined with spaces, ...).
    QString text() const;
    bool operator==(const AttachmentRejection &) const = default;
};

struct AttachmentIntakeResult {
    QList<OutgoingAttachment> accepted;
    QList<AttachmentRejection> rejected;

    // The dialog shown when files were refused: its title, the rejection lines separated by blank lines, and
    // its one button.
    static QString dialogTitle();
    QString dialogText() const;
    static QString dialogButton();
};

// Takes files into an outgoing message: each is checked in turn (empty, unreadable, over 25 MiB, over
// the 50 MiB total with what is attached already, then its name by AttachmentSecurity) and the rest is
// attached under its cleaned name.
class AttachmentIntake {
public:
    static AttachmentIntakeResult addFiles(const QList<OutgoingAttachment> &present,
                                           const QList<PickedFile> &files);
    // Reads a file from disk (blocking): its name is the path's last segment; a file over the per-file limit
    // keeps only its size.
    static PickedFile readFile(const QString &path);
    // readFile for every path on a worker thread, in order.
    static QCoro::Task<QList<PickedFile>> readFiles(QStringList paths);
};
