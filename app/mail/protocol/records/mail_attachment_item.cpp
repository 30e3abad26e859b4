/*
 * Classifies an attachment for preview and display from its MIME type and file name, both compared
 * lowercased, with the file extension as a fallback when the type is generic.
 */
#include "mail/protocol/records/mail_attachment_item.h"

namespace {
// The suffixes must be lowercase, since every caller lowercases the text first.
bool endsWithAny(const QString &text, std::initializer_list<const char *> suffixes)
{
    for (const char *suffix : suffixes) {
        if (text.endsWith(QLatin1String(suffix)))
            return true;
    }
    return false;
}
} // namespace

bool MailAttachmentItem::isImage() const
{
    return mimeType.toLower().startsWith(QLatin1String("image/"));
}

bool MailAttachmentItem::isPdf() const
{
    return mimeType.toLower() == QLatin1String("application/pdf") ||
           fileName.toLower().endsWith(QLatin1String(".pdf"));
}

bool MailAttachmentItem::isText() const
{
    return mimeType.toLower().startsWith(QLatin1String("text/")) ||
           endsWithAny(fileName.toLower(), {".txt", ".log", ".csv", ".json", ".xml"});
}

// The checks run in a fixed order and the first match wins: a part typed image/ is an image
// whatever its name, and "report.csv" sent as application/octet-stream is text because the
// extension check in isText catches it.
QString MailAttachmentItem::category() const
{
    const QString type = mimeType.toLower();
    const QString name = fileName.toLower();
    if (type.startsWith(QLatin1String("image/")))
        return QStringLiteral("image");
    if (isPdf())
        return QStringLiteral("pdf");
    if (isText())
        return QStringLiteral("text");
    if (type.startsWith(QLatin1String("audio/")))
        return QStringLiteral("audio");
    if (type.startsWith(QLatin1String("video/")))
        return QStringLiteral("video");
    if (endsWithAny(name, {".zip", ".rar", ".7z"}))
        return QStringLiteral("archive");
    if (endsWithAny(name, {".doc", ".docx"}))
        return QStringLiteral("document");
    if (endsWithAny(name, {".xls", ".xlsx"}))
        return QStringLiteral("spreadsheet");
    return QStringLiteral("file");
}
