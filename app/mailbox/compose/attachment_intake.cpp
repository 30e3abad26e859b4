/*
 * Turns picked files into outgoing attachments. readFiles reads the paths on a worker thread
 * through readFile, which records a name, a size and at most one byte over the per-file limit.
 * addFiles then checks each file in order against the attachments already present plus those it
 * accepts, so the running total grows only with accepted files. Refused files become
 * AttachmentRejection values whose texts, joined by blank lines, form the dialog body.
 */
#include "mailbox/compose/attachment_intake.h"

#include "foundation/localization.h"
#include "mailbox/compose/compose_validation.h"
#include "mailbox/reading/attachment_security.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent>

PickedFile PickedFile::fromBytes(const QString &name, const QByteArray &bytes)
{
    // The size is the byte count, and the file counts as readable.
    return PickedFile{name, bytes.size(), bytes, false};
}

QString AttachmentRejection::text() const
{
    QString why;
    switch (kind) {
    case Kind::empty:
        why = AppText::tr(QStringLiteral("the file is empty"), QStringLiteral("skedari është bosh"));
        break;
    case Kind::unreadable:
        why = AppText::tr(QStringLiteral("the file could not be read"),
                          QStringLiteral("skedari nuk u lexua dot"));
        break;
    case Kind::overFileLimit:
        why = AppText::tr(QStringLiteral("over 25 MB"), QStringLiteral("mbi 25 MB"));
        break;
    case Kind::overTotalLimit:
        why = AppText::tr(QStringLiteral("over the 50 MB total"),
                          QStringLiteral("kalon kufirin total prej 50 MB"));
        break;
    case Kind::blocked: {
        QStringList reasons;
        for (const AttachmentRisk risk : risks)
            reasons << AttachmentSecurity::reasonText(risk);
        why = reasons.join(QLatin1Char(' '));
        break;
    }
    }
    // The reason is prefixed with the sanitized name, e.g. "a.pdf: " plus the text. A blocked file
    // lists each risk's reason joined by spaces.
    return name + QStringLiteral(": ") + why;
}

QString AttachmentIntakeResult::dialogTitle()
{
    return AppText::tr(QStringLiteral("Some files were not added"),
                       QStringLiteral("Disa skedarë nuk u shtuan"));
}

QString AttachmentIntakeResult::dialogText() const
{
    QStringList lines;
    for (const AttachmentRejection &rejection : rejected)
        lines << rejection.text();
    return lines.join(QStringLiteral("\n\n"));
}

QString AttachmentIntakeResult::dialogButton()
{
    return AppText::tr(QStringLiteral("OK"), QStringLiteral("Në rregull"));
}

// The checks run in order: unreadable, empty, per-file limit, running total, then the security
// inspection. Only the first that applies is reported.
AttachmentIntakeResult AttachmentIntake::addFiles(const QList<OutgoingAttachment> &present,
                                                  const QList<PickedFile> &files)
{
    using Kind = AttachmentRejection::Kind;
    qint64 total = 0;
    for (const OutgoingAttachment &attachment : present)
        total += attachment.bytes.size();
    AttachmentIntakeResult result;
    for (const PickedFile &file : files) {
        const QString name = AttachmentSecurity::sanitizeFileName(file.name);
        // A file that was read counts with what was read: it may have changed since its size was taken.
        const qint64 size = file.unreadable || file.bytes.isEmpty() ? file.size : file.bytes.size();
        std::optional<Kind> refused;
        if (file.unreadable)
            refused = Kind::unreadable;
        else if (size <= 0)
            refused = Kind::empty;
        else if (size > ComposeValidation::maxAttachmentBytes)
            refused = Kind::overFileLimit;
        else if (total + size > ComposeValidation::maxTotalAttachmentBytes)
            refused = Kind::overTotalLimit;
        if (refused) {
            result.rejected << AttachmentRejection{*refused, name, {}};
            continue;
        }
        // Only the name decides here, since the type is always generic. An accepted file takes the
        // report's safe name, while a rejection shows the sanitized one.
        const AttachmentSecurityReport report =
            AttachmentSecurity::inspect(file.name, QStringLiteral("application/octet-stream"));
        if (report.blocked) {
            result.rejected << AttachmentRejection{Kind::blocked, name, report.risks};
            continue;
        }
        result.accepted << OutgoingAttachment{report.safeFileName, file.bytes};
        total += size;
    }
    return result;
}

PickedFile AttachmentIntake::readFile(const QString &path)
{
    // The last segment, split at backslashes first (Windows paths), then at slashes as well.
    QString name = path.section(QLatin1Char('\\'), -1);
    // Example: "/home/u/f.txt" has no backslash, so section returns the whole path, which still
    // contains '/'; the split then yields "f.txt". A path ending in a separator gives an empty
    // name.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        name = path.split(QRegularExpression(QStringLiteral("[\\\\/]"))).last();
    PickedFile picked;
    picked.name = name;
    const QFileInfo info(path);
    if (!info.isFile()) {
        picked.unreadable = true;
        return picked;
    }
    picked.size = info.size();
    // Too large by its listed size: returned with the size only and nothing read, so addFiles
    // refuses it as over the limit.
    if (picked.size > ComposeValidation::maxAttachmentBytes)
        return picked;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        picked.unreadable = true;
        return picked;
    }
    // One byte more than the limit is enough to know that it is too large.
    picked.bytes = file.read(ComposeValidation::maxAttachmentBytes + 1);
    if (file.error() != QFileDevice::NoError)
        picked.unreadable = true;
    picked.size = picked.bytes.size();
    // Too large once read: the bytes are dropped, but the size stays at limit + 1, so addFiles
    // still refuses it as over the limit.
    if (picked.size > ComposeValidation::maxAttachmentBytes)
        picked.bytes.clear();
    return picked;
}

QCoro::Task<QList<PickedFile>> AttachmentIntake::readFiles(QStringList paths)
{
    // The paths are copied into the task, and readFile uses only its argument, so the pool thread
    // shares no state with the caller.
    QFuture<QList<PickedFile>> reading = QtConcurrent::run([paths] {
        QList<PickedFile> files;
        for (const QString &path : paths)
            files << readFile(path);
        return files;
    });
    QList<PickedFile> files = co_await reading;
    co_return files;
}
