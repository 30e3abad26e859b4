/*
 * Backs the main settings screen. setApp copies the theme and starts _load, which reads the
 * notification, swipe, privacy and language records from the session store and shows them once all
 * four arrive. Each preference setter builds a changed copy of the whole record, and only when the
 * copy differs does it update the screen and queue _save. _save writes through the app's session
 * store and emits the matching saved signal or a snack. Blocked senders are read on demand and
 * written back as a whole set after each unblock.
 */
#include "features/settings/settings_view_model.h"

#include "features/settings/about_view_model.h"
#include "foundation/app_version.h"
#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "foundation/storage/app_theme_preference.h"
#include "foundation/uncaught_errors.h"

#include <QFile>

#include <algorithm>

SettingsViewModel::SettingsViewModel(QObject *parent) : QObject(parent) {}

SettingsViewModel::~SettingsViewModel()
{
    *m_alive = false;
}

void SettingsViewModel::setApp(VontariMailApp *app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
    if (!m_app)
        return;
    m_theme = m_app->themeMode();
    emit changed();
    UncaughtErrors::runDetached(_load());
}

QCoro::Task<void> SettingsViewModel::_load()
{
    auto alive = m_alive;
    // Called only from setApp after m_app was checked, so there is no null test here.
    SessionStore &store = m_app->sessionStore();
    // Four keyring reads under way at once.
    auto notificationsRead = store.readNotificationPreferences();
    auto swipeRead = store.readSwipePreferences();
    auto privacyRead = store.readPrivacyPreferences();
    auto languageRead = store.readLanguageCode();
    const NotificationPreferences notifications = co_await std::move(notificationsRead);
    const SwipePreferences swipe = co_await std::move(swipeRead);
    const PrivacyPreferences privacy = co_await std::move(privacyRead);
    const std::optional<QString> code = co_await std::move(languageRead);
    if (!*alive)
        co_return;
    // A choice made while the records were read stays.
    if (!m_languageChosen)
        m_language =
            code == QStringLiteral("sq") || code == QStringLiteral("en") ? *code : QStringLiteral("auto");
    m_notifications = notifications;
    m_swipe = swipe;
    m_privacy = privacy;
    m_loading = false;
    emit changed();
    emit settled();
}

QString SettingsViewModel::theme() const
{
    // Without an app, the last chosen or copied mode is shown.
    return m_app ? m_app->themeMode() : m_theme;
}

void SettingsViewModel::setAlbanian(bool albanian)
{
    if (m_albanian == albanian)
        return;
    m_albanian = albanian;
    emit changed();
}

const QList<SwipeAction> &SettingsViewModel::swipeChoiceOrder()
{
    // Built once on the first call; setSwipe also uses it as the list of allowed actions.
    static const QList<SwipeAction> order{
        SwipeAction::archive,     SwipeAction::delete_, SwipeAction::toggleRead, SwipeAction::flag,
        SwipeAction::pin,         SwipeAction::snooze,  SwipeAction::move,       SwipeAction::spam,
        SwipeAction::blockSender, SwipeAction::none};
    return order;
}

QVariantList SettingsViewModel::swipeChoices() const
{
    QVariantList out;
    for (SwipeAction action : swipeChoiceOrder())
        out.append(QVariantMap{{QStringLiteral("value"), swipeActionName(action)},
                               {QStringLiteral("label"), label(action)}});
    return out;
}

QString SettingsViewModel::aboutSubtitle() const
{
    const QString version = AboutViewModel::displayedVersion(runningAppVersion());
    return AppText::tr(QStringLiteral("Version"), QStringLiteral("Versioni")) + QLatin1Char(' ') + version +
           QStringLiteral(" · ") +
           AppText::tr(QStringLiteral("Privacy, terms, contact, report a problem"),
                       QStringLiteral("Privatësia, kushtet, kontakti, raporto problem"));
}

QString SettingsViewModel::securityPage()
{
    // Checks the compiled resources on every call: when the page exists, ":/…" becomes "qrc:/…", a
    // URL QML can load.
    static const QString path = QStringLiteral(":/Vontari/features/lock/SecuritySettingsPage.qml");
    return QFile::exists(path) ? QStringLiteral("qrc") + path : QString();
}

// ---- changes
// -----------------------------------------------------------------------------------------------

void SettingsViewModel::chooseLanguage(const QString &code)
{
    // Unknown codes are ignored; "auto" reaches the app as an empty string.
    if (code != QLatin1String("auto") && code != QLatin1String("en") && code != QLatin1String("sq"))
        return;
    m_language = code;
    // Marks the choice so a _load still reading the stored code will not overwrite it.
    m_languageChosen = true;
    emit changed();
    if (m_app)
        m_app->changeLanguage(code == QLatin1String("auto") ? QString() : code);
}

void SettingsViewModel::chooseTheme(const QString &mode)
{
    // Only names the theme parser accepts are stored or passed on.
    if (!appThemePreferenceFromName(mode))
        return;
    m_theme = mode;
    if (m_app)
        m_app->changeTheme(mode);
    emit changed();
}

void SettingsViewModel::setNotification(const QString &name, bool on)
{
    NotificationPreferences next = m_notifications;
    // Sound, preview and badge change only while notifications are on: with enabled false,
    // setNotification("sound", true) leaves next equal to the current record, so nothing is
    // emitted or saved. An unknown name ends the same way.
    if (name == QLatin1String("enabled"))
        next.enabled = on;
    else if (name == QLatin1String("sound") && next.enabled)
        next.sound = on;
    else if (name == QLatin1String("preview") && next.enabled)
        next.preview = on;
    else if (name == QLatin1String("badge") && next.enabled)
        next.badge = on;
    if (next == m_notifications)
        return;
    m_notifications = next;
    emit changed();
    // The lambda holds its own copy of the record, so a later toggle does not alter a write
    // already queued.
    UncaughtErrors::runDetached(_save(
        "notification preferences",
        [next](SessionStore &store) { return store.saveNotificationPreferences(next); },
        &SettingsViewModel::preferencesSaved));
}

void SettingsViewModel::setSwipe(const QString &slot, const QString &action)
{
    const std::optional<SwipeAction> chosen = swipeActionFromName(action);
    // The action must parse and be one of the offered choices; an unknown slot leaves next
    // unchanged and returns below.
    if (!chosen || !swipeChoiceOrder().contains(*chosen))
        return;
    SwipePreferences next = m_swipe;
    if (slot == QLatin1String("rightShort"))
        next.rightShort = *chosen;
    else if (slot == QLatin1String("rightLong"))
        next.rightLong = *chosen;
    else if (slot == QLatin1String("leftShort"))
        next.leftShort = *chosen;
    else if (slot == QLatin1String("leftLong"))
        next.leftLong = *chosen;
    if (next == m_swipe)
        return;
    m_swipe = next;
    emit changed();
    UncaughtErrors::runDetached(_save(
        "swipe preferences", [next](SessionStore &store) { return store.saveSwipePreferences(next); },
        &SettingsViewModel::preferencesSaved));
}

void SettingsViewModel::setPrivacy(const QString &name, bool on)
{
    PrivacyPreferences next = m_privacy;
    if (name == QLatin1String("blockRemoteImages"))
        next.blockRemoteImages = on;
    else if (name == QLatin1String("blockTrackingPixels"))
        next.blockTrackingPixels = on;
    else if (name == QLatin1String("confirmExternalLinks"))
        next.confirmExternalLinks = on;
    else if (name == QLatin1String("shareUsageData"))
        next.shareUsageData = on;
    if (next == m_privacy)
        return;
    m_privacy = next;
    emit changed();
    UncaughtErrors::runDetached(_save(
        "privacy preferences", [next](SessionStore &store) { return store.savePrivacyPreferences(next); },
        &SettingsViewModel::preferencesSaved, [this] { _privacySaved(); }));
}

// ---- writes
// ------------------------------------------------------------------------------------------------

void SettingsViewModel::_saveFailed(const char *what)
{
    // The log names the record; the user sees one generic message.
    logLine("vontari.settings", QStringLiteral("saving the %1 failed").arg(QLatin1String(what)));
    emit snack(AppText::tr(QStringLiteral("The setting could not be saved. Try again."),
                           QStringLiteral("Cilësimi nuk u ruajt. Provo përsëri.")));
}

QCoro::Task<void> SettingsViewModel::_save(const char *what, StoreWrite write,
                                           void (SettingsViewModel::*saved)(),
                                           std::function<void()> afterSaved)
{
    auto alive = m_alive;
    QPointer<VontariMailApp> app = m_app;
    bool written = true;
    try {
        // Without an app nothing is written, yet written stays true, so the saved signal is still
        // emitted.
        if (app)
            co_await write(app->sessionStore());
    } catch (const SecureStoreError &) {
        written = false;
    }
    if (!*alive)
        co_return;
    if (written) {
        // Emits the signal passed as a member pointer, preferencesSaved or blockedSendersSaved.
        emit(this->*saved)();
        if (afterSaved)
            afterSaved();
    } else {
        _saveFailed(what);
    }
    emit settled();
}

// Looks the signal up by its signature at run time, so the app class need not declare it, and
// invokes it by name only when it is found.
void SettingsViewModel::_privacySaved()
{
    // Usage reports ask for consent again at once where the program offers that signal.
    if (m_app && m_app->metaObject()->indexOfSignal("privacyPreferencesChanged()") >= 0)
        QMetaObject::invokeMethod(m_app.data(), "privacyPreferencesChanged");
}

// ---- blocked senders
// ---------------------------------------------------------------------------------------

void SettingsViewModel::loadBlockedSenders()
{
    UncaughtErrors::runDetached(_readBlocked());
}

QCoro::Task<void> SettingsViewModel::_readBlocked()
{
    auto alive = m_alive;
    QPointer<VontariMailApp> app = m_app;
    if (!app)
        co_return;
    const QSet<QString> blocked = co_await app->sessionStore().readBlockedSenders();
    if (!*alive)
        co_return;
    // The set has no order, so the addresses are sorted to keep the list stable.
    QStringList sorted(blocked.begin(), blocked.end());
    std::sort(sorted.begin(), sorted.end());
    m_blocked = sorted;
    emit blockedSendersChanged();
    emit settled();
}

void SettingsViewModel::unblock(const QString &address)
{
    // An address not in the list is ignored; otherwise the list updates before the write, and the
    // whole remaining set is saved.
    if (!m_blocked.contains(address))
        return;
    m_blocked.removeAll(address);
    emit blockedSendersChanged();
    const QSet<QString> set(m_blocked.begin(), m_blocked.end());
    UncaughtErrors::runDetached(_save(
        "blocked senders", [set](SessionStore &store) { return store.saveBlockedSenders(set); },
        &SettingsViewModel::blockedSendersSaved));
}
