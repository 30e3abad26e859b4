#pragma once

#include "features/shell/vontari_mail_app.h"
#include "mail/sync/preferences/sync_preferences.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class SecureStore;

// The synchronisation screen's view model: background sync, its interval, quiet hours. Shows the defaults
// until the stored record is read; each change updates the screen, saves the whole record and reports it
// (saved), so the mailbox's scheduler starts again with it.
class SyncSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool backgroundSync READ backgroundSync NOTIFY changed)
    Q_PROPERTY(int intervalMinutes READ intervalMinutes NOTIFY changed)
    // The interval's choices: 1, 5, 15, 30 (and a stored value outside them, so it still shows).
    Q_PROPERTY(QVariantList intervalChoices READ intervalChoices NOTIFY changed)
    Q_PROPERTY(bool quietHoursEnabled READ quietHoursEnabled NOTIFY changed)
    Q_PROPERTY(int quietStartMinutes READ quietStartMinutes NOTIFY changed)
    Q_PROPERTY(int quietEndMinutes READ quietEndMinutes NOTIFY changed)
    // "22:00" and "07:00".
    Q_PROPERTY(QString quietStartText READ quietStartText NOTIFY changed)
    Q_PROPERTY(QString quietEndText READ quietEndText NOTIFY changed)

public:
    explicit SyncSettingsViewModel(QObject *parent = nullptr);
    ~SyncSettingsViewModel() override;

    VontariMailApp *app() const { return m_app; }
    // Reads the record from the app's secure store.
    void setApp(VontariMailApp *app);

    bool loading() const { return m_loading; }
    bool backgroundSync() const { return m_preferences.backgroundSync; }
    int intervalMinutes() const { return m_preferences.intervalMinutes; }
    QVariantList intervalChoices() const;
    bool quietHoursEnabled() const { return m_preferences.quietHoursEnabled; }
    int quietStartMinutes() const { return m_preferences.quietStartMinutes; }
    int quietEndMinutes() const { return m_preferences.quietEndMinutes; }
    QString quietStartText() const { return timeText(m_preferences.quietStartMinutes); }
    QString quietEndText() const { return timeText(m_preferences.quietEndMinutes); }
    const SyncPreferences &preferences() const { return m_preferences; }

    // Two-digit hours ":" two-digit minutes of a minute of the day (out-of-range values are wrapped).
    static QString timeText(int minuteOfDay);

    Q_INVOKABLE void setBackgroundSync(bool on);
    // Ignored while background sync is off and for values outside 1...1440.
    Q_INVOKABLE void setIntervalMinutes(int minutes);
    Q_INVOKABLE void setQuietHoursEnabled(bool on);
    // Ignored while quiet hours are off; hours 0...23, minutes 0...59.
    Q_INVOKABLE void setQuietStart(int hours, int minutes);
    Q_INVOKABLE void setQuietEnd(int hours, int minutes);

signals:
    void appChanged();
    void changed();
    // The record was written: the mailbox's background sync starts again with it.
    void saved();
    void snack(const QString &text);
    // Loaded or saved; for tests.
    void settled();

private:
    QCoro::Task<void> _load();
    void _change(const SyncPreferences &next);
    QCoro::Task<void> _save(SyncPreferences preferences);

    QPointer<VontariMailApp> m_app;
    bool m_loading = true;
    SyncPreferences m_preferences;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
