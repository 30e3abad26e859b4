#include "foundation/desktop/desktop_opener.h"

#include "foundation/log.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

DesktopOpener::DesktopOpener(QString launcher, std::chrono::milliseconds grace)
    : m_launcher(std::move(launcher)), m_grace(grace)
{}

QString DesktopOpener::defaultLauncher()
{
#if defined(Q_OS_LINUX)
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
#else
    return {};
#endif
}

QCoro::Task<bool> DesktopOpener::open(QUrl url) const
{
    if (!url.isValid())
        co_return false;
    if (m_launcher.isEmpty())
        co_return QDesktopServices::openUrl(url);

    // The process outlives this step when the launcher waits on the application it started.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // A local file goes as its absolute path, a link in its encoded form: neither can start with "-".
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    process->start(m_launcher, {target});
    // Starting is a fork and an exec: known at once.
    if (!process->waitForStarted(2000)) {
        logLine("vontari.desktop", QStringLiteral("the launcher did not start: ") + process->errorString());
        process->deleteLater();
        co_return false;
    }
    const auto finished = co_await qCoro(process, &QProcess::finished, m_grace);
    if (!finished) {
        // Still running: it waits on the application it started, and goes once that has ended.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    process->deleteLater();
    const auto [exitCode, exitStatus] = *finished;
    const bool opened = exitStatus == QProcess::NormalExit && exitCode == 0;
    if (!opened)
        logLine("vontari.desktop",
                QStringLiteral("no application opened the %1 (launcher exit code %2)")
                    .arg(url.isLocalFile() ? QStringLiteral("file") : url.scheme().toLower())
                    .arg(exitCode));
    co_return opened;
}
