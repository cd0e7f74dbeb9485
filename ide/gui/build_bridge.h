// One build of the window: what the window hands to the headless build
// commands and what comes back. Filled on the window's thread, run on the
// build thread (RunGuiBuild touches no widget), read again on the window's
// thread when the build has ended.
#pragma once

#include "build_commands.h"

#include <string>
#include <vector>

struct GuiBuildJob {
    BuildKind kind = BuildKind::Compile;
    SourceDocument doc;     // a copy of the document as it is now
    std::string outputName; // /A name (batch only; empty in the window)
    BuildInputs inputs;     // the settings when the build was asked for
    BuildCommandResult result;
    std::vector<std::string> boxes; // message boxes the command asked for, shown afterwards
};

void RunGuiBuild(GuiBuildJob& job, BuildOutput& out);
