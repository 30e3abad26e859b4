#pragma once

#include "features/shell/vontari_mail_app.h"
#include "mailbox/compose/scheduled_message.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class ComposeProStore;
class ScheduledSendEngine;
class SecureStore;

// The Scheduled screen's view model: the messages waiting to be sent, in send-time order (those needing
// the user first), each with its state; cancel, reschedule and open. It reads the compose store again
// after every pass of the scheduled-send engine.
class ScheduledViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)
    // One map per message: id, recipients, subject, when, state ("waiting", "sending", "failing",
    // "attention"), stateText, canChange.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // A lasting message above the list (the stored list could not be read in full, or at all).
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    // Set by the screen from AppTranslation.albanian: texts built here are read again when it changes.
    Q_PROPERTY(bool albanian READ albanian WRITE setAlbanian NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;

    explicit ScheduledViewModel(QObject *parent = nullptr);
    ~ScheduledViewModel() override;

    VontariMailApp *app() const { return m_app; }
    // Uses the app's secure store and its session's engine, and loads.
    void setApp(VontariMailApp *app);
    // Uses this secure store (which outlives the view model) and loads.
    void setSecureStore(SecureStore *store);
    // Reloads after each of its passes.
    void setEngine(ScheduledSendEngine *engine);
    void setClock(Clock clock) { m_clock = std::move(clock); }

    QVariantList rows() const;
    bool loading() const { return m_loading; }
    QString emptyText() const;
    QString notice() const;
    bool albanian() const { return m_albanian; }
    void setAlbanian(bool albanian);
    const QList<ScheduledMessage> &messages() const { return m_messages; }

    Q_INVOKABLE void reload();
    // After the confirmation.
    Q_INVOKABLE void cancel(const QString &id);
    // The pickers' first values: the message's send time when it has one in the future, else an hour from
    // now; keys year, month, day, hour, minute.
    Q_INVOKABLE QVariantMap rescheduleStart(const QString &id) const;
    // A new local send time (seconds zero), which must be in the future.
    Q_INVOKABLE void reschedule(const QString &id, int year, int month, int day, int hour, int minute);
    // Emits openRequested for a message still listed.
    Q_INVOKABLE void open(const QString &id);

signals:
    void appChanged();
    void changed();
    // A short message for the bottom of the screen.
    void snack(const QString &text);
    // A load or a change finished; for tests and the screen's focus.
    void settled();
    // The user opens a scheduled message to edit it (MailHomeViewModel::editScheduled).
    void openRequested(const QString &id);

private:
    enum class Notice { none, keptAside, readFailed };
    QCoro::Task<void> _load();
    QCoro::Task<void> _cancel(QString id);
    QCoro::Task<void> _reschedule(ScheduledMessage message);
    std::optional<ScheduledMessage> _find(const QString &id) const;
    QDateTime _now() const { return m_clock(); }

    QPointer<VontariMailApp> m_app;
    QPointer<ScheduledSendEngine> m_engine;
    std::shared_ptr<ComposeProStore> m_store; // shared with the operations under way
    QList<ScheduledMessage> m_messages;
    Clock m_clock;
    bool m_loading = true;
    bool m_albanian = false;
    Notice m_notice = Notice::none;
    int m_loadGeneration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
