#include "tiger/image/back_end.h"
#include "tiger/asm/asm_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "control_flow.h"
#include "diagnostics.h"
#include "listing_file.h"
#include "text_utils.h"
#include "tiger/asm/line.h"
#include "tiger/asm/registry.h"
#include "tiger/back/final_pass.h"
#include "tiger/back/jumps.h"
#include "tiger/expr/expr_state.h"
#include "tiger/front/front_state.h"
#include "tiger/image/image_state.h"
#include "tiger/image/text_prep.h"
#include "tiger/lib/section_routines.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

void WriteListing(const BuildContext& context, const std::vector<std::string>& lines) {
    WriteListingLines(context, "Orvel.Binbefor", lines);
}

int SectionAddress(const char* label, bool required) {
    const auto& labels = g_AsmState_tiger.LabelAddressMap;
    auto it = labels.find(label);
    if (it == labels.end() || it->second.empty()) {
        if (required) RaiseCompileError(1);
        return 0;
    }
    return static_cast<int>(std::strtol(it->second.c_str(), nullptr, 10));
}

// The symbol state of the build; the local addresses go to the view's map
// first when it asked for them (none after a failure).
void ReleaseSymbols(const TigerBackEndArgs* args) {
    auto& a = g_AsmState_tiger;
    a.StatementMap.clear();
    a.PatternMemo.clear();
    a.LineMemo.clear();
    a.ShapeMemo.clear();
    g_ImageState_tiger.ConstTableTexts.clear();
    a.LabelRecords.clear();
    a.JumpRecords.clear();
    a.LabelAddressMap.clear();
    if (args && args->localVariables && args->localMap)
        CopyStringToStringMap(*args->localMap, a.LocalAddressMap);
    a.LocalAddressMap.clear();
    a.GlobalAddressMap.clear();
}

void ReleaseAll() {
    ReleaseSymbols(nullptr);
    g_RuntimeCallFixups.clear();
}

// An assembler error on a line of inline assembly, placed at its source line.
struct AtSourceLine {
    CCompilerexception error;
};

void AssembleAtSourceLine(const std::string& text, std::vector<uint32_t>& code) {
    try {
        AssembleLine_tiger(text, code);
    } catch (CCompilerexception& e) {
        const auto at = g_InlineAsmPositions_tiger.find(text);
        if (at == g_InlineAsmPositions_tiger.end()) throw;
        e.m_FileName = at->second.fileName;
        e.m_LineNumber = at->second.lineNumber;
        e.m_LineText = at->second.lineText;
        throw AtSourceLine{e};
    }
}

void Build(const BuildContext& context, std::vector<std::string>& asmLines, TigerBackEndArgs& args,
           const std::string& file) {
    auto& image = g_ImageState_tiger;
    // Stage 1.
    RunFinalPass_tiger(asmLines, args.processorCode, {args.sectionMemoryClass, args.sectionCompareRegister},
                       context.extendedOutput != 0);
    // Stage 3.
    for (int& c : image.SegmentWords)
        c = 0;
    image.ConstTableSize = 0;
    image.InitHighAddress = 0;
    if (args.externalMemory)
        for (int& c : args.sectionMemoryClass)
            if (c == 0) c = 3;
    // Stages 4 to 10.
    RegisterMnemonics_tiger(args.processorCode);
    std::vector<std::string> lines;
    PrepareAssemblyText_tiger(asmLines, lines);
    if (context.extendedOutput) WriteListing(context, lines);
    // Stage 11.
    std::vector<uint32_t> code;
    code.reserve(lines.size() + lines.size() / 2);
    const int stack1 = g_Stack1MaxUsage_tiger, stack2 = g_Stack2MaxUsage_tiger;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].empty()) continue;
        // The line is not needed after it is assembled: trimmed where it is.
        const std::string t = TrimBlanks(std::move(lines[k]));
        // The library routines of a section close it, in front of the
        // alignment before the next section's label.
        if (StartsWith(t, ".C_ALLIGN(4);;") && k + 1 < lines.size()) {
            const std::string& next = lines[k + 1];
            const int section = StartsWith(next, "@INITHIGH:")             ? 1
                                : StartsWith(next, "@EVENTPOINTER:")       ? 2
                                : StartsWith(next, "@FINISHPOINTER:")      ? 3
                                : StartsWith(next, "@SAVECONTEXTPOINTER:") ? 4
                                                                           : 0;
            if (section) LinkSectionLibraryCalls_tiger(code, section);
        }
        AssembleAtSourceLine(t, code);
        std::string().swap(lines[k]);
    }
    std::vector<std::string>().swap(lines); // its room goes back before the jump pass
    args.stack1MaxUsage += g_Stack1MaxUsage_tiger - stack1;
    args.stack2MaxUsage += g_Stack2MaxUsage_tiger - stack2;
    // Stage 12.
    image.FinishPointerAddress = SectionAddress("@FINISHPOINTER", true);
    image.EventPointerAddress = SectionAddress("@EVENTPOINTER", true);
    image.SaveContextPointerAddress = SectionAddress("@SAVECONTEXTPOINTER", true);
    image.RestoreContextPointerAddress = SectionAddress("@RESTORECONTEXTPOINTER", true);
    image.InitHighAddress = SectionAddress("@INITHIGH", false);
    // Stages 13, 14.
    BuildConstTableWords_tiger();
    if (!ResolveJumps_tiger(code, 0, nullptr, nullptr)) RaiseCompileError(1);
    // Stage 15.
    while (code.size() % 4)
        code.push_back(kNopEnd_tiger);
    if (code.size() > static_cast<size_t>(kMaxCodeWords_tiger)) RaiseCompileError(40);
    image.ReportCodeSize = static_cast<int>(code.size() * 4);
    image.ReportWorkspaceSize = image.SegmentWords[2];
    image.ReportStackSize = args.stack1MaxUsage;
    // Stage 16.
    TigerImageFields fields;
    fields.version = args.version;
    fields.processNumber = args.processNumber;
    fields.stack1 = args.stack1MaxUsage;
    fields.stack2 = args.stack2MaxUsage;
    fields.eventSource = args.eventSource;
    fields.priority = args.priority;
    fields.level = args.level;
    for (int k = 0; k < 4; ++k)
        fields.sectionMemoryClass[k] = args.sectionMemoryClass[k];
    fields.dataStructs = args.dataStructs;
    fields.delay = args.delay;
    fields.loops = args.loops;
    const bool written = WriteProcessImage_tiger(file, code, fields);
    if (!written)
        DiagnosticsOf(context).ReportCompileError(context.languageEnglish
                                                      ? "The binary file cannot be created!"
                                                      : "Die Bin\xE4rdatei konnte nicht erstellt werden!",
                                                  "", file, -1);
    code.clear();
    // Stage 17.
    ReleaseSymbols(&args);
    // Stage 18.
    // Only an image written here is measured: a folder of that name is kept.
    std::error_code ec;
    if (written && std::filesystem::is_regular_file(file, ec) &&
        std::filesystem::file_size(file, ec) >= static_cast<uintmax_t>(kMaxImageBytes_tiger)) {
        DeleteImageFile_tiger(file);
        RaiseCompileError(111);
    }
    // Stage 19.
    if (args.deviceNumber > 0) {
        DownloadRequest request;
        request.device = args.deviceNumber;
        request.processNumber = args.processNumber;
        request.delay = args.delay;
        request.loops = args.loops;
        request.noEvent = args.noEventSource;
        request.autostart = args.autostart;
        const TigerDeviceCalls calls = args.deviceCalls ? *args.deviceCalls : BindTarvo32TigerCalls(context);
        // A cancelled wait is no error: the build ends, and says that nothing was loaded.
        if (!DownloadProcess_tiger(calls, request, file, args.makeBinFile))
            DiagnosticsOf(context).ReportInfo(
                context.languageEnglish ? "Waiting for the process to stop was cancelled: nothing was loaded."
                                        : "Das Warten auf das Prozessende wurde abgebrochen: "
                                          "es wurde nichts geladen.");
    }
    // Stage 20.
    if (!args.makeBinFile && written && !DeleteImageFile_tiger(file)) RaiseCompileError(1);
    g_RuntimeCallFixups.clear();
}

} // namespace

std::string RunBackEnd_tiger(const BuildContext& context, std::vector<std::string>& asmLines,
                             TigerBackEndArgs& args) {
    const std::string file = args.imageFile.empty() ? args.baseName + ".TBT" : args.imageFile;
    try {
        Build(context, asmLines, args, file);
    } catch (AtSourceLine& placed) {
        ReleaseAll();
        asmLines.clear();
        if (!args.makeBinFile) DeleteImageFile_tiger(file);
        throw placed.error;
    } catch (CCompilerexception& e) {
        ReleaseAll();
        asmLines.clear();
        if (!args.makeBinFile) DeleteImageFile_tiger(file);
        e.m_LineNumber = 0;
        e.m_LineText.assign(1, ' '); // GCC 12 warns falsely on = " " here
        throw;
    } catch (...) {
        ReleaseAll();
        asmLines.clear();
        if (!args.makeBinFile) DeleteImageFile_tiger(file);
        throw;
    }
    return args.baseName;
}
