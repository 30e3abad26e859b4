/*
 * Converts GMime values into Qt types: C strings, address lists with groups flattened, dates and
 * charset-decoded text. Headers are decoded after base64 encoded words are rewritten into Q form.
 * When strict UTF-8 decoding or iconv conversion fails, text falls back to GMime's 8-bit guess.
 */
#include "mail/protocol/message/gmime_support.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {
// The top-level list is depth 0, so group members nested up to four levels deep are read and
// deeper ones are ignored.
constexpr int kMaxGroupDepth = 4;

void collect(InternetAddressList *list, int depth, QList<MailAddress> &out)
{
    if (!list || depth > kMaxGroupDepth)
        return;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            // Group members are added inline, and the group's own name is not added as an entry.
            collect(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), depth + 1, out);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            MailAddress item;
            item.personalName = gmime::text(internet_address_get_name(address)).trimmed();
            item.email =
                gmime::text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))).trimmed();
            // Entries with neither an address nor a name are dropped.
            if (!item.email.isEmpty() || !item.personalName.isEmpty())
                out << item;
        }
    }
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // Any invalid UTF-8 sequence counts as failure, so the caller can try another decoding.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString guess8bit(const QByteArray &bytes)
{
    gchar *decoded = g_mime_utils_decode_8bit(nullptr, bytes.constData(), static_cast<size_t>(bytes.size()));
    const QString out = gmime::text(decoded);
    g_free(decoded);
    return out;
}
} // namespace

QString gmime::text(const char *utf8)
{
    // A null pointer gives a null QString, which callers treat as empty.
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

QList<MailAddress> gmime::addresses(InternetAddressList *list)
{
    QList<MailAddress> out;
    collect(list, 0, out);
    return out;
}

std::optional<QDateTime> gmime::dateTime(GDateTime *date)
{
    if (!date)
        return std::nullopt;
    const qint64 seconds = g_date_time_to_unix(date);
    // GLib gives the offset in microseconds, and dividing by G_TIME_SPAN_SECOND turns +02:00 into
    // 7200 seconds.
    const int offset = static_cast<int>(g_date_time_get_utc_offset(date) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, offset);
}

QString gmime::decodeCharset(const QByteArray &bytes, const QString &charset)
{
    if (bytes.isEmpty())
        return {};
    const QString name = charset.trimmed().toLower();
    // A missing charset counts as UTF-8. ASCII is a subset, so bytes above 0x7F labelled ASCII
    // fail the strict check and go to the 8-bit guess.
    const bool utf8Like = name.isEmpty() || name == QLatin1String("utf-8") || name == QLatin1String("utf8") ||
                          name == QLatin1String("us-ascii") || name == QLatin1String("ascii");
    if (utf8Like) {
        if (auto text = strictUtf8(bytes))
            return *text;
        return guess8bit(bytes);
    }
    // Any other name goes through iconv. A name iconv cannot open, or a failed conversion, also
    // ends in the 8-bit guess.
    iconv_t cd = g_mime_iconv_open("UTF-8", name.toLatin1().constData());
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        // g_mime_iconv_strndup stops at a NUL byte; mail text has none worth keeping.
        gchar *converted = g_mime_iconv_strndup(cd, bytes.constData(), static_cast<size_t>(bytes.size()));
        g_mime_iconv_close(cd);
        if (converted) {
            const QString out = QString::fromUtf8(converted);
            g_free(converted);
            return out;
        }
    }
    return guess8bit(bytes);
}

QByteArray gmime::normalizeEncodedWords(const QByteArray &raw)
{
    // A text without "?=" has no encoded word and is returned unchanged.
    if (!raw.contains("?="))
        return raw;
    // Only B-encoded words match. Q-encoded words and any text between words are copied through
    // untouched.
    static const QRegularExpression word(QStringLiteral("=\\?([^?\\s]+)\\?[Bb]\\?([A-Za-z0-9+/=]*)\\?="));
    // Latin-1 maps bytes one to one, so positions and bytes survive the round trip.
    const QString text = QString::fromLatin1(raw);
    QByteArray out;
    out.reserve(raw.size() + raw.size() / 2);
    qsizetype last = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += raw.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        // The payload is re-emitted in Q form, with ASCII letters and digits kept and every other
        // byte written as "=XX" in upper-case hex. Example: payload bytes "A" and a space become
        // "=?utf-8?Q?A=20?=".
        const QByteArray bytes = QByteArray::fromBase64(match.captured(2).toLatin1());
        QByteArray encoded = "=?" + match.captured(1).toLatin1() + "?Q?";
        for (const char c : bytes) {
            const auto u = static_cast<unsigned char>(c);
            if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
                encoded += c;
            else
                encoded += '=' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
        }
        out += encoded + "?=";
    }
    out += raw.mid(last);
    return out;
}

QString gmime::decodeHeader(const QByteArray &raw)
{
    if (raw.isEmpty())
        return {};
    // Encoded words are normalised before GMime decodes the header, so B and Q words are decoded
    // by the same route.
    gchar *decoded = g_mime_utils_header_decode_text(nullptr, normalizeEncodedWords(raw).constData());
    const QString out = text(decoded);
    g_free(decoded);
    return out;
}

QList<MailAddress> gmime::parseAddresses(const QByteArray &raw)
{
    if (raw.trimmed().isEmpty())
        return {};
    // Address headers get the same normalisation before parsing, so encoded display names are
    // treated alike.
    InternetAddressList *list = internet_address_list_parse(nullptr, normalizeEncodedWords(raw).constData());
    if (!list)
        return {};
    QList<MailAddress> out = addresses(list);
    g_object_unref(list);
    return out;
}

QByteArray gmime::rawHeader(GMimeObject *object, const char *name)
{
    GMimeHeaderList *headers = g_mime_object_get_header_list(object);
    GMimeHeader *header = headers ? g_mime_header_list_get_header(headers, name) : nullptr;
    if (!header)
        return {};
    QByteArray value(g_mime_header_get_raw_value(header));
    // A line break followed by a space or tab is removed but the whitespace is kept, so "a\r\n b"
    // becomes "a b". Surrounding whitespace is then trimmed.
    static const QRegularExpression folding(QStringLiteral("\\r?\\n(?=[ \\t])"));
    return QString::fromLatin1(value).remove(folding).toLatin1().trimmed();
}
