// Per-build state of the Mibo asm stage; the target's reset assigns a fresh one.
#pragma once

struct MiboAsmState {};

extern MiboAsmState g_AsmState_mibo;
