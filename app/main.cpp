#include "app_entry.h"

extern "C" Q_DECL_EXPORT int vontari_app_main(const AppEntryContext *context)
{
    return context ? 0 : 1;
}
