/*
 * Saves the user's edits to a scheduled message while its send is held for editing.
 * ScheduledEditing keeps the stored original, a QPointer to the send engine and the secure store.
 * On destruction it calls endEdit on the engine for the original id, unless removeAfterSend
 * failed. Every save goes through _put, which replaces the stored copy by id or adds it back when
 * it is gone.
 */
#include "mailbox/compose/scheduled_editing.h"

#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "mailbox/compose/compose_pro_store.h"
#include "mailbox/compose/scheduled_send_engine.h"

namespace {

// The text of `edited` on the stored shape of `base`.
ScheduledMessage withText(ScheduledMessage base, const ScheduledMessage &edited)
{
    // Only the addressing and text fields are copied; every other field, id included, stays as it
    // is in base.
    base.accountEmail = edited.accountEmail;
    base.to = edited.to;
    base.cc = edited.cc;
    base.bcc = edited.bcc;
    base.subject = edited.subject;
    base.body = edited.body;
    base.html = edited.html;
    return base;
}

} // namespace

ScheduledEditing::ScheduledEditing(ScheduledMessage original, QPointer<ScheduledSendEngine> engine,
                                   SecureStore &store)
    : m_original(std::move(original)), m_engine(std::move(engine)), m_store(store)
{}

ScheduledEditing::~ScheduledEditing()
{
    // The engine may already be destroyed, which the QPointer check covers. A failed
    // removeAfterSend sets m_keepHold, and the edit is then not ended.
    if (m_engine && !m_keepHold)
        m_engine->endEdit(m_original.id);
}

QCoro::Task<void> ScheduledEditing::reschedule(ScheduledMessage edited, QDateTime sendAt)
{
    // Starts from a default message, so only the id, the edited text and the new time carry over;
    // any other field of the original is reset.
    ScheduledMessage fresh;
    fresh.id = m_original.id;
    fresh = withText(fresh, edited);
    fresh.sendAt = sendAt;
    co_await _put(fresh);
}

QCoro::Task<void> ScheduledEditing::keepChanges(ScheduledMessage edited)
{
    // Unlike reschedule, every other field of the original, its send time included, is kept.
    co_await _put(withText(m_original, edited));
}

QCoro::Task<bool> ScheduledEditing::removeAfterSend()
{
    ComposeProStore pro(m_store);
    try {
        co_await pro.removeScheduled(m_original.id);
        co_return true;
    } catch (const SecureStoreError &error) {
        logLine("compose",
                QStringLiteral("sent, but the scheduled copy could not be removed: ") + error.message());
    }
    // Reached only when the removal threw; the error is logged and not rethrown, and false tells
    // the caller the stored copy remains.
    m_keepHold = true;
    co_return false;
}

QCoro::Task<void> ScheduledEditing::_put(ScheduledMessage message)
{
    ComposeProStore pro(m_store);
    // Gone meanwhile (cancelled elsewhere): what the user kept is stored again rather than lost.
    if (!co_await pro.replaceScheduled(message))
        co_await pro.addScheduled(message);
}
