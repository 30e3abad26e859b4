/*
 * Turns one placed message and the screen's shared context into the flat values a list row
 * displays. Which person to show is chosen with the outgoing flag, the account colour comes out as
 * a hex name, and the date is formatted against the context's clock. The pinned, snoozed, open and
 * checked flags are looked up by the item's key.
 */
#include "features/mailbox/mail_row.h"

#include "foundation/localization.h"
#include "mailbox/presentation/account_color.h"
#include "mailbox/presentation/mail_row_date.h"
#include "mailbox/presentation/row_person.h"

#include <QColor>

MailRow MailRow::from(const UnifiedMailItem &item, bool outgoing, const Context &context)
{
    const MailMessageItem &message = item.message();
    const RowPerson person = RowPerson::_rowPerson(message, outgoing);
    MailRow row;
    row.key = item.uniqueKey();
    row.accountEmail = item.accountEmail();
    row.personLine = person.line;
    row.personEmail = person.email;
    row.initial = person.initial;
    row.accountColor = QColor::fromRgba(AccountColor::_avatarColor(item.accountEmail())).name();
    row.date = MailRowDate::_formatDate(message.receivedAt(), context.now);
    // A blank or whitespace-only subject shows a localized placeholder. Any other subject is kept
    // as it is, untrimmed.
    row.subject = message.subject().trimmed().isEmpty()
                      ? AppText::tr(QStringLiteral("(No subject)"), QStringLiteral("(Pa subjekt)"))
                      : message.subject();
    row.preview = message.preview();
    row.unread = !message.isSeen();
    row.flagged = message.isFlagged();
    row.pinned = context.pinnedKeys.contains(row.key);
    row.snoozed = context.snoozedKeys.contains(row.key);
    // Exactly one row can match the open key. With no open item the key is empty and no row
    // matches, since every row's key is its item's unique key.
    row.open = row.key == context.openKey;
    row.checked = context.checkedKeys.contains(row.key);
    row.showAccountChip = context.virtualView;
    return row;
}
