/*
 * Takes snapshots of a process tree's CPU ticks and compares them. read() lists the root and its
 * descendants through ProcessTreeMemory and parses each one's stat file, and between() turns two
 * snapshots into seconds. A process that exits before its stat file is read is simply absent from
 * that snapshot.
 */
#include "process_tree_cpu.h"

#include "process_tree_memory.h"

#include <QFile>

#include <optional>

#include <unistd.h>

namespace {

// utime and stime are fields 14 and 15 of /proc/<pid>/stat; the command name (field 2) is in parentheses and
// may itself hold spaces or parentheses, so the fields after it are counted from its last ')'.
std::optional<ProcessTreeCpu::Process> readProcess(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    // close + 2 skips the parenthesis and the space after it, so utime and stime, fields 14 and
    // 15, are rest[11] and rest[12].
    const QList<QByteArray> rest = stat.mid(close + 2).split(' '); // rest[0] is field 3
    if (rest.size() < 13)
        return std::nullopt;
    ProcessTreeCpu::Process process;
    process.name = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    process.ticks = rest[11].toLongLong() + rest[12].toLongLong();
    return process;
}

} // namespace

ProcessTreeCpu::Reading ProcessTreeCpu::read(qint64 rootPid)
{
    Reading reading;
    QList<qint64> pids = ProcessTreeMemory::descendants(rootPid);
    // The root is listed first, and a pid whose stat file cannot be read or parsed is left out.
    pids.prepend(rootPid);
    for (qint64 pid : pids) {
        if (const std::optional<Process> process = readProcess(pid))
            reading.insert(pid, *process);
    }
    return reading;
}

ProcessTreeCpu::Usage ProcessTreeCpu::between(const Reading &before, const Reading &after)
{
    // Ticks become seconds through the clock tick rate: 250 ticks at 100 per second give 2.5 s.
    const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
    Usage usage;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const qint64 earlier = before.contains(it.key()) ? before.value(it.key()).ticks : 0;
        const double seconds = double(it->ticks - earlier) * tick;
        usage.seconds += seconds;
        usage.secondsByName[it->name] += seconds;
        // processes counts every entry of the later reading, whether or not it was in the earlier
        // one.
        ++usage.processes;
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            ++usage.ended;
    }
    return usage;
}
