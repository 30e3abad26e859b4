#include "mailbox/unified_mail_item.h"

UnifiedMailItem::UnifiedMailItem(QString accountEmail, QString folderPath, MailMessageItem message,
                                 std::optional<QDateTime> sortTime)
    : m_accountEmail(std::move(accountEmail)), m_accountKey(m_accountEmail.trimmed().toLower()),
      m_folderPath(std::move(folderPath)), m_message(std::move(message))
{
    if (sortTime && sortTime->isValid())
        m_sortTime = *sortTime;
    else if (m_message.receivedAt() && m_message.receivedAt()->isValid())
        m_sortTime = *m_message.receivedAt();
    else
        m_sortTime = epoch();
}

UnifiedMailItem UnifiedMailItem::forOpening(QString accountEmail, QString folderPath, MailMessageItem message,
                                            QDateTime now)
{
    std::optional<QDateTime> sortTime = message.receivedAt();
    if (!sortTime || !sortTime->isValid())
        sortTime = now;
    return UnifiedMailItem(std::move(accountEmail), std::move(folderPath), std::move(message), sortTime);
}

QString UnifiedMailItem::uniqueKey() const
{
    const MimeMessage &mime = m_message.message();
    const qint64 number = mime.uid ? *mime.uid : mime.sequenceId.value_or(0);
    return m_accountKey + QStringLiteral("::") + m_folderPath + QStringLiteral("::") +
           QString::number(number);
}

UnifiedMailItem UnifiedMailItem::withMessage(MailMessageItem message) const
{
    UnifiedMailItem copy = *this;
    copy.m_message = std::move(message);
    return copy;
}

QDateTime UnifiedMailItem::epoch()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}
