#pragma once

#include <QString>

// Diagnostic lines on standard output: "[vontari.<area>] <message>". There are no levels.
// Never pass secrets (passwords, tokens) to it.
void logLine(const char *area, const QString &message);
