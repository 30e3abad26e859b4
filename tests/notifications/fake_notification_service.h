/*
 * Stands in for the desktop notification service in tests. Each override first checks its failure
 * switch and throws a NotificationServiceError when it is set; otherwise it stores its input in
 * public fields that the tests read back. The switches and the launch value are set before a call.
 * The counters, the identity, the response callback and the shown and cancelled lists are read
 * after it.
 */
#pragma once

#include "mailbox/notifications/desktop_notification_service.h"

#include <QList>
#include <QString>

// A notification service that records what it is asked and fails when told to.
class FakeNotificationService : public DesktopNotificationService {
public:
    // Counts every attempt, failed ones included. While failInitializations is above zero, each
    // call uses up one failure and throws, so setting it to 1 makes only the first attempt fail.
    // Only a successful call stores the identity and the response callback.
    QCoro::Task<void> initialize(NotificationIdentity identity, Response onResponse) override
    {
        ++initializeCalls;
        if (failInitializations > 0) {
            --failInitializations;
            throw NotificationServiceError(NotificationServiceError::Kind::unavailable,
                                           QStringLiteral("no server"));
        }
        this->identity = identity;
        respond = std::move(onResponse);
        co_return;
    }
    QCoro::Task<NotificationLaunch> launchDetails() override
    {
        ++launchCalls;
        if (failLaunchDetails)
            throw NotificationServiceError(NotificationServiceError::Kind::refused,
                                           QStringLiteral("no details"));
        co_return launch;
    }
    QCoro::Task<void> show(DesktopNotification notification) override
    {
        // Throws before recording, so a refused notification never appears in shown.
        if (failShows)
            throw NotificationServiceError(NotificationServiceError::Kind::refused,
                                           QStringLiteral("refused"));
        shown << notification;
        co_return;
    }
    QCoro::Task<void> cancel(int id) override
    {
        // Records the id before the failure check, so a refused cancel still appears in cancelled.
        cancelled << id;
        if (failCancels)
            throw NotificationServiceError(NotificationServiceError::Kind::refused,
                                           QStringLiteral("refused"));
        co_return;
    }

    // Remaining number of initialize calls that will throw; each failed call lowers it by one.
    int failInitializations = 0;
    bool failLaunchDetails = false;
    bool failShows = false;
    bool failCancels = false;
    NotificationLaunch launch;

    int initializeCalls = 0;
    int launchCalls = 0;
    NotificationIdentity identity;
    // The callback handed to initialize; a test calls it with a payload to act as a click on a
    // notification.
    Response respond;
    QList<DesktopNotification> shown;
    QList<int> cancelled;
};
