/*
 * Launches tools/demo-provider/run as a child process and reads KEY=VALUE lines from its standard
 * output until it prints READY; the header's accessors read those values. The provider's stderr
 * goes to a file in a fresh temporary directory, and its tail is attached to the error when
 * start-up fails. control() sends one blocking HTTPS request with the application key and the
 * provider's CA, and the settings and fault helpers are thin wrappers around it. control() refuses
 * to run unless start() has succeeded and the process is still running.
 */
#include "support/demo_provider_fixture.h"

#include "support/test_env.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

DemoProviderFixture::~DemoProviderFixture()
{
    stop();
}

bool DemoProviderFixture::start(int messages, const QStringList &extraArguments, int readyTimeoutMs)
{
    // Stops any earlier run and clears its values and error, so a restart never mixes the old
    // provider's credentials with the new ones.
    stop();
    m_values.clear();
    m_error.clear();
    // A new log directory per start, so the stderr file holds only this run's output.
    m_logDir = std::make_unique<QTemporaryDir>();
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(TestEnv::sourceDir() + QStringLiteral("/tools/demo-provider/run"));
    // Credentials never travel on the command line: the provider generates them and prints them.
    QStringList arguments{QStringLiteral("--exit-with-parent"), QStringLiteral("--messages"),
                          QString::number(messages)};
    arguments += extraArguments;
    m_process->setArguments(arguments);
    // Standard output stays a pipe for readUntilReady, while stderr goes to a file so it cannot
    // fill a pipe nobody reads.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(m_logDir->filePath(QStringLiteral("provider.stderr")));
    m_process->start();
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("the demo provider could not be started: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    if (!readUntilReady(readyTimeoutMs)) {
        const QString log = stderrText();
        stop();
        // Keeps readUntilReady's reason and appends up to the last 8000 bytes of stderr.
        m_error += QStringLiteral("\n--- provider stderr ---\n") + log;
        return false;
    }
    return true;
}

// Drains every complete line before checking whether the process has exited, so a READY printed
// just before exit still counts. A line is stored only when '=' comes after at least one character
// and is split at the first '=', so "A=b=c" gives key "A" and value "b=c". A repeated key keeps
// the later value.
bool DemoProviderFixture::readUntilReady(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (m_process->canReadLine()) {
            const QString line = QString::fromUtf8(m_process->readLine()).trimmed();
            if (line == QLatin1String("READY"))
                return true;
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                m_values.insert(line.left(equals), line.mid(equals + 1));
        }
        if (m_process->state() != QProcess::Running) {
            m_error = QStringLiteral("the demo provider exited with code %1 before READY")
                          .arg(m_process->exitCode());
            return false;
        }
        if (deadline.hasExpired()) {
            // Integer division, so 120000 ms reads as "120 s" and anything under 1000 ms as "0 s".
            m_error =
                QStringLiteral("the demo provider did not print READY within %1 s").arg(timeoutMs / 1000);
            return false;
        }
        // Waits at most one second per round so that the exit and deadline checks run at least
        // once a second.
        m_process->waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
}

void DemoProviderFixture::stop()
{
    if (!m_process)
        return;
    // Gives the provider 30 s to shut down after SIGTERM, then kills it and waits up to 5 s more.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(30000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

bool DemoProviderFixture::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString DemoProviderFixture::stderrText() const
{
    if (!m_logDir)
        return {};
    QFile file(m_logDir->filePath(QStringLiteral("provider.stderr")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Keeps only the last 8000 bytes; the cut may fall inside a multi-byte UTF-8 character.
    return QString::fromUtf8(file.readAll().right(8000));
}

QHash<QString, QString> DemoProviderFixture::clientEnvironment() const
{
    QHash<QString, QString> environment;
    // Keys the provider did not print are included with an empty value.
    for (const char *key : {"VONTARI_API_BASE_URL", "VONTARI_APP_KEY", "VONTARI_EXTRA_CA_CERTS"})
        environment.insert(QString::fromLatin1(key), value(QString::fromLatin1(key)));
    return environment;
}

QList<QSslCertificate> DemoProviderFixture::caCertificates() const
{
    return QSslCertificate::fromPath(caFile(), QSsl::Pem);
}

QSslConfiguration DemoProviderFixture::sslConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(caCertificates());
    return configuration;
}

bool DemoProviderFixture::mergeSettings(const QJsonObject &patch)
{
    return control("POST", QStringLiteral("/demo/settings"), patch);
}

bool DemoProviderFixture::resetSettings()
{
    return control("DELETE", QStringLiteral("/demo/settings"));
}

bool DemoProviderFixture::addFault(const QJsonObject &fault)
{
    return control("POST", QStringLiteral("/demo/fault"), fault);
}

bool DemoProviderFixture::clearFaults()
{
    return control("DELETE", QStringLiteral("/demo/fault"));
}

bool DemoProviderFixture::control(const QByteArray &method, const QString &path, const QJsonObject &body,
                                  QJsonObject *answer)
{
    if (!isRunning()) {
        m_error = QStringLiteral("the demo provider is not running");
        return false;
    }
    // A fresh manager per call. The path is split at the first "?", so "/demo/signature?email=x"
    // gives the path "/demo/signature" and the query "email=x".
    QNetworkAccessManager manager;
    QUrl url = apiBaseUrl();
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    url.setPath(query < 0 ? path : path.left(query));
    if (query >= 0)
        url.setQuery(path.mid(query + 1));
    QNetworkRequest request(url);
    request.setSslConfiguration(sslConfiguration());
    request.setRawHeader("X-App-Key", appKey().toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(30000);
    // Only POST sends the body; for GET and DELETE any body passed in is dropped.
    const QByteArray payload =
        method == "POST" ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray();
    QNetworkReply *reply = manager.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Blocks in a local event loop until the reply finishes or the 30 s transfer timeout ends it.
    if (!reply->isFinished())
        loop.exec();
    const QByteArray data = reply->readAll();
    // QNetworkReply reports an HTTP error status as an error, so a 4xx or 5xx answer also returns
    // false.
    const bool ok = reply->error() == QNetworkReply::NoError;
    if (!ok)
        m_error = QStringLiteral("%1 %2 failed: %3 %4")
                      .arg(QString::fromLatin1(method), path, reply->errorString(), QString::fromUtf8(data));
    if (answer)
        *answer = QJsonDocument::fromJson(data).object();
    delete reply;
    return ok;
}
