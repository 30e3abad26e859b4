/*
 * Assembles the outgoing body tree. The plain text always comes first in a multipart/alternative.
 * The HTML follows either directly or, when data-URI images were extracted, inside a
 * multipart/related that also holds one inline part per image. Content-IDs come from the
 * extraction step; the part numbering here is separate.
 */
#include "mail/protocol/message/mail_bodies.h"

#include "mail/protocol/message/gmime_outgoing_parts.h"
#include "mail/protocol/message/inline_images.h"

using namespace GMimeOutgoingParts;

namespace {

GMimeObject *imagePart(const InlineImage &image, qsizetype number)
{
    // The subtype after the slash, for example "png" from "image/png", is used both as the content
    // subtype and as the file extension.
    const QString subtype = image.mimeType.section(QLatin1Char('/'), 1);
    GMimeObject *part = dataPart("image", subtype.toUtf8().constData(), image.bytes);
    g_mime_object_set_disposition(part, GMIME_DISPOSITION_INLINE);
    const QByteArray name =
        (QStringLiteral("image") + QString::number(number) + QLatin1Char('.') + subtype).toUtf8();
    g_mime_part_set_filename(GMIME_PART(part), name.constData());
    // Records the decoded byte count, not the encoded length.
    g_mime_object_set_content_disposition_parameter(part, "size",
                                                    QByteArray::number(image.bytes.size()).constData());
    // GMime writes it as "<" + id + ">", unencoded.
    const QByteArray contentId = image.contentId.toUtf8();
    g_mime_object_set_content_id(part, contentId.constData());
    return part;
}

} // namespace

namespace MailBodies {

GMimeObject *build(const QString &html, const QString &text)
{
    const DataImageExtraction extracted = InlineImages::extractDataImages(html);
    GMimeMultipart *alternative = g_mime_multipart_new_with_subtype("alternative");
    addTo(alternative, textPart("plain", text));
    // With no images there is no related wrapper, and the HTML goes in as given.
    if (extracted.images.isEmpty()) {
        addTo(alternative, textPart("html", html));
        return GMIME_OBJECT(alternative);
    }
    GMimeMultipart *related = g_mime_multipart_new_with_subtype("related");
    // Uses the rewritten HTML, whose cid: references match the Content-IDs of the parts added
    // below.
    addTo(related, textPart("html", extracted.html));
    // i + 1 makes the file names start at image1.
    for (qsizetype i = 0; i < extracted.images.size(); ++i)
        addTo(related, imagePart(extracted.images.at(i), i + 1));
    addTo(alternative, GMIME_OBJECT(related));
    return GMIME_OBJECT(alternative);
}

void addMailBodies(GMimeMultipart *parent, const QString &html, const QString &text)
{
    addTo(parent, build(html, text));
}

} // namespace MailBodies
