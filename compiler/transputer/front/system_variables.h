// The run-time's own variables at fixed word offsets of the global block,
// entered into g_VariableMap and g_GlobalAddressMap before the program's
// declarations.
#pragma once

#include <cstdint>

namespace transputer {

// T4 and T8 (processor codes 400 and 800), processes 1 to 10.
void DefineSystemVariables(uint8_t process);
// T5 (450), processes 1 to 10.
void DefineSystemVariablesT5(uint8_t process);
// T2 (200), processes 1 to 4; PAR_n and the PAR array are LONG halves.
void DefineSystemVariablesT2(uint8_t process);

} // namespace transputer
