#pragma once

#include "mail/protocol/records/mail_message_item.h"

#include <QByteArray>
#include <QSize>

// Real messages for the reading pane's tests, parsed by the mail layer from MIME text.
namespace ReadingTestMessage {

// A newsletter-like message: plain text body, To/Cc/Bcc, a List-Unsubscribe header with a mailto and an
// https target, and four attachments: a real PDF, a real PNG, a UTF-8 text file and "invoice.pdf.exe".
QByteArray newsletterMime();
// A short HTML message without attachments.
QByteArray htmlMime();
MailMessageItem parse(const QByteArray &mime, qint64 uid);
// A real PNG image in one colour (64×40 unless told).
QByteArray pngBytes(QSize size = QSize(64, 40));

} // namespace ReadingTestMessage
