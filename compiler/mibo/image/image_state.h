// Per-build state of the Mibo image stage; the target's reset assigns a fresh one.
#pragma once

struct MiboImageState {};

extern MiboImageState g_ImageState_mibo;
