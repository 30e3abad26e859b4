/*
 * Scripted settings source for the shell tests: each fetch is counted, waits for released while
 * hold is set, then answers a copy of next, and the cached read returns a copy of cached marked as
 * loaded from cache.
 */
#include "scripted_settings_source.h"

#include <QCoroSignal>

QCoro::Task<RemoteAppSettings> ScriptedSettingsSource::fetchAppSettings()
{
    ++fetches;
    if (hold)
        co_await qCoro(this, &ScriptedSettingsSource::released);
    RemoteAppSettings answer = next; // a copy: the next fetch answers the same
    ++answered;
    emit fetchAnswered();
    co_return answer;
}

QCoro::Task<std::optional<RemoteAppSettings>> ScriptedSettingsSource::cachedAppSettings()
{
    std::optional<RemoteAppSettings> answer = cached;
    if (answer)
        answer->loadedFromCache = true;
    co_return answer;
}
