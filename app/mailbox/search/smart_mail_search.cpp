/*
 * Implements a small mail search language and its ranking. parse splits the query into tokens,
 * sends prefixed tokens into MailSearchFilter fields and is:/has: words into its boolean flags,
 * and keeps everything else as lower-case terms. search drops items that fail _matchesFilter,
 * scores the rest with _score against texts folded once per item, and sorts them best first, with
 * newer items first on a tie. merge appends server results that pass the same filters and are not
 * already among the local hits. The highlight functions map matches in folded text back to
 * positions in the original string, and every comparison goes through fold.
 */
#include "mailbox/search/smart_mail_search.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace SmartMailSearch {
namespace {

// The kinds of value a prefix operator fills: setText stores the first seven as text and parses
// the last four as dates or sizes.
enum class TextField { account, folder, from, to, cc, subject, body, after, before, larger, smaller };

struct PrefixOperator {
    const char *prefix;
    TextField field;
};

// parse tries these in order with startsWith on the lower-cased token. None of these prefixes is a
// prefix of another, so the order never changes which entry wins.
constexpr std::array<PrefixOperator, 11> kPrefixOperators{{
    {"account:", TextField::account},
    {"folder:", TextField::folder},
    {"from:", TextField::from},
    {"to:", TextField::to},
    {"cc:", TextField::cc},
    {"subject:", TextField::subject},
    {"body:", TextField::body},
    {"after:", TextField::after},
    {"before:", TextField::before},
    {"larger:", TextField::larger},
    {"smaller:", TextField::smaller},
}};

struct FlagOperator {
    const char *word;
    // A pointer to the bool member the word sets, so parse can set any flag through one loop.
    bool MailSearchFilter::*flag;
};

// Each word must equal the whole lower-cased token. Two pairs point at the same member, so
// is:starred acts as is:flagged and has:attachments acts as has:attachment.
constexpr std::array<FlagOperator, 8> kFlagOperators{{
    {"is:unread", &MailSearchFilter::unreadOnly},
    {"is:read", &MailSearchFilter::readOnly},
    {"is:flagged", &MailSearchFilter::flaggedOnly},
    {"is:starred", &MailSearchFilter::flaggedOnly},
    {"is:pinned", &MailSearchFilter::pinnedOnly},
    {"is:snoozed", &MailSearchFilter::snoozedOnly},
    {"has:attachment", &MailSearchFilter::withAttachments},
    {"has:attachments", &MailSearchFilter::withAttachments},
}};

// Tries ISO with milliseconds, then a plain ISO date-time, then a bare ISO date. A bare date
// becomes the start of that day in local time.
std::optional<QDateTime> parseDate(const QString &value)
{
    QDateTime parsed = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(value, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (date.isValid())
            parsed = date.startOfDay();
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// A later operator of the same kind overwrites an earlier one. A date or size that cannot be
// parsed stores nullopt, which also clears any value set earlier by that operator.
void setText(MailSearchFilter &filter, TextField field, const QString &value)
{
    switch (field) {
    case TextField::account:
        filter.account = value;
        break;
    case TextField::folder:
        filter.folder = value;
        break;
    case TextField::from:
        filter.from = value;
        break;
    case TextField::to:
        filter.to = value;
        break;
    case TextField::cc:
        filter.cc = value;
        break;
    case TextField::subject:
        filter.subject = value;
        break;
    case TextField::body:
        filter.body = value;
        break;
    case TextField::after:
        filter.after = parseDate(value);
        break;
    case TextField::before:
        filter.before = parseDate(value);
        break;
    case TextField::larger:
        filter.largerThan = _parseSize(value);
        break;
    case TextField::smaller:
        filter.smallerThan = _parseSize(value);
        break;
    }
}

// Both sides are folded on every call, so the needle may differ from the haystack in case or
// accents.
bool containsFolded(const QString &haystack, const QString &needle)
{
    return fold(haystack).contains(fold(needle));
}

// A set text filter: contained in its text, ignoring case and diacritics.
bool passes(const QString &value, const QString &text)
{
    return value.isEmpty() || containsFolded(text, value);
}

// Adds up the sizes listed for the message's attachments. A message with none totals 0, which
// fails any larger: bound and passes any positive smaller: bound.
qint64 attachmentBytes(const MailMessageItem &message)
{
    qint64 total = 0;
    for (const MailAttachmentItem &attachment : message.attachments())
        total += attachment.size;
    return total;
}

// The plain and HTML bodies are joined with a space. A part that is not cached adds an empty
// string, so a message with neither part yields a single space.
QString cachedBodies(const MailMessageItem &message)
{
    return message.cachedBodyText().value_or(QString()) + QLatin1Char(' ') +
           message.cachedBodyHtml().value_or(QString());
}

// The texts a term is looked for in, folded once per item.
struct ScoredTexts {
    QString subject;
    QString senderLabel;
    QString senderAddress;
    QString recipients;
    QString attachmentNames;
    QString preview;
    QString bodies;
    QString account;

    // Folds each text once, so termScore can compare several terms against ready texts. The
    // recipients text joins to, cc and bcc, so a term can score on bcc addresses.
    explicit ScoredTexts(const UnifiedMailItem &item)
    {
        const MailMessageItem &message = item.message();
        subject = fold(message.subject());
        senderLabel = fold(message.sender());
        senderAddress = fold(message.senderEmail());
        recipients = fold(message.toRecipients() + QLatin1Char(' ') + message.ccRecipients() +
                          QLatin1Char(' ') + message.bccRecipients());
        QStringList names;
        for (const MailAttachmentItem &attachment : message.attachments())
            names << attachment.fileName;
        attachmentNames = fold(names.join(QLatin1Char(' ')));
        preview = fold(message.preview());
        bodies = fold(cachedBodies(message));
        account = fold(item.accountEmail());
    }
};

// Subject matches weigh most, then sender and attachment names, then the rest. The subject tiers
// exclude each other, and so do the two sender-label tiers. Example: the term "invoice" against
// subject "Invoice March" scores the prefix tier, 90. If the sender address also contains it, that
// adds 50, for 140 in all.
int termScore(const ScoredTexts &texts, const QString &term)
{
    int score = 0;
    if (texts.subject == term)
        score += 120;
    else if (texts.subject.startsWith(term))
        score += 90;
    else if (texts.subject.contains(term))
        score += 70;
    if (texts.senderLabel.startsWith(term))
        score += 55;
    else if (texts.senderLabel.contains(term))
        score += 40;
    if (texts.senderAddress.contains(term))
        score += 50;
    if (texts.recipients.contains(term))
        score += 35;
    if (texts.attachmentNames.contains(term))
        score += 45;
    if (texts.preview.contains(term))
        score += 25;
    if (texts.bodies.contains(term))
        score += 15;
    if (texts.account.contains(term))
        score += 20;
    return score;
}

// Uses a strict comparison, so items with equal times are not ordered against each other and
// stable_sort keeps their input order.
bool newerFirst(const UnifiedMailItem &a, const UnifiedMailItem &b)
{
    return a.sortTime() > b.sortTime();
}

} // namespace

// Text that is pure ASCII only needs lower-casing, which avoids the cost of normalisation.
QString fold(const QString &text)
{
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() > 127) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.toLower();
    // NFD splits an accented letter into its base letter and combining marks, so removing the
    // non-spacing marks leaves the base letter: ë becomes e.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Only non-spacing marks are removed. Spacing and enclosing marks stay in the text.
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    }
    return out.toLower();
}

QStringList _tokenize(const QString &query)
{
    // At each position the alternatives are tried left to right: an operator with a quoted value,
    // then a quoted phrase, then any run of non-space characters. An unclosed quote falls through
    // to the last alternative, so the token keeps its quote character. An empty pair of quotes
    // also stays a token.
    static const QRegularExpression token(QStringLiteral("([A-Za-z]+:)\"([^\"]*)\"|\"([^\"]+)\"|(\\S+)"));
    QStringList tokens;
    auto it = token.globalMatch(query);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString text;
        // A non-empty group 1 marks the operator form. Its prefix is kept and its quotes are
        // dropped, so parse still recognises the operator.
        if (match.capturedLength(1) > 0)
            text = match.captured(1) + match.captured(2);
        else if (match.capturedLength(3) > 0)
            text = match.captured(3);
        else
            text = match.captured(4);
        if (!text.isEmpty())
            tokens << text;
    }
    return tokens;
}

std::optional<qint64> _parseSize(const QString &value)
{
    // Accepts an integer or decimal number, optional spaces, and an optional unit of b, kb, mb or
    // gb in any case. No unit means bytes, and the units are binary: 1.5mb is 1.5 × 1048576 =
    // 1572864 bytes.
    static const QRegularExpression size(QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*(b|kb|mb|gb)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = size.match(value.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = match.captured(1).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const QString unit = match.captured(2).toLower();
    double factor = 1;
    if (unit == QLatin1String("kb"))
        factor = 1024;
    else if (unit == QLatin1String("mb"))
        factor = 1048576;
    else if (unit == QLatin1String("gb"))
        factor = 1073741824;
    const double bytes = std::round(number * factor);
    // Results above 9e18, which lies just below the qint64 maximum of about 9.22e18, are rejected,
    // so the cast that follows stays within range.
    if (!std::isfinite(bytes) || bytes > 9.0e18)
        return std::nullopt;
    return static_cast<qint64>(bytes);
}

// Each token is tested against the prefix operators, then the flag words, and is kept as a term
// only if neither matches. The tests use the lower-cased token, but operator values are cut from
// the original token, so subject:Report keeps its capital letter.
ParsedMailSearch parse(const QString &query)
{
    ParsedMailSearch parsed;
    for (const QString &token : _tokenize(query)) {
        const QString lower = token.toLower();
        bool handled = false;
        for (const PrefixOperator &op : kPrefixOperators) {
            const QLatin1String prefix(op.prefix);
            if (lower.startsWith(prefix)) {
                // The value is trimmed, so an operator with nothing after it sets an empty text,
                // which counts as unset.
                setText(parsed.filter, op.field, token.mid(prefix.size()).trimmed());
                handled = true;
                break;
            }
        }
        if (handled)
            continue;
        for (const FlagOperator &op : kFlagOperators) {
            if (lower == QLatin1String(op.word)) {
                parsed.filter.*op.flag = true;
                handled = true;
                break;
            }
        }
        if (handled)
            continue;
        // Terms are stored lower-cased but not folded; _score and the highlight functions fold
        // them when they use them.
        const QString term = lower.trimmed();
        if (!term.isEmpty())
            parsed.terms << term;
    }
    return parsed;
}

// Returns false at the first set criterion that fails, in this order: the text filters, body, read
// and flagged state, pinned and snoozed membership by uniqueKey, attachments, dates, and
// attachment sizes.
bool _matchesFilter(const UnifiedMailItem &item, const MailSearchFilter &filter,
                    const QSet<QString> &pinnedKeys, const QSet<QString> &snoozedKeys)
{
    const MailMessageItem &message = item.message();
    // from: is tested against the sender label and the sender address joined by a space, so it can
    // match either one.
    if (!passes(filter.account, item.accountEmail()) || !passes(filter.folder, item.folderPath()) ||
        !passes(filter.from, message.sender() + QLatin1Char(' ') + message.senderEmail()) ||
        !passes(filter.to, message.toRecipients()) || !passes(filter.cc, message.ccRecipients()) ||
        !passes(filter.subject, message.subject()))
        return false;
    // The body filter also searches the preview, so it can match a message whose body is not
    // cached.
    if (!filter.body.isEmpty() &&
        !containsFolded(message.preview() + QLatin1Char(' ') + cachedBodies(message), filter.body))
        return false;
    // If both unreadOnly and readOnly are set, every message is rejected.
    if ((filter.unreadOnly && message.isSeen()) || (filter.readOnly && !message.isSeen()) ||
        (filter.flaggedOnly && !message.isFlagged()))
        return false;
    if ((filter.pinnedOnly && !pinnedKeys.contains(item.uniqueKey())) ||
        (filter.snoozedOnly && !snoozedKeys.contains(item.uniqueKey())))
        return false;
    if (filter.withAttachments && !message.hasAttachments())
        return false;
    // after is inclusive and before is exclusive: an item timed exactly at the after bound passes,
    // and one exactly at the before bound fails.
    if (filter.after && item.sortTime() < *filter.after)
        return false;
    if (filter.before && !(item.sortTime() < *filter.before))
        return false;
    // Both size bounds are strict and compare the total size of the attachments, not the size of
    // the message.
    if (filter.largerThan && !(attachmentBytes(message) > *filter.largerThan))
        return false;
    if (filter.smallerThan && !(attachmentBytes(message) < *filter.smallerThan))
        return false;
    return true;
}

// With no terms, every filtered item scores 1, so search keeps it. Terms combine with AND: if any
// term scores 0 in every field, the item scores 0 and is dropped. Unread adds 3 and flagged adds
// 2. Example: terms scoring 70 and 40 on an unread, unflagged item give 70 + 40 + 3 = 113.
int _score(const UnifiedMailItem &item, const QStringList &terms)
{
    if (terms.isEmpty())
        return 1;
    const ScoredTexts texts(item);
    int score = 0;
    for (const QString &term : terms) {
        const int found = termScore(texts, fold(term));
        if (found == 0)
            return 0;
        score += found;
    }
    if (!item.message().isSeen())
        score += 3;
    if (item.message().isFlagged())
        score += 2;
    return score;
}

QList<ScoredMailItem> search(const QList<UnifiedMailItem> &items, const ParsedMailSearch &parsed,
                             const QSet<QString> &pinnedKeys, const QSet<QString> &snoozedKeys)
{
    QList<ScoredMailItem> hits;
    // Filtering runs first, so ScoredTexts is built only for items that pass the filters.
    for (const UnifiedMailItem &item : items) {
        if (!_matchesFilter(item, parsed.filter, pinnedKeys, snoozedKeys))
            continue;
        const int score = _score(item, parsed.terms);
        if (score >= 1)
            hits << ScoredMailItem{item, score};
    }
    // Sorting by score and then newest first, with a stable sort, leaves items of equal score and
    // time in their input order.
    std::stable_sort(hits.begin(), hits.end(), [](const ScoredMailItem &a, const ScoredMailItem &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return newerFirst(a.item, b.item);
    });
    return hits;
}

QList<ScoredMailItem> search(const QList<UnifiedMailItem> &items, const QString &query,
                             const QSet<QString> &pinnedKeys, const QSet<QString> &snoozedKeys)
{
    return search(items, parse(query), pinnedKeys, snoozedKeys);
}

// Sends only the lower-cased terms. The filters are applied locally, in merge, to what the servers
// return.
QString serverText(const ParsedMailSearch &parsed)
{
    return parsed.terms.join(QLatin1Char(' '));
}

// If the server list is empty, the local hits come back in score order. Otherwise server items
// that pass the filters are removed if their uniqueKey is already among the local hits or an
// earlier server item, and the combined list is re-sorted newest first, which drops the score
// order.
QList<UnifiedMailItem> merge(const QList<ScoredMailItem> &local, const QList<UnifiedMailItem> &server,
                             const ParsedMailSearch &parsed, const QSet<QString> &pinnedKeys,
                             const QSet<QString> &snoozedKeys)
{
    QList<UnifiedMailItem> out;
    out.reserve(local.size() + server.size());
    QSet<QString> known;
    for (const ScoredMailItem &hit : local) {
        out << hit.item;
        known.insert(hit.item.uniqueKey());
    }
    if (server.isEmpty())
        return out;
    // The filtered copy has no terms, so _score returns 1 for every server item that passes the
    // filters. Such an item is kept even when its locally visible text lacks the terms.
    ParsedMailSearch filtersOnly;
    filtersOnly.filter = parsed.filter;
    for (const ScoredMailItem &hit : search(server, filtersOnly, pinnedKeys, snoozedKeys)) {
        if (!known.contains(hit.item.uniqueKey())) {
            known.insert(hit.item.uniqueKey());
            out << hit.item;
        }
    }
    std::stable_sort(out.begin(), out.end(), newerFirst);
    return out;
}

// Escaping keeps characters such as '.' or '+' literal. Blank terms are skipped, so nullopt means
// every term was blank or there were none.
std::optional<QRegularExpression> highlightPattern(const QStringList &terms)
{
    QStringList escaped;
    for (const QString &term : terms) {
        if (!term.trimmed().isEmpty())
            escaped << QRegularExpression::escape(term);
    }
    if (escaped.isEmpty())
        return std::nullopt;
    return QRegularExpression(escaped.join(QLatin1Char('|')), QRegularExpression::CaseInsensitiveOption);
}

// Folds the terms so the pattern matches the folded text that highlightRanges builds. optimize
// compiles the pattern once up front instead of on its first match.
std::optional<QRegularExpression> highlightPatternForTerms(const QStringList &terms)
{
    QStringList folded;
    for (const QString &term : terms) {
        const QString f = fold(term.trimmed());
        if (!f.isEmpty())
            folded << f;
    }
    std::optional<QRegularExpression> pattern = highlightPattern(folded);
    if (pattern)
        pattern->optimize();
    return pattern;
}

// Matching runs on a folded copy of the text, and origin maps each folded unit back to its source
// index. origin has one extra entry for the end of the text, so the end of a match can be looked
// up as well.
QList<QPair<qsizetype, qsizetype>> highlightRanges(const QString &text, const QRegularExpression &pattern)
{
    // The folded text with, for each of its units, the position of the character it came from. ASCII
    // folds to its lower case; anything else is folded character by character.
    QString flat;
    QList<qsizetype> origin;
    flat.reserve(text.size());
    origin.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.unicode() < 128) {
            flat += c.toLower();
            origin << i;
            ++i;
            continue;
        }
        // A surrogate pair is folded as one character, so both of its halves map to the same
        // origin. A high surrogate at the very end of the text is taken alone.
        const qsizetype width = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // A character may fold to more than one unit, and every one of those units records the
        // same origin. A lone combining mark folds to nothing, adds no entry, and so can never
        // start a match.
        const QString unit = fold(text.mid(i, width));
        for (qsizetype k = 0; k < unit.size(); ++k)
            origin << i;
        flat += unit;
        i += width;
    }
    origin << text.size();
    QList<QPair<qsizetype, qsizetype>> ranges;
    auto it = pattern.globalMatch(flat);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Zero-length matches are skipped so they produce no empty ranges.
        if (match.capturedLength() == 0)
            continue;
        const qsizetype start = origin.at(match.capturedStart());
        // Example: a character at index 5 folds to two units, and a match ends after the first of
        // them. Both the end unit and the one before it map to 5, so end becomes 6 and the whole
        // character is covered.
        qsizetype end = origin.at(match.capturedEnd());
        // A match ending inside a character's folded units covers that whole character.
        if (match.capturedEnd() > 0 && origin.at(match.capturedEnd() - 1) >= end)
            end = origin.at(match.capturedEnd() - 1) + 1;
        // A match that starts inside the previous range is dropped, not merged, which keeps the
        // ranges in order and disjoint.
        if (!ranges.isEmpty() && start < ranges.last().first + ranges.last().second)
            continue;
        ranges << qMakePair(start, end - start);
    }
    return ranges;
}

// If no term is usable, the result is an empty list.
QList<QPair<qsizetype, qsizetype>> highlightRanges(const QString &text, const QStringList &terms)
{
    const std::optional<QRegularExpression> pattern = highlightPatternForTerms(terms);
    return pattern ? highlightRanges(text, *pattern) : QList<QPair<qsizetype, qsizetype>>();
}

} // namespace SmartMailSearch
