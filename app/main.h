#pragma once

#include <QStringList>

// The application module's start-up: the exact-element test of the start-minimised flag.
bool startsMinimized(const QStringList &arguments);
