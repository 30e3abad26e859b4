/*
 * Helpers for a benchmark's child programs. start returns a Child that owns its QProcess and sends
 * its error output to a file; waitForLine reads standard output until a line with a given prefix;
 * stop ends the child and then the processes below it; reportFailure reads the tail of the error
 * file back.
 */
#include "bench_child.h"

#include "process_tree_memory.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/types.h>

qint64 BenchChild::steadyMicros()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(since).count();
}

quint16 BenchChild::refusedPort()
{
    // Port 0 lets the system pick a free port; closing the server right away leaves nothing
    // listening on it.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

BenchChild::Child BenchChild::start(const QString &program, const QStringList &arguments,
                                    const QProcessEnvironment &env, const QString &errorFile)
{
    Child child{std::make_unique<QProcess>(), errorFile};
    child.process->setProcessEnvironment(env);
    child.process->setStandardErrorFile(errorFile);
    child.process->start(program, arguments);
    return child;
}

std::optional<QByteArray> BenchChild::waitForLine(QProcess &process, const QByteArray &prefix, int timeoutMs,
                                                  QList<QPair<qint64, QByteArray>> *trace)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed();
            if (trace)
                trace->append({steadyMicros(), line});
        }
        // Checked only after the buffered lines are drained, so output a finished child wrote
        // before exiting is still searched.
        if (process.state() == QProcess::NotRunning)
            return std::nullopt;
        // At least 1 ms, so a deadline about to expire never becomes a zero-length wait.
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return std::nullopt;
}

void BenchChild::stop(Child &child)
{
    if (!child.process || child.process->state() == QProcess::NotRunning)
        return;
    // Listed before the child is terminated, while it is still their parent.
    const QList<qint64> below = ProcessTreeMemory::descendants(child.process->processId());
    child.process->terminate();
    // A 5 second grace period after the polite terminate, then a forced kill.
    if (!child.process->waitForFinished(5000)) {
        child.process->kill();
        child.process->waitForFinished(5000);
    }
    // Every descendant found earlier gets SIGKILL, whether or not it is still running.
    for (qint64 pid : below)
        ::kill(pid_t(pid), SIGKILL);
}

void BenchChild::reportFailure(const QString &what, const Child &child)
{
    std::fprintf(stderr, "%s; the last lines of its error output:\n", qPrintable(what));
    QFile file(child.errorFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Only the last 25 pieces: for 100 pieces printing starts at index 75; a trailing newline
        // makes the final piece empty.
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - 25); i < lines.size(); ++i)
            std::fprintf(stderr, "  %s\n", lines[i].constData());
    }
}
