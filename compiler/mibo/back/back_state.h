// Per-build state of the Mibo back stage (final pass and jump optimiser): none
// beyond the lines they are handed.
#pragma once
