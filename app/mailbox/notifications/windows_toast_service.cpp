/*
 * Shows and removes Windows Runtime toasts. initialize creates the notifier and keeps the identity
 * and response callback. show builds the XML through ToastContent and tags each toast with its
 * numeric id under one fixed group, and cancel removes from history by the same tag, group and app
 * id. Clicks are handled by the Activated handler, which queues the response onto the
 * application's thread. The destructor clears a shared flag so that late activations are dropped.
 */
#include "mailbox/notifications/windows_toast_service.h"

#ifdef Q_OS_WIN

#include "mailbox/notifications/toast_content.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <optional>

#include <winrt/Windows.Data.Xml.Dom.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.UI.Notifications.h>

using namespace winrt::Windows::Data::Xml::Dom;
using namespace winrt::Windows::UI::Notifications;

namespace {
// Shared by show and cancel; a toast can be removed only under the group it was shown with.
const wchar_t *toastGroup = L"vontari-mail";

winrt::hstring toHString(const QString &text)
{
    // QString's UTF-16 units are passed as wchar_t, which is 16 bits on Windows, with an explicit
    // length, so no terminator is needed.
    return winrt::hstring(reinterpret_cast<const wchar_t *>(text.utf16()), uint32_t(text.size()));
}

QString fromHString(const winrt::hstring &text)
{
    return QString::fromWCharArray(text.c_str(), int(text.size()));
}

// Turns a Windows Runtime error into the service's own error, carrying the system's message text.
[[noreturn]] void fail(NotificationServiceError::Kind kind, const winrt::hresult_error &error)
{
    throw NotificationServiceError(kind, fromHString(error.message()));
}
} // namespace

struct WindowsToastService::State {
    NotificationIdentity identity;
    Response onResponse;
    std::optional<ToastNotifier> notifier;
    // Callbacks hold only weak copies, so once the service and its state are gone their lock
    // fails.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

WindowsToastService::WindowsToastService() : m_state(std::make_unique<State>()) {}

WindowsToastService::~WindowsToastService()
{
    *m_state->alive = false;
}

QCoro::Task<void> WindowsToastService::initialize(NotificationIdentity identity, Response onResponse)
{
    try {
        // On failure nothing is stored, so notifier stays empty and a later show throws "not
        // initialized".
        m_state->notifier = ToastNotificationManager::CreateToastNotifier(toHString(identity.appUserModelId));
    } catch (const winrt::hresult_error &error) {
        fail(NotificationServiceError::Kind::unavailable, error);
    }
    m_state->identity = std::move(identity);
    m_state->onResponse = std::move(onResponse);
    co_return;
}

QCoro::Task<NotificationLaunch> WindowsToastService::launchDetails()
{
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("-ToastActivated"));
    NotificationLaunch launch;
    if (at >= 0) {
        launch.launchedByNotification = true;
        // value returns an empty string when the flag is the last argument.
        launch.payload = arguments.value(at + 1);
    }
    co_return launch;
}

QCoro::Task<void> WindowsToastService::show(DesktopNotification notification)
{
    if (!m_state->notifier)
        throw NotificationServiceError(NotificationServiceError::Kind::unavailable,
                                       QStringLiteral("not initialized"));
    try {
        XmlDocument document;
        document.LoadXml(toHString(ToastContent::xml(notification)));
        ToastNotification toast(document);
        // The tag is the id as decimal text, the same text cancel builds to find the toast.
        toast.Tag(toHString(QString::number(notification.id)));
        toast.Group(toastGroup);
        // Activated arrives on a thread of the Windows Runtime: the response runs on the UI thread.
        std::weak_ptr<bool> alive = m_state->alive;
        // Dereferenced only inside the queued call, after the lock succeeds and the flag is still
        // true.
        State *state = m_state.get();
        toast.Activated(
            [alive, state](const ToastNotification &, const winrt::Windows::Foundation::IInspectable &args) {
                QString payload;
                if (const auto activated = args.try_as<ToastActivatedEventArgs>())
                    payload = fromHString(activated.Arguments());
                // Queued to the application object, so onResponse runs on the thread that object
                // lives on.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [alive, state, payload] {
                        const auto living = alive.lock();
                        if (living && *living && state->onResponse && !payload.isEmpty())
                            state->onResponse(payload);
                    },
                    Qt::QueuedConnection);
            });
        m_state->notifier->Show(toast);
    } catch (const winrt::hresult_error &error) {
        // Bad XML as well as a refused show both surface as refused.
        fail(NotificationServiceError::Kind::refused, error);
    }
    co_return;
}

QCoro::Task<void> WindowsToastService::cancel(int id)
{
    try {
        ToastNotificationManager::History().Remove(toHString(QString::number(id)), toastGroup,
                                                   toHString(m_state->identity.appUserModelId));
    } catch (const winrt::hresult_error &error) {
        fail(NotificationServiceError::Kind::refused, error);
    }
    co_return;
}

#endif
