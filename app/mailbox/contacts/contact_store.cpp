/*
 * Keeps the address book under one secure-store key and passes every change through one
 * process-wide AsyncMutex. Each public change builds a Change function and hands it to _modify.
 * _modify takes the lock and loads the book with _loadUnlocked, which decodes, merges and copies
 * an unreadable text aside. It then applies the change and gives the result to _writeUnlocked,
 * which merges, sorts and encodes it. Reads take the same lock, so a read waits for any change in
 * progress.
 */
#include "mailbox/contacts/contact_store.h"

#include "foundation/async_mutex.h"
#include "foundation/secure_store.h"
#include "mail/protocol/message/email_address_parser.h"
#include "mailbox/contacts/contact_engine.h"
#include "mailbox/contacts/contact_list_codec.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>

namespace {

QString keptAsideKeyFor(const QString &text)
{
    // SHA-256 of the text in hex, cut to 16 characters: the same unreadable text always gives the
    // same key, so loading it again reuses one copy.
    const QByteArray hash = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(ContactStore::kKeptAsidePrefix) + QString::fromLatin1(hash.left(16));
}

QString normalized(const QString &address)
{
    return address.trimmed().toLower();
}

// The display name of a recipient entry such as "Ana Berisha <ana@x.com>"; empty for a bare address.
QString recipientName(const QString &entry)
{
    const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
    if (open <= 0)
        return {};
    QString name = entry.left(open).trimmed();
    name.remove(QLatin1Char('"'));
    return name.trimmed();
}

} // namespace

ContactStore::ContactStore(SecureStore &store) : m_store(store) {}

AsyncMutex &ContactStore::_lock()
{
    // A function-local static, so every ContactStore shares one lock, whatever SecureStore it was
    // given.
    static AsyncMutex lock;
    return lock;
}

QCoro::Task<ContactBook> ContactStore::_loadUnlocked()
{
    const QString key = QString::fromLatin1(kKey);
    const std::optional<QString> text = co_await m_store.read(key);
    ContactBook book;
    // When nothing is stored, the book is empty and has no kept-aside key.
    if (!text)
        co_return book;
    ContactListCodec::Decoded decoded = ContactListCodec::decode(*text);
    book.contacts = ContactEngine::merge(decoded.contacts);
    if (!decoded.complete) {
        // A copy of the text as it is, unless an earlier read already made one.
        book.keptAsideKey = keptAsideKeyFor(*text);
        const std::optional<QString> kept = co_await m_store.read(book.keptAsideKey);
        // Comparing first skips the write when the same copy is already there.
        if (kept != text)
            co_await m_store.write(book.keptAsideKey, *text);
    }
    co_return book;
}

QCoro::Task<void> ContactStore::_writeUnlocked(const QList<MailContact> &contacts)
{
    // The given list may hold duplicates (saveAll passes its input unchanged); merge folds them,
    // and because addresses are then unique, the sort gives a single order for any input.
    QList<MailContact> sorted = ContactEngine::merge(contacts);
    std::stable_sort(sorted.begin(), sorted.end(), [](const MailContact &a, const MailContact &b) {
        return a.normalizedEmail() < b.normalizedEmail();
    });
    const QString key = QString::fromLatin1(kKey);
    const QString text = ContactListCodec::encode(sorted);
    co_await m_store.write(key, text);
}

QCoro::Task<void> ContactStore::_modify(Change change)
{
    // The guard is held through the load, the change and the write; an exception from the read
    // leaves here before any write.
    const AsyncMutex::Guard guard = co_await _lock().lock();
    const ContactBook book = co_await _loadUnlocked();
    // The change sees the merged list, not the raw stored objects.
    const QList<MailContact> changed = change(book.contacts);
    co_await _writeUnlocked(changed);
}

QCoro::Task<ContactBook> ContactStore::readBook()
{
    const AsyncMutex::Guard guard = co_await _lock().lock();
    ContactBook book = co_await _loadUnlocked();
    co_return book;
}

QCoro::Task<QList<MailContact>> ContactStore::readAll()
{
    const ContactBook book = co_await readBook();
    QList<MailContact> contacts = book.contacts;
    co_return contacts;
}

QCoro::Task<void> ContactStore::saveAll(QList<MailContact> contacts)
{
    // The stored list is ignored; writing still merges and sorts the given one.
    Change change = [contacts](const QList<MailContact> &) { return contacts; };
    co_await _modify(std::move(change));
}

QCoro::Task<void> ContactStore::upsert(MailContact contact)
{
    // Passing the contact's own address as the previous one replaces any stored entry with that
    // address.
    co_await replace(contact.email, contact);
}

QCoro::Task<void> ContactStore::replace(QString previousAddress, MailContact contact)
{
    const QString previous = normalized(previousAddress);
    const QString address = contact.normalizedEmail();
    Change change = [previous, address, contact](QList<MailContact> contacts) {
        // Removing both addresses first keeps the moved contact from sitting beside a stored one
        // under its new address.
        contacts.removeIf([&](const MailContact &c) {
            return c.normalizedEmail() == previous || c.normalizedEmail() == address;
        });
        contacts.append(contact);
        return contacts;
    };
    co_await _modify(std::move(change));
}

QCoro::Task<bool> ContactStore::addIfMissing(MailContact contact)
{
    bool added = false;
    const QString address = contact.normalizedEmail();
    // added is set inside the change and read only after _modify has finished.
    Change change = [&added, address, contact](QList<MailContact> contacts) {
        const bool present = std::any_of(contacts.cbegin(), contacts.cend(), [&](const MailContact &c) {
            return c.normalizedEmail() == address;
        });
        if (!present) {
            contacts.append(contact);
            added = true;
        }
        return contacts;
    };
    co_await _modify(std::move(change));
    co_return added;
}

QCoro::Task<void> ContactStore::remove(QString address)
{
    const QString gone = normalized(address);
    Change change = [gone](QList<MailContact> contacts) {
        contacts.removeIf([&](const MailContact &c) { return c.normalizedEmail() == gone; });
        return contacts;
    };
    co_await _modify(std::move(change));
}

QCoro::Task<void> ContactStore::setFavorite(QString address, bool value)
{
    const QString target = normalized(address);
    Change change = [target, value](QList<MailContact> contacts) {
        for (MailContact &c : contacts) {
            if (c.normalizedEmail() == target)
                c.isFavorite = value;
        }
        return contacts;
    };
    co_await _modify(std::move(change));
}

QCoro::Task<void> ContactStore::recordRecipients(QStringList addresses)
{
    const QDateTime now = QDateTime::currentDateTime();
    co_await recordRecipients(addresses, now);
}

QCoro::Task<void> ContactStore::recordRecipients(QStringList addresses, QDateTime now)
{
    // All recipients share one now. An address listed twice counts twice, because the index learns
    // the new entry's position.
    Change change = [addresses, now](const QList<MailContact> &stored) {
        QList<MailContact> contacts = stored;
        QHash<QString, qsizetype> index;
        for (qsizetype i = 0; i < contacts.size(); ++i)
            index.insert(contacts.at(i).normalizedEmail(), i);
        for (const QString &entry : addresses) {
            const std::optional<QString> address = EmailAddressParser::parseOne(entry);
            if (!address)
                continue;
            auto at = index.constFind(*address);
            if (at == index.constEnd()) {
                MailContact fresh;
                fresh.email = *address;
                fresh.company = ContactEngine::detectCompany(*address);
                at = index.insert(*address, contacts.size());
                contacts.append(fresh);
            }
            MailContact &c = contacts[*at];
            QString name = c.displayName.trimmed();
            if (name.isEmpty())
                name = recipientName(entry);
            c = c.copyWith(std::nullopt, name, c.interactionCount + 1, now);
        }
        return contacts;
    };
    co_await _modify(std::move(change));
}
