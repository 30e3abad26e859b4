#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where a mailing list takes unsubscribe requests, from the message's "List-Unsubscribe" header: every
// part in angle brackets is read as a URI; the first http(s) one wins, else the first mailto whose
// address has an at sign; none when the header is missing, blank or holds neither.
namespace UnsubscribeTarget {

std::optional<QUrl> _unsubscribeTarget(const QString &listUnsubscribeHeader);

} // namespace UnsubscribeTarget
