/*
 * Defines the stages' global state in one place and resets it by assigning over the same objects,
 * so references bound to their members, such as g_AsmLines, stay valid.
 */
#include "transputer/state.h"

#include "transputer/asm/btocken.h"

namespace transputer {

Program g_Program;
FrontState g_FrontState;
BuildSwitches g_BuildSwitches;
RegistryState g_RegistryState;
AsmState g_AsmState;
OptState g_OptState;
FpuState g_FpuState;
FloatSupportState g_FloatSupportState;
ImageReport g_ImageReport;

void ResetTransputerState() {
    g_Program = Program{};
    g_FrontState = FrontState{};
    g_RegistryState = RegistryState{};
    g_AsmState = AsmState{};
    g_RuntimeCallFixups.clear();
    g_OptState = OptState{};
    g_FpuState = FpuState{};
    g_FloatSupportState = FloatSupportState{};
}

} // namespace transputer
