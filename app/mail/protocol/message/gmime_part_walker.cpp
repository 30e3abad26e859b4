#include "mail/protocol/message/gmime_part_walker.h"

#include "mail/protocol/message/gmime_support.h"

namespace {
QByteArray streamBytes(GMimeStream *stream)
{
    // The array belongs to the memory stream and is copied into the QByteArray before the caller
    // releases the stream.
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    if (!bytes || bytes->len == 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(bytes->data), static_cast<qsizetype>(bytes->len));
}

MimePart describe(GMimeObject *object, int depth)
{
    MimePart part;
    part.depth = depth;
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (type) {
        // The returned string is newly allocated and freed right after conversion.
        gchar *mime = g_mime_content_type_get_mime_type(type);
        part.mediaType = gmime::text(mime).toLower();
        g_free(mime);
    }
    if (part.mediaType.isEmpty())
        part.mediaType = QStringLiteral("application/octet-stream");
    part.charset = gmime::text(g_mime_object_get_content_type_parameter(object, "charset")).trimmed();
    part.disposition = gmime::text(g_mime_object_get_disposition(object)).trimmed().toLower();
    // The raw header value is kept as is, with no trimming and no stripping of angle brackets.
    part.contentId = gmime::text(g_mime_object_get_header(object, "Content-Id"));
    return part;
}
} // namespace

void GMimePartWalker::walk(GMimeObject *object, int depth)
{
    // The root is depth 0, so with maxDepth 2 any part at depth 3 is skipped along with its
    // subtree.
    if (!object || depth > m_limits.maxDepth || full())
        return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        // full() is checked again on each child, so a wide multipart stops adding parts once the
        // limit is hit mid-loop.
        for (int i = 0; i < count && !full(); ++i)
            walk(g_mime_multipart_get_part(multipart, i), depth + 1);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        addMessagePart(GMIME_MESSAGE_PART(object), depth);
    } else if (GMIME_IS_PART(object)) {
        addLeaf(object, depth);
    }
}

QByteArray GMimePartWalker::decodedContent(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    // Once the budget is spent the part is still recorded, only with empty data.
    if (!content || m_decodedBytes >= m_limits.maxDecodedBytes)
        return {};
    GMimeStream *stream = g_mime_stream_mem_new();
    // The wrapper writes the content with its transfer encoding decoded, so base64 or
    // quoted-printable parts arrive as plain bytes.
    g_mime_data_wrapper_write_to_stream(content, stream);
    QByteArray data = streamBytes(stream);
    g_object_unref(stream);
    // Example: a budget of 100 with 80 used truncates a 50-byte part to 20. The count reaches 100,
    // and every later part gets nothing.
    const qint64 room = m_limits.maxDecodedBytes - m_decodedBytes;
    if (data.size() > room)
        data.truncate(static_cast<qsizetype>(room));
    m_decodedBytes += data.size();
    return data;
}

QByteArray GMimePartWalker::serialized(GMimeObject *object)
{
    if (m_decodedBytes >= m_limits.maxDecodedBytes)
        return {};
    GMimeStream *stream = g_mime_stream_mem_new();
    // Null format options means GMime's defaults are used for the serialization.
    g_mime_object_write_to_stream(object, nullptr, stream);
    QByteArray data = streamBytes(stream);
    g_object_unref(stream);
    const qint64 room = m_limits.maxDecodedBytes - m_decodedBytes;
    if (data.size() > room)
        data.truncate(static_cast<qsizetype>(room));
    m_decodedBytes += data.size();
    return data;
}

void GMimePartWalker::addLeaf(GMimeObject *object, int depth)
{
    GMimePart *gpart = GMIME_PART(object);
    MimePart part = describe(object, depth);
    part.fileName = gmime::text(g_mime_part_get_filename(gpart)).trimmed();
    part.data = decodedContent(gpart);
    // Text is decoded from the possibly truncated bytes with the declared charset, and CRLF is
    // turned into LF.
    if (part.mediaType.startsWith(QLatin1String("text/")))
        part.text = gmime::decodeCharset(part.data, part.charset)
                        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_parts << part;
}

void GMimePartWalker::addMessagePart(GMimeMessagePart *messagePart, int depth)
{
    GMimeObject *object = GMIME_OBJECT(messagePart);
    MimePart part = describe(object, depth);
    part.fileName =
        gmime::text(g_mime_object_get_content_disposition_parameter(object, "filename")).trimmed();
    // Falls back to the Content-Type name parameter when the disposition has no filename.
    if (part.fileName.isEmpty())
        part.fileName = gmime::text(g_mime_object_get_content_type_parameter(object, "name")).trimmed();
    GMimeMessage *inner = g_mime_message_part_get_message(messagePart);
    if (inner)
        part.data = serialized(GMIME_OBJECT(inner));
    // The message record is appended before its inner parts, so it comes first in the list.
    m_parts << part;
    if (inner)
        walk(g_mime_message_get_mime_part(inner), depth + 1);
}
