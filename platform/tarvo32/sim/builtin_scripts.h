// Device-side processes the simulator knows by file name without a
// registration: the module scan "vedra_scan.*".
#pragma once

#include "simulator.h"

#include <optional>
#include <string>

namespace tarvo32sim {

// The built-in script for a process file name, if there is one.
std::optional<ScriptSlot> BuiltInScript(const std::string& fileName);
// Back to the default module set and timing of every device.
void ResetBuiltInScripts();

} // namespace tarvo32sim
