#pragma once

#include "foundation/admin/remote_app_settings.h"

#include <QString>

#include <optional>

// Which single full-window screen the root shows; the first matching rule wins.
enum class RootGate { Splash, Maintenance, UpdateRequired, SignIn, AppLock, Mailbox };

struct RootGateInput {
    bool loading = true;
    bool signedIn = false;
    bool locked = false;
    RemoteAppSettings settings;
};

RootGate decideRootGate(const RootGateInput &input, const QString &runningVersion);
QString
rootGateName(RootGate gate); // "splash", "maintenance", "updateRequired", "signIn", "appLock", "mailbox"

// force_update with a non-empty minimum version above the running one.
bool isUpdateRequired(const RemoteAppSettings &settings, const QString &runningVersion);

// The update bar: not loading, a download address, an announced version above the running one, not dismissed.
bool isUpdateBarVisible(bool loading, const RemoteAppSettings &settings, const QString &runningVersion,
                        const std::optional<QString> &dismissedVersion);
