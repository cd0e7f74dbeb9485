// The transputer compile driver: preprocessor, system variables, the four
// sections in their frame, declarations and statements into g_AsmLines.
#pragma once

#include "build_request.h"
#include <string>

namespace transputer {

struct CompileArguments {
    std::string base;       // source path without its extension
    std::string sourcePath; // the file to read; base + ".BAS" when empty
    int processNumber = 1;
    int eventNone = 0; // 1 when the event source is 2
    int loopsSet = 0;
    int eventSource = 0;
    int processorCode = 800;
    int boardMemorySize = 1000000;
    int fastStop = 0;
};

// Returns base; a compile error leaves as CCompilerexception after the
// build's state is emptied.
std::string CompileSource(const BuildContext& context, const CompileArguments& args);

} // namespace transputer
