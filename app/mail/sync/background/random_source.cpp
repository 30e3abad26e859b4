/*
 * Supplies the production RandomSource, backed by Qt's shared global generator.
 */
#include "mail/sync/background/random_source.h"

#include <QRandomGenerator>

RandomSource systemRandomSource()
{
    return [] { return QRandomGenerator::global()->generateDouble(); };
}
