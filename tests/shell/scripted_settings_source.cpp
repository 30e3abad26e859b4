#include "scripted_settings_source.h"

#include <QCoroSignal>

QCoro::Task<RemoteAppSettings> ScriptedSettingsSource::fetchAppSettings()
{
    ++fetches;
    if (hold)
        co_await qCoro(this, &ScriptedSettingsSource::released);
    RemoteAppSettings answer = next; // a copy: the next fetch answers the same
    co_return answer;
}
