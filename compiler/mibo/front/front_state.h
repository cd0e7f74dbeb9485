// Per-build state of the Mibo front stage; the target's reset assigns a fresh one.
#pragma once

struct MiboFrontState {};

extern MiboFrontState g_FrontState_mibo;
