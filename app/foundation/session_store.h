#pragma once

#include "foundation/account/stored_account.h"
#include "foundation/async_mutex.h"
#include "foundation/session_store_state_error.h"
#include "foundation/storage/app_theme_preference.h"
#include "foundation/storage/local_compose_draft.h"
#include "foundation/storage/notification_preferences.h"
#include "foundation/storage/privacy_preferences.h"
#include "foundation/storage/security_preferences.h"
#include "foundation/storage/stored_mail_notification.h"
#include "foundation/storage/swipe_preferences.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class AccountMirror;
class SecureStore;

// The small persistent records of the application, each under a fixed key of the secure store: the
// signed-in accounts with their credentials, the active account, the device id, preferences and
// short lists. Record reads never fail and answer defaults; writes of preference records propagate
// SecureStoreError. Account writes are verified by reading them back and fail with
// SessionStoreStateError otherwise.
class SessionStore {
public:
    SessionStore(SecureStore &store, AccountMirror &mirror);
    SessionStore(const SessionStore &) = delete;
    SessionStore &operator=(const SessionStore &) = delete;
    // The secure key-value store under these records (other stores keep their own keys there).
    SecureStore &secureStore() const { return m_store; }

    // Accounts (the first four run under the store's lock).
    QCoro::Task<QList<StoredAccount>> readAccounts();
    QCoro::Task<void> saveAccount(StoredAccount account);
    QCoro::Task<void> removeAccount(QString email);
    QCoro::Task<QList<StoredAccount>> readAccountsNeedingReauth();
    QCoro::Task<std::optional<QString>> readActiveEmail();
    QCoro::Task<void> setActiveEmail(QString email);
    QCoro::Task<std::optional<StoredAccount>> readActiveAccount();
    QCoro::Task<QString> getOrCreateDeviceId();

    // Preferences.
    QCoro::Task<std::optional<QString>> readLanguageCode();
    QCoro::Task<void> saveLanguageCode(std::optional<QString> code);
    QCoro::Task<AppThemePreference> readThemePreference();
    QCoro::Task<void> saveThemePreference(AppThemePreference preference);
    QCoro::Task<SecurityPreferences> readSecurityPreferences();
    QCoro::Task<void> saveSecurityPreferences(SecurityPreferences preferences);
    QCoro::Task<std::optional<QString>> readSecurityPinHash();
    QCoro::Task<void> saveSecurityPinHash(QString hash);
    QCoro::Task<void> clearSecurityPin();
    QCoro::Task<SwipePreferences> readSwipePreferences();
    QCoro::Task<void> saveSwipePreferences(SwipePreferences preferences);
    QCoro::Task<NotificationPreferences> readNotificationPreferences();
    QCoro::Task<void> saveNotificationPreferences(NotificationPreferences preferences);
    QCoro::Task<PrivacyPreferences> readPrivacyPreferences();
    QCoro::Task<void> savePrivacyPreferences(PrivacyPreferences preferences);

    // Lists, sets and maps (saving an empty one deletes its key).
    QCoro::Task<QList<StoredMailNotification>> readMailNotifications();
    QCoro::Task<void> saveMailNotifications(QList<StoredMailNotification> notifications);
    QCoro::Task<QSet<QString>> readBlockedSenders();
    QCoro::Task<void> saveBlockedSenders(QSet<QString> senders);
    QCoro::Task<QMap<QString, QDateTime>> readSnoozedMessages();
    QCoro::Task<void> saveSnoozedMessages(QMap<QString, QDateTime> snoozed);
    QCoro::Task<QSet<QString>> readPinnedMessageKeys();
    QCoro::Task<void> savePinnedMessageKeys(QSet<QString> keys);
    QCoro::Task<QStringList> readRecentMailSearches();
    QCoro::Task<void> addRecentMailSearch(QString text);
    QCoro::Task<void> clearRecentMailSearches();
    QCoro::Task<QStringList> readRecentRecipients();
    QCoro::Task<void> addRecentRecipients(QStringList addresses);

    // Per-account texts.
    QCoro::Task<QString> readSignature(QString email);
    QCoro::Task<void> saveSignature(QString email, QString text);
    QCoro::Task<QString> readSignatureHtml(QString email);
    QCoro::Task<void> saveSignatureHtml(QString email, QString html);
    QCoro::Task<std::optional<QDateTime>> readSignatureUpdatedAt(QString email);
    QCoro::Task<void> saveSignatureUpdatedAt(QString email, QDateTime time);
    // Removes the account's signature text, its HTML and its time of change.
    QCoro::Task<void> clearSignature(QString email);
    QCoro::Task<std::optional<LocalComposeDraft>> readComposeDraft(QString email);
    QCoro::Task<void> saveComposeDraft(LocalComposeDraft draft);
    QCoro::Task<void> clearComposeDraft(QString email);

    // The process-wide memory of the last account list read or written successfully. Forgetting it is
    // only meant for a fresh start of the store in the same process (tests).
    static void forgetRememberedAccounts();

private:
    QCoro::Task<QList<StoredAccount>> _readAccountsFromStorage();
    QCoro::Task<QList<StoredAccount>> _readLegacyAccounts();
    QCoro::Task<QList<StoredAccount>> _readAccountsUnlocked();
    // Internal coroutines take references: every caller awaits them at once with its own locals.
    QCoro::Task<void> _writeAccountsUnlocked(const QList<StoredAccount> &accounts,
                                             const QStringList &removedEmails);
    QCoro::Task<void> _syncMirror(const QList<StoredAccount> &accounts, const QStringList &removedEmails);
    QCoro::Task<void> _setMirrorDeviceId(QString deviceId);

    // A read where a storage error counts as a missing value.
    QCoro::Task<std::optional<QString>> _readOrNone(QString key);
    QCoro::Task<void> _writeOrRemove(QString key, QString value);

    SecureStore &m_store;
    AccountMirror &m_mirror;
    AsyncMutex m_lock;
};
