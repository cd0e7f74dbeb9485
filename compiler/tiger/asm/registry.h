// The mnemonic registry: one prototype encoder per pattern, built from the
// encoder families' tables.
#pragma once

#include "tiger/asm/asm_state.h"
#include "tiger/asm/flow_encoders.h"

#include <vector>

// Every family's rows in registry order.
std::vector<const EncoderRow_tiger*> AllEncoderRows_tiger();
// Fills g_AsmState_tiger.StatementMap; the processor code is not used.
void RegisterMnemonics_tiger(int processorCode);
