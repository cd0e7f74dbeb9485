// Per-build globals of this stage.
#pragma once

// Empties every global of this stage.
void ResetFrontState_adsp();
