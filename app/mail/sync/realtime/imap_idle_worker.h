#pragma once

#include "mail/protocol/services/mail_failure.h"
#include "mail/protocol/services/mail_socket_type.h"
#include "mail/sync/realtime/imap_idle_event.h"

#include <QPromise>

#include <exception>
#include <functional>
#include <memory>

class ImapIdleLink;

// How the opening of an IDLE connection ended: no error once the inbox is selected and push mode runs.
struct ImapIdleOpenOutcome {
    std::exception_ptr error; // a MailFailure
};

// The blocking side of one IDLE connection, run on its own thread: connect and log in, select the inbox,
// then wait for server changes in IDLE (renewed every push period) or, without IDLE, poll with NOOP. Ends
// when its link asks it to stop or the connection fails. The callbacks run on the worker thread.
class ImapIdleWorker {
public:
    struct Callbacks {
        std::function<void(ImapIdleEvent::Kind)> changed;
        std::function<void(const MailFailure &)> failed; // after a successful open only, never on stop
    };

    ImapIdleWorker(MailServerSettings settings, int pushPeriodSeconds, std::shared_ptr<ImapIdleLink> link,
                   QPromise<ImapIdleOpenOutcome> opened, Callbacks callbacks);

    void run() noexcept;

    // Worker threads that have not finished yet, in the whole process.
    static int running();

private:
    void _reportOpened(std::exception_ptr error);

    MailServerSettings m_settings;
    int m_pushPeriodSeconds;
    std::shared_ptr<ImapIdleLink> m_link;
    QPromise<ImapIdleOpenOutcome> m_opened;
    bool m_openReported = false;
    Callbacks m_callbacks;
};
