#pragma once

#include "features/shell/vontari_mail_app.h"
#include "foundation/storage/security_preferences.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The security settings screen's state: the PIN switch (turning it on asks for a new PIN, turning it off
// for the current one), the three lock options, notification previews. Every change is saved at once and
// handed to the root state, so the lock follows it without a restart.
class SecuritySettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool pinEnabled READ pinEnabled NOTIFY changed)
    Q_PROPERTY(bool lockOnStartup READ lockOnStartup NOTIFY changed)
    Q_PROPERTY(bool lockWhenBackgrounded READ lockWhenBackgrounded NOTIFY changed)
    Q_PROPERTY(int autoLockMinutes READ autoLockMinutes NOTIFY changed)
    Q_PROPERTY(bool hideNotificationPreview READ hideNotificationPreview NOTIFY changed)

public:
    explicit SecuritySettingsViewModel(QObject *parent = nullptr);
    ~SecuritySettingsViewModel() override;

    VontariMailApp *app() const { return m_app; }
    // Reads the preferences (the defaults show meanwhile).
    void setApp(VontariMailApp *app);
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool pinEnabled() const { return m_preferences.pinEnabled; }
    bool lockOnStartup() const { return m_preferences.lockOnStartup; }
    bool lockWhenBackgrounded() const { return m_preferences.lockWhenBackgrounded; }
    int autoLockMinutes() const { return m_preferences.autoLockMinutes; }
    bool hideNotificationPreview() const { return m_preferences.hideNotificationPreview; }
    const SecurityPreferences &preferences() const { return m_preferences; }

    // The PIN dialog's check: the text for the first field, the text for the confirmation field ("" each
    // when fine). With `confirming` false only the first field is checked.
    Q_INVOKABLE QString pinError(const QString &pin) const;
    Q_INVOKABLE QString confirmError(const QString &pin, const QString &confirmation) const;
    // After the dialog: sets the PIN and turns the lock on.
    Q_INVOKABLE void turnPinOn(const QString &pin);
    // After the dialog: checks the current PIN and turns the lock off, or says why not.
    Q_INVOKABLE void turnPinOff(const QString &pin);
    Q_INVOKABLE void setLockOnStartup(bool on);
    Q_INVOKABLE void setLockWhenBackgrounded(bool on);
    Q_INVOKABLE void setAutoLockMinutes(int minutes); // 1, 5, 15 or 30
    Q_INVOKABLE void setHideNotificationPreview(bool on);

signals:
    void appChanged();
    void changed();
    // A short message for the bottom of the screen.
    void snack(const QString &text);
    // A load or a change finished; for tests.
    void settled();

private:
    QCoro::Task<void> _load();
    QCoro::Task<void> _save(SecurityPreferences preferences);
    QCoro::Task<void> _turnPinOn(QString pin);
    QCoro::Task<void> _turnPinOff(QString pin);
    void _publish(const SecurityPreferences &preferences);

    QPointer<VontariMailApp> m_app;
    SecurityPreferences m_preferences;
    bool m_loading = false;
    bool m_busy = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
