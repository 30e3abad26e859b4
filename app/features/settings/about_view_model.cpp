#include "features/settings/about_view_model.h"

#include "foundation/api_client.h"
#include "foundation/app_version.h"
#include "foundation/desktop/desktop_opener.h"
#include "foundation/device_description.h"
#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/error_text.h"

#include <QDate>

namespace {

constexpr int kMaxReportLength = 2000;

} // namespace

// The default opener builds a fresh DesktopOpener inside the coroutine frame for each call, so
// nothing outside the frame has to outlive the await; setOpener can swap this lambda for another.
AboutViewModel::AboutViewModel(QObject *parent)
    : QObject(parent), m_opener([](QUrl url) -> QCoro::Task<bool> {
          // The opener lives in this frame while it runs.
          const DesktopOpener opener;
          const bool opened = co_await opener.open(std::move(url));
          co_return opened;
      })
{}

AboutViewModel::~AboutViewModel()
{
    *m_alive = false;
}

void AboutViewModel::setApp(VontariMailApp *app)
{
    if (m_app == app)
        return;
    // Drops every connection from the old app to this object, so its changed signal no longer
    // reaches this screen.
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (m_app)
        connect(m_app, &VontariMailApp::changed, this, &AboutViewModel::changed);
    emit appChanged();
    emit changed();
}

void AboutViewModel::setAlbanian(bool albanian)
{
    if (m_albanian == albanian)
        return;
    m_albanian = albanian;
    emit changed();
}

QString AboutViewModel::appTitle() const
{
    return m_app ? m_app->appTitle() : QStringLiteral("Vontari Mail");
}

QString AboutViewModel::version() const
{
    return displayedVersion(runningAppVersion());
}

QString AboutViewModel::device() const
{
    return deviceDescription();
}

// Splits only at the first '+': "2.3+rc1" gives "2.3 (rc1)" and "1+2+3" gives "1 (2+3)".
QString AboutViewModel::displayedVersion(const QString &build)
{
    const qsizetype plus = build.indexOf(QLatin1Char('+'));
    if (plus < 0)
        return build;
    return build.left(plus) + QStringLiteral(" (") + build.mid(plus + 1) + QLatin1Char(')');
}

QVariantList AboutViewModel::links() const
{
    if (!m_app)
        return {};
    const RemoteAppSettings &settings = m_app->settings();
    ApiClient *api = m_app->apiClient();
    // Without an API client the configuration is read from the environment, so the four links are
    // still built.
    const AppConfig config = api ? api->config() : AppConfig::fromEnvironment();
    auto link = [](const char *name, const QString &label, const QString &url) {
        return QVariantMap{{QStringLiteral("name"), QLatin1String(name)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("url"), url}};
    };
    return {link("website", settings.websiteLabel, settings.aboutWebsiteUrl(config)),
            link("privacy",
                 AppText::tr(QStringLiteral("Privacy Policy"), QStringLiteral("Politika e privatësisë")),
                 settings.aboutPrivacyUrl(config)),
            link("terms",
                 AppText::tr(QStringLiteral("Terms of Service"), QStringLiteral("Kushtet e përdorimit")),
                 settings.aboutTermsUrl(config)),
            link("contact", AppText::tr(QStringLiteral("Contact"), QStringLiteral("Kontakt")),
                 settings.aboutContactUrl(config))};
}

QString AboutViewModel::copyright() const
{
    const QString name = m_app ? m_app->settings().copyrightName : QStringLiteral("Vontari");
    // The year comes from the clock on every read, not once at start-up.
    return QStringLiteral("© ") + QString::number(QDate::currentDate().year()) + QLatin1Char(' ') + name;
}

QStringList AboutViewModel::components() const
{
    return {QStringLiteral("Qt — LGPL-3.0"),           QStringLiteral("QCoro — MIT"),
            QStringLiteral("libetpan — BSD-3-Clause"), QStringLiteral("GMime — LGPL-2.1"),
            QStringLiteral("SQLite — Public Domain"),  QStringLiteral("QtKeychain — BSD-3-Clause"),
            QStringLiteral("gumbo — Apache-2.0"),      QStringLiteral("JSON for Modern C++ — MIT")};
}

// ---- links
// -------------------------------------------------------------------------------------------------

void AboutViewModel::openLink(const QString &url)
{
    UncaughtErrors::runDetached(_open(url));
}

QCoro::Task<void> AboutViewModel::_open(QString url)
{
    auto alive = m_alive;
    // Strict parsing plus a required scheme and host means an address like "mailto:a@b", which has
    // no host, is never handed to the opener and ends in the snack bar.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const bool usable = parsed.isValid() && !parsed.scheme().isEmpty() && !parsed.host().isEmpty();
    bool opened = false;
    if (usable) {
        // A local copy keeps the callable alive even if setOpener replaces m_opener while the
        // await is pending.
        const Opener opener = m_opener;
        opened = co_await opener(parsed);
    }
    if (!*alive)
        co_return;
    // The snack shows the address as it was passed in, before trimming.
    if (!opened)
        emit snack(url);
    emit settled();
}

// ---- problem report
// ----------------------------------------------------------------------------------------

void AboutViewModel::reportProblem(const QString &text)
{
    // Text is cut to 2000 characters rather than refused; only blank text, or a report already in
    // flight, is dropped.
    const QString trimmed = text.trimmed().left(kMaxReportLength);
    if (trimmed.isEmpty() || m_sending)
        return;
    UncaughtErrors::runDetached(_report(trimmed));
}

QCoro::Task<void> AboutViewModel::_report(QString text)
{
    auto alive = m_alive;
    QPointer<VontariMailApp> app = m_app;
    ApiClient *api = app ? app->apiClient() : nullptr;
    // Set before the first await, so a second Send during the request is ignored by reportProblem.
    m_sending = true;
    emit changed();
    // Stays empty when there is no API client or the request throws, and both cases lead to the
    // failure message below.
    std::optional<QString> reference;
    if (api) {
        try {
            const QString device = deviceDescription();
            reference = co_await api->reportProblem(device, text);
        } catch (...) {
            logLine("vontari.settings", QStringLiteral("the problem report was not sent: ") +
                                            errorLogTextOf(std::current_exception()));
        }
    }
    if (!*alive)
        co_return;
    m_sending = false;
    emit changed();
    if (reference) {
        QString message = AppText::tr(QStringLiteral("Thank you! The report was sent"),
                                      QStringLiteral("Faleminderit! Raporti u dërgua"));
        // An empty reference gives "… was sent." while a reference such as "R-7" gives "… was sent
        // (R-7).".
        if (!reference->isEmpty())
            message += QStringLiteral(" (") + *reference + QLatin1Char(')');
        emit snack(message + QLatin1Char('.'));
    } else {
        emit snack(AppText::tr(QStringLiteral("The report could not be sent. Check the internet connection."),
                               QStringLiteral("Raporti nuk u dërgua. Kontrollo lidhjen me internetin.")));
    }
    emit settled();
}
