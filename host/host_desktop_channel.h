#pragma once

#include "foundation/desktop/desktop_channel.h"

#include <functional>
#include <optional>

// The host side of "vontari_mail/desktop": the module asks for the window ("showWindow") and reports its
// language ("setLanguage"). Calls arrive on the UI thread; every other method is not implemented.
class HostDesktopChannel final : public DesktopChannel {
public:
    struct Actions {
        std::function<void()> showWindow;
        std::function<void(bool albanian)> setAlbanian;
    };

    explicit HostDesktopChannel(Actions actions);

    DesktopChannelReply call(const QString &method, const QVariant &argument) override;

    // The Albanian flag a "setLanguage" argument asks for; no value when the argument is not a string.
    static std::optional<bool> albanianFromLanguageArgument(const QVariant &argument);

private:
    Actions m_actions;
};
