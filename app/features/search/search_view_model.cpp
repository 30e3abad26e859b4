/*
 * Combines the local and server hits for the current query into rows for the search screen.
 * setQuery parses the text, starts a cache search tagged with a generation, and arms a single-shot
 * timer for a server search. Each answer is stored, and _rebuild recomputes the results and rows
 * from every source. Complete server answers are cached per server text. A failed one keeps its
 * partial items and error, which count only while that text is current. Coroutines copy a shared
 * alive flag before awaiting and return if the object is gone.
 */
#include "features/search/search_view_model.h"

#include "features/mailbox/mail_home_view_model.h"
#include "features/mailbox/mail_row.h"
#include "features/search/search_texts.h"
#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/error_text.h"
#include "mailbox/search/cached_mail_search.h"

#include <QVariantMap>

SearchViewModel::SearchViewModel(QObject *parent) : QObject(parent)
{
    // With a single shot, each new schedule restarts the delay and the timer does not fire
    // repeatedly.
    m_serverTimer.setSingleShot(true);
    connect(&m_serverTimer, &QTimer::timeout, this, &SearchViewModel::_serverTimerFired);
}

SearchViewModel::~SearchViewModel()
{
    *m_alive = false;
}

MailHomeViewModel *SearchViewModel::home() const
{
    return m_home;
}

void SearchViewModel::setHome(MailHomeViewModel *home)
{
    if (m_home == home)
        return;
    m_home = home;
    emit homeChanged();
    if (home)
        setSources(home->searchSources());
}

void SearchViewModel::setSources(SearchSources sources)
{
    // A missing clock is filled in with the system's local time. The recent searches are read in
    // the background, and the rows are rebuilt from the new sources at once.
    m_sources = std::move(sources);
    if (!m_sources.now)
        m_sources.now = [] { return QDateTime::currentDateTime(); };
    UncaughtErrors::runDetached(_readRecent());
    _rebuild();
}

bool SearchViewModel::searching() const
{
    // Only a search in flight for the current server text counts; an earlier text still running
    // does not.
    return !showStart() && m_searchingTexts.contains(m_serverText);
}

bool SearchViewModel::serverFailed() const
{
    // Applies only when the last failed text is the current one and no new search of that text is
    // running.
    return !showStart() && !m_serverText.isEmpty() && m_failedText == m_serverText && !searching();
}

QString SearchViewModel::failureText() const
{
    return serverFailed() && m_failure ? SearchTexts::serverFailed(errorTextOf(m_failure)) : QString();
}

QString SearchViewModel::emptyText() const
{
    // The empty text shows only once the cache search for this query has answered and no server
    // search is running, so a slow cache does not flash it.
    if (showStart() || !m_results.isEmpty() || searching() || !m_cacheSettled)
        return QString();
    return SearchTexts::noResults();
}

void SearchViewModel::setAlbanian(bool albanian)
{
    if (m_albanian == albanian)
        return;
    m_albanian = albanian;
    _rebuild();
}

void SearchViewModel::setHighlightColor(const QString &color)
{
    if (m_highlightColor == color)
        return;
    m_highlightColor = color;
    _rebuild();
}

void SearchViewModel::setQuery(const QString &text)
{
    // An unchanged text does nothing, so the field echoing its text starts no new searches.
    if (text == m_query)
        return;
    m_query = text;
    m_parsed = SmartMailSearch::parse(text);
    m_highlight = SmartMailSearch::highlightPatternForTerms(m_parsed.terms);
    m_serverText = SmartMailSearch::serverText(m_parsed);
    // A blank query stops any pending server search and bumps the cache generation, so a cache
    // answer still on its way is dropped.
    if (showStart()) {
        m_serverTimer.stop();
        ++m_cacheGeneration;
        m_cached.clear();
        m_cacheSettled = true;
    } else {
        // Without a cache source the local part counts as settled at once; otherwise it waits for
        // the new generation's answer.
        m_cacheSettled = !m_sources.cachedItems;
        if (m_sources.cachedItems)
            UncaughtErrors::runDetached(_searchCache(m_parsed, ++m_cacheGeneration));
        _scheduleServerSearch(false);
    }
    _rebuild();
}

void SearchViewModel::submit()
{
    if (showStart())
        return;
    // The trimmed query is recorded, and _record skips an empty text.
    UncaughtErrors::runDetached(_record(m_query.trimmed()));
    _scheduleServerSearch(true);
}

void SearchViewModel::useQuery(const QString &text)
{
    setQuery(text);
    submit();
}

void SearchViewModel::clear()
{
    setQuery(QString());
}

void SearchViewModel::clearHistory()
{
    m_recent.clear();
    emit changed();
    UncaughtErrors::runDetached(_clearRecent());
}

void SearchViewModel::retry()
{
    // Texts of one character or less never go to the servers, and a search already running for the
    // text is not started twice. Unlike scheduling, this does not check for a stored answer.
    if (m_serverText.size() <= 1 || m_searchingTexts.contains(m_serverText))
        return;
    m_serverTimer.stop();
    UncaughtErrors::runDetached(_searchServers(m_serverText));
}

void SearchViewModel::open(int index)
{
    if (index < 0 || index >= m_results.size())
        return;
    const UnifiedMailItem item = m_results.at(index);
    if (!showStart())
        UncaughtErrors::runDetached(_record(m_query.trimmed()));
    if (m_sources.open)
        m_sources.open(item);
    emit closeRequested();
}

QString SearchViewModel::appendFilter(const QString &field, const QString &chip) const
{
    // Example: field "from:a" and chip "has:attachment" give "from:a has:attachment"; a blank
    // field gives the chip alone.
    return field.trimmed().isEmpty() ? chip : field + QLatin1Char(' ') + chip;
}

void SearchViewModel::_scheduleServerSearch(bool now)
{
    const QString text = m_serverText;
    // Nothing is scheduled for a text of one character or less, a text already being searched or
    // already answered in full, or when there is no server source. Restarting the timer replaces
    // any earlier schedule, so only the last typed text is searched.
    if (text.size() <= 1 || m_searchingTexts.contains(text) || m_serverResults.contains(text) ||
        !m_sources.searchServers)
        return;
    m_scheduledText = text;
    m_serverTimer.start(now ? 0 : serverDelayMs);
}

void SearchViewModel::_serverTimerFired()
{
    // The timer's text is searched only if the query still maps to it and no search for it is in
    // flight.
    if (m_scheduledText != m_serverText || m_searchingTexts.contains(m_serverText))
        return;
    UncaughtErrors::runDetached(_searchServers(m_serverText));
}

QCoro::Task<void> SearchViewModel::_searchServers(QString text)
{
    auto alive = m_alive;
    // Marking the text and rebuilding before the await makes searching true for the screen while
    // it runs.
    m_searchingTexts.insert(text);
    _rebuild();
    ServerSearchOutcome outcome;
    try {
        outcome = co_await m_sources.searchServers(text);
    } catch (...) {
        // An exception counts as a failure of the whole search, with no items.
        outcome.failures << std::current_exception();
    }
    if (!*alive)
        co_return;
    m_searchingTexts.remove(text);
    if (text != m_serverText) {
        // The query changed meanwhile: the answer is dropped, and asked again if the text comes back.
        emit serverSettled();
        _rebuild();
        co_return;
    }
    // A complete answer is cached for the text and clears the failure. A failure keeps the first
    // error and the items of the accounts that answered.
    if (outcome.failures.isEmpty()) {
        m_serverResults.insert(text, outcome.items);
        m_failedText.clear();
        m_failure = nullptr;
        m_partialServerItems.clear();
    } else {
        m_failedText = text;
        m_failure = outcome.failures.first();
        m_partialServerItems = outcome.items;
    }
    _rebuild();
    emit serverSettled();
}

QCoro::Task<void> SearchViewModel::_searchCache(ParsedMailSearch parsed, int generation)
{
    auto alive = m_alive;
    QList<UnifiedMailItem> items;
    try {
        // A failed cache search is logged and leaves an empty list, so the local part still
        // settles.
        items = co_await m_sources.cachedItems(parsed);
    } catch (...) {
        logLine("vontari.search",
                QStringLiteral("the cache search failed: ") + errorLogTextOf(std::current_exception()));
    }
    // Only the newest cache search may land; older generations return without touching m_cached.
    if (!*alive || generation != m_cacheGeneration)
        co_return;
    m_cached = items;
    m_cacheSettled = true;
    _rebuild();
    emit localSettled();
}

QCoro::Task<void> SearchViewModel::_readRecent()
{
    if (!m_sources.readRecent)
        co_return;
    auto alive = m_alive;
    QStringList recent;
    try {
        recent = co_await m_sources.readRecent();
    } catch (...) {
        logLine("vontari.search",
                QStringLiteral("recent searches unreadable: ") + errorLogTextOf(std::current_exception()));
    }
    if (!*alive)
        co_return;
    // A failed read still replaces the list, with an empty one.
    m_recent = recent;
    emit changed();
}

QCoro::Task<void> SearchViewModel::_record(QString text)
{
    if (text.isEmpty() || !m_sources.addRecent)
        co_return;
    try {
        co_await m_sources.addRecent(text);
    } catch (...) {
        logLine("vontari.search",
                QStringLiteral("recent search not kept: ") + errorLogTextOf(std::current_exception()));
    }
}

QCoro::Task<void> SearchViewModel::_clearRecent()
{
    if (!m_sources.clearRecent)
        co_return;
    try {
        co_await m_sources.clearRecent();
    } catch (...) {
        logLine("vontari.search",
                QStringLiteral("recent searches not cleared: ") + errorLogTextOf(std::current_exception()));
    }
}

// Every piece of text is HTML-escaped, and each highlight range is wrapped in a bold span with the
// theme color. at tracks the end of the last range, so the text between ranges is copied escaped.
// Example: "Hello" with range (0, 2) gives a span around "He", then "llo".
QString SearchViewModel::_highlighted(const QString &text) const
{
    if (!m_highlight)
        return text.toHtmlEscaped();
    QString out;
    qsizetype at = 0;
    for (const auto &[start, length] : SmartMailSearch::highlightRanges(text, *m_highlight)) {
        out += text.mid(at, start - at).toHtmlEscaped();
        out += QStringLiteral("<span style=\"font-weight:900;background-color:") + m_highlightColor +
               QStringLiteral("\">") + text.mid(start, length).toHtmlEscaped() + QStringLiteral("</span>");
        at = start + length;
    }
    out += text.mid(at).toHtmlEscaped();
    return out;
}

void SearchViewModel::_rebuild()
{
    // Recomputes everything on each call. The loaded and cached items are joined and searched, the
    // server items are merged in, and the rows are built. A blank query leaves both lists empty.
    m_results.clear();
    m_rows.clear();
    if (!showStart()) {
        const QSet<QString> pinned = m_sources.pinnedKeys ? m_sources.pinnedKeys() : QSet<QString>();
        const QSet<QString> snoozed = m_sources.snoozedKeys ? m_sources.snoozedKeys() : QSet<QString>();
        const QList<UnifiedMailItem> loaded =
            m_sources.loadedItems ? m_sources.loadedItems() : QList<UnifiedMailItem>();
        const QList<ScoredMailItem> local =
            SmartMailSearch::search(CachedMailSearch::joined(loaded, m_cached), m_parsed, pinned, snoozed);
        // While the current text's last search failed, its partial items stand in; otherwise the
        // complete stored answer is used, or none.
        const QList<UnifiedMailItem> server = m_failedText == m_serverText && !m_failedText.isEmpty()
                                                  ? m_partialServerItems
                                                  : m_serverResults.value(m_serverText);
        m_results = SmartMailSearch::merge(local, server, m_parsed, pinned, snoozed);

        MailRow::Context context;
        context.now = m_sources.now ? m_sources.now() : QDateTime::currentDateTime();
        context.pinnedKeys = pinned;
        context.snoozedKeys = snoozed;
        context.virtualView = true;
        QString group;
        for (const UnifiedMailItem &item : m_results) {
            const bool outgoing = m_sources.isOutgoing && m_sources.isOutgoing(item);
            const MailRow row = MailRow::from(item, outgoing, context);
            const QString itemGroup = SearchTexts::dateGroup(context.now, item.sortTime());
            const MailMessageItem &message = item.message();
            QVariantMap map;
            map[QStringLiteral("key")] = row.key;
            // A group title goes only on a hit whose date group differs from the previous hit's.
            map[QStringLiteral("group")] = itemGroup == group ? QString() : itemGroup;
            map[QStringLiteral("initial")] = row.initial;
            map[QStringLiteral("accountColor")] = row.accountColor;
            map[QStringLiteral("personEmail")] = row.personEmail;
            map[QStringLiteral("sender")] = _highlighted(row.personLine);
            map[QStringLiteral("date")] = row.date;
            map[QStringLiteral("subject")] = _highlighted(row.subject);
            map[QStringLiteral("line")] =
                _highlighted(item.accountEmail() + QStringLiteral(" • ") + message.preview());
            map[QStringLiteral("unread")] = !message.isSeen();
            map[QStringLiteral("pinned")] = row.pinned;
            map[QStringLiteral("snoozed")] = row.snoozed;
            map[QStringLiteral("attachment")] = message.hasAttachments();
            m_rows << map;
            group = itemGroup;
        }
    }
    QStringList keys;
    keys.reserve(m_results.size());
    for (const UnifiedMailItem &item : m_results)
        keys << item.uniqueKey();
    // resultsReset fires only when the ordered list of hit keys changes. New marks or texts on the
    // same hits emit just changed.
    const bool reset = keys != m_resultKeys;
    m_resultKeys = keys;
    emit changed();
    if (reset)
        emit resultsReset();
}
