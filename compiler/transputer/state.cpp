#include "state.h"

#include "front/registry.h"
#include "opt/optimizer.h"

namespace transputer {

void ResetTransputerState() {
    ResetFrontState(); // holds g_AsmLines, emptied first
    ResetRegistryState();
    ResetAsmState();
    ResetOptState();
}

} // namespace transputer
