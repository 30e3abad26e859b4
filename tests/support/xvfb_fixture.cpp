/*
 * Starts Xvfb as a child process that reports its display number on a pipe mapped to descriptor 3,
 * with its output going to xvfb.log in a private temporary folder. start() forks and execs the
 * server, then reads the number under a deadline. stop() sends SIGTERM, waits through reapWithin()
 * and escalates to SIGKILL. useForThisProcess() saves DISPLAY and QT_QPA_PLATFORM once, and
 * restoreEnvironment() puts them back; the destructor does this after stop().
 */
#include "support/xvfb_fixture.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The descriptor Xvfb writes its display number to.
constexpr int kDisplayFd = 3;

// Waits up to `timeoutMs` for the child to end; true when it has been reaped.
bool reapWithin(pid_t pid, int timeoutMs)
{
    // A pidfd becomes readable when the process exits, so poll() can wait with a timeout, which a
    // blocking waitpid() cannot.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd entry{pidfd, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&entry, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        ::close(pidfd);
        // Zero means the timeout passed; the child is left unreaped so the caller can escalate.
        if (ready <= 0)
            return false;
    }
    // Without a pidfd (old kernels) this waits for as long as it takes.
    int status = 0;
    pid_t done = 0;
    do {
        // Reaps the exited child so it does not linger as a zombie.
        done = ::waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    return true;
}

} // namespace

XvfbFixture::~XvfbFixture()
{
    // Stopped first, so the server is gone before the environment that pointed at it is restored.
    stop();
    restoreEnvironment();
}

QString XvfbFixture::logText() const
{
    QFile log(m_root.filePath(QStringLiteral("xvfb.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(log.readAll()).trimmed();
}

bool XvfbFixture::start(int timeoutMs, const QByteArray &screen)
{
    // A second start() while a server runs keeps it and reports success.
    if (m_pid > 0)
        return true;
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder for the X server's log");
        return false;
    }
    const QByteArray logPath = QFile::encodeName(m_root.filePath(QStringLiteral("xvfb.log")));
    // O_CLOEXEC keeps these descriptors out of any other program this process starts; the child
    // gets its copies through dup2().
    const int logFd = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int pipeFds[2];
    if (logFd < 0 || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("cannot prepare the X server's log or pipe: %1").arg(qt_error_string(errno));
        if (logFd >= 0)
            ::close(logFd);
        return false;
    }

    // Everything the child needs is built before fork: after it only async-signal-safe calls follow.
    const QByteArray fdText = QByteArray::number(kDisplayFd);
    QByteArray program = "Xvfb";
    QByteArray a1 = "-displayfd", a3 = "-screen", a4 = "0", a5 = screen, a6 = "-nolisten", a7 = "tcp";
    QByteArray a2 = fdText;
    char *const argv[] = {program.data(), a1.data(), a2.data(), a3.data(), a4.data(),
                          a5.data(),      a6.data(), a7.data(), nullptr};
    // Recorded before fork so the child can tell whether its parent has already died.
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) {
        m_error = QStringLiteral("cannot fork for the X server: %1").arg(qt_error_string(errno));
        ::close(logFd);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (pid == 0) {
        // The server ends with the test process even when that crashes before stop().
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl() took effect, the signal would never come, so the child
        // quits instead.
        if (::getppid() != parent)
            ::_exit(126);
        const int nullFd = ::open("/dev/null", O_RDONLY);
        if (nullFd >= 0)
            ::dup2(nullFd, 0);
        ::dup2(logFd, 1);
        ::dup2(logFd, 2);
        // dup2() onto the same number does nothing and would leave close-on-exec set, so that case
        // clears the flag directly.
        if (pipeFds[1] == kDisplayFd)
            ::fcntl(kDisplayFd, F_SETFD, 0);
        else
            ::dup2(pipeFds[1], kDisplayFd);
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    m_pid = pid;
    ::close(logFd);
    ::close(pipeFds[1]);

    // Xvfb writes "N\n" once it accepts connections; end of file means it gave up.
    QByteArray number;
    const QDeadlineTimer deadline(timeoutMs);
    bool complete = false;
    while (!complete) {
        pollfd entry{pipeFds[0], POLLIN, 0};
        // Waits only for what is left of timeoutMs; poll() returns 0 once the deadline passes.
        const int ready = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char chunk[32];
        const ssize_t got = ::read(pipeFds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        number.append(chunk, got);
        // The number may arrive in pieces, so reading goes on until a newline.
        complete = number.contains('\n');
    }
    ::close(pipeFds[0]);

    bool numeric = false;
    // Example: "99\n" becomes display ":99".
    const int displayNumber = number.trimmed().toInt(&numeric);
    if (!complete || !numeric) {
        m_error =
            QStringLiteral("Xvfb did not report a display within %1 ms: %2").arg(timeoutMs).arg(logText());
        // Stops the child that started but never reported a display.
        stop();
        return false;
    }
    m_display = QStringLiteral(":%1").arg(displayNumber);
    return true;
}

void XvfbFixture::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    if (!reapWithin(m_pid, 5000)) {
        ::kill(m_pid, SIGKILL);
        reapWithin(m_pid, 5000);
    }
    // Cleared even when the kill could not be confirmed, so a later stop() does nothing.
    m_pid = -1;
}

void XvfbFixture::useForThisProcess()
{
    if (!m_environmentSet) {
        // Originals are saved only on the first call, so a repeat call does not overwrite them
        // with this server's values. The had flags tell an unset variable from an empty one.
        m_hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
        m_previousDisplay = qgetenv("DISPLAY");
        m_hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
        m_previousPlatform = qgetenv("QT_QPA_PLATFORM");
        m_environmentSet = true;
    }
    qputenv("DISPLAY", m_display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
}

void XvfbFixture::restoreEnvironment()
{
    if (!m_environmentSet)
        return;
    if (m_hadDisplay)
        qputenv("DISPLAY", m_previousDisplay);
    else
        qunsetenv("DISPLAY");
    if (m_hadPlatform)
        qputenv("QT_QPA_PLATFORM", m_previousPlatform);
    else
        qunsetenv("QT_QPA_PLATFORM");
    m_environmentSet = false;
}
