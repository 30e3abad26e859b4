// The search screen's part of the mailbox screen: opening it, the sources it searches and opening the hit
// the user chose.
#include "features/mailbox/mail_home_view_model.h"

#include "features/search/search_view_model.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/repository/mail_core.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/search/cached_mail_search.h"
#include "mailbox/session/mail_session.h"

namespace {

// Each source is a plain function that calls one of these with values, so that no coroutine lives in a
// lambda's captures: the screen may go while one is under way.
QCoro::Task<QList<UnifiedMailItem>> cachedCandidates(QPointer<MailSession> session, ParsedMailSearch parsed)
{
    // When the session is gone or has no mail core, there are no cached candidates.
    if (!session || !session->mailCore())
        co_return QList<UnifiedMailItem>();
    QList<UnifiedMailItem> items = co_await CachedMailSearch::candidates(
        session->mailCore()->localStore(), std::move(parsed), SearchViewModel::cacheLimit);
    co_return items;
}

QCoro::Task<ServerSearchOutcome> serverHits(QPointer<MailHomeViewModel> home, QString text)
{
    // When the screen or its controller is gone, the result is an empty outcome.
    if (!home || !home->controller())
        co_return ServerSearchOutcome();
    ServerSearchOutcome outcome = co_await home->controller()->searchAllServers(std::move(text));
    co_return outcome;
}

} // namespace

void MailHomeViewModel::openSearch()
{
    emit searchRequested();
}

SearchSources MailHomeViewModel::searchSources()
{
    SearchSources sources;
    QPointer<MailHomeViewModel> self(this);
    // Each source captures a guarded pointer and falls back to an empty value once the screen or
    // its controller is gone, since the search screen keeps these functions.
    sources.loadedItems = [self] {
        return self && self->m_controller ? self->m_controller->localSearchItems() : QList<UnifiedMailItem>();
    };
    sources.pinnedKeys = [self] {
        return self && self->m_controller ? self->m_controller->pinnedKeys() : QSet<QString>();
    };
    sources.snoozedKeys = [self] {
        // Only the keys of snoozed entries are used; the wake times are dropped.
        QSet<QString> keys;
        if (self && self->m_controller) {
            const QMap<QString, QDateTime> &snoozed = self->m_controller->snoozedUntil();
            for (auto it = snoozed.cbegin(); it != snoozed.cend(); ++it)
                keys.insert(it.key());
        }
        return keys;
    };
    QPointer<MailSession> session = m_session;
    sources.cachedItems = [session](ParsedMailSearch parsed) {
        return cachedCandidates(session, std::move(parsed));
    };
    sources.searchServers = [self](QString text) { return serverHits(self, std::move(text)); };
    if (m_app) {
        // The recent-search sources are set only when an app is present. They reach the session
        // store through its address.
        SessionStore *store = &m_app->sessionStore();
        sources.readRecent = [store] { return store->readRecentMailSearches(); };
        sources.addRecent = [store](QString text) { return store->addRecentMailSearch(std::move(text)); };
        sources.clearRecent = [store] { return store->clearRecentMailSearches(); };
    }
    sources.isOutgoing = [self](const UnifiedMailItem &item) {
        return self && self->m_controller && self->isOutgoing(item);
    };
    sources.open = [self](const UnifiedMailItem &item) {
        if (self && self->m_controller)
            UncaughtErrors::runDetached(self->m_controller->selectMessage(item));
    };
    sources.now = [self] {
        // Without a controller, the time falls back to the system clock.
        return self && self->m_controller ? self->m_controller->now() : QDateTime::currentDateTime();
    };
    // The avatar base URL is read once, when the sources are built, not on each search.
    sources.avatarBaseUrl = avatarBaseUrl();
    return sources;
}
