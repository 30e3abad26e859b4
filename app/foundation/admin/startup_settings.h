#pragma once

#include "foundation/admin/remote_app_settings.h"

#include <QCoroTask>

class AppSettingsSource;

// The remote settings to start with: the cached ones at once when the device keeps usable ones (marked
// `loadedFromCache`; the caller brings them up to date in the background), else the fetched ones, which
// waits for the settings request (its time limit bounds the wait). Never fails.
QCoro::Task<RemoteAppSettings> startupAppSettings(AppSettingsSource &source);
