#pragma once

#include "mail/protocol/services/mail_error.h"
#include "mail/protocol/services/mail_socket_type.h"
#include "mail/sync/realtime/imap_idle_event.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class ImapIdleLink;

// One account's long-lived IDLE connection, seen from the UI thread. The connection itself lives on a
// thread of its own; nothing here ever blocks. close() (or the destructor) returns at once and the thread
// winds down by itself: at once while it waits in IDLE, at the latest after its response time-out while
// it is still connecting.
class ImapIdleConnection : public QObject {
    Q_OBJECT

public:
    ImapIdleConnection(MailServerSettings settings, int pushPeriodSeconds, QObject *parent = nullptr);
    ~ImapIdleConnection() override;

    // Connects, logs in, selects the inbox and enters push mode; throws ImapMailException on failure.
    // Call once. Touches nothing of this object after its await, so the object may go away meanwhile.
    QCoro::Task<void> open();
    // True while the connection is open and waiting for changes.
    bool isConnected() const;
    // Stops the thread and silences this object's signals. Never blocks; safe to call repeatedly.
    void close();

    // IDLE threads of the whole process that have not finished yet.
    static int runningThreads();

signals:
    void changed(ImapIdleEvent::Kind kind);
    // The open connection broke (not emitted for close()).
    void failed(const MailError &error);

private:
    MailServerSettings m_settings;
    int m_pushPeriodSeconds;
    std::shared_ptr<ImapIdleLink> m_link;
    bool m_started = false;
};
