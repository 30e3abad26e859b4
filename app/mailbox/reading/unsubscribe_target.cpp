/*
 * Picks one unsubscribe target from a List-Unsubscribe header value, preferring web links.
 */
#include "mailbox/reading/unsubscribe_target.h"

#include <QRegularExpression>

namespace UnsubscribeTarget {

std::optional<QUrl> _unsubscribeTarget(const QString &listUnsubscribeHeader)
{
    if (listUnsubscribeHeader.trimmed().isEmpty())
        return std::nullopt;
    // Static, so the pattern is compiled once; each capture is the text between a < and the next
    // >.
    static const QRegularExpression bracketed(QStringLiteral("<([^>]+)>"));
    std::optional<QUrl> mailto;
    auto matches = bracketed.globalMatch(listUnsubscribeHeader);
    while (matches.hasNext()) {
        const QString text = matches.next().captured(1).trimmed();
        const QUrl uri(text, QUrl::StrictMode);
        if (!uri.isValid() || uri.scheme().isEmpty())
            continue;
        const QString scheme = uri.scheme().toLower();
        if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
            return uri;
        // An http(s) URI returns at once, so a mailto listed before it still loses; only the first
        // mailto with an @ in its path is kept.
        if (!mailto && scheme == QLatin1String("mailto") && uri.path().contains(QLatin1Char('@')))
            mailto = uri;
    }
    return mailto;
}

} // namespace UnsubscribeTarget
