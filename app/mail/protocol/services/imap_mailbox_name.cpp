/*
 * Decodes IMAP modified UTF-7 mailbox names. decode copies plain characters and hands each run
 * between "&" and "-" to decodeRun, which turns "," back into "/", pads the run to a multiple of
 * four and reads the base64 as big-endian UTF-16 units. A run that fails to decode is copied back
 * unchanged, and an "&" with no closing "-" leaves the rest of the name as it is.
 */
#include "mail/protocol/services/imap_mailbox_name.h"

#include <QByteArray>

#include <optional>

namespace {

// Modified base64 uses "," where ordinary base64 uses "/".
bool isModifiedBase64(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
           c == u',';
}

// The UTF-16 text of one shifted run ("APw" of "&APw-"), or nothing when it is not valid.
std::optional<QString> decodeRun(QStringView run)
{
    QByteArray base64;
    for (QChar c : run) {
        if (!isModifiedBase64(c))
            return std::nullopt;
        base64 += c == u',' ? '/' : char(c.unicode());
    }
    // Modified base64 leaves out the padding, so a run of 3 characters gets one "=" to make 4.
    while (base64.size() % 4 != 0)
        base64 += '=';
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    const QByteArray &bytes = decoded.decoded;
    QString text;
    // An odd final byte is dropped; the two bytes 0x00 0xFC give U+00FC.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t((uchar(bytes.at(i)) << 8) | uchar(bytes.at(i + 1))));
    return text;
}

} // namespace

QString ImapMailboxName::decode(const QString &encoded)
{
    if (!encoded.contains(u'&'))
        return encoded;
    QString out;
    out.reserve(encoded.size());
    qsizetype i = 0;
    while (i < encoded.size()) {
        const QChar c = encoded.at(i);
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype end = encoded.indexOf(u'-', i + 1);
        if (end < 0) {
            out += QStringView(encoded).mid(i);
            break;
        }
        // "&-" stands for a literal "&".
        if (end == i + 1) {
            out += u'&';
        } else if (const std::optional<QString> run =
                       decodeRun(QStringView(encoded).mid(i + 1, end - i - 1))) {
            out += *run;
        } else {
            out += QStringView(encoded).mid(i, end - i + 1);
        }
        i = end + 1;
    }
    return out;
}
