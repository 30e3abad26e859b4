#pragma once

#include "mailbox/contacts/mail_contact.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class AsyncMutex;
class SecureStore;

// What the address book holds, and whether its stored text could be read in full.
struct ContactBook {
    QList<MailContact> contacts; // merged
    // When the stored text could not be read in full, the key of the secure store that holds an
    // unchanged copy of it (written before anything was saved over it); empty otherwise.
    QString keptAsideKey;
};

// The address book in the secure store, under one key as a JSON array sorted by address. Every operation
// reads the stored list, changes it and writes it back whole, holding one lock that every ContactStore of
// the process shares, so that overlapping changes from several screens are all kept. A stored text that
// cannot be read in full is copied aside (its own key, named by a hash of the text) before the first
// write, and never written over. Errors of the secure store (SecureStoreError) reach the caller; a failed
// read never leads to a write.
class ContactStore {
public:
    static constexpr const char *kKey = "smart_contacts_v1";
    static constexpr const char *kKeptAsidePrefix = "smart_contacts_v1_unreadable_";

    explicit ContactStore(SecureStore &store);

    QCoro::Task<ContactBook> readBook();
    QCoro::Task<QList<MailContact>> readAll();
    // Merges, sorts by address and writes the given list in place of the stored one.
    QCoro::Task<void> saveAll(QList<MailContact> contacts);
    // Adds the contact, or replaces the stored one with the same address as a whole.
    QCoro::Task<void> upsert(MailContact contact);
    // An edited contact: takes the place of the one stored under previousAddress (and of one under its
    // own address), so that changing an address moves the contact rather than copying it.
    QCoro::Task<void> replace(QString previousAddress, MailContact contact);
    // Adds the contact unless one with its address is stored; whether it was added.
    QCoro::Task<bool> addIfMissing(MailContact contact);
    QCoro::Task<void> remove(QString address);
    QCoro::Task<void> setFavorite(QString address, bool value);
    // Learns from a sent message: every recipient ("a@b.c" or "Name <a@b.c>") counts once more, with now
    // as its last time; new addresses are added with the company their domain suggests.
    QCoro::Task<void> recordRecipients(QStringList addresses);
    QCoro::Task<void> recordRecipients(QStringList addresses, QDateTime now);

private:
    using Change = std::function<QList<MailContact>(QList<MailContact>)>;
    // Under the lock: read (keeping an unreadable text aside), change, write.
    QCoro::Task<void> _modify(Change change);
    // The caller holds the lock.
    QCoro::Task<ContactBook> _loadUnlocked();
    QCoro::Task<void> _writeUnlocked(const QList<MailContact> &contacts);
    static AsyncMutex &_lock();

    SecureStore &m_store;
};
