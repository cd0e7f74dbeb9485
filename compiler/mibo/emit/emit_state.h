// Per-build state of the Mibo emit stage; the target's reset assigns a fresh one.
#pragma once

struct MiboEmitState {};

extern MiboEmitState g_EmitState_mibo;
