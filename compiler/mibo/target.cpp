// The Mibo co-processor target in the core's target table.
#include "mibo/target.h"

#include "mibo/asm/registry.h"
#include "mibo/image/back_end.h"
#include "mibo/lib/library_build.h"
#include "mibo/lib/library_file.h"
#include "mibo/lib/library_link.h"
#include "mibo/opt/jump_optimizer.h"

#include "mibo/front/front.h"

#include "build_settings.h"
#include "compiler_state.h"
#include "diagnostics.h"
#include "mibo/state.h"

namespace {

// What the back end takes over from the front end: the one filled download record.
MiboBackEndRecord BackEndRecord(const BuildContext& context, const std::string& base) {
    const BuildRequest& request = context.request;
    const bool makeBinFile = request.kind == BuildKind::MakeBinFile;
    MiboBackEndRecord record;
    record.baseName = base;
    // Make Bin File writes the image under its final name (the command's
    // .TTI or /A name): beside it and renamed, across file systems too.
    if (makeBinFile) record.imageFile = request.outputFile;
    record.version = request.process.version;
    record.writeBinaryFile = makeBinFile ? 1 : 0;
    record.localVariablesEnabled = makeBinFile ? 0 : request.localVariables;
    // Make Bin File loads nothing: it leaves the image on disk.
    record.deviceNumber = makeBinFile ? 0 : request.deviceNumber;
    record.extendedOutput = context.extendedOutput != 0;
    record.asmLines = std::move(g_AsmLines_mibo);
    g_AsmLines_mibo.clear();
    for (int i = 1; i <= g_DataStructCount_mibo && i <= kMaxDataStructs_mibo; ++i) {
        const DataStructRecord_mibo& d = g_DataStructTable_mibo[static_cast<size_t>(i)];
        record.dataArrays.push_back({d.number, d.memoryCode, d.type, d.count});
    }
    // The carriage return that ends the password is the back end's to add.
    record.password = g_MiboPasswordText;
    if (!record.password.empty() && record.password.back() == '\r') record.password.pop_back();
    record.maxStackDepth = g_MaxStackDepth_mibo;
    // The used library routines go behind the program, between the passes.
    record.linkLibraries = LinkLibraryRoutines_mibo;
    return record;
}

BuildResult BuildMiboProcess(const BuildContext& context) {
    StartCoreBuildState(context);
    const BuildRequest& request = context.request;
    const int errorsBefore = DiagnosticsOf(context).ErrorCount();
    const std::string base = CompileSource_mibo(context);
    BuildResult result;
    // Statement errors are reported without leaving the front end.
    if (DiagnosticsOf(context).ErrorCount() > errorsBefore) return result;
    if (request.optimize) OptimizeAssembly_mibo(g_AsmLines_mibo, context.extendedOutput != 0);
    RegisterMnemonics_mibo(request.processorCode);
    // One build state: the system symbols' fixed addresses and the front
    // end's exported constants are the assembler's to look up.
    g_AsmState_mibo.GlobalAddressMap.insert(g_GlobalAddressMap_mibo.begin(), g_GlobalAddressMap_mibo.end());
    g_AsmState_mibo.SymbolExportMap.insert(g_SymbolExportMap_mibo.begin(), g_SymbolExportMap_mibo.end());
    std::vector<MiboBackEndRecord> records;
    records.push_back(BackEndRecord(context, base));
    records.back().asmLinesSplit = request.optimize;
    RunBackEnd_mibo(context, records, 0);
    if (DiagnosticsOf(context).ErrorCount() > errorsBefore) return result;
    const MiboImageState& image = g_ImageState_mibo;
    result.ok = true;
    if (request.kind == BuildKind::MakeBinFile)
        result.outputFile = request.outputFile.empty() ? base + ".BIN" : request.outputFile;
    result.codeSize = image.ReportCodeBytes;
    result.workspaceSize = 4 * image.ReportWorkspaceWords;
    result.stackSize = 4 * image.ReportStackWords;
    result.localSymbols = std::move(records[0].variableAddressMap);
    return result;
}

} // namespace

CompilerTarget MiboTarget() {
    CompilerTarget target;
    target.name = "Mibo";
    target.family = CompilerFamily::Mibo;
    target.processorCodes = {0x9001};
    target.build = BuildMiboProcess;
    target.buildLibrary = BuildMiboLibrary;
    target.reset = [] {
        // The borrowed routines leave the keyword maps before their libraries go.
        WithdrawImportedRoutines_mibo();
        ResetCompilerState_mibo();
        ResetCoreState();
    };
    return target;
}

void RegisterMiboCompiler() {
    InstallLibraryReader_mibo();
    RegisterTarget(MiboTarget());
}
