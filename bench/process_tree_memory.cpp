/*
 * Finds a process's descendants by scanning /proc once to build a parent-to-children map, then
 * walking that map from the root. measure() sums each process's VmRSS from its status file and Pss
 * from its smaps_rollup file. Unreadable files count as 0 kB, so the sums cover only what could be
 * read.
 */
#include "process_tree_memory.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace {

qint64 fieldKb(const QString &file, const QByteArray &name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The colon in the prefix keeps a name such as Pss from matching longer names like
        // Pss_Anon in smaps_rollup.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The parent id from /proc/<pid>/stat: the field after the command name, which may itself hold spaces.
qint64 parentOf(const QString &pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
    // rest[0] is the state, field 3, and rest[1] is the parent id. Processes whose stat file
    // cannot be read are filed under -1.
    return rest.size() > 1 ? rest[1].toLongLong() : -1;
}

} // namespace

QList<qint64> ProcessTreeMemory::descendants(qint64 rootPid)
{
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number)
            children[parentOf(entry)].append(pid);
    }
    QList<qint64> found;
    QList<qint64> pending{rootPid};
    while (!pending.isEmpty()) {
        // takeLast makes the walk depth-first. Each pid is filed under only one parent, so each
        // descendant is found once.
        const qint64 pid = pending.takeLast();
        for (qint64 child : children.value(pid)) {
            found.append(child);
            pending.append(child);
        }
    }
    return found;
}

ProcessTreeMemory::Figures ProcessTreeMemory::measure(qint64 rootPid)
{
    const auto rss = [](qint64 pid) { return fieldKb(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS"); };
    const auto pss = [](qint64 pid) {
        return fieldKb(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss");
    };
    Figures figures;
    figures.rootRssKb = rss(rootPid);
    figures.rootPssKb = pss(rootPid);
    figures.treeRssKb = figures.rootRssKb;
    figures.treePssKb = figures.rootPssKb;
    // The root counts as one process even when its files could not be read.
    figures.processes = 1;
    for (qint64 pid : descendants(rootPid)) {
        figures.treeRssKb += rss(pid);
        figures.treePssKb += pss(pid);
        ++figures.processes;
    }
    return figures;
}
