/*
 * Turns an attachment name taken from a message into a single file-name component without path
 * parts, reserved or control characters.
 */
#include "mail/store/attachments/attachment_file_name.h"

namespace {

constexpr int maxLength = 200;

bool forbidden(QChar c)
{
    static const QString reserved = QStringLiteral("<>:\"/\\|?*");
    return c.unicode() < 0x20 || c.unicode() == 0x7f || reserved.contains(c) ||
           c.category() == QChar::Other_Format || c.category() == QChar::Other_Control;
}

} // namespace

QString AttachmentFileName::clean(const QString &name)
{
    // Only the part after the last slash or backslash is kept; with neither present, lastIndexOf
    // gives -1 and mid(0) keeps the whole name.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const QString last = name.mid(slash + 1);
    QString cleaned;
    cleaned.reserve(last.size());
    for (const QChar c : last) {
        if (!forbidden(c)) {
            cleaned.append(c);
        }
    }
    qsizetype start = 0;
    qsizetype end = cleaned.size();
    // Leading and trailing spaces and dots are dropped, so "..  report.pdf . " becomes
    // "report.pdf".
    while (start < end && (cleaned.at(start).isSpace() || cleaned.at(start) == u'.')) {
        ++start;
    }
    while (end > start && (cleaned.at(end - 1).isSpace() || cleaned.at(end - 1) == u'.')) {
        --end;
    }
    cleaned = cleaned.mid(start, end - start);
    if (cleaned.size() > maxLength) {
        cleaned.truncate(maxLength);
        // Cutting at 200 characters can split a surrogate pair, so the lone high surrogate is
        // removed.
        if (cleaned.at(cleaned.size() - 1).isHighSurrogate()) {
            cleaned.chop(1);
        }
    }
    // A name left empty, such as "...", becomes "attachment".
    return cleaned.isEmpty() ? QStringLiteral("attachment") : cleaned;
}
