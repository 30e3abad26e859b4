#pragma once

#include <QList>
#include <QtGlobal>

// Memory of another process and of every process below it (found through the parent ids in /proc), in kB.
// Summed VmRSS counts pages shared between the processes once per process; summed Pss shares them out.
namespace ProcessTreeMemory {

struct Figures {
    qint64 rootRssKb = 0;
    qint64 rootPssKb = 0;
    qint64 treeRssKb = 0;
    qint64 treePssKb = 0;
    int processes = 0;
};

Figures measure(qint64 rootPid);
QList<qint64> descendants(qint64 rootPid);

} // namespace ProcessTreeMemory
