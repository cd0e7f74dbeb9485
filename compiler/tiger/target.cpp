// The TigerSHARC target in the core's target table, and its build.
#include "tiger/target.h"
#include "tiger/asm/asm_state.h"

#include "build_settings.h"
#include "compiler_state.h"
#include "diagnostics.h"
#include "tiger/expr/expr_state.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/image/back_end.h"
#include "tiger/image/image_state.h"
#include "tiger/lib/builder.h"
#include "tiger/lib/section_routines.h"
#include "tiger/opt/optimizer.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/state.h"

// Describes the TigerSHARC to the core and runs a process build from source to result. The
// descriptor points the core at BuildTigerProcess, which compiles the source, optimizes the
// assembler lines if asked, and hands them to the back end. The stages share global state:
// assembler lines, stack usage, section registers and data structures are held in globals, from
// which the back end's arguments are filled. Hence the stages must run in this order, with the
// error count checked after the front end and again after the back end.
CompilerTarget TigerTarget() {
    CompilerTarget target;
    target.name = "TigerSHARC";
    target.family = CompilerFamily::Tiger;
    target.processorCodes = {0x6000};
    target.build = BuildTigerProcess;
    target.buildLibrary = BuildTigerLibrary;
    target.reset = [] {
        ResetCompilerState_tiger();
        ResetCoreState();
    };
    return target;
}

void RegisterTigerCompiler() {
    RegisterTarget(TigerTarget());
}

namespace {

CompileSettings_tiger FrontSettings(const BuildRequest& request) {
    const ProcessSettings& process = request.process;
    CompileSettings_tiger settings;
    settings.baseName = request.basePath;
    settings.sourcePath = request.sourcePath;
    // Keeps the low byte, as the back end's arguments do, so both ends see the same number: 257
    // becomes 1 in each.
    settings.processNumber = static_cast<uint8_t>(process.processNumber & 0xFF);
    settings.eventSourceNone = process.noEvent;
    settings.loopsSet = process.loopsSet;
    settings.eventSource = process.eventSource;
    settings.processorCode = request.processorCode;
    settings.boardMemorySize = request.boardMemorySize;
    settings.fastStop = process.fastStop;
    settings.sorelFlag = request.tarvoSorelFlag;
    settings.optLevel = process.optLevel;
    settings.timingAnalyser = request.timingAnalyser;
    settings.level = process.level;
    settings.traceSettings = request.trace;
    return settings;
}

// What the back end takes over from the front end.
TigerBackEndArgs BackEndArgs(const BuildRequest& request, std::map<std::string, std::string>* localMap) {
    // Call this only after the front end has run: the section, stack and data structure values
    // below are copied from globals of the build.
    const ProcessSettings& process = request.process;
    const bool makeBinFile = request.kind == BuildKind::MakeBinFile;
    TigerBackEndArgs args;
    args.baseName = request.basePath;
    if (makeBinFile) args.imageFile = OutputFileOf(request, ".TBT");
    args.processNumber = process.processNumber & 0xFF;
    args.autostart = request.autostart;
    args.noEventSource = process.noEvent;
    args.delay = process.delay;
    args.loops = process.loops;
    args.priority = process.priority;
    args.level = process.level;
    args.processorCode = request.processorCode;
    args.makeBinFile = makeBinFile ? 1 : 0;
    args.version = process.version;
    args.eventSource = process.eventSource;
    args.externalMemory = process.atsram;
    // A bin file build passes 0 here and for the device number; other kinds pass the request's
    // values but get no image file name.
    args.localVariables = makeBinFile ? 0 : request.localVariables;
    // A borrowed pointer into the caller's result, which has to outlive the back end run.
    args.localMap = localMap;
    args.deviceNumber = makeBinFile ? 0 : request.deviceNumber;
    // The final pass rewrites the compares of external sections with these registers and
    // empties its copies; the front end's are emptied by the target's reset.
    for (size_t k = 0; k < 4; ++k) {
        args.sectionMemoryClass[k] = g_SectionMemoryClass_tiger[k];
        args.sectionCompareRegister[k] = g_SectionCompareRegister_tiger[k];
    }
    args.stack1MaxUsage = g_Stack1MaxUsage_tiger;
    args.stack2MaxUsage = g_Stack2MaxUsage_tiger;
    // Table entries count from 1, so slot 0 is passed over and a count of 0 copies nothing.
    for (int i = 1; i <= g_DataStructCount_tiger; ++i) {
        const DataStructRecord_tiger& r = g_DataStructTable_tiger[static_cast<size_t>(i)];
        args.dataStructs.push_back({r.number, r.type, r.size, r.memoryCode, r.fifo});
    }
    return args;
}

} // namespace

BuildResult BuildTigerProcess(const BuildContext& context) {
    StartCoreBuildState(context);
    const BuildRequest& request = context.request;
    CDiagnostics& diagnostics = DiagnosticsOf(context);
    // Later checks compare with this count, so errors already reported before the build do not
    // fail it.
    const int errorsBefore = diagnostics.ErrorCount();
    CompileSource_tiger(context, FrontSettings(request));
    BuildResult result;
    // Statement and declaration errors are reported without leaving the front end.
    if (diagnostics.ErrorCount() > errorsBefore) return result;
    if (request.trace && request.trace->enabled) result.traceVariables = g_VariableMap_tiger.Entries();

    if (request.optimize)
        OptimizeAssembly_tiger(context, g_AsmLines_tiger, request.processorCode, request.process.priority,
                               request.process.eventSource, request.process.optLevel);
    // The fixed addresses of the system symbols and LOCATE arrays.
    g_AsmState_tiger.GlobalAddressMap.insert(g_GlobalAddressMap_tiger.begin(),
                                             g_GlobalAddressMap_tiger.end());
    TigerBackEndArgs args = BackEndArgs(request, &result.localSymbols);
    RunBackEnd_tiger(context, g_AsmLines_tiger, args);
    if (diagnostics.ErrorCount() > errorsBefore) return result;
    // Reached only when both error checks pass; an early return skips this line, though trace
    // variables or local symbols may already be filled in.
    result.ok = true;
    if (args.makeBinFile) result.outputFile = args.imageFile;
    // The sizes come from the image state, so they are read after the back end has run.
    result.codeSize = g_ImageState_tiger.ReportCodeSize;
    result.workspaceSize = g_ImageState_tiger.ReportWorkspaceSize;
    result.stackSize = g_ImageState_tiger.ReportStackSize;
    return result;
}
