#pragma once

#include <QString>

#include <cstdio>

// One line of the combined benchmark table; scripts/bench collects every "TABLE|" line of every benchmark
// and prints them together. Columns: measure, this program, reference, ratio, target.
inline void printTableRow(const QString &measure, const QString &ours,
                          const QString &reference = QStringLiteral("-"),
                          const QString &ratio = QStringLiteral("-"),
                          const QString &target = QStringLiteral("-"))
{
    std::printf("TABLE|%s|%s|%s|%s|%s\n", qPrintable(measure), qPrintable(ours), qPrintable(reference),
                qPrintable(ratio), qPrintable(target));
    std::fflush(stdout);
}

inline QString fixed(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}
