// SessionStore: preference records, short lists and per-account texts.
#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"
#include "foundation/storage/stored_snoozed_message.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Each record lives in m_store under one of these keys, and the "_v1" suffixes are part of the key
// text. Changing any of these strings means the records already stored under the old key are no
// longer read.
const QString kLanguage = QStringLiteral("app_language_v1");
const QString kTheme = QStringLiteral("app_theme_v1");
const QString kSecurity = QStringLiteral("security_preferences_v1");
const QString kPinHash = QStringLiteral("security_pin_hash_v1");
const QString kSwipe = QStringLiteral("swipe_preferences");
const QString kNotificationPreferences = QStringLiteral("notification_preferences");
const QString kPrivacy = QStringLiteral("privacy_preferences_v1");
const QString kNotificationCenter = QStringLiteral("mail_notification_center");
const QString kBlockedSenders = QStringLiteral("blocked_senders_v1");
const QString kSnoozed = QStringLiteral("snoozed_messages_v1");
const QString kPinned = QStringLiteral("pinned_messages_v1");
const QString kRecentSearches = QStringLiteral("recent_mail_searches_v1");
const QString kRecentRecipients = QStringLiteral("recent_recipients_v1");

// Notifications are capped at 200 only when saved. Recent searches are capped at 20, and recent
// recipients at 100, both when read and when added.
constexpr qsizetype kMaxNotifications = 200;
constexpr qsizetype kMaxRecentSearches = 20;
constexpr qsizetype kMaxRecentRecipients = 100;

// The key uses StoredAccount::identityOf(email), so two addresses with the same identity share one
// signature. The "_html" and "_updated" records add suffixes to this same key.
QString signatureKey(const QString &email)
{
    return QStringLiteral("signature_") + StoredAccount::identityOf(email);
}

// The draft key also uses the identity, so there is one draft slot for each identity and not one
// for each address spelling.
QString draftKey(const QString &email)
{
    return QStringLiteral("compose_draft_v1_") + StoredAccount::identityOf(email);
}

// Serialises the JSON compactly, since dump() is called without an indent, and turns its UTF-8
// bytes into a QString through JsonText::fromUtf8.
QString dump(const nlohmann::ordered_json &json)
{
    return JsonText::fromUtf8(json.dump());
}

// A missing record and text that JsonText::parse rejects both become JSON null, so callers cannot
// tell the two apart.
nlohmann::ordered_json jsonOrNull(const std::optional<QString> &text)
{
    return text ? JsonText::parse(*text).value_or(nlohmann::ordered_json()) : nlohmann::ordered_json();
}

// The elements of a stored JSON array; empty for anything else.
nlohmann::ordered_json arrayOf(const std::optional<QString> &text)
{
    const auto json = jsonOrNull(text);
    return json.is_array() ? json : nlohmann::ordered_json::array();
}

nlohmann::ordered_json stringArray(const QStringList &values)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QString &value : values) {
        array.push_back(JsonText::toUtf8(value));
    }
    return array;
}

// Sorting gives a set, whose iteration order is unspecified, the same stored order each time. For
// example, {"b@x", "a@x"} is written as ["a@x", "b@x"].
QStringList sortedList(const QSet<QString> &values)
{
    QStringList list(values.begin(), values.end());
    std::sort(list.begin(), list.end());
    return list;
}

QStringList normalisedRecipients(const QStringList &addresses)
{
    QStringList result;
    for (const QString &address : addresses) {
        const QString value = address.trimmed().toLower();
        if (value.contains(QLatin1Char('@')) && !result.contains(value)) {
            result.append(value);
        }
    }
    return result;
}

} // namespace

// ---- preference records

QCoro::Task<std::optional<QString>> SessionStore::readLanguageCode()
{
    // A blank or whitespace-only stored code counts as unset, and any other code is returned
    // trimmed.
    const auto code = co_await _readOrNone(kLanguage);
    if (!code || code->trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    co_return code->trimmed();
}

QCoro::Task<void> SessionStore::saveLanguageCode(std::optional<QString> code)
{
    // A missing code becomes an empty string through value_or, so nullopt and "  " both hand
    // _writeOrRemove the same empty text.
    co_await _writeOrRemove(kLanguage, code.value_or(QString()).trimmed());
}

QCoro::Task<AppThemePreference> SessionStore::readThemePreference()
{
    const auto name = co_await _readOrNone(kTheme);
    // The name must match exactly, so a stored "Dark" reads as AppThemePreference::system, and so
    // does a missing record.
    co_return (name ? appThemePreferenceFromName(*name) : std::nullopt).value_or(AppThemePreference::system);
}

QCoro::Task<void> SessionStore::saveThemePreference(AppThemePreference preference)
{
    // Every choice is written under its name, including system, rather than being removed.
    co_await m_store.write(kTheme, appThemePreferenceName(preference));
}

QCoro::Task<SecurityPreferences> SessionStore::readSecurityPreferences()
{
    // A missing record and an unparsable record both reach SecurityPreferences::fromJson as JSON
    // null.
    co_return SecurityPreferences::fromJson(jsonOrNull(co_await _readOrNone(kSecurity)));
}

QCoro::Task<void> SessionStore::saveSecurityPreferences(SecurityPreferences preferences)
{
    co_await m_store.write(kSecurity, dump(preferences.toJson()));
}

QCoro::Task<std::optional<QString>> SessionStore::readSecurityPinHash()
{
    const auto hash = co_await _readOrNone(kPinHash);
    // An empty stored hash is treated as no PIN.
    if (!hash || hash->isEmpty()) {
        co_return std::nullopt;
    }
    co_return hash;
}

QCoro::Task<void> SessionStore::saveSecurityPinHash(QString hash)
{
    co_await m_store.write(kPinHash, hash);
}

QCoro::Task<void> SessionStore::clearSecurityPin()
{
    // The hash is removed first. The security preferences are then reread and saved through
    // copyWith(false), so that record is rewritten even if it was missing before.
    co_await m_store.remove(kPinHash);
    const SecurityPreferences preferences = co_await readSecurityPreferences();
    co_await saveSecurityPreferences(preferences.copyWith(false));
}

QCoro::Task<SwipePreferences> SessionStore::readSwipePreferences()
{
    const auto json = jsonOrNull(co_await _readOrNone(kSwipe));
    // Unlike the other preference readers, anything but a JSON object gets default-constructed
    // SwipePreferences before fromJson is called.
    co_return json.is_object() ? SwipePreferences::fromJson(json) : SwipePreferences();
}

QCoro::Task<void> SessionStore::saveSwipePreferences(SwipePreferences preferences)
{
    co_await m_store.write(kSwipe, dump(preferences.toJson()));
}

QCoro::Task<NotificationPreferences> SessionStore::readNotificationPreferences()
{
    co_return NotificationPreferences::fromJson(jsonOrNull(co_await _readOrNone(kNotificationPreferences)));
}

QCoro::Task<void> SessionStore::saveNotificationPreferences(NotificationPreferences preferences)
{
    co_await m_store.write(kNotificationPreferences, dump(preferences.toJson()));
}

QCoro::Task<PrivacyPreferences> SessionStore::readPrivacyPreferences()
{
    co_return PrivacyPreferences::fromJson(jsonOrNull(co_await _readOrNone(kPrivacy)));
}

QCoro::Task<void> SessionStore::savePrivacyPreferences(PrivacyPreferences preferences)
{
    co_await m_store.write(kPrivacy, dump(preferences.toJson()));
}

// ---- lists

QCoro::Task<QList<StoredMailNotification>> SessionStore::readMailNotifications()
{
    // arrayOf yields an empty array for a missing record or for one that is not an array, so this
    // loop covers both cases.
    const auto array = arrayOf(co_await _readOrNone(kNotificationCenter));
    QList<StoredMailNotification> notifications;
    try {
        for (const auto &element : array) {
            notifications.append(StoredMailNotification::fromJson(element));
        }
    } catch (const std::exception &) {
        // One unreadable record makes the whole list unreadable.
        co_return {};
    }
    // Sorts newest first by receivedAt. stable_sort keeps entries with equal times in their stored
    // order.
    std::stable_sort(notifications.begin(), notifications.end(),
                     [](const StoredMailNotification &a, const StoredMailNotification &b) {
                         return a.receivedAt > b.receivedAt;
                     });
    co_return notifications;
}

QCoro::Task<void> SessionStore::saveMailNotifications(QList<StoredMailNotification> notifications)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    // The first 200 entries are kept in the order the caller gives; this method does not sort, so
    // which entries are dropped depends on the caller.
    for (const StoredMailNotification &notification : notifications.mid(0, kMaxNotifications)) {
        array.push_back(notification.toJson());
    }
    // An empty list is passed on as an empty string rather than "[]".
    const QString text = array.empty() ? QString() : dump(array);
    co_await _writeOrRemove(kNotificationCenter, text);
}

QCoro::Task<QSet<QString>> SessionStore::readBlockedSenders()
{
    QSet<QString> senders;
    // A non-text element becomes an empty string through value_or, fails the "@" test and is
    // skipped. The test runs before trimming and lowercasing.
    for (const auto &element : arrayOf(co_await _readOrNone(kBlockedSenders))) {
        const QString value = JsonText::text(element).value_or(QString());
        if (value.contains(QLatin1Char('@'))) {
            senders.insert(value.trimmed().toLower());
        }
    }
    co_return senders;
}

QCoro::Task<void> SessionStore::saveBlockedSenders(QSet<QString> senders)
{
    // The set removes duplicates that differ only in case or surrounding spaces. Unlike reading,
    // saving keeps entries without "@".
    QSet<QString> normalised;
    for (const QString &sender : senders) {
        normalised.insert(sender.trimmed().toLower());
    }
    const QString text = normalised.isEmpty() ? QString() : dump(stringArray(sortedList(normalised)));
    co_await _writeOrRemove(kBlockedSenders, text);
}

QCoro::Task<QMap<QString, QDateTime>> SessionStore::readSnoozedMessages()
{
    QMap<QString, QDateTime> snoozed;
    // Non-object elements and elements with an empty messageKey are skipped. If a key appears
    // twice, the later entry wins, because QMap::insert replaces the value.
    for (const auto &element : arrayOf(co_await _readOrNone(kSnoozed))) {
        if (!element.is_object()) {
            continue;
        }
        const StoredSnoozedMessage message = StoredSnoozedMessage::fromJson(element);
        if (!message.messageKey.isEmpty()) {
            snoozed.insert(message.messageKey, message.until);
        }
    }
    co_return snoozed;
}

QCoro::Task<void> SessionStore::saveSnoozedMessages(QMap<QString, QDateTime> snoozed)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    // QMap iterates in key order, so the stored array is sorted by message key.
    for (auto it = snoozed.cbegin(); it != snoozed.cend(); ++it) {
        array.push_back(StoredSnoozedMessage{it.key(), it.value()}.toJson());
    }
    const QString text = array.empty() ? QString() : dump(array);
    co_await _writeOrRemove(kSnoozed, text);
}

QCoro::Task<QSet<QString>> SessionStore::readPinnedMessageKeys()
{
    QSet<QString> keys;
    for (const auto &element : arrayOf(co_await _readOrNone(kPinned))) {
        // Only elements that JsonText::text accepts are kept. Unlike searches, they are not
        // trimmed and not checked for being empty.
        if (const auto key = JsonText::text(element)) {
            keys.insert(*key);
        }
    }
    co_return keys;
}

QCoro::Task<void> SessionStore::savePinnedMessageKeys(QSet<QString> keys)
{
    const QString text = keys.isEmpty() ? QString() : dump(stringArray(sortedList(keys)));
    co_await _writeOrRemove(kPinned, text);
}

QCoro::Task<QStringList> SessionStore::readRecentMailSearches()
{
    QStringList searches;
    for (const auto &element : arrayOf(co_await _readOrNone(kRecentSearches))) {
        // Entries that are blank after trimming are dropped. The cap also applies on read, so a
        // longer stored list comes back cut to 20.
        const QString value = JsonText::text(element).value_or(QString()).trimmed();
        if (!value.isEmpty()) {
            searches.append(value);
        }
    }
    co_return searches.mid(0, kMaxRecentSearches);
}

// A repeated search moves to the front and keeps its new spelling. For example, stored ["Invoice",
// "report"] plus " invoice " gives ["invoice", "report"], because the old entry matches when case
// is ignored.
QCoro::Task<void> SessionStore::addRecentMailSearch(QString text)
{
    const QString search = text.trimmed();
    if (search.isEmpty()) {
        co_return;
    }
    QStringList next{search};
    for (const QString &stored : co_await readRecentMailSearches()) {
        if (stored.toLower() != search.toLower()) {
            next.append(stored);
        }
    }
    // The list is never empty here, because search is not empty, so it is written directly.
    co_await m_store.write(kRecentSearches, dump(stringArray(next.mid(0, kMaxRecentSearches))));
}

QCoro::Task<void> SessionStore::clearRecentMailSearches()
{
    co_await m_store.remove(kRecentSearches);
}

QCoro::Task<QStringList> SessionStore::readRecentRecipients()
{
    QStringList stored;
    for (const auto &element : arrayOf(co_await _readOrNone(kRecentRecipients))) {
        // A non-text element becomes an empty string, and normalisedRecipients then drops it for
        // lacking "@".
        stored.append(JsonText::text(element).value_or(QString()));
    }
    co_return normalisedRecipients(stored).mid(0, kMaxRecentRecipients);
}

QCoro::Task<void> SessionStore::addRecentRecipients(QStringList addresses)
{
    // New addresses come first in the order given, followed by stored ones not already present.
    // For example, stored ["a@x", "b@x"] plus ["B@X", "c@x"] gives ["b@x", "c@x", "a@x"].
    QStringList next = normalisedRecipients(addresses);
    for (const QString &stored : co_await readRecentRecipients()) {
        if (!next.contains(stored)) {
            next.append(stored);
        }
    }
    next = next.mid(0, kMaxRecentRecipients);
    const QString text = next.isEmpty() ? QString() : dump(stringArray(next));
    co_await _writeOrRemove(kRecentRecipients, text);
}

// ---- per-account texts

QCoro::Task<QString> SessionStore::readSignature(QString email)
{
    // A missing signature reads as an empty string.
    co_return (co_await _readOrNone(signatureKey(email))).value_or(QString());
}

QCoro::Task<void> SessionStore::saveSignature(QString email, QString text)
{
    // A whitespace-only signature reaches _writeOrRemove as an empty string.
    co_await _writeOrRemove(signatureKey(email), text.trimmed());
}

QCoro::Task<QString> SessionStore::readSignatureHtml(QString email)
{
    co_return (co_await _readOrNone(signatureKey(email) + QStringLiteral("_html"))).value_or(QString());
}

QCoro::Task<void> SessionStore::saveSignatureHtml(QString email, QString html)
{
    co_await _writeOrRemove(signatureKey(email) + QStringLiteral("_html"), html.trimmed());
}

QCoro::Task<std::optional<QDateTime>> SessionStore::readSignatureUpdatedAt(QString email)
{
    const auto text = co_await _readOrNone(signatureKey(email) + QStringLiteral("_updated"));
    // Text that IsoDateTime::parse cannot read gives no time, the same as a missing record.
    co_return text ? IsoDateTime::parse(*text) : std::nullopt;
}

QCoro::Task<void> SessionStore::saveSignatureUpdatedAt(QString email, QDateTime time)
{
    // The time is converted to UTC first, so the text ends in "Z" and parse returns it as a UTC
    // time.
    co_await m_store.write(signatureKey(email) + QStringLiteral("_updated"),
                           IsoDateTime::format(time.toUTC()));
}

QCoro::Task<void> SessionStore::clearSignature(QString email)
{
    // Named keys: string literal macros stay out of co_await expressions.
    const QString key = signatureKey(email);
    const QString htmlKey = key + QStringLiteral("_html");
    const QString updatedKey = key + QStringLiteral("_updated");
    // The three removals run one after another, each awaited before the next starts.
    co_await m_store.remove(key);
    co_await m_store.remove(htmlKey);
    co_await m_store.remove(updatedKey);
}

QCoro::Task<std::optional<LocalComposeDraft>> SessionStore::readComposeDraft(QString email)
{
    const auto json = jsonOrNull(co_await _readOrNone(draftKey(email)));
    // A missing record, an unparsable record or a non-object record all mean there is no draft.
    if (!json.is_object()) {
        co_return std::nullopt;
    }
    co_return LocalComposeDraft::fromJson(json);
}

QCoro::Task<void> SessionStore::saveComposeDraft(LocalComposeDraft draft)
{
    // An empty draft clears the stored draft for its account instead of being saved, so a later
    // read returns none.
    if (draft.isEmpty()) {
        co_await clearComposeDraft(draft.accountEmail);
        co_return;
    }
    co_await m_store.write(draftKey(draft.accountEmail), dump(draft.toJson()));
}

QCoro::Task<void> SessionStore::clearComposeDraft(QString email)
{
    co_await m_store.remove(draftKey(email));
}
