#pragma once

#include "foundation/desktop/desktop_channel.h"

#include <functional>
#include <optional>

// The host side of "vontari_mail/desktop": the module asks for the window ("showWindow"), reports its
// language ("setLanguage") and its number of unread messages ("setUnreadCount", for the tray). Calls arrive
// on the UI thread; every other method is not implemented.
class HostDesktopChannel final : public DesktopChannel {
public:
    struct Actions {
        std::function<void()> showWindow;
        std::function<void(bool albanian)> setAlbanian;
        std::function<void(int unread)> setUnreadCount;
    };

    explicit HostDesktopChannel(Actions actions);

    DesktopChannelReply call(const QString &method, const QVariant &argument) override;

    // The Albanian flag a "setLanguage" argument asks for; no value when the argument is not a string.
    static std::optional<bool> albanianFromLanguageArgument(const QVariant &argument);
    // The count a "setUnreadCount" argument gives (negative counts as 0); no value unless it is an integer.
    static std::optional<int> unreadFromArgument(const QVariant &argument);

private:
    Actions m_actions;
};
