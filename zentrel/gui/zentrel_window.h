// Zentrel's part of the shared window: its parameter pane, the four-process
// processes window on the co-processor's command channel, and what the
// cyclic-update toggle switches. Installed before the main frame is made.
#pragma once

#include <functional>

void InstallZentrelWindow();

// The co-processor's process calls of the processes window; tests put fakes here.
struct MiboProcessCalls {
    std::function<bool(int process)> start, stop;
    std::function<bool(int process, int delay)> setDelay;
};
MiboProcessCalls& ZentrelProcessCalls();

// The co-processor runs processes 1 to 4.
inline bool IsMiboProcess(int process) {
    return process >= 1 && process <= 4;
}
