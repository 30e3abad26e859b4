/*
 * Pure functions that pick the root screen and the update bar's visibility from the loading flag,
 * the session state and the remote settings, comparing versions with compareAppVersions.
 * decideRootGate tests its rules in a fixed priority, so earlier rules hide later ones.
 */
#include "features/shell/root_gate.h"

#include "foundation/app_version.h"

bool isUpdateRequired(const RemoteAppSettings &settings, const QString &runningVersion)
{
    // An empty minimum version never forces an update, even when the flag is on.
    return settings.forceUpdate && !settings.minimumVersion.isEmpty() &&
           compareAppVersions(runningVersion, settings.minimumVersion) < 0;
}

bool isUpdateBarVisible(bool loading, const RemoteAppSettings &settings, const QString &runningVersion,
                        const std::optional<QString> &dismissedVersion)
{
    const bool available = !loading && !settings.downloadUrl.isEmpty() && !settings.appVersion.isEmpty() &&
                           compareAppVersions(runningVersion, settings.appVersion) < 0;
    // A dismissal hides the bar only for the exact announced version; a later appVersion differs
    // from the stored one and shows the bar again, and nullopt never matches.
    return available && dismissedVersion != settings.appVersion;
}

RootGate decideRootGate(const RootGateInput &input, const QString &runningVersion)
{
    // While loading, nothing else is consulted; maintenance outranks an update requirement, and
    // both outrank sign-in.
    if (input.loading)
        return RootGate::Splash;
    if (input.settings.maintenanceMode)
        return RootGate::Maintenance;
    if (isUpdateRequired(input.settings, runningVersion))
        return RootGate::UpdateRequired;
    if (!input.signedIn)
        return RootGate::SignIn;
    // The lock is only considered once someone is signed in, so a signed-out user sees sign-in
    // even with the lock set.
    if (input.locked)
        return RootGate::AppLock;
    return RootGate::Mailbox;
}

QString rootGateName(RootGate gate)
{
    switch (gate) {
    case RootGate::Splash:
        return QStringLiteral("splash");
    case RootGate::Maintenance:
        return QStringLiteral("maintenance");
    case RootGate::UpdateRequired:
        return QStringLiteral("updateRequired");
    case RootGate::SignIn:
        return QStringLiteral("signIn");
    case RootGate::AppLock:
        return QStringLiteral("appLock");
    case RootGate::Mailbox:
        return QStringLiteral("mailbox");
    }
    // Reached only for a value outside the enumerators; it falls back to the splash name.
    return QStringLiteral("splash");
}
