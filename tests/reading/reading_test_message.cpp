/*
 * Builds raw MIME messages for the reading tests and parses them with the mail layer's item
 * builder. The binary attachments are generated at run time: a one-colour PNG from QImage and a
 * one-page PDF from QPdfWriter. Each is base64-encoded, cut into 76-character lines and placed
 * between literal header blocks. parse wraps the text in a fetch record carrying the uid and the
 * raw size.
 */
#include "reading_test_message.h"

#include "mail/protocol/message/mail_item_builder.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

// Fills an RGB32 image with one colour and encodes it as PNG into memory through a QBuffer.
QByteArray ReadingTestMessage::pngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x0B, 0x45, 0xB5));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

namespace {

QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(200, 400, QStringLiteral("Raporti tremujor"));
    }
    return bytes;
}

QByteArray wrapped(const QByteArray &base64)
{
    QByteArray out;
    // Every slice, including the last, gets CRLF; 200 characters become lines of 76, 76 and 48,
    // and empty input gives empty output.
    for (qsizetype i = 0; i < base64.size(); i += 76)
        out += base64.mid(i, 76) + "\r\n";
    return out;
}

} // namespace

namespace ReadingTestMessage {

QByteArray newsletterMime()
{
    QByteArray mime = R"(From: Arta Krasniqi <arta@lajme.example.org>
To: Besnik Hoxha <besnik@vontari.test>, team@vontari.test
Cc: Drita <drita@example.org>
Bcc: archive@vontari.test
Subject: =?UTF-8?Q?Raporti_tremujor_dhe_takimi_i_s=C3=AB_h=C3=ABn=C3=AB?=
Date: Tue, 15 Dec 2026 09:05:00 +0000
Message-ID: <report-2026@lajme.example.org>
List-Unsubscribe: <mailto:leave@lajme.example.org?subject=unsubscribe>, <https://lajme.example.org/unsubscribe?u=42>
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="mix"

--mix
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: 8bit

Përshëndetje Besnik,

Në shtojcë gjen raportin tremujor, grafikun dhe shënimet e takimit.
Takimi i së hënës fillon në orën 10:00.

Faleminderit,
Arta
--mix
Content-Type: application/pdf; name="raporti.pdf"
Content-Disposition: attachment; filename="raporti.pdf"
Content-Transfer-Encoding: base64

)";
    // The encoded body ends with CRLF, so the next boundary starts on its own line.
    mime += wrapped(pdfBytes().toBase64());
    mime += R"(--mix
Content-Type: image/png; name="grafiku.png"
Content-Disposition: attachment; filename="grafiku.png"
Content-Transfer-Encoding: base64

)";
    mime += wrapped(pngBytes().toBase64());
    mime += R"(--mix
Content-Type: text/plain; charset=utf-8; name="shenimet.txt"
Content-Disposition: attachment; filename="shenimet.txt"
Content-Transfer-Encoding: 8bit

Shënime nga takimi: buxheti, afatet, çështjet e hapura.
--mix
Content-Type: application/octet-stream; name="invoice.pdf.exe"
Content-Disposition: attachment; filename="invoice.pdf.exe"
Content-Transfer-Encoding: base64

TVqQAAMAAAAEAAAA
--mix--
)";
    mime.replace("\n", "\r\n");
    return mime;
}

// A single-part text/html message with no attachments.
QByteArray htmlMime()
{
    QByteArray mime = R"(From: Vontari <news@vontari.test>
To: me@vontari.test
Subject: Welcome
Date: Wed, 16 Dec 2026 08:00:00 +0000
MIME-Version: 1.0
Content-Type: text/html; charset=utf-8

<html><body><h1>Welcome</h1><p>Hello <b>there</b>.</p></body></html>
)";
    // The literal uses LF line ends, and each one becomes CRLF as MIME text requires.
    mime.replace("\n", "\r\n");
    return mime;
}

MailMessageItem parse(const QByteArray &mime, qint64 uid)
{
    MailFetchInfo fetch;
    fetch.uid = uid;
    // The builder gets only the uid and the raw length as fetch data.
    fetch.size = mime.size();
    return MailItemBuilder::fromRaw(mime, fetch);
}

} // namespace ReadingTestMessage
