// One account's background refresh reaching the mailbox screen (SyncResultApplier), and what follows it:
// the desktop notifications, the counts and the badge.
#include "mailbox/mailbox_controller.h"

QCoro::Task<void> MailboxController::applyBackgroundSyncResult(BackgroundSyncResult result)
{
    if (m_disposed)
        co_return;
    const SyncResultApplier::Applied applied = m_syncResults.apply(result);
    if (!applied.seenKeys.isEmpty())
        _dismissNotificationsFor(applied.seenKeys);
    _showSystemNotifications(applied.newMail);
    emit foldersChanged();
    if (!applied.newMail.isEmpty())
        emit preferencesChanged();
    emit countsChanged();
    _updateAppBadge();
}
