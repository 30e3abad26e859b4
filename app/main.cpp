#include "main.h"

#include "app.h"
#include "app_entry.h"
#include "features/icons/material_icons.h"
#include "features/shell/system_theme_watcher.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/account/account_engine.h"
#include "foundation/admin/startup_settings.h"
#include "foundation/desktop/desktop_bridge.h"
#include "foundation/log.h"
#include "foundation/platform_secure_store.h"
#include "foundation/telemetry/app_telemetry.h"
#include "foundation/uncaught_errors.h"

#include <QCoroTask>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

bool startsMinimized(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--minimized"));
}

namespace {

// Window set-up: minimum size and title, then shown maximised and focused unless started minimised.
void prepareWindow(QQuickWindow &window, bool minimized)
{
    window.setMinimumSize(QSize(1100, 700));
    window.setTitle(QStringLiteral("Vontari Mail"));
    if (!minimized) {
        window.showMaximized();
        window.requestActivate();
    }
}

// Certificate authorities trusted in addition to the system's (VONTARI_EXTRA_CA_CERTS), for every HTTPS
// request of the process, the screens' network images included.
void trustExtraCertificates(const QString &pemFile)
{
    if (pemFile.isEmpty())
        return;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(pemFile, QSsl::Pem);
    if (extra.isEmpty()) {
        logLine("vontari.app", QStringLiteral("no certificate could be read from ") + pemFile);
        return;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(extra);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

// Telemetry: the kept queue, the start event, the error reporter and the 300-second heartbeat. It starts
// without holding up the root screen; until the provider's settings are known it follows the kept ones.
AppTelemetry *startTelemetry(AppServices &services, const RemoteAppSettings &settings)
{
    auto *telemetry = new AppTelemetry(services.config(), services.sessionStore(), &services);
    telemetry->setRemoteAllowed(settings.analyticsEnabled);
    telemetry->start();
    return telemetry;
}

// QML errors reach the console in the engine's own form; errors escaping detached work go through
// UncaughtErrors (see runDetached).
void installErrorHandlers(QQmlEngine &engine)
{
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            UncaughtErrors::handleFrameworkError(warning.toString());
    });
}

QCoro::Task<void> startApplication(AppEntryContext context)
{
    QQmlEngine &engine = *context.engine;
    QQuickWindow &window = *context.window;
    prepareWindow(window, startsMinimized(context.arguments));

    // The screens' icon font, registered once before any screen is built.
    MaterialIcons::family();

    // The screens compile on the QML loader thread while the services start and the settings arrive.
    const std::unique_ptr<QQmlComponent> rootScreen = preloadRootScreen(engine);

    const AppConfig config = AppConfig::fromEnvironment();
    trustExtraCertificates(config.extraCaCerts);
    auto *services = new AppServices(config, makePlatformSecureStore(), &engine);
    installErrorHandlers(engine);

    auto accountsReady = services->accountEngine().initialize();
    // Settings kept from an earlier run let the root screen mount without asking the network (the root
    // fetches fresh ones right after); on a first start this waits for the settings request.
    const RemoteAppSettings settings = co_await startupAppSettings(services->apiClient());
    window.setTitle(settings.appTitle);
    AppTelemetry *telemetry = startTelemetry(*services, settings);
    try {
        co_await std::move(accountsReady);
    } catch (const std::exception &error) {
        // The sessions are loaded even when storing the active address failed; the root reloads later.
        logLine("vontari.app",
                QStringLiteral("account initialisation failed: ") + QString::fromUtf8(error.what()));
    }

    auto *app = new VontariMailApp(services->sessionStore(), services->apiClient(), services->accountEngine(),
                                   systemLanguageCode(), services);
    app->setMailSessions(&services->mailSessions());
    app->setSystemDark(SystemThemeWatcher::systemPrefersDark());
    new SystemThemeWatcher(*app, app);
    QObject::connect(app, &VontariMailApp::openUrlRequested, app,
                     [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); });
    // The window title follows the provider's title as settings refresh.
    QObject::connect(app, &VontariMailApp::changed, &window,
                     [app, &window] { window.setTitle(app->appTitle()); });
    // The provider can turn usage reports off for everyone; the user's own switch is read before each
    // upload, and at once when the settings screen says it changed.
    QObject::connect(app, &VontariMailApp::changed, telemetry,
                     [app, telemetry] { telemetry->setRemoteAllowed(app->settings().analyticsEnabled); });
    QObject::connect(app, &VontariMailApp::privacyPreferencesChanged, telemetry,
                     &AppTelemetry::privacyChanged);
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, app,
                     &VontariMailApp::didChangeAppLifecycleState);
    if (!mountRootScreen(engine, window, *app))
        co_return;
    app->start();
}

} // namespace

extern "C" Q_DECL_EXPORT int vontari_app_main(const AppEntryContext *context)
{
    if (!context || !context->engine || !context->window)
        return 1;
    QQuickStyle::setStyle(QStringLiteral("Material"));
    context->engine->addImportPath(QStringLiteral("qrc:/"));
    DesktopBridge::attach(context->channel);
    UncaughtErrors::runDetached(startApplication(*context));
    return 0;
}
