/*
 * Runs dunst as a child process and asks it about its state by running dunstctl on the same
 * display and bus. start() writes a config into the temporary folder, launches dunst and polls
 * dunstctl until it answers. environment() gives dunst and every dunstctl run the same DISPLAY,
 * bus, HOME and XDG_CONFIG_HOME, so both sides meet. Each query method runs dunstctl once and
 * turns its output into a count, JSON objects or a success flag. stop(), which the destructor also
 * calls, ends dunst.
 */
#include "support/dunst_fixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <csignal>
#include <sys/prctl.h>

namespace {
// A timeout of 0 for every urgency keeps notifications on screen until they are closed.
// history_length bounds how many closed ones history() can return.
const char *kConfig = R"([global]
    markup = full
    format = "%s\n%b"
    idle_threshold = 0
    sticky_history = yes
    history_length = 100
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
)";
} // namespace

DunstFixture::~DunstFixture()
{
    stop();
}

QProcessEnvironment DunstFixture::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so no user configuration is read.
    // WAYLAND_DISPLAY is removed, leaving only the X display in DISPLAY.
    env.insert(QStringLiteral("HOME"), m_root.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool DunstFixture::start(const QString &display, const QString &busAddress, int timeoutMs)
{
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_display = display;
    m_busAddress = busAddress;
    const QString config = m_root.filePath(QStringLiteral("dunstrc"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(kConfig) < 0) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }
    file.close();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // The modifier runs in the child before exec: the kernel sends SIGTERM to dunst when the test
    // process dies, even if no destructor runs.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(QStringLiteral("dunst"), {QStringLiteral("-config"), config});
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("dunst did not start: ") + m_process->errorString();
        return false;
    }
    // dunstctl answers once dunst owns the name on the bus.
    QDeadlineTimer deadline(timeoutMs);
    // Each pass fails at once if dunst has exited, then asks dunstctl. Between tries it waits up
    // to 100 ms, or less if dunst prints something.
    while (!deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running) {
            m_error = QStringLiteral("dunst ended: ") + QString::fromUtf8(m_process->readAll());
            return false;
        }
        QByteArray out;
        // A failed call or any other answer means dunst is not serving yet, so the loop tries
        // again.
        if (dunstctl({QStringLiteral("is-paused")}, &out) && out.trimmed() == "false")
            return true;
        m_process->waitForReadyRead(100);
    }
    m_error = QStringLiteral("dunst did not answer: ") + QString::fromUtf8(m_process->readAll());
    return false;
}

void DunstFixture::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // SIGTERM first, then SIGKILL after 5 s, so stop() takes at most about 10 s.
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

bool DunstFixture::dunstctl(const QStringList &arguments, QByteArray *output) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("dunstctl"), arguments);
    if (!process.waitForFinished(10000))
        return false;
    // Output is filled even when dunstctl exits non-zero, so callers must check the return value
    // first.
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int DunstFixture::displayedCount() const
{
    QByteArray out;
    if (!dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}, &out))
        return -1;
    bool ok = false;
    // For example "3\n" gives 3, while empty or non-numeric output gives -1.
    const int count = out.trimmed().toInt(&ok);
    return ok ? count : -1;
}

QList<QJsonObject> DunstFixture::history() const
{
    QByteArray out;
    if (!dunstctl({QStringLiteral("history")}, &out))
        return {};
    // {"type": "aa{sv}", "data": [[{"summary": {"type": "s", "data": "..."}, ...}, ...]]}
    const QJsonArray entries =
        QJsonDocument::fromJson(out).object().value(QStringLiteral("data")).toArray().at(0).toArray();
    QList<QJsonObject> list;
    for (const QJsonValue &entry : entries) {
        QJsonObject plain;
        const QJsonObject typed = entry.toObject();
        for (auto it = typed.begin(); it != typed.end(); ++it)
            plain.insert(it.key(), it.value().toObject().value(QStringLiteral("data")));
        list << plain;
    }
    return list;
}

bool DunstFixture::invokeDefaultAction() const
{
    return dunstctl({QStringLiteral("action"), QStringLiteral("0")});
}

bool DunstFixture::closeAll() const
{
    return dunstctl({QStringLiteral("close-all")});
}
