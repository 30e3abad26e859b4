// What changes the mailbox list outside its loads: the reading pane's open message, the message actions'
// edits, a background sync's new inbox page, a changed account list.
#include "mailbox/mailbox_lists.h"
#include "mailbox/seams/mailbox_account_list.h"
#include "mailbox/unified_inbox_merger.h"
#include "mailbox/views/account_mailboxes.h"
#include "mailbox/views/mailbox_views.h"

#include <QSet>

// ---- changes from outside the loads --------------------------------------------------------------------

void MailboxViews::keepSelectionAmong(const QList<StoredAccount> &accounts)
{
    if (!m_selectedAccount)
        return;
    for (const StoredAccount &account : accounts) {
        if (account.identity() == m_selectedAccount->identity())
            return;
    }
    // When the selected account is no longer among the accounts (matched by identity), the first
    // account takes its place, or none when the list is empty. Its folder is dropped with it, and
    // the open message is closed, with a signal only when one was open.
    m_selectedAccount = accounts.isEmpty() ? std::nullopt : std::optional<StoredAccount>(accounts.first());
    m_selectedFolder.reset();
    if (m_openItem) {
        m_openItem.reset();
        emit openItemChanged();
    }
}

// Sets the open message and the key being opened together, so listeners get one signal for both.
void MailboxViews::setOpen(std::optional<UnifiedMailItem> item, std::optional<QString> openingKey)
{
    m_openItem = std::move(item);
    m_openingKey = std::move(openingKey);
    emit openItemChanged();
}

void MailboxViews::setOpenItem(std::optional<UnifiedMailItem> item)
{
    m_openItem = std::move(item);
    emit openItemChanged();
}

void MailboxViews::clearOpeningKey(const QString &key)
{
    // Clears only while this key is still the one being opened. A call with any other key changes
    // nothing and emits nothing, so a later opening keeps its key.
    if (m_openingKey != key)
        return;
    m_openingKey.reset();
    emit openItemChanged();
}

// Rebuilds the list in its order. Each visible item with this key is either given the new message
// or left out when dropFromView is set. The open item is not touched, and the signal is sent even
// when no item matched.
void MailboxViews::replaceItemMessage(const QString &key, const MailMessageItem &message, bool dropFromView)
{
    QList<UnifiedMailItem> items;
    items.reserve(m_visibleItems.size());
    for (const UnifiedMailItem &visible : std::as_const(m_visibleItems)) {
        if (visible.uniqueKey() != key)
            items.append(visible);
        else if (!dropFromView)
            items.append(visible.withMessage(message));
    }
    m_visibleItems = items;
    emit visibleItemsChanged();
}

void MailboxViews::removeItem(const QString &key)
{
    // Removes every item with this key; the open message is closed only when it has the same key.
    m_visibleItems.removeIf([&](const UnifiedMailItem &visible) { return visible.uniqueKey() == key; });
    if (m_openItem && m_openItem->uniqueKey() == key) {
        m_openItem.reset();
        emit openItemChanged();
    }
    emit visibleItemsChanged();
}

// Puts back, in front of the current rows and in the given order, the items whose key is not
// shown; repeats within `items` are kept once. Example: visible [b, c] and items [a, b, a] give
// [a, b, c]. With nothing new, nothing is emitted. The rows are not re-sorted.
void MailboxViews::restoreItems(const QList<UnifiedMailItem> &items)
{
    QSet<QString> shown;
    for (const UnifiedMailItem &visible : std::as_const(m_visibleItems))
        shown.insert(visible.uniqueKey());
    QList<UnifiedMailItem> back;
    for (const UnifiedMailItem &item : items) {
        if (!shown.contains(item.uniqueKey())) {
            shown.insert(item.uniqueKey());
            back << item;
        }
    }
    if (back.isEmpty())
        return;
    m_visibleItems = back + m_visibleItems;
    emit visibleItemsChanged();
}

void MailboxViews::inboxRefreshed(const StoredAccount &account, const QString &inboxPath,
                                  const QList<MailMessageItem> &messages)
{
    // All Inboxes rebuilds its merged list from every loaded inbox and does not read `messages`.
    // An account's inbox takes `messages` only when that account is selected with no folder open;
    // any other view returns before clearing the failure or emitting.
    if (m_view == MailboxView::allInboxes) {
        m_visibleItems = UnifiedInboxMerger::merge(m_mailboxes.allInboxItems(m_accounts.currentAccounts()));
    } else if (m_view == MailboxView::accountInbox && m_selectedAccount &&
               m_selectedAccount->identity() == account.identity() && !m_selectedFolder) {
        m_visibleItems =
            MailboxLists::sortedNewestFirst(MailboxLists::itemsFor(account.email, inboxPath, messages));
        if (m_openItem) {
            const QString openKey = m_openItem->uniqueKey();
            for (const UnifiedMailItem &item : std::as_const(m_visibleItems)) {
                if (item.uniqueKey() == openKey) {
                    // The open message keeps its own copy and takes only the seen and flagged
                    // states of the refreshed row with the same key.
                    const MailMessageItem updated =
                        m_openItem->message().copyWith(item.message().isSeen(), item.message().isFlagged());
                    m_openItem = m_openItem->withMessage(updated);
                    emit openItemChanged();
                    break;
                }
            }
        }
    } else {
        return;
    }
    m_failure.reset();
    emit visibleItemsChanged();
    emit stateChanged();
}
