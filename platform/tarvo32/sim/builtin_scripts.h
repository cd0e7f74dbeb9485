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

// The file name without folder and extension is upperBase (any letter case).
bool ProcessFileIs(const std::string& fileName, const char* upperBase);

// The data logger's sample measurement process "fenrik_measure.*".
std::optional<ScriptSlot> MeasureRingScript(const std::string& fileName);
// The Mibo communication process "ZentrelDrv.*" / "ZentrelSorelXLDrv.*".
std::optional<ScriptSlot> MiboCommScript(const std::string& fileName);
// The host's calls on value numbers that the communication process watches.
void MiboCommOnHostWrite(Device& d, int32_t valueNumber, int32_t value);
void MiboCommOnHostRead(Device& d, int32_t valueNumber);
void ResetMiboComm();
// Forgets the ring settings and ends the wall-clock mode.
void ResetMeasureRing();
// In wall-clock mode: moves the clock by the real time since the last call.
void AdvanceWallClock();

} // namespace tarvo32sim
