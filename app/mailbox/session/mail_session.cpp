/*
 * Runs one mailbox session: the IMAP and SMTP services, the mail cache, and the sync scheduler,
 * realtime coordinator, IDLE manager and scheduled-send engine built on them. Background services
 * record the owner pointer that started them, and stop calls from any other owner are ignored.
 * Coroutines copy the shared m_alive flag before suspending and check it when they resume, because
 * the session may be destroyed while they wait. end() marks the session ending, retires the
 * services, waits for a pending cache open and for in-flight repository work, and then drops the
 * core.
 */
#include "mailbox/session/mail_session.h"

#include "foundation/account/account_engine.h"
#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mail/repository/mail_core.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mail/sync/preferences/sync_preferences_store.h"
#include "mail/sync/realtime/imap_idle_manager.h"
#include "mail/sync/realtime/realtime_mail_coordinator.h"
#include "mailbox/compose/scheduled_send_engine.h"
#include "mailbox/error_text.h"

#include <QCoroFuture>
#include <QPromise>

namespace {

QCoro::Task<void> logSyncError(StoredAccount account, std::exception_ptr error)
{
    // Background failures are not shown on the mailbox screen.
    logLine("vontari.mailbox",
            QStringLiteral("background sync of an account failed: ") + errorLogTextOf(error));
    Q_UNUSED(account);
    co_return;
}

// Disposes a service and lets it go on a later turn of the event loop: a coroutine of its own may still be
// suspended inside it (each checks its own alive flag when it resumes).
template <typename T> void retire(std::unique_ptr<T> &service)
{
    if (!service)
        return;
    service->dispose();
    // dispose stops the service now. release hands ownership to deleteLater, which destroys the
    // object once control is back in the event loop, and the unique_ptr is left empty.
    service.release()->deleteLater();
}

} // namespace

MailSession::MailSession(AccountEngine &accounts, SecureStore &secureStore, Settings settings,
                         QObject *parent)
    : QObject(parent), m_accounts(accounts), m_secureStore(secureStore), m_settings(std::move(settings)),
      m_imap(std::make_unique<ImapMailService>(m_settings.extraCaFile)),
      m_smtp(std::make_shared<SmtpMailService>(m_settings.extraCaFile))
{
    // If the IDLE settings have no CA file of their own, they fall back to the session's extra CA
    // file.
    if (m_settings.idle.extraCaFile.isEmpty())
        m_settings.idle.extraCaFile = m_settings.extraCaFile;
    connect(&m_accounts, &AccountEngine::accountsChanged, this, &MailSession::accountsChanged);
    // The accounts lambda captures this, so the destructor resets this engine before tearing down
    // anything else.
    m_scheduledSend =
        std::make_unique<ScheduledSendEngine>([this] { return this->accounts(); }, m_secureStore, m_smtp);
}

// The alive flag is cleared first so coroutines that resume later see the session gone. Every
// service is disposed before any is destroyed, and the core goes before the IMAP service it was
// created with.
MailSession::~MailSession()
{
    *m_alive = false;
    _announceEnding();
    m_scheduledSend.reset();
    if (m_realtime)
        m_realtime->dispose();
    if (m_scheduler)
        m_scheduler->dispose();
    if (m_idle)
        m_idle->dispose();
    m_realtime.reset();
    m_scheduler.reset();
    m_idle.reset();
    m_core.reset();
    m_imap.reset();
}

void MailSession::_announceEnding()
{
    // The guard makes ending fire only once, whether end() or the destructor runs first.
    if (m_endingAnnounced)
        return;
    m_endingAnnounced = true;
    emit ending();
}

// ---- accounts ------------------------------------------------------------------------------------------

QList<StoredAccount> MailSession::accounts() const
{
    return m_accounts.accounts();
}

QCoro::Task<void> MailSession::reloadAccounts()
{
    co_await m_accounts.reload();
}

// ---- mail core -----------------------------------------------------------------------------------------

QCoro::Task<void> MailSession::openMailCore()
{
    // Nothing happens if a core is already open or the session is ending. Without a data folder,
    // no cache is ever created.
    if (m_core || m_ending)
        co_return;
    if (m_settings.dataDir.isEmpty()) {
        logLine("vontari.mailbox", QStringLiteral("no data folder: the mailbox reads the server directly"));
        co_return;
    }
    // A second caller waits on the first opening's future instead of creating a second core.
    if (m_openingPending) {
        QFuture<void> pending = m_opening;
        co_await pending;
        co_return;
    }
    // The alive flag is copied so the check after the await still works if the session was
    // destroyed meanwhile. The promise is shared and is finished on every path.
    auto alive = m_alive;
    auto opened = std::make_shared<QPromise<void>>();
    opened->start();
    m_opening = opened->future();
    m_openingPending = true;
    std::unique_ptr<MailCore> core;
    try {
        ImapMailService &imap = *m_imap;
        const QString dataDir = m_settings.dataDir;
        core = co_await MailCore::create(imap, dataDir);
    } catch (...) {
        // Without the cache every view reads the server through the IMAP service.
        logLine("vontari.mailbox", QStringLiteral("the mail cache could not be opened: ") +
                                       errorLogTextOf(std::current_exception()));
    }
    // If creation failed, core is null and is stored as null with pending cleared, so a later call
    // tries again.
    if (*alive) {
        m_openingPending = false;
        // An ending session keeps no new core: it closes here.
        if (!m_ending)
            m_core = std::move(core);
    }
    // The promise is finished even after the session is gone, so everyone awaiting a copy of
    // m_opening resumes.
    opened->finish();
}

// ---- background services -------------------------------------------------------------------------------

QCoro::Task<void> MailSession::startBackgroundSync(const QObject *owner, SyncResultHandler onResult)
{
    auto alive = m_alive;
    if (!m_core || m_ending)
        co_return;
    m_servicesOwner = owner;
    SyncPreferencesStore store(m_secureStore);
    const SyncPreferences preferences = co_await store.read();
    // Reading the preferences suspends. Afterwards the call gives up if the session died, the core
    // closed, ending began, or another owner started services in the meantime.
    if (!*alive || !m_core || m_ending || m_servicesOwner != owner)
        co_return;
    // The old scheduler is retired even when background sync is now off, so switching the
    // preference off stops it.
    m_onSyncResult = nullptr;
    retire(m_scheduler);
    if (!preferences.backgroundSync)
        co_return;
    m_onSyncResult = std::move(onResult);
    m_scheduler = std::make_unique<BackgroundSyncScheduler>(
        [this] { return accounts(); }, BackgroundSyncScheduler::backgroundIntervalFor(preferences),
        BackgroundSyncScheduler::foregroundIntervalFor(preferences), &logSyncError,
        [this](BackgroundSyncResult result) { return _deliverSyncResult(std::move(result)); },
        m_core->repository());
    // The new scheduler takes the current foreground state, which setForeground may have changed
    // while no scheduler existed.
    m_scheduler->setForeground(m_foreground);
    m_scheduler->start();
}

QCoro::Task<void> MailSession::_deliverSyncResult(BackgroundSyncResult result)
{
    // The scheduler calls this only while it exists, so the session does too; the handler is the
    // current owner's, copied because the owner may stop the services while it runs.
    const SyncResultHandler handler = m_onSyncResult;
    if (handler)
        co_await handler(std::move(result));
}

void MailSession::startRealtimeCoordinator(const QObject *owner)
{
    if (m_ending)
        return;
    m_servicesOwner = owner;
    retire(m_realtime);
    // The new coordinator syncs through _syncNow, which does nothing when no live scheduler
    // exists.
    m_realtime = std::make_unique<RealtimeMailCoordinator>([this] { return _syncNow(); });
}

QCoro::Task<void> MailSession::_syncNow()
{
    // Skipped when the scheduler is missing or disposed, so realtime requests do nothing after
    // stopBackgroundSync.
    if (m_scheduler && !m_scheduler->isDisposed())
        co_await m_scheduler->syncNow();
}

QCoro::Task<void> MailSession::startImapIdle(const QObject *owner)
{
    auto alive = m_alive;
    if (m_ending)
        co_return;
    m_servicesOwner = owner;
    retire(m_idle);
    m_idle = std::make_unique<ImapIdleManager>([this] { return accounts(); },
                                               [](const StoredAccount &, const QString &) {},
                                               [this](const ImapIdleEvent &) {
                                                   // Each IDLE event starts a detached sync through the
                                                   // realtime coordinator, if a live one exists.
                                                   if (m_realtime && !m_realtime->isDisposed())
                                                       UncaughtErrors::runDetached(m_realtime->requestSync());
                                               },
                                               m_settings.idle);
    // A new manager is in the foreground; telling it so would start a second round of connections beside
    // the one start() opens account by account.
    if (!m_foreground)
        m_idle->setForeground(false);
    ImapIdleManager *manager = m_idle.get();
    try {
        co_await manager->start();
    } catch (...) {
        // Failures that arrive after the session is gone are not logged.
        if (*alive)
            logLine("vontari.mailbox",
                    QStringLiteral("IDLE start failed: ") + errorLogTextOf(std::current_exception()));
    }
}

void MailSession::setForeground(bool foreground)
{
    // The flag is remembered so services created later start in the right state.
    m_foreground = foreground;
    if (m_scheduler && !m_scheduler->isDisposed())
        m_scheduler->setForeground(foreground);
    if (m_idle && !m_idle->isDisposed())
        m_idle->setForeground(foreground);
}

QCoro::Task<void> MailSession::requestImmediateSync()
{
    try {
        if (m_realtime && !m_realtime->isDisposed())
            co_await m_realtime->requestSync(true);
    } catch (...) {
        logLine("vontari.mailbox",
                QStringLiteral("sync on resume failed: ") + errorLogTextOf(std::current_exception()));
    }
}

void MailSession::stopBackgroundSync(const QObject *owner)
{
    // Only the owner that started the services may stop them.
    if (owner != m_servicesOwner)
        return;
    m_onSyncResult = nullptr;
    retire(m_scheduler);
}

// Disposes without retiring, so the objects stay allocated until the next start or the end of the
// session.
void MailSession::stopServices(const QObject *owner)
{
    if (owner != m_servicesOwner)
        return;
    m_servicesOwner = nullptr;
    m_onSyncResult = nullptr;
    if (m_realtime)
        m_realtime->dispose();
    if (m_scheduler)
        m_scheduler->dispose();
    if (m_idle)
        m_idle->dispose();
}

void MailSession::startScheduledSend(const void *owner)
{
    if (m_ending || !m_scheduledSend)
        return;
    m_scheduledSendOwner = owner;
    m_scheduledSend->start();
}

void MailSession::stopScheduledSend(const void *owner)
{
    if (owner != m_scheduledSendOwner || !m_scheduledSend)
        return;
    m_scheduledSendOwner = nullptr;
    m_scheduledSend->stop();
}

// Unlike stopServices, this also retires the scheduled-send engine and leaves every service
// pointer empty.
void MailSession::_releaseServices()
{
    m_scheduledSendOwner = nullptr;
    retire(m_scheduledSend);
    m_servicesOwner = nullptr;
    m_onSyncResult = nullptr;
    retire(m_realtime);
    retire(m_scheduler);
    retire(m_idle);
}

// ---- end -----------------------------------------------------------------------------------------------

QCoro::Task<void> MailSession::end()
{
    // Repeated calls return at once. m_ending is set before any await, so start calls made
    // meanwhile do nothing.
    if (m_ending)
        co_return;
    m_ending = true;
    auto alive = m_alive;
    _announceEnding();
    _releaseServices();
    // A cache that is still opening is awaited first; openMailCore then sees m_ending and does not
    // keep the new core.
    if (m_openingPending) {
        QFuture<void> pending = m_opening;
        co_await pending;
        if (!*alive)
            co_return;
    }
    if (!m_core)
        co_return;
    // Operations under way resume into the repository and the store: they finish first.
    WorkInFlight &work = m_core->repository().workInFlight();
    // The core is destroyed only after the repository's in-flight work has drained.
    co_await work.drained();
    if (!*alive)
        co_return;
    m_core.reset();
}
