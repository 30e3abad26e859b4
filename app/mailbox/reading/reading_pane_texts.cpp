/*
 * Builds the reading pane header's display strings from message fields, each localized through
 * AppText when called; the functions keep no state.
 */
#include "mailbox/reading/reading_pane_texts.h"

#include "foundation/localization.h"

#include <QStringList>

namespace ReadingPaneTexts {

// Binary steps, e.g. 1536 gives "1.5 KB" and 1048576 gives "1.0 MB"; zero and negative sizes count
// as unknown, and MB is the largest unit.
QString _formatBytes(qint64 size)
{
    if (size < 1)
        return AppText::tr(QStringLiteral("Unknown size"), QStringLiteral("Madhësi e panjohur"));
    if (size < 1024)
        return QString::number(size) + QStringLiteral(" B");
    const double kilobytes = double(size) / 1024.0;
    if (kilobytes < 1024.0)
        return QString::number(kilobytes, 'f', 1) + QStringLiteral(" KB");
    return QString::number(kilobytes / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

QString _formatFullDate(const std::optional<QDateTime> &date)
{
    if (!date || !date->isValid())
        return {};
    // Converted to local time first, so the day shown can differ from the stored one; day, month,
    // hour and minute are padded to two digits.
    const QDateTime local = date->toLocalTime();
    const QDate day = local.date();
    const QTime time = local.time();
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString recipientLine(const MailMessageItem &message, const QString &accountEmail)
{
    const QString to = message.toRecipients();
    // The account address is used only when both the raw To list and its formatted text are empty.
    const bool hasTo = !message.message().to.isEmpty() || !to.isEmpty();
    QStringList parts;
    parts << AppText::tr(QStringLiteral("To: "), QStringLiteral("Për: ")) + (hasTo ? to : accountEmail);
    const QString cc = message.ccRecipients();
    // CC is listed, even with an empty text, when the raw CC list is non-empty; BCC needs its
    // formatted text.
    if (!message.message().cc.isEmpty() || !cc.isEmpty())
        parts << QStringLiteral("CC: ") + cc;
    const QString bcc = message.bccRecipients();
    if (!bcc.isEmpty())
        parts << QStringLiteral("BCC: ") + bcc;
    return parts.join(QStringLiteral("  ·  "));
}

QString attachmentLinkText(int count)
{
    if (count <= 0)
        return {};
    if (count == 1)
        return AppText::tr(QStringLiteral("1 attachment"), QStringLiteral("1 bashkëngjitje"));
    return QString::number(count) + QStringLiteral(" ") +
           AppText::tr(QStringLiteral("attachments"), QStringLiteral("bashkëngjitje"));
}

QString attachmentsTitle(int count)
{
    return AppText::tr(QStringLiteral("Attachments"), QStringLiteral("Bashkëngjitje")) +
           QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
}

QString senderLabel(const MailMessageItem &message)
{
    return message.sender().isEmpty() ? message.senderEmail() : message.sender();
}

QString senderAddressSuffix(const MailMessageItem &message)
{
    const QString email = message.senderEmail();
    // No suffix when the label already is the address, as when the sender name is empty.
    if (email.isEmpty() || email == senderLabel(message))
        return {};
    return QStringLiteral("  <") + email + QStringLiteral(">");
}

} // namespace ReadingPaneTexts
