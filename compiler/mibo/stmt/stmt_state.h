// Per-build state of the Mibo stmt stage; the target's reset assigns a fresh one.
#pragma once

struct MiboStmtState {};

extern MiboStmtState g_StmtState_mibo;
