/*
 * Converts raw message bytes or IMAP envelope data into MimeMessage records through GMime. Fetch
 * metadata is copied with negative ids dropped. Headers are read from their raw values and decoded
 * by the gmime helpers, and the part tree is walked within MimeParseLimits. Every entry point
 * first runs the library initialisation, which happens once under std::call_once. Envelope data
 * bypasses the GMime parser and only has its encoded words and its date decoded.
 */
#include "mail/protocol/message/mime_message_parser.h"

#include "mail/protocol/message/gmime_part_walker.h"
#include "mail/protocol/message/gmime_support.h"

#include "mail/protocol/message/gmime_include.h"

#include <mutex>

namespace {

std::optional<qint64> nonNegative(std::optional<qint64> value)
{
    // A negative uid or sequence number becomes absent rather than being kept.
    if (value && *value < 0)
        return std::nullopt;
    return value;
}

// An envelope's text as decoding its header would give it. The text is well-formed already (the IMAP
// answer was read as UTF-8), and GMime hands such text back unchanged unless it holds an encoded word.
QString decodeEnvelopeText(const QString &text)
{
    // Text without "=?" cannot hold an encoded word, so it skips the UTF-8 round trip and
    // decoding.
    if (!text.contains(QLatin1String("=?")))
        return text;
    return MimeMessageParser::decodeHeaderText(text.toUtf8());
}

// The header section of an oversized message: everything up to the first empty line.
QByteArray headerSection(const QByteArray &raw, qint64 limit)
{
    // Finds the first blank line in either LF or CRLF form. For "A: 1\r\n\r\nbody" the CRLF form
    // matches at 4, which gives "A: 1" plus "\n\n".
    qsizetype end = raw.indexOf("\n\n");
    const qsizetype crlf = raw.indexOf("\r\n\r\n");
    if (crlf >= 0 && (end < 0 || crlf < end))
        end = crlf;
    // If there is no blank line, or it lies past the limit, the cut is made at the limit.
    if (end < 0 || end > limit)
        end = qMin<qsizetype>(raw.size(), limit);
    // The appended empty line ends the header section, so the parser sees an empty body.
    return raw.left(end) + "\n\n";
}

void readHeaders(GMimeMessage *message, MimeMessage &out)
{
    GMimeObject *object = GMIME_OBJECT(message);
    // Headers are read raw and decoded by gmime::decodeHeader and gmime::parseAddresses, so their
    // encoded words and stray 8-bit bytes follow those helpers' rules.
    out.subject = gmime::decodeHeader(gmime::rawHeader(object, "Subject"));
    out.from = gmime::parseAddresses(gmime::rawHeader(object, "From"));
    out.sender = gmime::parseAddresses(gmime::rawHeader(object, "Sender"));
    out.replyTo = gmime::parseAddresses(gmime::rawHeader(object, "Reply-To"));
    out.to = gmime::parseAddresses(gmime::rawHeader(object, "To"));
    out.cc = gmime::parseAddresses(gmime::rawHeader(object, "Cc"));
    out.bcc = gmime::parseAddresses(gmime::rawHeader(object, "Bcc"));
    // To, Cc and Bcc are kept twice: as parsed mailboxes and as decoded display text.
    out.toHeader = gmime::decodeHeader(gmime::rawHeader(object, "To"));
    out.ccHeader = gmime::decodeHeader(gmime::rawHeader(object, "Cc"));
    out.bccHeader = gmime::decodeHeader(gmime::rawHeader(object, "Bcc"));
    out.date = gmime::dateTime(g_mime_message_get_date(message));
    out.messageId = gmime::text(g_mime_message_get_message_id(message));
    // In-Reply-To and List-Unsubscribe are stored as raw UTF-8, without decoding.
    out.inReplyTo = QString::fromUtf8(gmime::rawHeader(object, "In-Reply-To"));
    out.listUnsubscribe = QString::fromUtf8(gmime::rawHeader(object, "List-Unsubscribe"));
    const QByteArray references = gmime::rawHeader(object, "References");
    if (!references.isEmpty()) {
        // The ids are collected in header order; a References value that does not parse adds
        // nothing.
        GMimeReferences *refs = g_mime_references_parse(nullptr, references.constData());
        if (refs) {
            const int count = g_mime_references_length(refs);
            for (int i = 0; i < count; ++i)
                out.references << gmime::text(g_mime_references_get_message_id(refs, i));
            g_mime_references_free(refs);
        }
    }
}

} // namespace

void MimeMessageParser::_ensureInitialized()
{
    static std::once_flag once;
    // g_mime_init runs once per process, even when several threads reach this at the same time.
    std::call_once(once, [] { g_mime_init(); });
}

MimeMessage MimeMessageParser::parse(const QByteArray &raw, const MailFetchInfo &fetch,
                                     const MimeParseLimits &limits)
{
    _ensureInitialized();
    MimeMessage out;
    out.uid = nonNegative(fetch.uid);
    out.sequenceId = nonNegative(fetch.sequenceId);
    out.flags = fetch.flags;
    // A negative size is clamped to 0.
    out.size = qMax<qint64>(0, fetch.size);
    // hasBody is set before any parsing, so an empty or unparsable input still yields a
    // body-bearing record that holds only the fetch data.
    out.hasBody = true;
    if (raw.isEmpty())
        return out;

    // For input over maxMessageBytes only the header section is parsed, and parts stay empty.
    const bool oversized = raw.size() > limits.maxMessageBytes;
    const QByteArray input = oversized ? headerSection(raw, limits.maxMessageBytes) : raw;

    GMimeStream *stream =
        g_mime_stream_mem_new_with_buffer(input.constData(), static_cast<size_t>(input.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    g_object_unref(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    // If GMime builds no message, the record holds only the fetch data.
    if (!message)
        return out;

    readHeaders(message, out);
    if (!oversized) {
        // The walker applies the depth, part-count and decoded-size limits.
        GMimePartWalker walker(limits);
        walker.walk(g_mime_message_get_mime_part(message));
        out.parts = walker.takeParts();
    }
    g_object_unref(message);
    return out;
}

MimeMessage MimeMessageParser::fromEnvelope(const MailEnvelope &envelope)
{
    _ensureInitialized();
    // The lambda takes the list by value, so the envelope itself is left unchanged.
    auto decodeNames = [](QList<MailAddress> addresses) {
        for (MailAddress &address : addresses) {
            address.personalName = decodeEnvelopeText(address.personalName).trimmed();
            address.email = address.email.trimmed();
        }
        return addresses;
    };
    MimeMessage out;
    out.uid = nonNegative(envelope.fetch.uid);
    out.sequenceId = nonNegative(envelope.fetch.sequenceId);
    out.flags = envelope.fetch.flags;
    out.size = qMax<qint64>(0, envelope.fetch.size);
    out.subject = decodeEnvelopeText(envelope.subject);
    out.from = decodeNames(envelope.from);
    out.sender = decodeNames(envelope.sender);
    out.replyTo = decodeNames(envelope.replyTo);
    out.to = decodeNames(envelope.to);
    out.cc = decodeNames(envelope.cc);
    out.bcc = decodeNames(envelope.bcc);
    out.date = parseDate(envelope.date);
    out.messageId = envelope.messageId.trimmed();
    if (out.messageId.startsWith(QLatin1Char('<')) && out.messageId.endsWith(QLatin1Char('>')))
        out.messageId = out.messageId.mid(1, out.messageId.size() - 2);
    // In-Reply-To is only trimmed, and its brackets are kept.
    out.inReplyTo = envelope.inReplyTo.trimmed();
    return out;
}

QList<MailAddress> MimeMessageParser::parseAddressList(const QString &text)
{
    _ensureInitialized();
    return gmime::parseAddresses(text.toUtf8());
}

QString MimeMessageParser::decodeHeaderText(const QByteArray &raw)
{
    _ensureInitialized();
    return gmime::decodeHeader(raw);
}

std::optional<QDateTime> MimeMessageParser::parseDate(const QString &text)
{
    _ensureInitialized();
    const QByteArray utf8 = text.trimmed().toUtf8();
    // Blank text returns nullopt before GMime is called, but after the initialisation above has
    // run.
    if (utf8.isEmpty())
        return std::nullopt;
    GDateTime *date = g_mime_utils_header_decode_date(utf8.constData());
    const std::optional<QDateTime> out = gmime::dateTime(date);
    // The decoded date is null for unparsable text, so it is released only when present.
    if (date)
        g_date_time_unref(date);
    return out;
}
