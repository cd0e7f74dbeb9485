// Per-build globals of the SHARC front end: the generated lines, the current
// line, the section state, the symbol tables, the DATA structure table, the
// keyword registries and the block buffers of IF and SELECT blocks. They live
// in one struct, so that the target's reset (a fresh struct) empties all of
// them; the names stay as references into it.
#pragma once

#include "build_request.h"
#include "keyword_registry.h"
#include "preprocessor.h"
#include "sharc/builtins/cftocken_adsp.h"
#include "sharc/program.h"
#include "sharc/stmt/ctocken.h"
#include "text_utils.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CLibrary; // imported library (library support)

// Where a generated instruction came from, so that the assembler can name the
// source line of one it cannot encode: the first statement that generated the
// text, or the inline assembly line that holds it.
struct AsmLineOrigin_adsp {
    std::string fileName;
    int lineNumber = -1;
    std::string lineText;
    bool inlineAsm = false;
    bool operator==(const AsmLineOrigin_adsp&) const = default;
};

// The origins by AsmOriginKey_adsp of the instruction. Only an instruction
// the assembler refuses is looked up: the front end hands in its code as it
// goes, and the table keys it at the first look-up.
class AsmOriginTable_adsp {
public:
    void Record(const std::string& code, const AsmLineOrigin_adsp& origin) {
        m_pending.emplace_back(code, origin);
    }
    const AsmLineOrigin_adsp* Find(const std::string& instruction);
    void clear() {
        m_pending.clear();
        m_keyed.clear();
    }
    bool operator==(const AsmOriginTable_adsp&) const = default;

private:
    void Enter(std::string_view key, const AsmLineOrigin_adsp& origin);
    void KeyPending();

    std::vector<std::pair<std::string, AsmLineOrigin_adsp>> m_pending;
    std::unordered_map<std::string, AsmLineOrigin_adsp, TextHash, std::equal_to<>> m_keyed;
};

struct FrontState_adsp {
    // ---- generated text ---------------------------------------------------
    // The assembly lines of the build; one element may hold several lines.
    std::vector<std::string> asmLines;
    // The driver's section output array while a section or the declarations
    // are compiled; ENDIF appends its label lines here directly.
    std::vector<std::string>* sectionOutputLines = nullptr;
    // Filled by the front end.
    AsmOriginTable_adsp asmLineOrigins;

    // ---- process and section state ----------------------------------------
    int processNumber = 0;
    int currentSection = 0; // 1 LOWINIT, 2 INIT, 3 EVENT, 4 FINISH
    int inInitPart = 0;     // 1 until the end of INIT
    int initCodeStart = -1; // index into asmLines where the INIT code starts, -1 before
    int hasLowInit = 0;
    int lowInitLine = 0;
    int initLine = 0;
    int eventLine = 0;
    int finishLine = 0;
    int stackSize = 0;
    int stackSizeGiven = 0;
    int doubleLibraryImported = 0;
    int doubleTypeUsed = 0;
    int system16Bit = 0;
    int process2Internal = 0;
    int callNestingDepth = 0;
    int contextAndStackWords = 0; // words of the context save area
    int importSeen = 0;           // an IMPORT line was taken in: the frame loads M5

    // ---- workspaces and register variables (local declarations) -----------
    int dmLocalUsed = 0;
    int pmLocalUsed = 0;
    int dramExternUsed = 0;
    int sramExternUsed = 0;
    int registerVariableCount = 0;
    std::vector<std::string> registerVariableRegisters;
    // Registers bound to a variable (register variables, MAP_REGISTER) whose
    // value LOWINIT may have set when INIT starts; empty without LOWINIT. Code
    // that runs ahead of the INIT statements keeps these intact.
    std::vector<std::string> initBoundRegisters;

    // ---- trace settings of the build --------------------------------------
    int traceEnabled = 0;
    int traceDataNumber = 239;
    int traceDmLocal = 0;
    int traceThisLoop = 0;
    // The variable map of a traced build, handed to the build's result (the
    // trace window names values by it).
    SymbolMap_adsp traceVariableMap;

    // ---- keyword registries -------------------------------------------------
    // keyword -> prototype; the maps own the prototypes for one front-end
    // pass, except the imported library routines, which belong to their
    // library. The driver and ReleaseImportedLibraries release them; a reset
    // only unlinks what is left.
    // The built-in generators are owned; library routines are lent.
    KeywordRegistry<Ctocken_adsp> statementMap;
    KeywordRegistry<Cftocken_adsp> functionMap;
    // Libraries read for the build (IMPORT), kept for the back end.
    std::vector<CLibrary*> importedLibraries;

    // ---- block buffers of IF and SELECT blocks ------------------------------
    // One buffer per block opened in the current section, indexed by block index.
    std::vector<std::unique_ptr<std::vector<std::string>>> blockLabelLists;
    int currentBlockIndex = -1; // innermost open block, -1 when none
    int lastBlockIndex = -1;    // highest block index used in the section, -1 when none
    int insideBranchBlock = 0;  // 1 while code goes into a block buffer

    // ---- walker flags shared with the IF and JUMP_IF_FALSE generators -------
    int jumpIfFalseFlag = 0;
    int ifWithoutThen = 0;

    bool operator==(const FrontState_adsp&) const = default;
};
extern FrontState_adsp g_FrontState_adsp;

inline auto& g_AsmLines = g_FrontState_adsp.asmLines;
inline auto& g_SectionOutputLines = g_FrontState_adsp.sectionOutputLines;
inline auto& g_AsmLineOrigins_adsp = g_FrontState_adsp.asmLineOrigins;
inline auto& g_ProcessNumber = g_FrontState_adsp.processNumber;
inline auto& g_CurrentSection = g_FrontState_adsp.currentSection;
inline auto& g_InInitPart = g_FrontState_adsp.inInitPart;
inline auto& g_InitCodeStart = g_FrontState_adsp.initCodeStart;
inline auto& g_HasLowInit = g_FrontState_adsp.hasLowInit;
inline auto& g_LowInitLine = g_FrontState_adsp.lowInitLine;
inline auto& g_InitLine = g_FrontState_adsp.initLine;
inline auto& g_EventLine = g_FrontState_adsp.eventLine;
inline auto& g_FinishLine = g_FrontState_adsp.finishLine;
inline auto& g_StackSize = g_FrontState_adsp.stackSize;
inline auto& g_StackSizeGiven = g_FrontState_adsp.stackSizeGiven;
inline auto& g_DoubleLibraryImported = g_FrontState_adsp.doubleLibraryImported;
inline auto& g_DoubleTypeUsed = g_FrontState_adsp.doubleTypeUsed;
inline auto& g_System16Bit = g_FrontState_adsp.system16Bit;
inline auto& g_Process2Internal = g_FrontState_adsp.process2Internal;
inline auto& g_CallNestingDepth = g_FrontState_adsp.callNestingDepth;
inline auto& g_ContextAndStackWords_adsp = g_FrontState_adsp.contextAndStackWords;
inline auto& g_ImportSeen_adsp = g_FrontState_adsp.importSeen;
inline auto& g_DmLocalUsed = g_FrontState_adsp.dmLocalUsed;
inline auto& g_PmLocalUsed = g_FrontState_adsp.pmLocalUsed;
inline auto& g_DramExternUsed = g_FrontState_adsp.dramExternUsed;
inline auto& g_SramExternUsed = g_FrontState_adsp.sramExternUsed;
inline auto& g_RegisterVariableCount_adsp = g_FrontState_adsp.registerVariableCount;
inline auto& g_RegisterVariableRegisters_adsp = g_FrontState_adsp.registerVariableRegisters;
inline auto& g_InitBoundRegisters_adsp = g_FrontState_adsp.initBoundRegisters;
inline auto& g_TraceEnabled = g_FrontState_adsp.traceEnabled;
inline auto& g_TraceDataNumber = g_FrontState_adsp.traceDataNumber;
inline auto& g_TraceDmLocal = g_FrontState_adsp.traceDmLocal;
inline auto& g_TraceThisLoop = g_FrontState_adsp.traceThisLoop;
inline auto& g_TraceVariableMap = g_FrontState_adsp.traceVariableMap;
inline auto& g_StatementMap = g_FrontState_adsp.statementMap;
inline auto& g_FunctionMap = g_FrontState_adsp.functionMap;
inline auto& g_ImportedLibraries = g_FrontState_adsp.importedLibraries;
inline auto& g_BlockLabelLists = g_FrontState_adsp.blockLabelLists;
inline auto& g_CurrentBlockIndex = g_FrontState_adsp.currentBlockIndex;
inline auto& g_LastBlockIndex = g_FrontState_adsp.lastBlockIndex;
inline auto& g_InsideBranchBlock = g_FrontState_adsp.insideBranchBlock;
inline auto& g_JumpIfFalseFlag = g_FrontState_adsp.jumpIfFalseFlag;
inline auto& g_IfWithoutThen = g_FrontState_adsp.ifWithoutThen;

// The instruction as the origin table knows it: upper case, no blanks, no ";".
std::string AsmOriginKey_adsp(const std::string& instruction);
// Enters every instruction of `code` (lines and ";"-separated pieces; brace
// comments dropped). An inline line wins over a generated one.
void RecordAsmLineOrigins_adsp(const std::string& code, const AsmLineOrigin_adsp& origin);
// The origin of one instruction, nullptr when the front end did not write it
// (frame lines, optimiser rewrites).
const AsmLineOrigin_adsp* FindAsmLineOrigin_adsp(const std::string& instruction);

// The line being compiled (g_CurrentLineText, g_CurrentLineNumber,
// g_CurrentFileName) is the core's, shared by every target: preprocessor.h.

// Building encoded symbols: "@" type letter, scope, kind, "@", class pair, name.
// LocalSymbol_adsp('I', 'N', "LD", "COUNT") gives "@ILN@LDCOUNT".
std::string LocalSymbol_adsp(char typeLetter, char kindLetter, const std::string& classPair,
                             const std::string& name);
// GlobalSymbol_adsp('K', 'D', "ED", "DATA[3]") gives "@KGD@ED@DATA[3]".
std::string GlobalSymbol_adsp(char typeLetter, char kindLetter, const std::string& classPair,
                              const std::string& name);

// Deletes an imported library.
void DeleteImportedLibrary_adsp(CLibrary* library);
