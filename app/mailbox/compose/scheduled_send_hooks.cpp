/*
 * Forwards the mailbox's start and stop to the current session, passing itself as the caller;
 * without a session nothing happens.
 */
#include "mailbox/compose/scheduled_send_hooks.h"

#include "mailbox/session/mail_session.h"

void ScheduledSendHooks::startScheduledSend()
{
    if (MailSession *session = m_session())
        session->startScheduledSend(this);
}

void ScheduledSendHooks::stop()
{
    if (MailSession *session = m_session())
        session->stopScheduledSend(this);
}
