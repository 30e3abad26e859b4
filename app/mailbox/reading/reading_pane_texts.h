#pragma once

#include "mail/protocol/records/mail_message_item.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The small texts of the reading pane's header: sizes, the full date, the recipient line and the
// attachment link. Each is chosen by the current language when it is made.
namespace ReadingPaneTexts {

// n < 1 "Unknown size"; n < 1024 "n B"; below 1 MiB one decimal "KB"; else one decimal "MB".
QString _formatBytes(qint64 size);
// Local time as "dd/MM/yyyy hh:mm" (the year as is); empty when absent.
QString _formatFullDate(const std::optional<QDateTime> &date);
// "To: " + recipients (the account address when the message has no To address), then "CC: " and "BCC: "
// parts when present, joined by "  ·  ".
QString recipientLine(const MailMessageItem &message, const QString &accountEmail);
// "1 attachment" or "<n> attachments"; empty for none.
QString attachmentLinkText(int count);
// "Attachments (<n>)".
QString attachmentsTitle(int count);
// The sender label shown in the header: the sender name, else the address.
QString senderLabel(const MailMessageItem &message);
// "  <address>" when the address is non-empty and differs from the label, else empty.
QString senderAddressSuffix(const MailMessageItem &message);

} // namespace ReadingPaneTexts
