#pragma once

#include "features/shell/vontari_mail_app.h"
#include "foundation/storage/notification_preferences.h"
#include "foundation/storage/privacy_preferences.h"
#include "foundation/storage/swipe_preferences.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// The main settings screen's view model: language, notifications, swipe options, theme, privacy and the
// blocked senders. Shows the defaults until the stored records are read; every change updates the screen
// first, then writes the whole record, and reports it (preferencesSaved) so the mailbox reads it again.
class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // "auto", "en" or "sq".
    Q_PROPERTY(QString language READ language NOTIFY changed)
    // "system", "light", "dark" or "amoled".
    Q_PROPERTY(QString theme READ theme NOTIFY changed)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled NOTIFY changed)
    Q_PROPERTY(bool notificationSound READ notificationSound NOTIFY changed)
    Q_PROPERTY(bool notificationPreview READ notificationPreview NOTIFY changed)
    Q_PROPERTY(bool notificationBadge READ notificationBadge NOTIFY changed)
    // The stored names of the four swipe slots.
    Q_PROPERTY(QString rightShort READ rightShort NOTIFY changed)
    Q_PROPERTY(QString rightLong READ rightLong NOTIFY changed)
    Q_PROPERTY(QString leftShort READ leftShort NOTIFY changed)
    Q_PROPERTY(QString leftLong READ leftLong NOTIFY changed)
    // The choices of a swipe slot in their order: {value, label}, labels in the current language.
    Q_PROPERTY(QVariantList swipeChoices READ swipeChoices NOTIFY changed)
    Q_PROPERTY(bool blockRemoteImages READ blockRemoteImages NOTIFY changed)
    Q_PROPERTY(bool blockTrackingPixels READ blockTrackingPixels NOTIFY changed)
    Q_PROPERTY(bool confirmExternalLinks READ confirmExternalLinks NOTIFY changed)
    // Usage and error reports to the provider (the user's opt-out).
    Q_PROPERTY(bool shareUsageData READ shareUsageData NOTIFY changed)
    // The client-security screen's address in the module; "" while the module has none (the row is not
    // offered then).
    Q_PROPERTY(QString securityPage READ securityPage CONSTANT)
    // "Version 1.0.0 (157) · Privacy, terms, contact, report a problem".
    Q_PROPERTY(QString aboutSubtitle READ aboutSubtitle NOTIFY changed)
    // The blocked senders, sorted; read when the dialog opens.
    Q_PROPERTY(QStringList blockedSenders READ blockedSenders NOTIFY blockedSendersChanged)
    // Set by the screen from AppTranslation.albanian: texts built here are read again when it changes.
    Q_PROPERTY(bool albanian READ albanian WRITE setAlbanian NOTIFY changed)

public:
    explicit SettingsViewModel(QObject *parent = nullptr);
    ~SettingsViewModel() override;

    VontariMailApp *app() const { return m_app; }
    // Reads the stored records from the app's session store.
    void setApp(VontariMailApp *app);

    bool loading() const { return m_loading; }
    QString language() const { return m_language; }
    QString theme() const;
    bool notificationsEnabled() const { return m_notifications.enabled; }
    bool notificationSound() const { return m_notifications.sound; }
    bool notificationPreview() const { return m_notifications.preview; }
    bool notificationBadge() const { return m_notifications.badge; }
    QString rightShort() const { return swipeActionName(m_swipe.rightShort); }
    QString rightLong() const { return swipeActionName(m_swipe.rightLong); }
    QString leftShort() const { return swipeActionName(m_swipe.leftShort); }
    QString leftLong() const { return swipeActionName(m_swipe.leftLong); }
    QVariantList swipeChoices() const;
    bool blockRemoteImages() const { return m_privacy.blockRemoteImages; }
    bool blockTrackingPixels() const { return m_privacy.blockTrackingPixels; }
    bool confirmExternalLinks() const { return m_privacy.confirmExternalLinks; }
    bool shareUsageData() const { return m_privacy.shareUsageData; }
    QString aboutSubtitle() const;
    static QString securityPage();
    QStringList blockedSenders() const { return m_blocked; }
    bool albanian() const { return m_albanian; }
    void setAlbanian(bool albanian);

    // The order of the swipe choices.
    static const QList<SwipeAction> &swipeChoiceOrder();

    // "auto" follows the system (no code is stored).
    Q_INVOKABLE void chooseLanguage(const QString &code);
    Q_INVOKABLE void chooseTheme(const QString &mode);
    // name: "enabled", "sound", "preview" or "badge".
    Q_INVOKABLE void setNotification(const QString &name, bool on);
    // slot: "rightShort", "rightLong", "leftShort" or "leftLong"; action: a stored swipe action name.
    Q_INVOKABLE void setSwipe(const QString &slot, const QString &action);
    // name: "blockRemoteImages", "blockTrackingPixels", "confirmExternalLinks" or "shareUsageData".
    Q_INVOKABLE void setPrivacy(const QString &name, bool on);
    // The blocked-senders dialog opens: the set is read again.
    Q_INVOKABLE void loadBlockedSenders();
    // Removes the address from the set and saves it at once.
    Q_INVOKABLE void unblock(const QString &address);

signals:
    void appChanged();
    void changed();
    void blockedSendersChanged();
    // A preference record was written: the mailbox reads it again.
    void preferencesSaved();
    // The blocked senders were written: the mailbox reloads its accounts and filters.
    void blockedSendersSaved();
    // A short message for the bottom of the screen (a record that could not be written).
    void snack(const QString &text);
    // An operation finished (loaded, saved); for tests.
    void settled();

private:
    QCoro::Task<void> _load();
    using StoreWrite = std::function<QCoro::Task<void>(SessionStore &)>;
    // Writes one record; `saved` is emitted (then `afterSaved` runs) when it is written, a snack tells
    // the user when it could not be.
    QCoro::Task<void> _save(const char *what, StoreWrite write, void (SettingsViewModel::*saved)(),
                            std::function<void()> afterSaved = {});
    void _privacySaved();
    QCoro::Task<void> _readBlocked();
    void _saveFailed(const char *what);

    QPointer<VontariMailApp> m_app;
    bool m_loading = true;
    bool m_albanian = false;
    QString m_language = QStringLiteral("auto");
    bool m_languageChosen = false;
    QString m_theme;
    NotificationPreferences m_notifications;
    SwipePreferences m_swipe;
    PrivacyPreferences m_privacy;
    QStringList m_blocked;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
