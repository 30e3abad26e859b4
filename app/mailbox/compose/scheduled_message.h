#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A message the user scheduled for later, as the compose screen left it: the raw recipient fields as
// typed, the subject, the plain and HTML bodies and the local time to send it. `id` is the scheduling time
// in microseconds since the epoch, as decimal text.
//
// Beside the message it carries its delivery state, kept by the scheduled-send engine: whether a send pass
// has taken it (and whether that pass never finished), and the failures of earlier attempts.
struct ScheduledMessage {
    QString id;
    QString accountEmail;
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString body;
    QString html;
    // Absent when the stored time could not be read: such a message is never sent by itself.
    std::optional<QDateTime> sendAt;
    // The stored text of a send time that could not be read, written back unchanged.
    QString unreadableSendAt;

    // Set by a send pass right before it hands the message to the server, and cleared when the attempt
    // ends. A pass that finds it set belongs to a pass that never finished (the program ended while
    // sending): the message may have gone out.
    std::optional<QDateTime> sendingSince;
    // Held because a pass ended in the middle of sending it: never sent again by itself, so that it is
    // never sent twice; the user decides (reschedule sends it again).
    bool interrupted = false;
    int failures = 0;                 // failed attempts since it was last scheduled
    std::optional<QDateTime> retryAt; // after a failure: not tried again before this time
    // Why the last attempt failed: kAccountMissing or the name of a MailError kind; empty without one.
    QString failure;
    QString failureDetail; // the library's or the server's words, for the log

    static constexpr const char *kAccountMissing = "accountMissing";

    // Lenient: the text form of each member, "" when absent; a send time that cannot be read leaves
    // sendAt empty and keeps its text.
    static ScheduledMessage fromJson(const nlohmann::ordered_json &json);
    // "id", "accountEmail", "to", "cc", "bcc", "subject", "body", "html", "sendAt" (local time without a
    // zone), then the delivery state when there is some.
    nlohmann::ordered_json toJson() const;

    // Needs the user: its send time cannot be read, or a pass ended while sending it.
    bool needsAttention() const { return !sendAt || interrupted; }
    bool isFailing() const { return failures > 0; }
    // Whether a send pass at `now` sends it: a readable send time not after now, not held, not taken,
    // and past its retry time.
    bool isDueAt(const QDateTime &now) const;
    // The message scheduled again for `time` by the user: its delivery state starts afresh.
    ScheduledMessage rescheduledTo(const QDateTime &time) const;

    bool operator==(const ScheduledMessage &) const = default;
};
