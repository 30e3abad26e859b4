/*
 * Carries calls from the module to the host, each answered by a reply with a value on success or a
 * message on error.
 */
#pragma once

#include <QString>
#include <QVariant>

// The "vontari_mail/desktop" channel: module -> host calls, answered by the host on the UI thread.
struct DesktopChannelReply {
    enum class Kind { Success, Error, NotImplemented };
    // A default-built reply reads as NotImplemented, the same as notImplemented().
    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorMessage;

    static DesktopChannelReply success(QVariant v = {}) { return {Kind::Success, std::move(v), {}}; }
    static DesktopChannelReply error(QString message) { return {Kind::Error, {}, std::move(message)}; }
    static DesktopChannelReply notImplemented() { return {Kind::NotImplemented, {}, {}}; }
};

class DesktopChannel {
public:
    static constexpr const char *kName = "vontari_mail/desktop";

    virtual ~DesktopChannel() = default;
    // The bridge calls this with a method name and a single argument.
    virtual DesktopChannelReply call(const QString &method, const QVariant &argument) = 0;
};
