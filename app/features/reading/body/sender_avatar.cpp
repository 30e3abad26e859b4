/*
 * Builds a sender's picture address at the avatar service and keeps a process-wide set of
 * addresses that failed. The address carries only a SHA-256 hex digest of the trimmed, lowercased
 * email and that email's domain, each percent-encoded. The missing set is a function-local static
 * shared by every caller.
 */
#include "sender_avatar.h"

#include <QCryptographicHash>
#include <QSet>
#include <QUrl>

namespace {

QSet<QString> &missingSet()
{
    static QSet<QString> missing;
    return missing;
}

QString queryComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

std::optional<QString> SenderAvatar::urlFor(const QString &baseUrl, const QString &email)
{
    const QString e = email.trimmed().toLower();
    // Rejects an empty base, an address with no @ after its first character ("@x" fails) and one
    // that ends in @.
    if (baseUrl.isEmpty() || e.indexOf(QLatin1Char('@'), 1) < 0 || e.endsWith(QLatin1Char('@')))
        return std::nullopt;
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(e.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QString domain = e.mid(e.lastIndexOf(QLatin1Char('@')) + 1);
    QString base = baseUrl;
    // A single trailing slash is dropped so the path joins with exactly one slash.
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/api/avatar.php?h=") + queryComponent(hash) + QStringLiteral("&d=") +
           queryComponent(domain);
}

bool SenderAvatar::isMissing(const QString &url)
{
    return missingSet().contains(url);
}

void SenderAvatar::markMissing(const QString &url)
{
    missingSet().insert(url);
}
