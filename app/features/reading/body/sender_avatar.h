#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

// The address of a sender's picture at the avatar service, and the process-wide set of picture
// addresses known to be missing (never cleared: a failed picture is not asked for again).
class SenderAvatar {
public:
    static std::optional<QString> urlFor(const QString &baseUrl, const QString &email);

    static bool isMissing(const QString &url);
    static void markMissing(const QString &url);
};

// SenderAvatar for the SenderAvatar QML component.
class SenderAvatars : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Empty when there is no picture address for this sender.
    Q_INVOKABLE QString urlFor(const QString &baseUrl, const QString &email) const
    {
        return SenderAvatar::urlFor(baseUrl, email).value_or(QString());
    }
    Q_INVOKABLE bool isMissing(const QString &url) const { return SenderAvatar::isMissing(url); }
    Q_INVOKABLE void markMissing(const QString &url) const { SenderAvatar::markMissing(url); }
};
