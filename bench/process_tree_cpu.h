#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

// Processor time of a process and of every process below it, from /proc/<pid>/stat: user plus system time
// of all of a process's threads.
namespace ProcessTreeCpu {

struct Process {
    QString name; // the command name from /proc/<pid>/stat
    qint64 ticks = 0;
};

using Reading = QHash<qint64, Process>; // by process id

// The processes of the tree now, each with the clock ticks it has used since it started.
Reading read(qint64 rootPid);

// Seconds used between two readings: a process in both counts its difference, one that started in between
// counts all it used; one that ended in between is lost (counted in `ended`).
struct Usage {
    double seconds = 0;
    QHash<QString, double> secondsByName;
    int processes = 0;
    int ended = 0;
};
Usage between(const Reading &before, const Reading &after);

} // namespace ProcessTreeCpu
