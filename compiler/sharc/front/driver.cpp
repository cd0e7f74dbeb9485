// The SHARC compile driver: the stages of one build in their order, the
// process frame around the four sections, and the clean-up of a build.
#include "listing_file.h"
#include "sharc/front/front.h"
#include "sharc/front/front_text.h"

#include "build_settings.h"
#include "compile_error.h"
#include "control_flow.h"
#include "port.h"
#include "preprocessor.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/expr/context.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/register_pool.h"
#include "sharc/stmt/stmt_state.h"
#include "string_literals.h"
#include "target.h"
#include "text_utils.h"

#include <fstream>

namespace {

using Lines = std::vector<std::string>;

// Numbers up to 9 lose the leading zero and larger ones keep it: 5 gives "5", 16 gives "010". The
// zero stays because a hex number such as A to F would otherwise start with a letter and read as a
// name in the assembly.
std::string ProcessText(int p) {
    const std::string hex = port::HexZero(static_cast<uint32_t>(p)); // "0" + digits
    return p > 9 ? hex : hex.substr(1);
}

// Guards the helpers below that pick between two texts. Once it has returned, "not 21062" can only
// mean 21160, so their second arm needs no test of its own.
void RequireSharc(int processorCode) {
    if (processorCode != 21062 && processorCode != 21160) RaiseCompileError(1);
}

std::string IrptlLine(int pc) {
    RequireSharc(pc);
    return pc == 21062 ? "BIT SET IRPTL 10000000;\n" : "BIT SET IRPTL 08000000;\n";
}
std::string ImaskSetLine(int pc) {
    RequireSharc(pc);
    return pc == 21062 ? "BIT SET IMASK F0000100 ;\n" : "BIT SET IMASK 78000100 ;\n";
}
std::string ImaskClearLine(int pc) {
    RequireSharc(pc);
    return pc == 21062 ? "BIT CLR IMASK F0000100 ;\n" : "BIT CLR IMASK 78000100 ;\n";
}

void Emit(const char* line) {
    g_AsmLines.emplace_back(line);
}
void Emit(std::string line) {
    g_AsmLines.push_back(std::move(line));
}
// Taking const char* elements matters for lists of exactly two literals: without this overload
// such a list would match std::string's iterator-pair constructor and build one string from two
// unrelated pointers.
void Emit(std::initializer_list<const char*> lines) {
    for (const char* l : lines)
        g_AsmLines.emplace_back(l);
}

// Base registers of the workspaces the declarations asked for.
void PointerBlock(bool mark) {
    if (g_SramExternUsed) {
        MarkRegisterInUse_adsp("I2");
        Emit({"i0 = dm(@IGN@LD@@PROCESSSTRUKT);\n", "i2 = dm(11,i0);\n"});
    }
    if (g_DramExternUsed) {
        MarkRegisterInUse_adsp("I1");
        Emit({"i0 = dm(@IGN@LD@@PROCESSSTRUKT);\n", "i1 = dm(6,i0);\n"});
    }
    // Has to follow the two blocks above, because both use i0 as a scratch pointer to the process
    // structure. Loaded earlier, the local workspace base would be overwritten.
    Emit("I0 = DM(@IGN@LD@LOKALER_WRKSPC);\n");
    if (g_PmLocalUsed) Emit("I9 = DM(@IGN@LD@LOKALER_WRKSPC_PM);\n");
    if (mark) {
        MarkRegisterInUse_adsp("I0");
        if (g_PmLocalUsed) MarkRegisterInUse_adsp("I9");
    }
}

// M5 carries the process number, and it is reserved and loaded just for sources in which an import
// was seen.
void ImportLine(int p) {
    if (!g_ImportSeen_adsp) return;
    MarkRegisterInUse_adsp("M5");
    Emit("M5 = " + ProcessText(p) + ";\n");
}

void TraceMarks() {
    if (!g_TraceEnabled) return;
    MarkRegisterInUse_adsp("I4");
    MarkRegisterInUse_adsp("M4");
    MarkRegisterInUse_adsp("R9");
}

// Statement code is collected in output and appended to g_AsmLines once the section is done, so it
// lands behind the frame lines emitted before the call and ahead of those emitted after it. Output
// is empty again on a normal return, ready for the next section.
void CompileSection(CLineSet_adsp& set, Lines& output, int section) {
    g_CurrentSection = section;
    CompileStatementLines_adsp(set.texts, set.numbers, set.files, output, g_TraceEnabled);
    MoveSectionOutput_adsp(output);
}

void HighPriorityStart(int eventSource) {
    Emit({"PRI_HIGH\n", "bit CLR mode1 1000;\n", "m8 = 0;\n"});
    if (eventSource == 1) Emit("BIT SET IMASK 80;\n");
    Emit({"BIT SET MODE1 4FC ;\n", "nop;\n"});
}

struct FrameArgs {
    int p;
    int eventSource;
    int pc;
    int level;
    bool high; // high-priority process
    bool optimize;
    int timingAnalyser;
};

// A high-priority process that has a LOWINIT section still starts with the low-priority prologue,
// since LOWINIT runs first. InitSection then emits the high-priority start behind the LOWINIT
// code.
void ProcessStart(const FrameArgs& a) {
    if (a.high && !g_HasLowInit) {
        HighPriorityStart(a.eventSource);
        return;
    }
    Emit({"PRI_LOW\n", "BIT SET USTAT1 1 ;\n", "BIT CLR USTAT1 40 ;\n"});
    MarkRegisterInUse_adsp("I8");
    MarkRegisterInUse_adsp("M8");
    // Saves r7 for the section that follows; the closing sequence of that section reloads it from
    // the same cell before its rti.
    Emit("DM(@IGN@LD@SAVE_R7) = r7 ;\n");
}

// Level 1 emits nothing. Another level of a low-priority process is stored in the process
// structure, with level 16 written as "r0 = 010;".
void PriorityLevel(const FrameArgs& a) {
    if (a.high || a.level == 1) return;
    MarkRegisterUsed_adsp("R0");
    Emit("i0 = dm(@IGN@LD@@PROCESSSTRUKT);\n");
    Emit("r0 = " + port::HexZero(static_cast<uint32_t>(a.level)) + ";\n");
    Emit("dm(15,i0) = r0;\n");
}

void LowInitSection(const FrameArgs& a, CSectionSets_adsp& sets, Lines& output) {
    if (g_HasLowInit) {
        PointerBlock(true);
        TraceMarks();
        ImportLine(a.p);
        // LOWINIT code is generated as low-priority code, so the flag is lowered during the
        // compile. Both exits, normal and by exception, set it to 1 rather than to a remembered
        // value.
        g_HighPriorityProcess = 0;
        try {
            CompileSection(sets.lowInit, output, 1);
        } catch (...) {
            g_HighPriorityProcess = 1;
            throw;
        }
        g_HighPriorityProcess = 1;
        // rti(DB) is a delayed return: the two instructions after it still execute. The BIT CLR
        // here and the IRPTL line emitted next fill those two slots, so nothing may be inserted
        // between or behind them as part of this sequence.
        Emit({"r7 = DM(@IGN@LD@SAVE_R7) ;\n", "BIT SET USTAT1 100;\n", "rti(DB);\n", "BIT CLR USTAT1 1;\n"});
        Emit(IrptlLine(a.pc));
    }
    // Runs even without a LOWINIT section, so with the optimiser on the LOWINIT mark is present in
    // every build that gets this far.
    FlushSectionBlocks_adsp(a.optimize, "LOWINIT");
}

// The registers bound to a variable right now, as the pool names them.
std::vector<std::string> BoundRegisters() {
    std::vector<std::string> bound;
    for (const auto& [reg, variable] : g_RegisterToVariable_adsp) {
        // A negative slot means the name has no place in the pool, so it must be tested before the
        // pinned table is indexed.
        const int slot = RegisterSlot_adsp(reg);
        if (slot >= 0 && g_RegisterPinned_adsp[slot]) bound.push_back(reg);
    }
    return bound;
}

void InitSection(const FrameArgs& a, CSectionSets_adsp& sets, Lines& output) {
    if (g_HasLowInit) {
        Emit("@INITHIGH;");
        HighPriorityStart(a.eventSource);
    }
    PointerBlock(true);
    ImportLine(a.p);
    TraceMarks();
    g_CurrentSection = 2;
    // Index of the first line after the INIT prologue. It has to be taken before CompileSection,
    // which appends the section's code at this position.
    g_InitCodeStart = static_cast<int>(g_AsmLines.size());
    // A snapshot of what LOWINIT left bound, taken before INIT statements can change the bindings.
    // Without LOWINIT the list is emptied.
    g_InitBoundRegisters_adsp = g_HasLowInit ? BoundRegisters() : std::vector<std::string>();
    CompileSection(sets.init, output, 2);
    CheckOpenBlocks(OpenCoreBlocks());
    // High-priority INIT ends as a subroutine with rts, low-priority INIT as an interrupt with
    // rti. Just the timer-driven high-priority case makes the extra call with its process number
    // in M0.
    if (a.high) {
        if (a.eventSource == 0) {
            Emit("M0 = " + ProcessText(a.p) + ";\n");
            Emit("CALL @CALL_ADDRESS@0;\n");
        }
        // The MODE1 and i8 lines sit in the two delay slots of rts(DB) and run before control is
        // back at the caller.
        Emit({"BIT CLR MODE1 4FC;\n", "rts(DB);\n", "bit set mode1 1000;\n",
              "i8 = dm(@IGN@LD@SPRING_HIGH_TIMER);\n"});
    } else {
        Emit({"i0 = dm(@IGN@LD@@PROCESSSTRUKT);\n", "r0 = 1;\n", "dm(0B,i0) = r0;\n",
              "r7 = DM(@IGN@LD@SAVE_R7) ;\n", "BIT SET USTAT1 8;\n", "rti(DB);\n", "BIT CLR USTAT1 1;\n"});
        Emit(IrptlLine(a.pc));
    }
    // The flag was raised in CompileSource_adsp before the declarations, so it covers
    // declarations, LOWINIT and INIT and drops before the event code.
    g_InInitPart = 0;
    FlushSectionBlocks_adsp(a.optimize, "INIT");
}

void EventSection(const FrameArgs& a, CSectionSets_adsp& sets, Lines& output) {
    Emit("@EventPOINTER;\n");
    g_CurrentSection = 3;
    if (a.eventSource == 1 && a.pc == 21062)
        Emit({"bit CLR mode1 1000;\n", "BIT SET MODE1 4FC;\n", "NOP;\n"});
    if (a.high && a.eventSource != 1 && a.pc == 21062) Emit({"MODE1 = 4CFC;\n", "NOP;\n"});
    if (!a.high) Emit({"BIT SET USTAT1 1;\n", "BIT CLR USTAT1 40 ;\n", "DM(@IGN@LD@SAVE_R7) = r7 ;\n"});
    ImportLine(a.p);
    // Reloads the base registers without marking I0 and I9, which the INIT section has already
    // done.
    PointerBlock(false);
    TraceMarks();
    CompileSection(sets.event, output, 3);
    CheckOpenBlocks(OpenCoreBlocks());
    if (a.high) {
        if (a.eventSource == 0)
            Emit({"BIT TST USTAT1 80000000;\n", "IF TF JUMP @CALL_ADDRESS@1;\n"});
        else
            Emit({"BIT CLR MODE1 4FC;\n", "NOP;\n"});
        // Each process owns one bit of USTAT2: process 5 gives 1 << 4, hex 10, process 16 gives
        // hex 8000. The leading zero can be cut because a power of two in hex starts with 1, 2, 4
        // or 8, never a letter. The test sets TF, which the conditional jump and return below rely
        // on, so no other bit test may come between.
        if (a.p >= 1 && a.p <= 16) {
            std::string hex = port::HexZero(1u << (a.p - 1));
            Emit("BIT TST USTAT2 " + hex.substr(1) + ";\n");
        }
        if (a.eventSource == 1)
            Emit({"i8 = dm(@IGN@LD@SPRING_HIGH_TIMER);\n", "IF NOT TF JUMP (PC, MASPRUNGMAINHELP_2);\n",
                  "IF TF rts(DB,LR);\n", "pop sts;\n", "bit set IMASK 80;\n"});
        else
            Emit({"IF NOT TF JUMP (PC, MASPRUNGMAINHELP_2);\n", "IF TF rts(DB,LR);\n", "pop sts;\n",
                  "bit SET mode1 1000;\n"});
    } else {
        // The interrupt bits are masked while PROZESS_RUNNING is compared with 1. If it is still
        // 1, the rti path runs, with the IRPTL and IMASK lines below as its two delay slots, the
        // latter unmasking again. Otherwise the jump goes to MASPRUNGMAINHELP_2 and on into
        // FINISH, which sets the mask bits itself.
        Emit("BIT SET USTAT1 400;\n");
        Emit(ImaskClearLine(a.pc));
        Emit({"r7 = DM(@IGN@LD@SAVE_R7) ;\n", "R1 = 1;\n", "BIT CLR USTAT1 400;\n",
              "r0 = dm(@IGN@LD@PROZESS_RUNNING);\n", "comp(r0,r1);\n",
              "IF NE JUMP (PC,MASPRUNGMAINHELP_2);\n", "BIT SET USTAT1 8;\n", "rti(DB);\n"});
        Emit(IrptlLine(a.pc));
        Emit(ImaskSetLine(a.pc));
    }
    g_CurrentSection = 4;
    // Buffered IF blocks are reached by jumps and must not be run into. For low priority they go
    // here, between the rti and the label; for high priority they wait until after the closing
    // JUMP further down.
    if (!a.high) {
        FlushSectionBlocks_adsp(a.optimize, "EVENT");
        if (a.timingAnalyser) EmitLowPriorityTimingTail_adsp(g_AsmLines, a.eventSource, a.pc);
    }
    Emit("MASPRUNGMAINHELP_2: ;\n");
    if (a.high) {
        if (!g_HasLowInit) ClearRegisterUsedFlags_adsp();
        MarkRegisterInUse_adsp("I8");
        MarkRegisterInUse_adsp("M8");
        Emit({"BIT SET MODE1 4FC;\n", "nop;\n"});
        Emit("M1 = " + ProcessText(a.p) + ";\n");
        // An external event masks its interrupt bit first and leaves through address 4; the other
        // sources use address 2.
        if (a.eventSource == 1)
            Emit({"BIT CLR IMASK 80;\n", "JUMP @CALL_ADDRESS@4;\n"});
        else
            Emit("JUMP @CALL_ADDRESS@2;\n");
        FlushSectionBlocks_adsp(a.optimize, "EVENT");
        if (a.timingAnalyser && a.eventSource != 1) EmitHighPriorityTimingTail_adsp(g_AsmLines);
    }
}

void FinishSection(const FrameArgs& a, CSectionSets_adsp& sets, Lines& output) {
    Emit("@FINISHPOINTER;");
    if (g_HasLowInit) {
        MarkRegisterInUse_adsp("I8");
        MarkRegisterInUse_adsp("M8");
    }
    // FINISH is compiled as low-priority code for both kinds of process, and the flag is not
    // raised again afterwards.
    g_HighPriorityProcess = 0;
    Emit({"BIT CLR USTAT1 40;\n", "BIT SET USTAT1 1;\n"});
    ImportLine(a.p);
    PointerBlock(true);
    TraceMarks();
    Emit("DM(@IGN@LD@SAVE_R7) = r7 ;\n");
    Emit(ImaskSetLine(a.pc));
    CompileSection(sets.finish, output, 4);
    Emit("r7 = DM(@IGN@LD@SAVE_R7) ;\n");
    // The closing sequence below writes R0 itself.
    MarkRegisterInUse_adsp("R0");
    // The loop at MAFINISH1 repeats until MODE1 reads back with bit 1000 clear, and only then is
    // PROZESS_RUNNING zeroed. That bit is set again in the first delay slot of rti(DB); the IRPTL
    // line emitted next is the second.
    Emit({"BIT SET USTAT1 400;\n", "MAFINISH1:;\n", "BIT CLR MODE1 1000;\n", "nop;\n",
          "BIT TST MODE1 1000;\n", "IF TF JUMPR(PC,MAFINISH1);\n", "R0 = 0;\n",
          "dm(@IGN@LD@PROZESS_RUNNING) = R0;\n", "BIT CLR USTAT1 400;\n", "BIT SET USTAT1 19;\n",
          "rti(DB);\n", "BIT SET MODE1 1000;\n"});
    Emit(IrptlLine(a.pc));
    FlushSectionBlocks_adsp(a.optimize, "FINISH");
    CheckOpenBlocks(OpenCoreBlocks());
}

void ClearFrontControlFlow() {
    g_DoLabelStack.clear();
    g_IfLabelStack.clear();
    g_ForNextStack.clear();
    g_SelectCaseStack.clear();
}

} // namespace

void StartFrontBuild_adsp(const BuildContext& context, const TraceSettings* trace, uint8_t processNumber,
                          int tarvoSorelFlag) {
    g_ExprState_adsp.debugMode = context.request.debugMode;
    TakeReporting_adsp(context);
    // A null trace pointer counts as tracing off. Code that sees g_TraceEnabled set may therefore
    // dereference the settings.
    g_TraceEnabled = trace && trace->enabled ? 1 : 0;
    if (g_TraceEnabled) {
        g_TraceDataNumber = trace->dataNumber;
        g_TraceDmLocal = trace->dmLocal;
    }
    // The sense is inverted: flag 1 gives 0, and any other value gives 1.
    g_System16Bit = tarvoSorelFlag == 1 ? 0 : 1;
    g_ProcessNumber = processNumber;
}

void CleanUpFailedFrontBuild_adsp(CSectionSets_adsp& sets, std::vector<std::string>& output) {
    ReleaseKeywordRegistries_adsp();
    sets.Clear();
    output.clear();
    // The pointer refers to the output vector local to the driver, which is about to be destroyed,
    // so it must not survive the build.
    g_SectionOutputLines = nullptr;
}

FrontArgs_adsp FrontArgsOf(const BuildRequest& request) {
    const ProcessSettings& process = request.process;
    FrontArgs_adsp args;
    args.basePath = request.basePath;
    args.sourcePath = request.sourcePath;
    args.processNumber = static_cast<uint8_t>(process.processNumber & 0xFF);
    args.eventSource = process.eventSource;
    args.processorCode = request.processorCode;
    args.boardMemorySize = request.boardMemorySize;
    args.tarvoSorelFlag = request.tarvoSorelFlag;
    args.optLevel = process.optLevel;
    args.timingAnalyser = request.timingAnalyser;
    args.priorityLevel = process.level;
    args.delay = process.delay;
    // Only the pointer is handed on; the driver later writes the section lines into the caller's
    // settings through it.
    args.trace = request.trace;
    return args;
}

bool WriteAsmListing_adsp(const BuildContext& context, const std::string& path) {
    return WriteListingLines(context, path, g_AsmLines);
}

std::string CompileSource_adsp(const BuildContext& context, const FrontArgs_adsp& args) {
    const std::string& basePath = args.basePath;
    const uint8_t processNumber = args.processNumber;
    const int eventSource = args.eventSource;
    const int processorCode = args.processorCode;
    const int boardMemorySize = args.boardMemorySize;
    TraceSettings* traceSettings = args.trace;
    CSectionSets_adsp sets;
    Lines output;
    try {
        // A process number outside 1..16 has no scheduler bit to test.
        if (processNumber < 1 || processNumber > 16) RaiseCompileError(1);
        StartFrontBuild_adsp(context, traceSettings, processNumber, args.tarvoSorelFlag);
        g_SectionOutputLines = &output;

        // The file named is the one built, whatever its extension; without a
        // name, x.bas is as common on Linux as X.BAS: any letter case.
        std::string sourcePath = args.sourcePath;
        if (sourcePath.empty()) {
            sourcePath = basePath + ".BAS";
            // If no match is found, the ".BAS" name stays and is what the preprocessor is asked to
            // open.
            if (auto found = port::ResolvePathNoCase(sourcePath)) sourcePath = found->string();
        }
        const std::string asmPath = basePath + ".ASM";
        const std::string listingPath = basePath + ".POR";
        PreprocessProgram(context, sourcePath, listingPath, processorCode, boardMemorySize, args.optLevel,
                          g_TraceEnabled);

        DefineSystemSymbols_adsp(g_VariableMap, g_GlobalAddressMap, processNumber, 1, processorCode);
        ResetBuildCounters();
        ResetTempCounters_adsp();
        RegisterStatementKeywords_adsp(processorCode);

        TakeInSourceLines_adsp(context, sets, processorCode);
        SplitStatementColons_adsp(sets);

        // Priority is copied into the frame here because LowInitSection and FinishSection change
        // g_HighPriorityProcess while the later stages still need the original answer.
        const FrameArgs frame{processNumber,
                              eventSource,
                              processorCode,
                              args.priorityLevel,
                              g_HighPriorityProcess != 0,
                              context.request.optimize != 0,
                              context.request.timingAnalyser};
        g_CurrentSection = 1;
        g_InInitPart = 1;
        ProcessStart(frame);

        // Trace and timing set-up add lines to the line sets, so both must come before the first
        // set is compiled, the declarations. The section lines go back to the caller through the
        // trace settings.
        if (g_TraceEnabled) {
            SetUpTrace_adsp(sets, *traceSettings, processorCode);
            traceSettings->lowInitLine = g_LowInitLine;
            traceSettings->initLine = g_InitLine;
            traceSettings->eventLine = g_EventLine;
            traceSettings->finishLine = g_FinishLine;
        }
        if (args.timingAnalyser) SetUpTimingAnalyser_adsp(sets, processNumber, eventSource, processorCode);

        CompileDeclarations_adsp(sets.declarations.texts, sets.declarations.numbers, sets.declarations.files,
                                 output, processNumber, processorCode, 0);
        MoveSectionOutput_adsp(output);
        if (frame.optimize) Emit("InitEnd\n");
        PriorityLevel(frame);

        // The order is fixed: INIT picks up registers that LOWINIT bound, and the event code falls
        // through or jumps into what FINISH emits next.
        LowInitSection(frame, sets, output);
        InitSection(frame, sets, output);
        EventSection(frame, sets, output);
        FinishSection(frame, sets, output);

        // Appended after the last section and before the listing is written, so the listing
        // contains these lines too.
        g_ContextAndStackWords_adsp = EmitContextSaveRestore_adsp(g_AsmLines, processorCode);
        if (context.extendedOutput)
            WriteAsmListing_adsp(context, asmPath); // a listing that cannot be written is a warning
        // The symbols are copied out for use after the build.
        if (g_TraceEnabled) g_TraceVariableMap = SymbolMap_adsp(g_VariableMap.begin(), g_VariableMap.end());

        ClearLineTables();
        ReleaseKeywordRegistries_adsp();
        ClearFrontControlFlow();
        g_IfBlockIndexStack.clear();
        g_IfElseSeenStack.clear();
        sets.Clear();
        g_SectionOutputLines = nullptr;
    } catch (CCompilerexception&) {
        CleanUpFailedFrontBuild_adsp(sets, output);
        throw;
    }
    return basePath;
}

void FlushSectionBlocks_adsp(bool optimize, const char* section) {
    if (optimize) Emit(std::string("{ ") + section + " IF-BEREICH };\n");
    FlushBlockLabelLists_adsp();
}

// The strings are moved, not copied, which leaves the elements with unspecified contents; the
// clear makes the vector usable again.
void MoveSectionOutput_adsp(std::vector<std::string>& output) {
    for (std::string& line : output)
        g_AsmLines.push_back(std::move(line));
    output.clear();
}

// Buffers are appended in index order and null entries skipped. Setting both indexes to -1 along
// with emptying the list keeps them from pointing at blocks that no longer exist when the next
// section opens its first one.
void FlushBlockLabelLists_adsp() {
    for (auto& buffer : g_BlockLabelLists)
        if (buffer)
            for (std::string& line : *buffer)
                g_AsmLines.push_back(std::move(line));
    g_BlockLabelLists.clear();
    g_CurrentBlockIndex = -1;
    g_LastBlockIndex = -1;
}
