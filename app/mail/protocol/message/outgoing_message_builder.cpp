#include "mail/protocol/message/outgoing_message_builder.h"

#include "mail/protocol/message/gmime_include.h"
#include "mail/protocol/message/inline_images.h"
#include "mail/protocol/message/mime_message_parser.h"

namespace {

GMimeObject *dataPart(const char *type, const char *subtype, const QByteArray &bytes)
{
    GMimePart *part = g_mime_part_new_with_type(type, subtype);
    GMimeStream *stream =
        g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    GMimeDataWrapper *content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_object_unref(stream);
    g_mime_part_set_content(part, content);
    g_object_unref(content);
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

GMimeObject *textPart(const char *subtype, const QString &text)
{
    GMimeTextPart *part = g_mime_text_part_new_with_subtype(subtype);
    const QByteArray utf8 = text.toUtf8();
    g_mime_text_part_set_text(part, utf8.constData());
    g_mime_text_part_set_charset(part, "utf-8");
    return GMIME_OBJECT(part);
}

void addMultipart(GMimeMultipart *parent, GMimeObject *child)
{
    g_mime_multipart_add(parent, child);
    g_object_unref(child);
}

// The bodies: multipart/alternative of the plain text and the HTML; images embedded in the HTML as data
// URIs move into a multipart/related beside it and are referenced by Content-ID.
GMimeObject *mailBodies(const QString &html, const QString &text)
{
    const DataImageExtraction extracted = InlineImages::extractDataImages(html);
    GMimeMultipart *alternative = g_mime_multipart_new_with_subtype("alternative");
    addMultipart(alternative, textPart("plain", text));
    if (extracted.images.isEmpty()) {
        addMultipart(alternative, textPart("html", html));
        return GMIME_OBJECT(alternative);
    }
    GMimeMultipart *related = g_mime_multipart_new_with_subtype("related");
    addMultipart(related, textPart("html", extracted.html));
    for (qsizetype i = 0; i < extracted.images.size(); ++i) {
        const InlineImage &image = extracted.images.at(i);
        const QString subtype = image.mimeType.section(QLatin1Char('/'), 1);
        GMimeObject *part = dataPart("image", subtype.toUtf8().constData(), image.bytes);
        g_mime_object_set_disposition(part, GMIME_DISPOSITION_INLINE);
        const QByteArray name =
            (QStringLiteral("image") + QString::number(i + 1) + QLatin1Char('.') + subtype).toUtf8();
        g_mime_part_set_filename(GMIME_PART(part), name.constData());
        g_mime_object_set_content_disposition_parameter(part, "size",
                                                        QByteArray::number(image.bytes.size()).constData());
        const QByteArray contentId = image.contentId.toUtf8();
        g_mime_object_set_content_id(part, contentId.constData());
        addMultipart(related, part);
    }
    addMultipart(alternative, GMIME_OBJECT(related));
    return GMIME_OBJECT(alternative);
}

GMimeObject *filePart(const OutgoingFilePart &file)
{
    GMimeObject *part = dataPart("application", "octet-stream", file.bytes);
    g_mime_object_set_disposition(part, GMIME_DISPOSITION_ATTACHMENT);
    const QByteArray name = file.fileName.toUtf8();
    g_mime_part_set_filename(GMIME_PART(part), name.constData());
    g_mime_object_set_content_disposition_parameter(part, "size",
                                                    QByteArray::number(file.bytes.size()).constData());
    if (file.modified) {
        const QByteArray date = file.modified->toString(Qt::RFC2822Date).toUtf8();
        g_mime_object_set_content_disposition_parameter(part, "modification-date", date.constData());
    }
    return part;
}

void addAddresses(GMimeMessage *message, GMimeAddressType type, const QStringList &addresses)
{
    for (const QString &address : addresses) {
        const QByteArray utf8 = address.trimmed().toUtf8();
        if (!utf8.isEmpty())
            g_mime_message_add_mailbox(message, type, "", utf8.constData());
    }
}

} // namespace

QByteArray OutgoingMessageBuilder::build(const OutgoingMessage &source, bool includeBcc)
{
    MimeMessageParser::parseDate(QString()); // makes sure the MIME library is initialised
    GMimeMessage *message = g_mime_message_new(TRUE);
    addAddresses(message, GMIME_ADDRESS_TYPE_FROM, {source.from});
    addAddresses(message, GMIME_ADDRESS_TYPE_TO, source.to);
    addAddresses(message, GMIME_ADDRESS_TYPE_CC, source.cc);
    if (includeBcc)
        addAddresses(message, GMIME_ADDRESS_TYPE_BCC, source.bcc);
    const QByteArray subject = source.subject.toUtf8();
    g_mime_message_set_subject(message, subject.constData(), "utf-8");
    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(message, now);
    g_date_time_unref(now);
    const QString domain = source.from.section(QLatin1Char('@'), 1).trimmed();
    gchar *messageId =
        g_mime_utils_generate_message_id(domain.isEmpty() ? "localhost" : domain.toUtf8().constData());
    g_mime_message_set_message_id(message, messageId);
    g_free(messageId);

    GMimeObject *bodies = mailBodies(source.html, source.text);
    if (source.attachments.isEmpty()) {
        g_mime_message_set_mime_part(message, bodies);
        g_object_unref(bodies);
    } else {
        GMimeMultipart *mixed = g_mime_multipart_new_with_subtype("mixed");
        addMultipart(mixed, bodies);
        for (const OutgoingFilePart &file : source.attachments)
            addMultipart(mixed, filePart(file));
        g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed));
        g_object_unref(mixed);
    }
    g_mime_object_encode(GMIME_OBJECT(message), GMIME_ENCODING_CONSTRAINT_7BIT);

    GMimeFormatOptions *options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    gchar *text = g_mime_object_to_string(GMIME_OBJECT(message), options);
    g_mime_format_options_free(options);
    QByteArray out = text ? QByteArray(text) : QByteArray();
    g_free(text);
    g_object_unref(message);
    return out;
}
