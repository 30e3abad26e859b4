#include "host_desktop_channel.h"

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
    return DesktopChannelReply::notImplemented();
}

std::optional<bool> HostDesktopChannel::albanianFromLanguageArgument(const QVariant &argument)
{
    if (argument.typeId() != QMetaType::QString)
        return std::nullopt;
    return argument.toString() == QLatin1String("sq");
}
