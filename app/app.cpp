/*
 * Builds the process's long-lived services and mounts the QML root screen into the host's window.
 * AppServices creates each service after the services it takes references to: the mirror and
 * secure store come before the session store, and the session store before the API client and
 * account engine. The header declares the members in that same order, so they are destroyed in
 * reverse, with the mail sessions first. preloadRootScreen starts an asynchronous compile of
 * Main.qml, and mountRootScreen later builds it from the same URL, binds the app and keeps the
 * item sized to the window.
 */
#include "app.h"

#include "features/shell/vontari_mail_app.h"
#include "foundation/account/account_engine.h"
#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mailbox/session/mail_session_host.h"

#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

AppServices::AppServices(AppConfig config, std::unique_ptr<SecureStore> secureStore, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_secureStore(std::move(secureStore))
{
    // The lambda captures a copy of the directory rather than `this`, so the mirror's directory
    // callback never reads through AppServices.
    const QString dataDir = m_config.dataDir;
    m_mirror = std::make_unique<AccountMirror>([dataDir] { return dataDir; });
    m_sessionStore = std::make_unique<SessionStore>(*m_secureStore, *m_mirror);
    m_apiClient = std::make_unique<ApiClient>(m_config, *m_sessionStore, *m_secureStore);
    m_accountEngine = std::make_unique<AccountEngine>(*m_sessionStore);
    // The mail sessions get their own settings, built from the config: the same data directory
    // plus the extra CA file.
    MailSession::Settings mail;
    mail.dataDir = m_config.dataDir;
    mail.extraCaFile = m_config.extraCaCerts;
    m_mailSessions = std::make_unique<MailSessionHost>(*m_accountEngine, *m_secureStore, mail);
}

AppServices::~AppServices() = default;

namespace {

QUrl rootScreenUrl()
{
    return QUrl(QStringLiteral("qrc:/Vontari/features/shell/Main.qml"));
}

} // namespace

std::unique_ptr<QQmlComponent> preloadRootScreen(QQmlEngine &engine)
{
    return std::make_unique<QQmlComponent>(&engine, rootScreenUrl(), QQmlComponent::Asynchronous);
}

QQuickItem *mountRootScreen(QQmlEngine &engine, QQuickWindow &window, VontariMailApp &app)
{
    // A load still running on the loader thread (see preloadRootScreen) completes here first.
    QQmlComponent component(&engine, rootScreenUrl());
    // A component that failed to load yields no item: the caller gets null and the reason is
    // logged.
    if (!component.isReady()) {
        logLine("vontari.app", QStringLiteral("root screen could not be loaded: ") + component.errorString());
        return nullptr;
    }
    // The app is passed as an initial property, so it is already set when the root's bindings
    // first evaluate.
    QObject *object =
        component.createWithInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&app)}});
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        logLine("vontari.app",
                QStringLiteral("root screen could not be created: ") + component.errorString());
        // A created object that is not an item is deleted here, because nothing else owns it.
        delete object;
        return nullptr;
    }
    // The QObject parent makes the window delete the item along with itself; the parent item
    // places the item in the scene.
    item->setParent(&window);
    item->setParentItem(window.contentItem());
    // The fit lambda runs on every width or height change of the content item. Using the item as
    // the connection context drops both connections when the item is destroyed.
    const auto fit = [item, &window] { item->setSize(window.contentItem()->size()); };
    QObject::connect(window.contentItem(), &QQuickItem::widthChanged, item, fit);
    QObject::connect(window.contentItem(), &QQuickItem::heightChanged, item, fit);
    // The item is sized once now, because the signals only report later changes.
    fit();
    return item;
}

QString systemLanguageCode()
{
    // The user's display language (the first of the system's UI languages), not the regional formats.
    const QLocale display(QLocale::system().uiLanguages().value(0));
    // Only Albanian maps to "sq"; every other first UI language answers "en".
    return display.language() == QLocale::Albanian ? QStringLiteral("sq") : QStringLiteral("en");
}
