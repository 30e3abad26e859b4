// Windows: WM_ENDSESSION ends the run; the shell's registered "TaskbarCreated" message (Explorer was
// restarted) asks for the tray icon again. Both reach every top-level window of the process.
#include "platform/session_events.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

namespace {
class SessionMessageFilter final : public QAbstractNativeEventFilter {
public:
    // Registering by name gives the same message id as the shell uses. A result of 0 means
    // registration failed, which the check in nativeEventFilter covers.
    explicit SessionMessageFilter(SessionEvents *owner)
        : m_owner(owner), m_taskbarCreated(RegisterWindowMessageW(L"TaskbarCreated"))
    {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override
    {
        // Only generic Windows messages are inspected; every other event type passes through
        // untouched.
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        // Answering TRUE agrees to end the session. The message is consumed, so nothing else
        // answers it.
        if (msg->message == WM_QUERYENDSESSION) {
            *result = TRUE;
            return true;
        }
        // A non-zero wParam means the session really ends. The direct connection runs quit before
        // this returns, because the process may be ended soon after.
        if (msg->message == WM_ENDSESSION && msg->wParam) {
            QMetaObject::invokeMethod(m_owner, &SessionEvents::sessionEnding, Qt::DirectConnection);
            *result = 0;
            return true;
        }
        // Queued so the icon is re-added from the event loop, not during native dispatch.
        // Returning false still lets Qt handle the message.
        if (m_taskbarCreated != 0 && msg->message == m_taskbarCreated)
            QMetaObject::invokeMethod(m_owner, &SessionEvents::taskbarCreated, Qt::QueuedConnection);
        return false;
    }

private:
    SessionEvents *m_owner;
    UINT m_taskbarCreated;
};
} // namespace

struct SessionEvents::Private {
    std::unique_ptr<SessionMessageFilter> filter;
};

SessionEvents::SessionEvents(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->filter = std::make_unique<SessionMessageFilter>(this);
    QCoreApplication::instance()->installNativeEventFilter(d->filter.get());
}

SessionEvents::~SessionEvents()
{
    // The filter is unregistered before the unique_ptr in Private deletes it.
    QCoreApplication::instance()->removeNativeEventFilter(d->filter.get());
}
