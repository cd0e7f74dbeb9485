// Channel table of a modular system, read from the device: a scan process
// reports which module sits in which of the 16 slots.
#pragma once

#include "configuration.h"

#include <cstdint>
#include <string>

namespace fenrik {

struct ModInfo {
    std::string Name, Kind, Description, Revision;
    int32_t Channels = 0;
};

void GetModInfo(int32_t moduleClass, int32_t moduleType, ModInfo& info);
// Empty when the scan did not complete.
void GetConfig(TChannelArray& channels);

} // namespace fenrik
