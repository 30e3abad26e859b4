/*
 * Formats each line as "[area] message", writes it as UTF-8 to standard output and flushes at
 * once.
 */
#include "foundation/log.h"

#include <cstdio>

void logLine(const char *area, const QString &message)
{
    const QByteArray text = QStringLiteral("[%1] %2\n").arg(QLatin1String(area), message).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}
