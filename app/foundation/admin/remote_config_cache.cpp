/*
 * Keeps the last fetched settings as one JSON text in the secure store. Reading turns every
 * failure into none, while saving lets store errors reach the caller.
 */
#include "foundation/admin/remote_config_cache.h"

#include "foundation/secure_store.h"

QCoro::Task<std::optional<RemoteAppSettings>> RemoteConfigCache::read()
{
    std::optional<QString> text;
    try {
        text = co_await m_store.read(QString::fromLatin1(kKey));
    } catch (const SecureStoreError &) {
        co_return std::nullopt;
    }
    if (!text || text->trimmed().isEmpty())
        co_return std::nullopt;
    // Parsing with exceptions turned off marks bad text as discarded instead of throwing.
    const auto json = RemoteAppSettings::Json::parse(text->toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        co_return std::nullopt;
    co_return RemoteAppSettings::fromJson(json, true);
}

QCoro::Task<void> RemoteConfigCache::save(RemoteAppSettings settings)
{
    co_await m_store.write(QString::fromLatin1(kKey), QString::fromStdString(settings.toJson().dump()));
}
