/*
 * Computes the escalating wait after wrong PINs and turns the failure record into compact JSON and
 * back. delaySeconds is the one schedule the other methods consult: afterFailure sets retryAt from
 * it, boundedAt clamps a stored retryAt to it, and secondsToWait caps the remaining time with it,
 * so a record never asks for more than its failure count earns.
 */
#include "foundation/security/pin_attempts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <iterator>

namespace {
// Failures up to this count earn no wait.
constexpr int kFreeFailures = 4;
constexpr int kDelays[] = {30, 60, 5 * 60, 15 * 60, 60 * 60};
} // namespace

int PinAttempts::delaySeconds(int failures)
{
    if (failures <= kFreeFailures)
        return 0;
    // Index into kDelays, held at the last entry. Example: 5 failures give step 0 (30 s), 7 give
    // step 2 (300 s), 12 give min(7, 4) = 4 (3600 s).
    const int step = std::min<int>(failures - kFreeFailures - 1, int(std::size(kDelays)) - 1);
    return kDelays[step];
}

PinAttempts PinAttempts::fromJson(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QJsonValue failures = object.value(QStringLiteral("failures"));
    // Only a JSON number from 0 to a million is accepted; a string, a negative value or anything
    // larger reads as no failures.
    if (!failures.isDouble() || failures.toDouble() < 0 || failures.toDouble() > 1e6)
        return {};
    PinAttempts attempts;
    attempts.failures = failures.toInt();
    const QDateTime retryAt =
        QDateTime::fromString(object.value(QStringLiteral("retry_at")).toString(), Qt::ISODateWithMs);
    // A missing or malformed retry_at leaves no wait, even with failures counted.
    if (retryAt.isValid())
        attempts.retryAt = retryAt.toUTC();
    return attempts;
}

QString PinAttempts::toJson() const
{
    QJsonObject object{{QStringLiteral("failures"), failures}};
    if (retryAt)
        object.insert(QStringLiteral("retry_at"), retryAt->toUTC().toString(Qt::ISODateWithMs));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

PinAttempts PinAttempts::afterFailure(const QDateTime &now) const
{
    PinAttempts next;
    next.failures = failures + 1;
    // Example: from 4 failures the next record has 5 and retryAt now plus 30 s; from 2 it has 3
    // and no retryAt.
    const int delay = delaySeconds(next.failures);
    if (delay > 0)
        next.retryAt = now.toUTC().addSecs(delay);
    return next;
}

PinAttempts PinAttempts::boundedAt(const QDateTime &now) const
{
    PinAttempts bounded = *this;
    const int delay = delaySeconds(failures);
    // Compared in whole seconds: a retryAt further ahead than the delay, such as after a clock set
    // back a year, is pulled in to now plus the delay, while nearer or past ones are kept.
    if (retryAt && now.secsTo(*retryAt) > delay)
        bounded.retryAt = now.toUTC().addSecs(delay);
    return bounded;
}

int PinAttempts::secondsToWait(const QDateTime &now) const
{
    if (!retryAt)
        return 0;
    const qint64 ms = now.msecsTo(*retryAt);
    if (ms <= 0)
        return 0;
    // Rounds up so 1 ms left still reports 1 s, then caps at the earned delay; 29.2 s left with 5
    // failures gives (29200 + 999) / 1000 = 30.
    return int(std::min<qint64>((ms + 999) / 1000, delaySeconds(failures)));
}
