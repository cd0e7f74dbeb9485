#include "frame_globals.h"

#include <cstdio>

int g_CyclicUpdate = 0;
int g_DeviceWorkload = -1;
int g_DeviceMemoryValues[3] = {-1, -1, -1};
CParaDialogBar* g_ParameterBar = nullptr;

const char* WorkloadPaneText(int value, char (&buffer)[16]) {
    if (value < 0) return "";
    std::snprintf(buffer, sizeof buffer, "%3d%%", value);
    return buffer;
}

const char* MemoryPaneText(int value, char (&buffer)[16]) {
    if (value < 0) return "";
    std::snprintf(buffer, sizeof buffer, "%8d", value);
    return buffer;
}
