#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Child programs of the client benchmarks: started with an environment and their error output in a file,
// read line by line, ended together with whatever they started.
namespace BenchChild {

struct Child {
    std::unique_ptr<QProcess> process;
    QString errorFile;
};

// Microseconds on the steady clock.
qint64 steadyMicros();

// A loopback port with nothing listening on it: connections to it are refused at once (0 on failure).
quint16 refusedPort();

Child start(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
            const QString &errorFile);

// The rest of the first line of the child's standard output that starts with `prefix`. Every line read
// before it goes to `trace` with its arrival time (steady clock, µs) when given.
std::optional<QByteArray> waitForLine(QProcess &process, const QByteArray &prefix, int timeoutMs,
                                      QList<QPair<qint64, QByteArray>> *trace = nullptr);

// Ends the child, then whatever it started that outlived it (web engine helpers, a wrapper's traced
// program).
void stop(Child &child);

// Prints `what` and the last lines of the child's error output to standard error.
void reportFailure(const QString &what, const Child &child);

} // namespace BenchChild
