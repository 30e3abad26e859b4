#pragma once

#include "mailbox/compose/scheduled_message.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

class ScheduledSendEngine;
class SecureStore;

// A scheduled message the user opened in the compose screen. The engine holds it (never sends it) from
// ScheduledSendEngine::beginEdit until this object goes; meanwhile the screen either replaces it (scheduled
// again, or its changes kept for the same time), removes it (sent now), or leaves it as it was.
//
// Each change is one read-change-write of the stored list (ComposeProStore); errors of the secure store
// reach the caller and leave the stored message as it was.
class ScheduledEditing {
public:
    // The message as beginEdit answered it; the engine and the store must outlive this object (the engine
    // may be gone first: then nothing is held).
    ScheduledEditing(ScheduledMessage original, QPointer<ScheduledSendEngine> engine, SecureStore &store);
    ~ScheduledEditing();
    ScheduledEditing(const ScheduledEditing &) = delete;
    ScheduledEditing &operator=(const ScheduledEditing &) = delete;

    const ScheduledMessage &original() const { return m_original; }

    // The edited text (account, recipients, subject, bodies) to go at `sendAt`, as a fresh schedule: earlier
    // failures and holds are forgotten.
    QCoro::Task<void> reschedule(ScheduledMessage edited, QDateTime sendAt);
    // The edited text for the time it had, its state kept.
    QCoro::Task<void> keepChanges(ScheduledMessage edited);
    // The message went out from the screen: it leaves the list. When it cannot be removed, the hold stays
    // for the life of the process so this process never sends it again, and false is answered.
    QCoro::Task<bool> removeAfterSend();

private:
    QCoro::Task<void> _put(ScheduledMessage message);

    ScheduledMessage m_original;
    QPointer<ScheduledSendEngine> m_engine;
    SecureStore &m_store;
    bool m_keepHold = false;
};
