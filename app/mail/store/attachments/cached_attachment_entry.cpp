/*
 * Maps one attachment cache entry to and from a JSON object and makes updated copies. Reading is
 * strict: the two helpers return nothing for a missing or null member, but throw
 * std::invalid_argument naming the key for a wrong type or an unreadable date, and fromJson falls
 * back to the field defaults.
 */
#include "mail/store/attachments/cached_attachment_entry.h"

#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"

#include <stdexcept>

namespace {

std::optional<QString> stringMember(const nlohmann::ordered_json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw std::invalid_argument(key);
    }
    return JsonText::fromUtf8(it->get<std::string>());
}

std::optional<QDateTime> timeMember(const nlohmann::ordered_json &json, const char *key)
{
    const std::optional<QString> text = stringMember(json, key);
    if (!text) {
        return std::nullopt;
    }
    const std::optional<QDateTime> time = IsoDateTime::parse(*text);
    if (!time) {
        throw std::invalid_argument(key);
    }
    return time;
}

} // namespace

CachedAttachmentEntry CachedAttachmentEntry::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object()) {
        throw std::invalid_argument("attachment index entry is not an object");
    }
    CachedAttachmentEntry e;
    e.logicalKey = stringMember(json, "logical_key").value_or(QString());
    e.hash = stringMember(json, "hash").value_or(QString());
    // value_or(e.fileName) keeps the struct default "attachment"; the MIME type likewise keeps
    // "application/octet-stream".
    e.fileName = stringMember(json, "file_name").value_or(e.fileName);
    e.mimeType = stringMember(json, "mime_type").value_or(e.mimeType);
    const auto size = json.find("size");
    if (size != json.end() && !size->is_null()) {
        // A floating size such as 12.0 throws here, unlike the mail record readers, which
        // truncate.
        if (!size->is_number_integer()) {
            throw std::invalid_argument("size");
        }
        e.size = size->get<qint64>();
    }
    e.createdAt = timeMember(json, "created_at");
    e.lastAccessedAt = timeMember(json, "last_accessed_at");
    e.path = stringMember(json, "path");
    return e;
}

nlohmann::ordered_json CachedAttachmentEntry::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["logical_key"] = JsonText::toUtf8(logicalKey);
    json["hash"] = JsonText::toUtf8(hash);
    json["file_name"] = JsonText::toUtf8(fileName);
    json["mime_type"] = JsonText::toUtf8(mimeType);
    json["size"] = size;
    // Absent dates are written as JSON null, which fromJson reads back as absent.
    json["created_at"] = createdAt ? nlohmann::ordered_json(JsonText::toUtf8(IsoDateTime::format(*createdAt)))
                                   : nlohmann::ordered_json();
    json["last_accessed_at"] =
        lastAccessedAt ? nlohmann::ordered_json(JsonText::toUtf8(IsoDateTime::format(*lastAccessedAt)))
                       : nlohmann::ordered_json();
    // An absent path leaves the key out instead of writing null; both decode to no path.
    if (path) {
        json["path"] = JsonText::toUtf8(*path);
    }
    return json;
}

CachedAttachmentEntry CachedAttachmentEntry::copyWith(std::optional<QDateTime> lastAccessedAt_) const
{
    CachedAttachmentEntry e = *this;
    // An empty argument keeps the stored access time, so this copy can set the time but never
    // clear it.
    if (lastAccessedAt_) {
        e.lastAccessedAt = lastAccessedAt_;
    }
    return e;
}
