#pragma once

#include "mailbox/unified_mail_item.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The filters of a search query; every field optional. Text fields keep the case typed; an empty text
// counts as not set.
struct MailSearchFilter {
    QString account;
    QString folder;
    QString from;
    QString to;
    QString cc;
    QString subject;
    QString body;
    bool unreadOnly = false;
    bool readOnly = false;
    bool flaggedOnly = false;
    bool pinnedOnly = false;
    bool snoozedOnly = false;
    bool withAttachments = false;
    std::optional<QDateTime> after;
    std::optional<QDateTime> before;
    std::optional<qint64> largerThan;
    std::optional<qint64> smallerThan;

    bool operator==(const MailSearchFilter &) const = default;
};

// A query taken apart: the free words and phrases (lower case) and the filters.
struct ParsedMailSearch {
    QStringList terms;
    MailSearchFilter filter;

    bool operator==(const ParsedMailSearch &) const = default;
};

// One item found by the local search with its score. (The server's pairs of folder and message are
// MailSearchHit of the IMAP service.)
struct ScoredMailItem {
    UnifiedMailItem item;
    int score = 0;

    bool operator==(const ScoredMailItem &) const = default;
};

// The search's query language, filter and ranking: pure and stateless. Texts are compared in lower case
// and without diacritics, so "pershendetje" finds "përshëndetje".
namespace SmartMailSearch {

ParsedMailSearch parse(const QString &query);
// The items that pass the filters and, when there are terms, score at least 1: best first, ties newest
// first.
QList<ScoredMailItem> search(const QList<UnifiedMailItem> &items, const QString &query,
                             const QSet<QString> &pinnedKeys, const QSet<QString> &snoozedKeys);
QList<ScoredMailItem> search(const QList<UnifiedMailItem> &items, const ParsedMailSearch &parsed,
                             const QSet<QString> &pinnedKeys, const QSet<QString> &snoozedKeys);

// What the servers are asked for: the terms joined with one space (operators are not sent).
QString serverText(const ParsedMailSearch &parsed);
// The local hits followed by the server hits that pass the query's filters and are not among them, all
// newest first; the local list in score order when the server found nothing. The server's hits are
// filtered with the parsed query itself (its filters without its terms), never a query split again.
QList<UnifiedMailItem> merge(const QList<ScoredMailItem> &local, const QList<UnifiedMailItem> &server,
                             const ParsedMailSearch &parsed, const QSet<QString> &pinnedKeys,
                             const QSet<QString> &snoozedKeys);

// One case-insensitive alternation of the terms, each escaped for the expression; absent without terms.
std::optional<QRegularExpression> highlightPattern(const QStringList &terms);

// Where the terms occur in a text, ignoring case and diacritics as the search does: (start, length) pairs
// in the text's own positions, in order, not overlapping.
QList<QPair<qsizetype, qsizetype>> highlightRanges(const QString &text, const QStringList &terms);
// The same with the terms' pattern made once (highlightPatternForTerms) for many texts.
std::optional<QRegularExpression> highlightPatternForTerms(const QStringList &terms);
QList<QPair<qsizetype, qsizetype>> highlightRanges(const QString &text, const QRegularExpression &pattern);

// Lower case without diacritics: what every comparison of the search works on.
QString fold(const QString &text);

// The quoted text without its quotes, an operator with a quoted value (`from:"Ana Hoxha"` gives
// `from:Ana Hoxha`), or a non-space run; empty tokens dropped.
QStringList _tokenize(const QString &query);
std::optional<qint64> _parseSize(const QString &value);
bool _matchesFilter(const UnifiedMailItem &item, const MailSearchFilter &filter,
                    const QSet<QString> &pinnedKeys, const QSet<QString> &snoozedKeys);
int _score(const UnifiedMailItem &item, const QStringList &terms);

} // namespace SmartMailSearch
