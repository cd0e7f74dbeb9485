// The Mibo compile driver: preprocessor, system symbols, registry, line
// distribution, declarations, the three sections inside the process frame,
// and the library use of the program.
#include "build_progress.h"
#include "mibo/front/front.h"
#include "mibo/front/front_state.h"

#include "mibo/asm/assembler.h"
#include "mibo/emit/emit_state.h"
#include "mibo/expr/expr_state.h"
#include "mibo/lib/lib_state.h"
#include "mibo/reporting.h"
#include "mibo/stmt/stmt_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "listing_file.h"
#include "port.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "text_utils.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

namespace {

void Append(std::string line) {
    g_AsmLines_mibo.push_back(std::move(line));
}

// Everything written so far moves into the assembly text.
void CodeOut(std::vector<std::string>& code) {
    g_InstructionStack->FlushInstructions();
    for (std::string& line : code)
        Append(std::move(line) + '\n');
    code.clear();
}

// The side buffers' lines in buffer order; the next section starts without any.
void BlockCodeOut() {
    if (g_CurrentSideBuffer >= 0) g_InstructionStack->SelectOutputBuffer(-1);
    for (auto& buffer : g_SideBuffers)
        if (buffer)
            for (std::string& line : *buffer)
                Append(std::move(line) + '\n');
    g_SideBuffers.clear();
    g_LastSideBuffer = -1;
}

void BlockCheck() {
    CheckOpenBlocks(OpenBlocks_mibo(true));
}

void CompileSection(const BuildContext& context, LineSet& set) {
    CompileStatementLines_mibo(context, set.texts, set.numbers, set.files);
}

// Labels carry the process as one character: only 1 to 4 make sound ones.
void CheckProcessNumber(const BuildContext& context, int processNumber) {
    if (processNumber >= 1 && processNumber <= 4) return;
    CCompilerexception e(99);
    e.m_Detail = context.languageEnglish
                     ? "The co-processor runs the processes 1 to 4; this process has the number " +
                           std::to_string(processNumber) + "."
                     : "Der Co-Prozessor führt die Prozesse 1 bis 4 aus; dieser Prozess hat die "
                       "Nummer " +
                           std::to_string(processNumber) + ".";
    e.m_Detail = port::Utf8ToCp1252(e.m_Detail);
    throw e;
}

void Generate(const BuildContext& context, SectionLines_mibo& sections) {
    const BuildRequest& request = context.request;
    const ProcessSettings& p = request.process;
    std::vector<std::string> code;
    g_CurrentSection_mibo = 1;
    if (p.eventSource != 2) Append("@ILN@2@ZUSTAND_EXTERN\n");
    if (p.eventSource == 0) Append("@ILN@2@ZUSTAND_DELAY\n");
    CompileDeclarations_mibo(context, sections.declarations.texts, sections.declarations.numbers,
                             sections.declarations.files, code, p.processNumber & 0xFF, 0);
    for (std::string& line : code)
        Append(std::move(line));
    code.clear();
    if (request.optimize) Append("//InitEnd\n");

    g_InstructionStack->SetOutput(&code);
    AddFramePrologue_mibo(p);
    g_CurrentSection_mibo = 2;
    CompileSection(context, sections.init);
    BlockCheck();
    AddInitEpilogue_mibo(p);
    CodeOut(code);
    if (request.optimize) Append("// INIT IF-BEREICH;\n");
    BlockCodeOut();

    AddEventHead_mibo(p);
    CompileSection(context, sections.event);
    AddEventTail_mibo(p);
    CodeOut(code);
    BlockCheck();
    BlockCodeOut();

    g_CurrentSection_mibo = 4;
    AddFinishHead_mibo();
    CompileSection(context, sections.finish);
    AddFinishEpilogue_mibo(p);
    CodeOut(code);
    if (request.optimize) Append("// FINISH IF-BEREICH;\n");
    BlockCodeOut();
    CreateImportedLibraryObjects_mibo();
    BlockCheck();
    g_InstructionStack->SetOutput(nullptr);
}

// A program that calls a library routine loads the stack pointer at the
// process frame's start, which every path to a call passes.
void LoadStackPointerAtFrameStart() {
    if (!g_StackPointerLoaded_mibo) return;
    auto at = std::find(g_AsmLines_mibo.begin(), g_AsmLines_mibo.end(), "MA@INITPOINTER:\n");
    if (at == g_AsmLines_mibo.end()) RaiseCompileError(1);
    ++at;
    if (at != g_AsmLines_mibo.end() && *at == "NOP\n") ++at;
    g_AsmLines_mibo.insert(at, {"LDC @@STACK_POINTER\n", "STREG 200\n"});
}

// A GOTO whose label no line of the program defines fails at its own line,
// not later in the assembler.
void CheckGotoTargets(const std::vector<std::string>& asmLines) {
    if (g_GotoUses_mibo.empty()) return;
    std::unordered_set<std::string> defined;
    for (const std::string& line : SplitAssemblyText_mibo(asmLines)) {
        const std::string text = TrimWhiteSpace(line);
        const size_t colon = text.find(':');
        if (colon != std::string::npos && colon > 0)
            defined.insert(TrimTrailingBlanks(text.substr(0, colon)));
    }
    for (const GotoUse_mibo& use : g_GotoUses_mibo) {
        if (defined.count(use.label)) continue;
        CCompilerexception e(44);
        e.m_FileName = use.fileName;
        e.m_LineNumber = use.lineNumber;
        e.m_LineText = use.lineText;
        throw e;
    }
}

void WriteAsmListing(const BuildContext& context, const std::string& path) {
    std::string text;
    for (const std::string& line : g_AsmLines_mibo)
        text += line;
    WriteListingFile(context, path, text); // a listing that cannot be written is a warning
}

} // namespace

std::string CompileSource_mibo(const BuildContext& context) {
    const BuildRequest& request = context.request;
    const ProcessSettings& p = request.process;
    const std::string base = BasePathOf(request);
    const std::string sourcePath = request.sourcePath.empty() ? base + ".BAS" : request.sourcePath;
    TakeReporting_mibo(context);
    CheckProcessNumber(context, p.processNumber);
    g_CurrentProcessDigit_mibo = p.processNumber & 0xFF;
    g_ProcessEventSource_mibo = p.eventSource;
    g_MiboPasswordText = "\r";
    g_InstructionStack =
        std::make_unique<CAnweisungStack_mibo>(CAnweisungStack_mibo::SearchDepthForLevel(p.optLevel));
    g_AsmLines_mibo.clear();
    if (request.trace && request.trace->enabled) {
        g_TraceEnabled_mibo = 1;
        g_TraceDataNumber_mibo = request.trace->dataNumber;
        g_TraceDmLocal_mibo = request.trace->dmLocal;
    }
    g_System16Bit_mibo = request.tarvoSorelFlag == 1 ? 0 : 1;
    PreprocessProgram_mibo(context, sourcePath, base + ".POR");
    ReportBuildProgress(context, 35, 60);
    DefineSystemSymbols_mibo(p.processNumber, 1, request.processorCode);
    g_InternalLabelCounter_mibo = 0;
    RegisterStatementKeywords_mibo(request.processorCode);

    SectionLines_mibo sections;
    DistributeSourceLines_mibo(context, sections);
    if (request.debugMode) sections.init.Prepend("PROZESS_FEHLER=0", 0, 0);
    ReportBuildProgress(context, 42, 75);
    Generate(context, sections);
    LoadStackPointerAtFrameStart();
    CheckGotoTargets(g_AsmLines_mibo);

    g_MaxStackDepth_mibo += 8;
    if (context.extendedOutput) WriteAsmListing(context, base + ".ASM");
    ReportBuildProgress(context, 45, 80);
    return base;
}
