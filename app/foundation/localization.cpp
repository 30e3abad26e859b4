/*
 * Holds the current language as one process-wide flag; any code other than "sq" selects English,
 * and tr() picks the matching text.
 */
#include "foundation/localization.h"

namespace {
bool g_albanian = false;
}

void AppText::use(const QString &code)
{
    g_albanian = code == QLatin1String("sq");
}

QString AppText::current()
{
    return g_albanian ? QStringLiteral("sq") : QStringLiteral("en");
}

bool AppText::isAlbanian()
{
    return g_albanian;
}

QString AppText::tr(const QString &english, const QString &albanian)
{
    return g_albanian ? albanian : english;
}
