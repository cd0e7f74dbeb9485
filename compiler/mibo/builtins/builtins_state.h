// Per-build state of the Mibo builtins stage; the target's reset assigns a fresh one.
#pragma once

struct MiboBuiltinState {};

extern MiboBuiltinState g_BuiltinState_mibo;
