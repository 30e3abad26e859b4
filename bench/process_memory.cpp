/*
 * Reads one field of this process's /proc status file per call, opening the file afresh each time.
 */
#include "process_memory.h"

#include <QFile>

namespace {

qint64 statusField(const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // For "VmRSS:   12345 kB" the text after the colon is trimmed and its first word parsed,
        // giving 12345.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

qint64 ProcessMemory::residentKb()
{
    return statusField("VmRSS");
}

qint64 ProcessMemory::peakKb()
{
    return statusField("VmHWM");
}
