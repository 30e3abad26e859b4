#pragma once

#include "mailbox/seams/compose_hooks.h"

#include <functional>

class MailSession;

// Compose joining the mailbox: the mailbox's start runs the session's scheduled-send engine, its dispose
// stops it — unless another mailbox started it since (the engine is one per session, whatever screens
// come and go).
class ScheduledSendHooks : public ComposeHooks {
public:
    // The session the mailbox runs on now; null when there is none.
    using SessionSource = std::function<MailSession *()>;
    explicit ScheduledSendHooks(SessionSource session) : m_session(std::move(session)) {}

    void startScheduledSend() override;
    void stop() override;

private:
    SessionSource m_session;
};
