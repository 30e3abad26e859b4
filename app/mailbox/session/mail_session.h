#pragma once

#include "foundation/account/stored_account.h"
#include "mail/sync/background/background_sync_result.h"
#include "mail/sync/realtime/imap_idle_settings.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AccountEngine;
class BackgroundSyncScheduler;
class ImapIdleManager;
class ImapMailService;
class MailCore;
class RealtimeMailCoordinator;
class ScheduledSendEngine;
class SecureStore;
class SmtpMailService;

// The signed-in user's mail machinery, from the first account to the sign-out of all: the IMAP and SMTP
// services and the mail core (local store and repository) for its whole life, and the background sync
// scheduler, the realtime coordinator and the IDLE manager while a mailbox screen runs them. Screens are
// handed the session and never own it. Lives on the UI thread.
//
// Start order: mail core (openMailCore), then, after the screen's first load, background sync, realtime
// coordinator, IDLE, scheduled send. Release order: scheduled send, realtime coordinator, scheduler, IDLE
// manager; at the end the mail core once the repository's operations under way are done, then the IMAP and
// SMTP services.
class MailSession : public QObject {
    Q_OBJECT
public:
    struct Settings {
        // Holds the SQLite cache ("mail_core/..."); empty means no cache: views then read the server.
        QString dataDir;
        // A PEM file trusted beside the system store by the IMAP, SMTP and IDLE connections.
        QString extraCaFile;
        // The IDLE connections' timers; their extraCaFile is extraCaFile above.
        ImapIdleSettings idle;
    };
    using SyncResultHandler = std::function<QCoro::Task<void>(BackgroundSyncResult result)>;

    // accounts (the account list) and secureStore (sync preferences) must outlive the session.
    MailSession(AccountEngine &accounts, SecureStore &secureStore, Settings settings,
                QObject *parent = nullptr);
    // Releases everything at once, in the release order. Work still under way must not resume afterwards:
    // end() the session first, unless the program is ending.
    ~MailSession() override;

    // ---- accounts (owned by the account engine, handed on as values)
    // ---------------------------------------

    QList<StoredAccount> accounts() const;
    // Reads the stored accounts again (accountsChanged follows when they changed).
    QCoro::Task<void> reloadAccounts();

    // ---- mail core and protocol services ---------------------------------------------------------------

    // Opens the mail core once (concurrent callers share the opening; a failed one is tried again by the
    // next call). A failure is logged, and the session goes on without a cache.
    QCoro::Task<void> openMailCore();
    // Null until opened, without a data folder, after a failed opening and after end().
    MailCore *mailCore() const { return m_core.get(); }
    ImapMailService &imap() { return *m_imap; }
    // Shared with sends still under way when the session ends.
    std::shared_ptr<SmtpMailService> smtp() const { return m_smtp; }

    // ---- background services -----------------------------------------------------------------------------
    // Run for one owner (the mailbox screen's controller) at a time: each start makes `owner` the owner, and
    // only the owner stops them, so a screen that goes after its successor started leaves them running.

    // Replaces the scheduler: with background sync on in the sync preferences a new one runs over the
    // repository and hands each account's result to onResult; with it off (or without a mail core) there
    // is none.
    QCoro::Task<void> startBackgroundSync(const QObject *owner, SyncResultHandler onResult);
    // Replaces the realtime coordinator (350 ms debounce); its sync is the scheduler's syncNow, nothing
    // without a scheduler.
    void startRealtimeCoordinator(const QObject *owner);
    // Replaces the IDLE manager (the previous one disposed first) and waits for its start; every inbox
    // change asks the realtime coordinator for a debounced sync.
    QCoro::Task<void> startImapIdle(const QObject *owner);
    void setForeground(bool foreground);
    bool isForeground() const { return m_foreground; }
    // An immediate sync through the realtime coordinator; its failure is logged.
    QCoro::Task<void> requestImmediateSync();
    // Disposes the scheduler alone (its result handler is dropped).
    void stopBackgroundSync(const QObject *owner);
    // Disposes the realtime coordinator, the scheduler and the IDLE manager, in that order; they stay
    // (inert) until replaced or the session ends.
    void stopServices(const QObject *owner);

    // The scheduled-send engine, one for the session's life: its tick runs between a start and a stop of
    // the same owner (a stop of an earlier owner leaves it running).
    void startScheduledSend(const void *owner);
    void stopScheduledSend(const void *owner);
    ScheduledSendEngine *scheduledSend() const { return m_scheduledSend.get(); }

    BackgroundSyncScheduler *backgroundSync() const { return m_scheduler.get(); }
    RealtimeMailCoordinator *realtimeCoordinator() const { return m_realtime.get(); }
    ImapIdleManager *idleManager() const { return m_idle.get(); }

    // ---- end -------------------------------------------------------------------------------------------

    // The sign-out of all: emits ending(), releases the background services, waits for an opening of the
    // mail core and for the repository's operations under way, then releases the mail core (closing the
    // store). Later calls return at once.
    QCoro::Task<void> end();
    bool isEnding() const { return m_ending; }

signals:
    void accountsChanged(const QList<StoredAccount> &accounts);
    // The session is going (end() started, or it is being destroyed): users let go of it now. Once.
    void ending();

private:
    void _announceEnding();
    void _releaseServices();
    QCoro::Task<void> _deliverSyncResult(BackgroundSyncResult result);
    QCoro::Task<void> _syncNow();

    AccountEngine &m_accounts;
    SecureStore &m_secureStore;
    Settings m_settings;
    std::unique_ptr<ImapMailService> m_imap;
    std::shared_ptr<SmtpMailService> m_smtp;
    std::unique_ptr<MailCore> m_core;
    QFuture<void> m_opening; // the opening of the mail core under way, shared by every caller
    bool m_openingPending = false;
    std::unique_ptr<BackgroundSyncScheduler> m_scheduler;
    std::unique_ptr<RealtimeMailCoordinator> m_realtime;
    std::unique_ptr<ImapIdleManager> m_idle;
    std::unique_ptr<ScheduledSendEngine> m_scheduledSend;
    const void *m_scheduledSendOwner = nullptr;
    const QObject *m_servicesOwner = nullptr;
    SyncResultHandler m_onSyncResult;
    bool m_foreground = true;
    bool m_ending = false;
    bool m_endingAnnounced = false;
    // Cleared on destruction: the session's own coroutines check it after each await.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
