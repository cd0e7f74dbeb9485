// Builds the process at `base`.BAS as the build command does, optimised at
// `level` and for `priority` (0 high, 1 low), and gives its assembly lines;
// empty with `failure` set (each error's text and line) when the build stops.
#pragma once
#include "sharc/opt/optimizer.h"

#include "build_settings.h"
#include "compile_error.h"
#include "main_frame.h"
#include "sharc/front/front.h"
#include "sharc/state.h"

#include <string>
#include <vector>

inline std::vector<std::string> BuildProcessLines_adsp(const std::string& base, int processor, int level,
                                                       int priority, std::string& failure) {
    MainFrame().BeginBuild();
    BuildContext context;
#ifdef TARVO_LIB_DIR
    context.libraryDirectory = TARVO_LIB_DIR;
#endif
    context.request.optimize = level > 0;
    context.request.highPriority = priority == 0;
    // The state the target's reset leaves, as every build finds it.
    ResetSharcTarget();
    StartCoreBuildState(context);
    std::vector<std::string> program;
    try {
        FrontArgs_adsp front;
        front.basePath = base;
        front.processorCode = processor;
        front.boardMemorySize = 0;
        front.tarvoSorelFlag = 1;
        front.optLevel = level;
        CompileSource_adsp(context, front);
        if (MainFrame().ErrorCount() == 0 && level > 0)
            OptimizeAssembly_adsp(context, processor, priority, 0, level);
        program = g_AsmLines;
    } catch (CCompilerexception& e) {
        failure = "compile error " + std::to_string(e.m_ErrorNumber);
    }
    for (const BuildMessage& m : MainFrame().Messages())
        if (m.kind == BuildMessage::Error) failure += m.text + " [" + m.lineText + "]\n";
    g_AsmLines.clear();
    ResetCompilerState_adsp();
    return program;
}
