/*
 * Maps desktop-channel method names onto the host's action callbacks, checking each argument
 * first. Known methods answer success even when the argument is rejected or the callback is empty;
 * any other name answers notImplemented.
 */
#include "host_desktop_channel.h"

#include <algorithm>
#include <climits>

HostDesktopChannel::HostDesktopChannel(Actions actions) : m_actions(std::move(actions)) {}

DesktopChannelReply HostDesktopChannel::call(const QString &method, const QVariant &argument)
{
    if (method == QLatin1String("showWindow")) {
        if (m_actions.showWindow)
            m_actions.showWindow();
        return DesktopChannelReply::success();
    }
    if (method == QLatin1String("setLanguage")) {
        const std::optional<bool> albanian = albanianFromLanguageArgument(argument);
        if (albanian && m_actions.setAlbanian)
            m_actions.setAlbanian(*albanian);
        return DesktopChannelReply::success();
    }
    if (method == QLatin1String("setUnreadCount")) {
        const std::optional<int> unread = unreadFromArgument(argument);
        if (unread && m_actions.setUnreadCount)
            m_actions.setUnreadCount(*unread);
        return DesktopChannelReply::success();
    }
    return DesktopChannelReply::notImplemented();
}

std::optional<int> HostDesktopChannel::unreadFromArgument(const QVariant &argument)
{
    switch (argument.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Unsigned values above INT_MAX would turn negative through toLongLong, so they are capped
        // first; for example, 2^63 gives INT_MAX rather than 0.
        if (argument.typeId() == QMetaType::ULongLong && argument.toULongLong() > quint64(INT_MAX))
            return INT_MAX;
        const qlonglong value = argument.toLongLong();
        // For example, -5 gives 0 and a LongLong of 3000000000 gives INT_MAX.
        return int(std::clamp<qlonglong>(value, 0, INT_MAX));
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> HostDesktopChannel::albanianFromLanguageArgument(const QVariant &argument)
{
    if (argument.typeId() != QMetaType::QString)
        return std::nullopt;
    // Any other string, including "en" or "SQ", yields false rather than no value.
    return argument.toString() == QLatin1String("sq");
}
