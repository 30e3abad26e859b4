#pragma once

#include "models/mail_message_item.h"

#include <QByteArray>

// Real messages for the reading pane's tests, parsed by the mail layer from MIME text.
namespace ReadingTestMessage {

// A newsletter-like message: plain text body, To/Cc/Bcc, a List-Unsubscribe header with a mailto and an
// https target, and four attachments: a real PDF, a real PNG, a UTF-8 text file and "invoice.pdf.exe".
QByteArray newsletterMime();
// A short HTML message without attachments.
QByteArray htmlMime();
MailMessageItem parse(const QByteArray &mime, qint64 uid);
// A small real PNG image.
QByteArray pngBytes();

} // namespace ReadingTestMessage
