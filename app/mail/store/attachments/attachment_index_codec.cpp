/*
 * Turns the attachment cache index between a list of CachedAttachmentEntry and JSON text. Encoding
 * dumps each entry's toJson object into one array; decoding parses the text and rebuilds entries
 * through CachedAttachmentEntry::fromJson, dropping what cannot name an attachment.
 */
#include "mail/store/attachments/attachment_index_codec.h"

#include "foundation/storage/json_text.h"

#include <stdexcept>

QString AttachmentIndexCodec::encodeAttachmentIndex(const QList<CachedAttachmentEntry> &entries)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const CachedAttachmentEntry &entry : entries) {
        array.push_back(entry.toJson());
    }
    return JsonText::fromUtf8(array.dump());
}

QList<CachedAttachmentEntry> AttachmentIndexCodec::decodeAttachmentIndex(const QString &text)
{
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(JsonText::toUtf8(text));
    } catch (const nlohmann::json::exception &error) {
        // Parse errors surface as std::invalid_argument, the same type fromJson throws, so callers
        // catch one kind.
        throw std::invalid_argument(error.what());
    }
    QList<CachedAttachmentEntry> entries;
    if (!json.is_array()) {
        return entries;
    }
    for (const auto &item : json) {
        if (!item.is_object()) {
            continue;
        }
        CachedAttachmentEntry entry = CachedAttachmentEntry::fromJson(item);
        if (!entry.logicalKey.isEmpty()) {
            entries.append(std::move(entry));
        }
    }
    return entries;
}
