/*
 * Builds GMime leaf parts for outgoing mail from text, bytes or a file, and attaches parts to a
 * multipart. Each builder opens a stream, wraps it in a data wrapper and gives that to the part.
 * It then releases its own references to the stream and wrapper, so the returned part is what
 * keeps them alive.
 */
#include "mail/protocol/message/gmime_outgoing_parts.h"

#include <QFile>

#include <fcntl.h>

namespace GMimeOutgoingParts {

GMimeObject *textPart(const char *subtype, const QString &text)
{
    // The content is set as UTF-8 bytes: g_mime_text_part_set_text would convert the text to the smallest
    // charset that holds it (ISO-8859-1 for Albanian), which a later charset of "utf-8" would then mislabel.
    GMimeTextPart *part = g_mime_text_part_new_with_subtype(subtype);
    const QByteArray utf8 = text.toUtf8();
    GMimeStream *stream =
        g_mime_stream_mem_new_with_buffer(utf8.constData(), static_cast<size_t>(utf8.size()));
    // The default content encoding marks the stream as raw, unencoded content that GMime encodes
    // itself when the part is written.
    GMimeDataWrapper *content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    // The wrapper holds its own reference to the stream, so releasing this one leaves the wrapper
    // as the owner.
    g_object_unref(stream);
    g_mime_part_set_content(GMIME_PART(part), content);
    g_object_unref(content);
    g_mime_text_part_set_charset(part, "utf-8");
    return GMIME_OBJECT(part);
}

GMimeObject *dataPart(const char *type, const char *subtype, const QByteArray &bytes)
{
    GMimePart *part = g_mime_part_new_with_type(type, subtype);
    GMimeStream *stream =
        g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    GMimeDataWrapper *content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_object_unref(stream);
    g_mime_part_set_content(part, content);
    g_object_unref(content);
    // Base64 is set explicitly, so arbitrary binary bytes are written in a 7-bit form.
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

GMimeObject *filePart(const char *type, const char *subtype, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    GError *error = nullptr;
    // The file is only opened here and read when the part is written, so it must still exist then.
    // O_CLOEXEC keeps the descriptor out of child processes.
    GMimeStream *stream = g_mime_stream_fs_open(name.constData(), O_RDONLY | O_CLOEXEC, 0, &error);
    if (!stream) {
        // The error detail is discarded, and the caller sees only null.
        g_clear_error(&error);
        return nullptr;
    }
    GMimePart *part = g_mime_part_new_with_type(type, subtype);
    GMimeDataWrapper *content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_object_unref(stream);
    g_mime_part_set_content(part, content);
    g_object_unref(content);
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

void addTo(GMimeMultipart *parent, GMimeObject *child)
{
    // The multipart takes its own reference. After the unref below, the caller must not use child
    // unless it holds another reference.
    g_mime_multipart_add(parent, child);
    g_object_unref(child);
}

} // namespace GMimeOutgoingParts
