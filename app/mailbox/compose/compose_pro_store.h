#pragma once

#include "mail/protocol/records/delivery_options.h"
#include "mailbox/compose/compose_template.h"
#include "mailbox/compose/scheduled_message.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

class AsyncMutex;
class SecureStore;

// The scheduled messages as stored, and whether their stored text could be read in full.
struct ScheduledList {
    QList<ScheduledMessage> messages; // stored order
    // When the stored text could not be read in full, the key of the secure store that holds an unchanged
    // copy of it (written before anything was saved over it); empty otherwise.
    QString keptAsideKey;
};

// What the compose screen keeps on this computer besides the message: templates, the last delivery
// options and the messages scheduled for later, each under its own key of the secure store as JSON.
//
// Every change reads the stored value, changes it and writes it back under one lock that every
// ComposeProStore of the process shares, so a message scheduled while a send pass runs is never written
// over. A stored text that cannot be read in full (not JSON of the right shape, an element that is not an
// object) is copied unchanged to "<key>_unreadable_<16 hex digits of its SHA-256>" before anything is
// written over it. Errors of the secure store (SecureStoreError) reach the caller; a failed read never
// leads to a write.
class ComposeProStore {
public:
    static constexpr const char *kTemplatesKey = "vontari_compose_templates_v1";
    static constexpr const char *kOptionsKey = "vontari_compose_options_v1";
    static constexpr const char *kScheduledKey = "vontari_scheduled_messages_v1";
    static constexpr const char *kKeptAsideInfix = "_unreadable_";

    // The store must outlive every operation.
    explicit ComposeProStore(SecureStore &store);

    QCoro::Task<QList<ComposeTemplate>> readTemplates();
    // Writes the whole list in place of the stored one.
    QCoro::Task<void> saveTemplates(QList<ComposeTemplate> templates);
    // Appends one template to the stored list.
    QCoro::Task<void> addTemplate(ComposeTemplate added);

    // The defaults when nothing (or nothing readable) is stored.
    QCoro::Task<DeliveryOptions> readOptions();
    QCoro::Task<void> saveOptions(DeliveryOptions options);

    QCoro::Task<QList<ScheduledMessage>> readScheduled();
    QCoro::Task<ScheduledList> readScheduledList();
    // Appends one message to the stored list.
    QCoro::Task<void> addScheduled(ScheduledMessage message);
    // Puts the message in place of the stored one with its id; whether there was one (a message already
    // sent or cancelled is not brought back).
    QCoro::Task<bool> replaceScheduled(ScheduledMessage message);
    // Whether a message with this id was stored.
    QCoro::Task<bool> removeScheduled(QString id);

    // One read-change-write of the scheduled list under the lock (written only when it changed); answers
    // the list as it now stands.
    using ScheduledChange = std::function<QList<ScheduledMessage>(QList<ScheduledMessage>)>;
    QCoro::Task<QList<ScheduledMessage>> modifyScheduled(ScheduledChange change);

    static QString keptAsideKeyFor(const QString &key, const QString &text);

private:
    // The caller holds the lock. Reads the array under `key`, keeping an unreadable text aside.
    QCoro::Task<QList<nlohmann::ordered_json>> _readArrayUnlocked(QString key, QString *keptAsideKey);
    QCoro::Task<void> _keepAside(QString key, QString text, QString *keptAsideKey);
    QCoro::Task<DeliveryOptions> _readOptionsUnlocked();
    QCoro::Task<ScheduledList> _readScheduledUnlocked();
    QCoro::Task<QList<ComposeTemplate>> _readTemplatesUnlocked();
    QCoro::Task<void> _writeScheduledUnlocked(const QList<ScheduledMessage> &messages);
    QCoro::Task<void> _writeTemplatesUnlocked(const QList<ComposeTemplate> &templates);
    static AsyncMutex &_lock();

    SecureStore &m_store;
};
