// Per-build state of the Mibo lib stage; the target's reset assigns a fresh one.
#pragma once

struct MiboLibState {};

extern MiboLibState g_LibState_mibo;
