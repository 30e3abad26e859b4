#pragma once

// GMime (through GLib/GIO) uses "signals" as an identifier, which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")
