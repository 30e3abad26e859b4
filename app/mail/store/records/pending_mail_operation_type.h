#pragma once

#include <QString>

// A queued operation's kind, stored by its name.
enum class PendingMailOperationType { markSeen, markUnseen, setFlagged, move, delete_, send };

namespace PendingMailOperationTypes {
QString name(PendingMailOperationType type);
// A name that is not one of the six reads as markSeen.
PendingMailOperationType fromName(const QString &name);
} // namespace PendingMailOperationTypes
