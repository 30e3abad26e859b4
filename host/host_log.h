#pragma once

#include <QString>

// Diagnostic lines of the host on standard output: "[vontari.<area>] <message>". Never pass secrets.
void hostLog(const char *area, const QString &message);
