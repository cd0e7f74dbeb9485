// Per-build state of the Mibo expr stage; the target's reset assigns a fresh one.
#pragma once

struct MiboExprState {};

extern MiboExprState g_ExprState_mibo;
