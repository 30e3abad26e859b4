/*
 * Scans outgoing HTML for src attributes that hold base64 image data URIs and rebuilds the HTML
 * piece by piece. Each accepted image is replaced by a cid: reference and its decoded bytes are
 * collected. The public entry supplies a time stamp so that Content-IDs differ between messages,
 * and the underscore variant takes the stamp from the caller.
 */
#include "mail/protocol/message/inline_images.h"

#include <QDateTime>
#include <QRegularExpression>

DataImageExtraction InlineImages::extractDataImages(const QString &html)
{
    // Milliseconds times 1000 gives a number in microsecond form, but its resolution stays in
    // milliseconds.
    const qint64 micros = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
    return _extractDataImages(html, QString::number(micros, 36));
}

DataImageExtraction InlineImages::_extractDataImages(const QString &html, const QString &stamp)
{
    static const QRegularExpression dataImage(
        QStringLiteral(
            "src\\s*=\\s*([\"'])data:(image/(?:png|jpe?g|gif|webp));base64,([A-Za-z0-9+/=\\s]+)\\1"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression whitespace(QStringLiteral("\\s"));

    DataImageExtraction out;
    out.html.reserve(html.size());
    qsizetype last = 0;
    auto it = dataImage.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the previous match and this one unchanged, then moves last past
        // the whole attribute.
        out.html += QStringView(html).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();

        // Removes the whitespace the pattern allows, such as line-wrapped payloads; strict
        // decoding then rejects any other malformed input.
        const QByteArray payload = match.captured(3).remove(whitespace).toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
        // A rejected image keeps its original attribute verbatim, quotes included.
        if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > maxImageBytes) {
            out.html += match.capturedView();
            continue;
        }
        InlineImage image;
        image.contentId =
            QStringLiteral("img%1.%2@%3").arg(out.images.size()).arg(stamp, QLatin1String(contentIdDomain));
        // Makes "image/jpg" come out as "image/jpeg".
        image.mimeType = match.captured(2).toLower().replace(QLatin1String("jpg"), QLatin1String("jpeg"));
        image.bytes = *decoded;
        out.html += QStringLiteral("src=\"cid:") + image.contentId + QLatin1Char('"');
        out.images << image;
    }
    // Appends the text after the last match, or the whole HTML when nothing matched.
    out.html += QStringView(html).mid(last);
    return out;
}
