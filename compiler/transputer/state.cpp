#include "state.h"

#include "opt/optimizer.h"

namespace transputer {

void ResetTransputerState() {
    ResetFrontState(); // holds g_AsmLines, emptied first
    ResetAsmState();
    ResetOptState();
}

} // namespace transputer
