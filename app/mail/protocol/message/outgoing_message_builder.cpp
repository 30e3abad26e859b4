/*
 * Builds an outgoing message as MIME text with CRLF line ends, either returned as bytes or written
 * to a file. newMessage assembles the headers and the body tree, and both public methods serialise
 * the result with the same DOS newline options and then release it. File parts are placed after
 * the bodies in a multipart/mixed. If any file part cannot be created, the whole build fails,
 * giving an empty array or false.
 */
#include "mail/protocol/message/outgoing_message_builder.h"

#include "mail/protocol/message/gmime_include.h"
#include "mail/protocol/message/gmime_outgoing_parts.h"
#include "mail/protocol/message/header_text.h"
#include "mail/protocol/message/mail_bodies.h"
#include "mail/protocol/message/mime_message_parser.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

namespace {

using namespace GMimeOutgoingParts;

GMimeObject *filePart(const OutgoingFilePart &file)
{
    // When a path is set, the content comes from that file and the bytes are ignored. The helper
    // may return null, for example when the file cannot be opened.
    GMimeObject *part = file.path.isEmpty()
                            ? dataPart("application", "octet-stream", file.bytes)
                            : GMimeOutgoingParts::filePart("application", "octet-stream", file.path);
    if (!part)
        return nullptr;
    g_mime_object_set_disposition(part, GMIME_DISPOSITION_ATTACHMENT);
    // The file name is forced onto one line; the library encodes any non-ASCII characters.
    const QByteArray name = HeaderText::singleLine(file.fileName).toUtf8();
    g_mime_part_set_filename(GMIME_PART(part), name.constData());
    // For a path-backed part the size parameter is the file's current size on disk.
    const qint64 size = file.path.isEmpty() ? file.bytes.size() : QFileInfo(file.path).size();
    g_mime_object_set_content_disposition_parameter(part, "size", QByteArray::number(size).constData());
    if (file.modified) {
        // The modification date is written in RFC 2822 form.
        const QByteArray date = file.modified->toString(Qt::RFC2822Date).toUtf8();
        g_mime_object_set_content_disposition_parameter(part, "modification-date", date.constData());
    }
    return part;
}

void addAddresses(GMimeMessage *message, GMimeAddressType type, const QStringList &addresses)
{
    for (const QString &address : addresses) {
        // Each address is cleaned onto one line, and blank entries are skipped. The display name
        // is always empty.
        const QByteArray utf8 = HeaderText::singleLine(address).toUtf8();
        if (!utf8.isEmpty())
            g_mime_message_add_mailbox(message, type, "", utf8.constData());
    }
}

// In-Reply-To and References, each id between angle brackets. Ids that could not be written so (white space,
// line breaks, brackets) are left out; a header without ids is not written.
void addThreading(GMimeMessage *message, const MessageThreading &threading)
{
    auto bracketed = [](const QStringList &ids) {
        QByteArray out;
        for (const QString &id : ids) {
            const QString line = HeaderText::singleLine(id);
            if (line != id || !MessageThreading::isUsableId(line))
                continue;
            if (!out.isEmpty())
                out += ' ';
            out += '<' + line.toUtf8() + '>';
        }
        return out;
    };
    // In-Reply-To holds at most one id, wrapped in a list so it goes through the same filtering.
    const QByteArray inReplyTo = bracketed({threading.inReplyTo});
    if (!inReplyTo.isEmpty())
        g_mime_object_set_header(GMIME_OBJECT(message), "In-Reply-To", inReplyTo.constData(), nullptr);
    const QByteArray references = bracketed(threading.references);
    if (!references.isEmpty())
        g_mime_object_set_header(GMIME_OBJECT(message), "References", references.constData(), nullptr);
}

// The whole message, encoded for a 7-bit transport; null when a file part could not be opened. A new
// reference the caller owns.
GMimeMessage *newMessage(const OutgoingMessage &source, bool includeBcc)
{
    // parseDate returns early for empty text, but only after the library initialisation has run.
    MimeMessageParser::parseDate(QString()); // makes sure the MIME library is initialised
    GMimeMessage *message = g_mime_message_new(TRUE);
    // The sender is wrapped in a one-element list; an empty or blank sender gives no From mailbox.
    addAddresses(message, GMIME_ADDRESS_TYPE_FROM, {source.from});
    addAddresses(message, GMIME_ADDRESS_TYPE_TO, source.to);
    addAddresses(message, GMIME_ADDRESS_TYPE_CC, source.cc);
    // With includeBcc false no Bcc header is written; delivery to those recipients is left to the
    // caller.
    if (includeBcc)
        addAddresses(message, GMIME_ADDRESS_TYPE_BCC, source.bcc);
    const QByteArray subject = HeaderText::singleLine(source.subject).toUtf8();
    g_mime_message_set_subject(message, subject.constData(), "utf-8");
    // The Date header is the current local time.
    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(message, now);
    g_date_time_unref(now);
    // The domain is the sender's ASCII domain or "localhost"; the generated id is freed once it
    // has been set.
    const QByteArray domain = HeaderText::messageIdDomain(source.from);
    gchar *messageId = g_mime_utils_generate_message_id(domain.constData());
    g_mime_message_set_message_id(message, messageId);
    g_free(messageId);
    addThreading(message, source.threading);
    // Extra headers come after the standard ones. Each value is kept on one line, and "utf-8" is
    // given as the charset for encoding non-ASCII text.
    for (const OutgoingHeader &header : source.headers) {
        const QByteArray value = HeaderText::singleLine(header.value).toUtf8();
        g_mime_object_set_header(GMIME_OBJECT(message), header.name.constData(), value.constData(), "utf-8");
    }

    // Without attachments the bodies themselves become the top-level part, with no mixed wrapper.
    if (source.attachments.isEmpty()) {
        GMimeObject *bodies = MailBodies::build(source.html, source.text);
        g_mime_message_set_mime_part(message, bodies);
        // Releases this function's reference to the bodies after handing them to the message.
        g_object_unref(bodies);
    } else {
        GMimeMultipart *mixed = g_mime_multipart_new_with_subtype("mixed");
        MailBodies::addMailBodies(mixed, source.html, source.text);
        for (const OutgoingFilePart &file : source.attachments) {
            GMimeObject *part = filePart(file);
            // On failure both the multipart and the message are released, so nothing partly built
            // is returned.
            if (!part) {
                g_object_unref(mixed);
                g_object_unref(message);
                return nullptr;
            }
            addTo(mixed, part);
        }
        g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed));
        g_object_unref(mixed);
    }
    // Chooses transfer encodings so that every part fits a 7-bit transport.
    g_mime_object_encode(GMIME_OBJECT(message), GMIME_ENCODING_CONSTRAINT_7BIT);
    return message;
}

GMimeFormatOptions *dosLineEnds()
{
    // Clones the default options (nullptr) and switches the newline format to CRLF.
    GMimeFormatOptions *options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    return options;
}

} // namespace

QByteArray OutgoingMessageBuilder::build(const OutgoingMessage &source, bool includeBcc)
{
    GMimeMessage *message = newMessage(source, includeBcc);
    if (!message)
        return QByteArray();
    GMimeFormatOptions *options = dosLineEnds();
    gchar *text = g_mime_object_to_string(GMIME_OBJECT(message), options);
    g_mime_format_options_free(options);
    // A null result from serialisation becomes an empty array.
    QByteArray out = text ? QByteArray(text) : QByteArray();
    g_free(text);
    g_object_unref(message);
    return out;
}

bool OutgoingMessageBuilder::writeTo(const OutgoingMessage &source, bool includeBcc, const QString &path)
{
    GMimeMessage *message = newMessage(source, includeBcc);
    if (!message)
        return false;
    const QByteArray name = QFile::encodeName(path);
    GError *error = nullptr;
    GMimeStream *stream =
        g_mime_stream_fs_open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600, &error);
    bool written = false;
    if (stream) {
        GMimeFormatOptions *options = dosLineEnds();
        // Success requires that some bytes were written and that the flush succeeded.
        written = g_mime_object_write_to_stream(GMIME_OBJECT(message), options, stream) > 0 &&
                  g_mime_stream_flush(stream) == 0;
        g_mime_format_options_free(options);
        // A failed close also counts as failure, even after a good write.
        written = g_mime_stream_close(stream) == 0 && written;
        g_object_unref(stream);
    }
    // Clears the error whether or not one was set; an open failure simply leaves written false.
    g_clear_error(&error);
    g_object_unref(message);
    return written;
}
