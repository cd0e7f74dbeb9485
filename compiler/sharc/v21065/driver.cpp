// The 21065 compile driver: source pass, the fixed start-up frame, the timer
// wait of a timer-driven process, declarations and the three sections.
#include "sharc/v21065/v21065.h"

#include "build_settings.h"
#include "compile_error.h"
#include "control_flow.h"
#include "port.h"
#include "preprocessor.h"
#include "sharc/expr/context.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/register_pool.h"
#include "sharc/stmt/stmt_state.h"
#include "string_literals.h"
#include "text_utils.h"

#include <fstream>

namespace {

using Lines = std::vector<std::string>;

void EmitLine(std::string line) {
    g_AsmLines.push_back(std::move(line));
}

// Loads M5 with the process number, only for programs with an import. In the event part this line
// stands behind the MA@Event label, so M5 is loaded anew on each pass.
void LibraryLine(int processNumber) {
    if (!g_ImportSeen_adsp) return;
    MarkRegisterInUse_adsp("M5");
    const std::string hex = port::HexZero(static_cast<uint32_t>(processNumber));
    EmitLine("M5 = " + (processNumber > 9 ? hex : hex.substr(1)) + ";\n");
}

// The section's output is passed on right after it is compiled, so that it keeps its place between
// the fixed lines EmitProcess writes around it.
void Section(CLineSet_adsp& set, Lines& output, int processNumber, int section) {
    g_CurrentSection = section;
    CompileStatementLines_21065(set.texts, set.numbers, set.files, output,
                                static_cast<uint8_t>(processNumber), 0, section);
    MoveSectionOutput_adsp(output);
}

// A timer-driven process waits in its EVENT section until the timer (word
// 2A) has reached the next start time.
void AddTimerWait(CSectionSets_adsp& sets, int delay) {
    // Has to happen before the declarations are compiled, otherwise this DIM line would come too
    // late.
    sets.declarations.Append("DIM STARTTIME,DELAY AS INTEGER");
    sets.init.Prepend("DELAY = " + std::to_string(delay));
    // Appended, so that the time the init code takes is not counted into the first delay.
    sets.init.Append("STARTTIME = PEEK(02AH)");
    // Each Prepend goes ahead of the one before, so the section begins with the addition, then DO,
    // then UNTIL. DELAY is added to the previous start time, not to the current time, which keeps
    // the due times evenly spaced: from 1000 with a DELAY of 500 they are 1500, 2000, 2500,
    // however long a pass takes.
    sets.event.Prepend("UNTIL( STARTTIME - PEEK(02AH) $ 0)");
    sets.event.Prepend("DO");
    sets.event.Prepend("STARTTIME = STARTTIME + DELAY");
}

// The order of the calls is the order of the code: frame, declarations, init, event, finish.
// g_CurrentSection runs from 1 to 4 along with it, and g_InInitPart stays 1 until the init code is
// complete.
void EmitProcess(bool optimize, CSectionSets_adsp& sets, Lines& output, int processNumber, int eventSource,
                 int delay, int processorCode) {
    g_CurrentSection = 1;
    g_InInitPart = 1;
    for (const std::string& line : ProcessFrame_21065())
        EmitLine(line);
    if (eventSource == 0) AddTimerWait(sets, delay);

    CompileDeclarations_21065(sets.declarations.texts, sets.declarations.numbers, sets.declarations.files,
                              output, static_cast<uint8_t>(processNumber), processorCode, 0);
    MoveSectionOutput_adsp(output);
    if (optimize) EmitLine("InitEnd\n");
    FlushSectionBlocks_adsp(optimize, "LOWINIT");

    // Has to follow the frame: its `B0 = 0` also loads I0 on a SHARC and would wipe out an earlier
    // value.
    MarkRegisterInUse_adsp("I0");
    EmitLine("I0 = 0C000;\n");
    LibraryLine(processNumber);
    g_CurrentSection = 2;
    g_InitCodeStart = static_cast<int>(g_AsmLines.size()); // where ENDSELECT puts its tables
    Section(sets.init, output, processNumber, 2);
    CheckOpenBlocks(OpenCoreBlocks());
    EmitLine("R0 = 0;\n");
    EmitLine("DM(2000010) = R0;\n");
    // Init leaves through this jump, and the event part ends with the same one, so the event code
    // runs as an endless loop.
    EmitLine("JUMP (PC, MA@Event);\n");
    g_InInitPart = 0;
    FlushSectionBlocks_adsp(optimize, "INIT");

    EmitLine("@EventPOINTER;\n");
    EmitLine("MA@Event:;\n");
    g_CurrentSection = 3;
    LibraryLine(processNumber);
    Section(sets.event, output, processNumber, 3);
    CheckOpenBlocks(OpenCoreBlocks());
    EmitLine("JUMP (PC, MA@Event);\n");
    g_CurrentSection = 4;
    // Drops the register marks of the earlier parts; M5, I0 and I9 are marked again below as far
    // as the finish part uses them.
    ClearRegisterUsedFlags_adsp();
    FlushSectionBlocks_adsp(optimize, "EVENT");

    EmitLine("@FINISHPOINTER;");
    LibraryLine(processNumber);
    MarkRegisterInUse_adsp("I0");
    if (g_PmLocalUsed) {
        MarkRegisterInUse_adsp("I9");
        EmitLine("I9 = DM(@IGN@LD@LOKALER_WRKSPC_PM);\n");
    }
    Section(sets.finish, output, processNumber, 4);
    // The finish code ends in a jump to itself, so the processor does not run on into whatever
    // lies behind it.
    EmitLine("MAFERTIG:;\n");
    EmitLine("JUMP (PC, MAFERTIG);\n");
    FlushSectionBlocks_adsp(optimize, "FINISH");
    CheckOpenBlocks(OpenCoreBlocks());
    g_ContextAndStackWords_adsp = 4;
}

// Empties the stacks of open DO, IF, FOR and SELECT blocks, so that none is carried into the next
// build.
void ClearControlFlow() {
    g_DoLabelStack.clear();
    g_IfLabelStack.clear();
    g_ForNextStack.clear();
    g_SelectCaseStack.clear();
    g_IfBlockIndexStack.clear();
    g_IfElseSeenStack.clear();
}

} // namespace

const std::vector<std::string>& ProcessFrame_21065() {
    // Built at the first call and shared by later ones, so callers get a reference to a list they
    // must not change.
    static const std::vector<std::string> frame = [] {
        std::vector<std::string> f;
        // The counts fix positions: SHARC interrupt vectors lie four instructions apart. Seven
        // NOPs put the jump in the last word of the second vector, the reset vector, and the 52
        // RTIs fill 13 vectors that return at once. Adding or removing an element shifts
        // everything behind it.
        f.insert(f.end(), 7, "NOP;\n");
        f.emplace_back("JUMPR(PC,MAINITSYSTEM);\n");
        f.insert(f.end(), 8, "NOP;\n");
        f.insert(f.end(), 52, "RTI;\n");
        // DM(0) is read, masked and written back: 07FD keeps bits 0 and 2 to 10 and clears the
        // others.
        for (const char* line :
             {"MAINITSYSTEM:;\n",  "FLUSH CACHE;\n",    "mode1 = 18000;\n", "R0 = 21AD003A;\n",
              "DM(2) = R0;\n",     "R0 = 39E;\n",       "DM(20) = R0;\n",   "nop;\n",
              "R0 = 02A4E98FF;\n", "DM(2E) = R0;\n",    "nop;\n",           "nop;\n",
              "R0 = 0AA9B28FF;\n", "DM(2E) = R0;\n",    "nop;\n",           "R0 = DM(0);\n",
              "R1 = 07FD;\n",      "R0 = R0 AND R1;\n", "DM(0) = R0;\n",    "R0 = 0FFFFFFFF;\n",
              "DM(28) = R0;\n",    "R0 = 080000000;\n", "DM(29) = R0;\n",   "mode2 = 78020;\n",
              "m8 = 0;\n"})
            f.emplace_back(line);
        for (const char* reg : {"L", "B"})
            for (int n = 0; n < 16; ++n)
                f.push_back(std::string(reg) + std::to_string(n) + " = 0;\n");
        return f;
    }();
    return frame;
}

std::string CompileSource_21065(const BuildContext& context, const FrontArgs_adsp& args) {
    // Declared ahead of the try block, so that the clean-up in the handler can still reach both.
    CSectionSets_adsp sets;
    Lines output;
    try {
        // The SHARC front end's start; the 21065L is never traced.
        StartFrontBuild_adsp(context, nullptr, args.processNumber, args.tarvoSorelFlag);
        // The global points at a local list, so it must be set back to null before this function
        // returns.
        g_SectionOutputLines = &output;
        std::string sourcePath = args.sourcePath;
        // Without a given path the source is basePath plus .BAS. If a file is found under another
        // spelling of upper and lower case, that name is used, which matters on case-sensitive
        // file systems.
        if (sourcePath.empty()) {
            sourcePath = args.basePath + ".BAS";
            if (auto found = port::ResolvePathNoCase(sourcePath)) sourcePath = found->string();
        }
        PreprocessProgram(context, sourcePath, args.basePath + ".POR", args.processorCode,
                          args.boardMemorySize, args.optLevel, 0);
        RegisterStatementKeywords_21065(args.processorCode);
        TakeInSourceLines_adsp(context, sets, args.processorCode);
        SplitStatementColons_adsp(sets);
        EmitProcess(context.request.optimize != 0, sets, output, args.processNumber, args.eventSource,
                    args.delay, args.processorCode);
        if (context.extendedOutput) WriteAsmListing_adsp(context, args.basePath + ".ASM");

        ClearLineTables();
        ReleaseKeywordRegistries_adsp();
        ClearControlFlow();
        sets.Clear();
        g_SectionOutputLines = nullptr;
    } catch (CCompilerexception&) {
        CleanUpFailedFrontBuild_adsp(sets, output);
        throw;
    }
    return args.basePath;
}
