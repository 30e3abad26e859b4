/*
 * Stores compose templates, default delivery options and scheduled messages as JSON text in the
 * secure store, one key for each. Every public call first takes one lock shared by all instances,
 * and the _Unlocked helpers rely on it being held across their read and write. A stored value that
 * cannot be fully read is copied to a kept-aside key, named from the original key and a hash of
 * the text. Whatever could be read is still returned, so a later write does not lose the
 * unreadable text.
 */
#include "mailbox/compose/compose_pro_store.h"

#include "foundation/async_mutex.h"
#include "foundation/secure_store.h"
#include "foundation/storage/json_text.h"

#include <QCryptographicHash>

namespace {

QString keyOf(const char *key)
{
    return QString::fromLatin1(key);
}

template <typename T> QString encodeArray(const QList<T> &items)
{
    // Each item's toJson gives one element, in list order.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const T &item : items)
        array.push_back(item.toJson());
    return JsonText::fromUtf8(array.dump());
}

// The options object: "priority" as text, the receipts as booleans (their text forms "true"/"false" are
// read too). Whether everything present could be read.
bool decodeOptions(const nlohmann::ordered_json &json, DeliveryOptions &options)
{
    // A value that is not an object is not read at all, and the caller keeps its defaults.
    if (!json.is_object())
        return false;
    bool complete = true;
    if (const std::optional<QString> priority = JsonText::member(json, "priority")) {
        options.priority = DeliveryOptions::priorityFromText(*priority);
        // The parsed priority is kept even when its text does not come back the same through
        // priorityText. That mismatch only marks the read incomplete.
        complete = complete && DeliveryOptions::priorityText(options.priority) == *priority;
    }
    const auto flag = [&](const char *key, bool &out) {
        const std::optional<QString> text = JsonText::member(json, key);
        if (!text)
            return;
        // Any other value leaves the flag unchanged and marks the read incomplete.
        if (*text == QLatin1String("true") || *text == QLatin1String("false"))
            out = *text == QLatin1String("true");
        else
            complete = false;
    };
    flag("readReceipt", options.readReceipt);
    flag("deliveryReceipt", options.deliveryReceipt);
    return complete;
}

} // namespace

ComposeProStore::ComposeProStore(SecureStore &store) : m_store(store) {}

AsyncMutex &ComposeProStore::_lock()
{
    // A function-local static, so every ComposeProStore shares this one lock, and access through
    // different instances is ordered too.
    static AsyncMutex lock;
    return lock;
}

QString ComposeProStore::keptAsideKeyFor(const QString &key, const QString &text)
{
    // The first 16 hex characters of the text's SHA-256 name the copy. Different bad texts under
    // one key get different copies, and the same text always maps to the same copy.
    const QByteArray hash = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
    return key + QString::fromLatin1(kKeptAsideInfix) + QString::fromLatin1(hash.left(16));
}

QCoro::Task<void> ComposeProStore::_keepAside(QString key, QString text, QString *keptAsideKey)
{
    const QString aside = keptAsideKeyFor(key, text);
    // A copy of the text as it is, unless an earlier read already made one.
    const std::optional<QString> kept = co_await m_store.read(aside);
    if (kept != text)
        co_await m_store.write(aside, text);
    // The pointer may be null. Only scheduled reads pass one, so their caller learns where the
    // copy went.
    if (keptAsideKey)
        *keptAsideKey = aside;
}

QCoro::Task<QList<nlohmann::ordered_json>> ComposeProStore::_readArrayUnlocked(QString key,
                                                                               QString *keptAsideKey)
{
    QList<nlohmann::ordered_json> elements;
    const std::optional<QString> text = co_await m_store.read(key);
    // A missing or blank value is an empty list, and nothing is kept aside.
    if (!text || text->trimmed().isEmpty())
        co_return elements;
    const std::optional<nlohmann::ordered_json> json = JsonText::parse(*text);
    bool complete = json && json->is_array();
    // Object elements are kept even when others are not. A single non-object element makes the
    // whole text kept aside, while the objects are still returned.
    if (complete) {
        for (const nlohmann::ordered_json &element : *json) {
            if (element.is_object())
                elements.append(element);
            else
                complete = false;
        }
    }
    if (!complete)
        co_await _keepAside(key, *text, keptAsideKey);
    co_return elements;
}

// ---- templates -----------------------------------------------------------------------------------------

QCoro::Task<QList<ComposeTemplate>> ComposeProStore::_readTemplatesUnlocked()
{
    QList<ComposeTemplate> templates;
    // Templates pass no pointer, so the kept-aside key is not reported for them.
    const QList<nlohmann::ordered_json> elements = co_await _readArrayUnlocked(keyOf(kTemplatesKey), nullptr);
    for (const nlohmann::ordered_json &element : elements)
        templates.append(ComposeTemplate::fromJson(element));
    co_return templates;
}

QCoro::Task<void> ComposeProStore::_writeTemplatesUnlocked(const QList<ComposeTemplate> &templates)
{
    const QString text = encodeArray(templates);
    co_await m_store.write(keyOf(kTemplatesKey), text);
}

QCoro::Task<QList<ComposeTemplate>> ComposeProStore::readTemplates()
{
    // The guard holds the lock until the coroutine returns, across every await that follows.
    const AsyncMutex::Guard guard = co_await _lock().lock();
    QList<ComposeTemplate> templates = co_await _readTemplatesUnlocked();
    co_return templates;
}

QCoro::Task<void> ComposeProStore::saveTemplates(QList<ComposeTemplate> templates)
{
    const AsyncMutex::Guard guard = co_await _lock().lock();
    // Read first: an unreadable stored list is kept aside before it is written over.
    co_await _readTemplatesUnlocked();
    // The list read above is discarded, and the given list replaces it entirely.
    co_await _writeTemplatesUnlocked(templates);
}

QCoro::Task<void> ComposeProStore::addTemplate(ComposeTemplate added)
{
    const AsyncMutex::Guard guard = co_await _lock().lock();
    QList<ComposeTemplate> templates = co_await _readTemplatesUnlocked();
    // Appended without a check for an equal template, so adding the same one twice stores it
    // twice.
    templates.append(added);
    co_await _writeTemplatesUnlocked(templates);
}

// ---- options -------------------------------------------------------------------------------------------

QCoro::Task<DeliveryOptions> ComposeProStore::_readOptionsUnlocked()
{
    DeliveryOptions options;
    const std::optional<QString> text = co_await m_store.read(keyOf(kOptionsKey));
    if (!text || text->trimmed().isEmpty())
        co_return options;
    const std::optional<nlohmann::ordered_json> json = JsonText::parse(*text);
    DeliveryOptions read;
    const bool complete = json && decodeOptions(*json, read);
    // When the text parses as an object, the fields read so far are used even if decodeOptions
    // found a problem; otherwise the defaults come back.
    if (json && json->is_object())
        options = read; // what could be read
    if (!complete)
        co_await _keepAside(keyOf(kOptionsKey), *text, nullptr);
    co_return options;
}

QCoro::Task<DeliveryOptions> ComposeProStore::readOptions()
{
    const AsyncMutex::Guard guard = co_await _lock().lock();
    DeliveryOptions options = co_await _readOptionsUnlocked();
    co_return options;
}

QCoro::Task<void> ComposeProStore::saveOptions(DeliveryOptions options)
{
    const AsyncMutex::Guard guard = co_await _lock().lock();
    // Read first: an unreadable stored value is kept aside before it is written over.
    co_await _readOptionsUnlocked();
    // Receipts are written as JSON booleans and the priority as its text, the form that
    // decodeOptions reads back as complete.
    const nlohmann::ordered_json json = {
        {"priority", JsonText::toUtf8(DeliveryOptions::priorityText(options.priority))},
        {"readReceipt", options.readReceipt},
        {"deliveryReceipt", options.deliveryReceipt}};
    co_await m_store.write(keyOf(kOptionsKey), JsonText::fromUtf8(json.dump()));
}

// ---- scheduled messages --------------------------------------------------------------------------------

QCoro::Task<ScheduledList> ComposeProStore::_readScheduledUnlocked()
{
    ScheduledList list;
    const QList<nlohmann::ordered_json> elements =
        co_await _readArrayUnlocked(keyOf(kScheduledKey), &list.keptAsideKey);
    for (const nlohmann::ordered_json &element : elements)
        list.messages.append(ScheduledMessage::fromJson(element));
    co_return list;
}

QCoro::Task<void> ComposeProStore::_writeScheduledUnlocked(const QList<ScheduledMessage> &messages)
{
    const QString text = encodeArray(messages);
    co_await m_store.write(keyOf(kScheduledKey), text);
}

QCoro::Task<ScheduledList> ComposeProStore::readScheduledList()
{
    const AsyncMutex::Guard guard = co_await _lock().lock();
    ScheduledList list = co_await _readScheduledUnlocked();
    co_return list;
}

QCoro::Task<QList<ScheduledMessage>> ComposeProStore::readScheduled()
{
    // Takes the lock through readScheduledList and drops the kept-aside key.
    const ScheduledList list = co_await readScheduledList();
    QList<ScheduledMessage> messages = list.messages;
    co_return messages;
}

QCoro::Task<QList<ScheduledMessage>> ComposeProStore::modifyScheduled(ScheduledChange change)
{
    const AsyncMutex::Guard guard = co_await _lock().lock();
    const ScheduledList list = co_await _readScheduledUnlocked();
    // change runs while the lock is held, so no other write can land between its read and the
    // write below.
    QList<ScheduledMessage> changed = change(list.messages);
    // Nothing is written when nothing changed (the tick of an idle engine).
    if (changed != list.messages)
        co_await _writeScheduledUnlocked(changed);
    co_return changed;
}

QCoro::Task<void> ComposeProStore::addScheduled(ScheduledMessage message)
{
    // The message is captured by value, so the lambda holds its own copy.
    ScheduledChange change = [message](QList<ScheduledMessage> messages) {
        messages.append(message);
        return messages;
    };
    co_await modifyScheduled(std::move(change));
}

QCoro::Task<bool> ComposeProStore::replaceScheduled(ScheduledMessage message)
{
    bool found = false;
    // found lives in this coroutine frame, which stays alive until modifyScheduled has run change.
    // Every stored message with the id is replaced, not only the first.
    ScheduledChange change = [&found, message](QList<ScheduledMessage> messages) {
        for (ScheduledMessage &stored : messages) {
            if (stored.id == message.id) {
                stored = message;
                found = true;
            }
        }
        return messages;
    };
    co_await modifyScheduled(std::move(change));
    // False when no stored message had the id. The list is then unchanged, so nothing is written.
    co_return found;
}

QCoro::Task<bool> ComposeProStore::removeScheduled(QString id)
{
    bool found = false;
    ScheduledChange change = [&found, id](QList<ScheduledMessage> messages) {
        // removeIf returns how many messages were removed, and every message with the id is
        // removed.
        found = messages.removeIf([&](const ScheduledMessage &m) { return m.id == id; }) > 0;
        return messages;
    };
    co_await modifyScheduled(std::move(change));
    co_return found;
}
