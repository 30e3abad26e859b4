/*
 * Names the operation kinds through one table, which both directions scan linearly, so every kind
 * read back from its name gives the same kind.
 */
#include "mail/store/records/pending_mail_operation_type.h"

#include <array>
#include <utility>

namespace PendingMailOperationTypes {
namespace {
using Entry = std::pair<PendingMailOperationType, const char *>;
constexpr std::array<Entry, 6> kNames{{
    {PendingMailOperationType::markSeen, "markSeen"},
    {PendingMailOperationType::markUnseen, "markUnseen"},
    {PendingMailOperationType::setFlagged, "setFlagged"},
    {PendingMailOperationType::move, "move"},
    {PendingMailOperationType::delete_, "delete"},
    {PendingMailOperationType::send, "send"},
}};
} // namespace

QString name(PendingMailOperationType type)
{
    for (const auto &[value, text] : kNames) {
        if (value == type) {
            return QString::fromLatin1(text);
        }
    }
    // Only a value outside the table reaches this fallback.
    return QStringLiteral("markSeen");
}

PendingMailOperationType fromName(const QString &name)
{
    for (const auto &[value, text] : kNames) {
        // Matching is exact and case-sensitive, so "MarkSeen" falls through to the default.
        if (name == QLatin1String(text)) {
            return value;
        }
    }
    return PendingMailOperationType::markSeen;
}

} // namespace PendingMailOperationTypes
