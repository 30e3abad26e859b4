#pragma once

#include "features/search/search_sources.h"
#include "mailbox/search/smart_mail_search.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <memory>

class MailHomeViewModel;

// The search screen's view model. Typing searches at once what the mailbox has loaded and everything
// in the offline cache, and the servers of every account 550 ms later (at once when the query is
// submitted); the servers' hits that are not known yet join the list, and the list is then by date. A
// failed server search is shown with a way to try again and is never kept as "nothing found"; answers
// for a query the user has already changed are dropped.
class SearchViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The mailbox screen: gives the sources (setHome).
    Q_PROPERTY(MailHomeViewModel *home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    // The query is blank: the start page (chips, recent searches, help) shows.
    Q_PROPERTY(bool showStart READ showStart NOTIFY changed)
    // One map per hit: key, group (the date group's title when the hit starts one, else ""), initial,
    // accountColor, personEmail, sender, date, subject, line (account • preview; sender, subject and line
    // are rich text with the terms highlighted), unread, pinned, snoozed, attachment.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY changed)
    // The servers are being searched for the current query.
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    // The last server search for the current query failed (failureText says why; retry() tries again).
    Q_PROPERTY(bool serverFailed READ serverFailed NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    // "No emails were found." once nothing was found and no server search is running, else "".
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QStringList recentSearches READ recentSearches NOTIFY changed)
    Q_PROPERTY(QString avatarBaseUrl READ avatarBaseUrl NOTIFY changed)
    // Set by the screen: texts built here are read again when it changes.
    Q_PROPERTY(bool albanian READ albanian WRITE setAlbanian NOTIFY changed)
    // The background of highlighted terms ("#rrggbb"), from the screen's theme.
    Q_PROPERTY(QString highlightColor READ highlightColor WRITE setHighlightColor NOTIFY changed)

public:
    explicit SearchViewModel(QObject *parent = nullptr);
    ~SearchViewModel() override;

    MailHomeViewModel *home() const;
    void setHome(MailHomeViewModel *home);
    // Uses these sources and reads the recent searches.
    void setSources(SearchSources sources);

    QString query() const { return m_query; }
    bool showStart() const { return m_query.trimmed().isEmpty(); }
    QVariantList rows() const { return m_rows; }
    int resultCount() const { return int(m_results.size()); }
    bool searching() const;
    bool serverFailed() const;
    QString failureText() const;
    QString emptyText() const;
    QStringList recentSearches() const { return m_recent; }
    QString avatarBaseUrl() const { return m_sources.avatarBaseUrl; }
    bool albanian() const { return m_albanian; }
    void setAlbanian(bool albanian);
    QString highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QString &color);
    const QList<UnifiedMailItem> &results() const { return m_results; }

    // The field's text changed (typing): local results now, the servers after 550 ms.
    Q_INVOKABLE void setQuery(const QString &text);
    // The field was submitted: records the query and asks the servers now.
    Q_INVOKABLE void submit();
    // A chip, a recent search or the advanced dialog's result: becomes the query and is submitted.
    Q_INVOKABLE void useQuery(const QString &text);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void retry();
    // Records the query, opens the hit in the mailbox and asks the screen to close.
    Q_INVOKABLE void open(int index);
    // The advanced dialog's chips: the field's text with the chip appended (after one space when the text
    // is not blank).
    Q_INVOKABLE QString appendFilter(const QString &field, const QString &chip) const;

    static constexpr int serverDelayMs = 550;
    static constexpr int cacheLimit = 500;

signals:
    void homeChanged();
    void changed();
    // Other hits than before (not only their marks or texts): the screen's current hit is reset.
    void resultsReset();
    // Back, or a hit was opened.
    void closeRequested();
    // Local results (loaded and cached) are in for the current query; for tests.
    void localSettled();
    // A server search finished (answered, failed or dropped); for tests.
    void serverSettled();

private:
    void _rebuild();
    void _scheduleServerSearch(bool now);
    void _serverTimerFired();
    QCoro::Task<void> _searchCache(ParsedMailSearch parsed, int generation);
    QCoro::Task<void> _searchServers(QString text);
    QCoro::Task<void> _readRecent();
    QCoro::Task<void> _record(QString text);
    QCoro::Task<void> _clearRecent();
    QString _highlighted(const QString &text) const;

    QPointer<MailHomeViewModel> m_home;
    SearchSources m_sources;
    QString m_query;
    ParsedMailSearch m_parsed;
    // The parsed query's terms as one expression, made once per query for every highlighted text.
    std::optional<QRegularExpression> m_highlight;
    QString m_serverText;
    QString m_scheduledText;
    QTimer m_serverTimer;
    QHash<QString, QList<UnifiedMailItem>> m_serverResults; // complete answers only
    QSet<QString> m_searchingTexts;
    QString m_failedText; // the server text whose last search failed
    std::exception_ptr m_failure;
    QList<UnifiedMailItem> m_partialServerItems; // answers of the accounts that did answer a failed search
    QList<UnifiedMailItem> m_cached;
    int m_cacheGeneration = 0;
    bool m_cacheSettled = true;
    QList<UnifiedMailItem> m_results;
    QStringList m_resultKeys;
    QVariantList m_rows;
    QStringList m_recent;
    bool m_albanian = false;
    QString m_highlightColor = QStringLiteral("#FFD8E4");
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
