/*
 * Builds a library in two rounds that share one CLibrary_tiger: BuildLibrary_tiger scans and
 * compiles the HIGH blocks, which creates the routine objects, then scans and compiles the LOW
 * blocks, which fill the second set of the same objects. CompileRoutine takes a block through
 * declarations, header, body, frame and call-tree figures, in that order, because a later stage
 * reads what the earlier ones stored. Much of the state is global (line tables, symbol maps,
 * allocator, statement stacks), so it is reset per pass or per routine and released on success as
 * well as on a compile error. BuildTigerLibrary then optimizes on request and assembles the
 * result.
 */
#include "tiger/lib/builder.h"

#include "build_settings.h"
#include "common/library_header.h"
#include "common/source_scan.h"
#include "compile_error.h"
#include "control_flow.h"
#include "diagnostics.h"
#include "listing_file.h"
#include "port.h"
#include "preprocessor.h"
#include "system_symbols.h"
#include "target.h"
#include "text_utils.h"
#include "tiger/expr/expr_state.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/front/token.h"
#include "tiger/lib/assembler.h"
#include "tiger/lib/call_tree.h"
#include "tiger/lib/library.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/stmt/bus.h"

#include <algorithm>
#include <fstream>
#include <memory>

namespace {

// Drops the first character of the address text; the frame code below writes its own 0 in front of
// what remains.
std::string HexLower(int value) {
    return LibraryAddressText_tiger(value).substr(1);
}

// ---- the source scan's IMPORT ----

void ImportLibraryPositioned(const std::string& name, const std::string& original, int number, int file) {
    // Error 43 is rethrown with the text, line number and file of the IMPORT line; other compile
    // errors pass through unchanged.
    try {
        ImportLibraryFile_tiger(ResolveLibraryPath_tiger(name));
    } catch (CCompilerexception& e) {
        if (e.m_ErrorNumber == 43) throw PositionedLibraryError(e, original, number, file);
        throw;
    }
}

// ---- the routine compiler ----

struct Counters {
    // Each holds one more than the next free register number, since DeclareParameters decrements
    // before use. In the HIGH set y = 29, x = 30 and k = 16 make YR28, XR29:28 and K15 the first
    // ones handed out; in the LOW set they are YR14, XR15:14 and K27.
    int y, x, k;
    // Parameters counted so far by kind. The two counts run separately, so each kind has its own
    // five register places.
    int byValue = 0, byReference = 0;
};

// One row per result type a function may have: the type code, the result register in the HIGH and
// the LOW set, and the symbol prefix for the function's name. A row with pair set occupies two Y
// registers, so the parameters must start one register lower.
struct ResultRow {
    const char* word;
    int code;
    const char* high;
    const char* low;
    const char* symbol;
    bool pair;
};
constexpr ResultRow kResults[] = {{"SHORT", 3, "YR29", "YR15", "@JLN@U", false},
                                  {"INTEGER", 3, "YR29", "YR15", "@ILN@U", false},
                                  {"LONG", 3, "YR29", "YR15", "@ILN@U", false},
                                  {"FLOAT", 7, "FYR29:28", "FYR15:14", "@FLN@U", true},
                                  {"INT64", 8, "YR29:28", "YR15:14", "@HLN@U", true}};

// Replaces what stood under the name (a keyword prototype is deleted; a
// library routine is only lent).
template <class Map, class Routine> void Enter(Map& map, const std::string& name, Routine* routine) {
    // A routine entered again by the LOW pass is the same object as in the HIGH pass, so the entry
    // is simply rewritten.
    auto it = map.find(name);
    if (it != map.end() && it->second != routine && !dynamic_cast<CLibObject_tiger*>(it->second))
        delete it->second;
    map[name] = routine;
}

// The result type of a function header; the rest keeps the parameter list.
const ResultRow& ReadResultType(std::string& rest) {
    const std::string word = CutLibraryResultType(rest);
    for (const ResultRow& row : kResults)
        if (StartsWith(word, row.word)) return row;
    // Types without a row end here: DOUBLE gives error 82, STRING 81 and anything else 80. The
    // call has to throw, as no row is left to return.
    RaiseCompileError(StartsWith(word, "DOUBLE") ? 82 : StartsWith(word, "STRING") ? 81 : 80);
}

// The parameter list: symbols, registers and parameter objects; returns the
// stack-parameter lines.
std::vector<std::string> DeclareParameters(std::string text, CLibRoutineSet_tiger& set, Counters& c,
                                           const LineSet& block) {
    std::vector<std::string> lines;
    // The offset of the last stack parameter, or -4 while there is none. It is raised by 4 before
    // it is stored, so the first stack parameter gets 0 and the second 4. A register parameter is
    // given the current value too, which the frame code ignores.
    int slot = -4, position = 0;
    for (;;) {
        text = TrimLeadingBlanks(text);
        // The search for the bracket comes first: once it succeeds the text can't be empty, so
        // reading its first character is valid.
        if (text.find(')') == std::string::npos || text[0] == ')') break;
        ++position;
        const LibraryParameter p = ReadLibraryParameter(ReportingContext_tiger(), text, block);
        const std::string& name = p.name;
        const int byValue = p.byValue, isArray = p.isArray;
        const LibraryTypeWord* row = p.type;
        ++(byValue ? c.byValue : c.byReference);
        const std::string letter(1, row->letter);
        std::string symbol, slotSymbol, reg;
        // The count already includes this parameter, so the first five of a kind go into
        // registers. With six INTEGER parameters by value in a HIGH procedure, five take YR28 down
        // to YR24 and the sixth goes to the stack at offset 0.
        const bool inRegister = (byValue ? c.byValue : c.byReference) < 6;
        if (byValue) {
            symbol = "@" + letter + "SN@2";
            slotSymbol = "@" + letter + "PN@2";
            if (inRegister) {
                // Code 3 takes a single Y register. Other codes take two neighbouring X registers,
                // written with the higher number first; the first pair of the HIGH set is XR29:28,
                // or FXR29:28 for code 7.
                if (row->code == 3) {
                    reg = "YR" + std::to_string(--c.y);
                } else {
                    const int hi = --c.x, lo = --c.x;
                    reg = std::string(row->code == 7 ? "FXR" : "XR") + std::to_string(hi) + ":" +
                          std::to_string(lo);
                }
            }
        } else {
            // A STRING is always passed as an array of characters.
            symbol = "@" + letter + (row->code == 10 || isArray ? "RA@2" : "RN@2");
            slotSymbol = symbol;
            if (inRegister) reg = "K" + std::to_string(--c.k);
        }
        g_VariableMap_tiger[name] = symbol + name;
        // A parameter by reference is bound with code 3 whatever its element type, because its K
        // register stands for one word and not for the value itself.
        if (inRegister) {
            // An INT64 pair is bound like the others, so that the body finds it.
            g_TigerRegisterAllocator->LockRegisterToVariable(reg, name, byValue ? row->code : 3);
        } else {
            lines.push_back(slotSymbol + name + ";\n");
            slot += 4;
        }
        auto parameter = std::make_unique<CLibParameter_tiger>(name, position, row->code, byValue, isArray,
                                                               p.classGiven, p.memoryClass, slot);
        parameter->inRegister = inRegister ? 1 : 0;
        if (inRegister) parameter->registerName = reg;
        set.parameters.push_back(std::move(parameter));
        text = TrimLeadingBlanks(text);
        if (StartsWith(text, ",")) {
            text = text.substr(1);
        } else if (StartsWith(text, ")")) {
            break;
        } else if (StartsWith(text, "AT ")) {
            // The text after AT is skipped up to the next comma, where the next parameter starts.
            // Without a further comma this was the last parameter and the list ends.
            const size_t next = text.find(',');
            if (next == std::string::npos) break;
            text = text.substr(next + 1);
        } else {
            RaiseCompileError(8);
        }
    }
    return lines;
}

// Puts the statement compiler back to its starting point, so that block numbers and temporaries of
// a routine don't carry on from the previous one. It must run before the body is compiled; what
// the block lists still hold is lost.
void ResetBodyState() {
    g_JumpIfFalsePending_tiger = 0;
    g_InsideBranchBlock_tiger = 0;
    g_CurrentBlockIndex_tiger = g_LastBlockIndex_tiger = -1;
    g_BlockLabelLists_tiger.clear();
    g_IfBlockIndexStack_tiger.clear();
    g_IfElseSeenStack_tiger.clear();
    ResetBuildCounters();
    g_ConstTableCounter_tiger = 0;
    g_IntTempsInUse_tiger = g_FloatTempsInUse_tiger = g_Float40TempsInUse_tiger = g_Int64TempsInUse_tiger = 0;
    g_IntTempsDeclared_tiger = g_FloatTempsDeclared_tiger = g_Float40TempsDeclared_tiger = 0;
    g_Int64TempsDeclared_tiger = 0;
}

// Empties the stacks of open DO, IF and FOR blocks. It serves the normal end of a routine and also
// a build that stops in the middle of one.
void ClearRoutineStatementStacks() {
    g_DoLabelStack.clear();
    g_IfLabelStack.clear();
    g_ForNextStack.clear();
    g_IfBlockIndexStack_tiger.clear();
    g_IfElseSeenStack_tiger.clear();
}

// Compiles one block into the HIGH or LOW set of its routine and clears the block. subs and
// functions count the routines met so far in the pass; the LOW pass uses them as indexes to find
// the objects the HIGH pass created, so both passes must deliver the routines in the same order.
void CompileRoutine(LineSet& block, int processorCode, bool high, int& subs, int& functions) {
    Counters c{high ? 29 : 15, high ? 30 : 16, high ? 16 : 28};
    g_VariableMap_tiger.clear();
    g_GlobalAddressMap_tiger.clear();
    g_Stack1MaxUsage_tiger = g_Stack2MaxUsage_tiger = 0;
    // Each routine gets a fresh allocator. System registers are reserved before the result and the
    // parameters are locked, and all of that comes before the body asks for registers.
    InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(high ? 1 : 0, high ? 1 : 0));
    g_TigerRegisterAllocator->ReserveSystemRegisters();
    g_TigerRegisterAllocator->ReserveCjmp();
    SymbolMap_tiger system;
    DefineSystemSymbols_tiger(system, g_GlobalAddressMap_tiger, 0, 1, processorCode);
    g_VariableMap_tiger.SetAll(system);

    LineSet declarations = TakeLibraryDeclarationLines(block);
    std::vector<std::string> output;
    // The routine object isn't known yet, so the declaration code waits in output and moves to the
    // set's codeLines after the header is read.
    CompileDeclarations_tiger(declarations.texts, declarations.numbers, declarations.files, output, 0,
                              processorCode, 1);

    const std::string header = block.texts.empty() ? std::string() : block.texts[0];
    CLibObject_tiger* routine = nullptr;
    std::string resultRegister;
    std::vector<std::string> slotLines;
    try {
        LibraryHeaderStart h = ReadLibraryHeaderStart(header);
        CLibrary_tiger& library = *g_CurrentLibrary_tiger;
        if (h.function) {
            const ResultRow& result = ReadResultType(h.rest);
            resultRegister = high ? result.high : result.low;
            // The result pair already covers the register the counter would hand out first: with
            // YR29:28 as result, y = 28 makes YR27 the first integer parameter instead of YR28.
            if (result.pair) c.y = high ? 28 : 14;
            // The function's own name becomes a variable bound to the result register, which is
            // how the body reaches its result.
            g_VariableMap_tiger[h.name] = result.symbol + h.name;
            g_TigerRegisterAllocator->LockRegisterToVariable(resultRegister, h.name, result.code);
            CLibFunction_tiger* fn = nullptr;
            if (high) {
                library.functions.push_back(
                    std::make_unique<CLibFunction_tiger>(h.name, h.inlineFlag, result.code, processorCode));
                fn = library.functions.back().get();
            } else {
                // The LOW pass creates no routines. A function without a counterpart from the HIGH
                // pass raises error 1 instead of indexing past the end.
                if (static_cast<size_t>(functions) >= library.functions.size()) RaiseCompileError(1);
                fn = library.functions[static_cast<size_t>(functions)].get();
            }
            ++functions;
            fn->Set(high).resultRegister = resultRegister;
            routine = fn;
        } else {
            if (high) {
                library.procedures.push_back(
                    std::make_unique<CLibProcedure_tiger>(h.name, h.inlineFlag, processorCode));
                routine = library.procedures.back().get();
            } else {
                if (static_cast<size_t>(subs) >= library.procedures.size()) RaiseCompileError(1);
                routine = library.procedures[static_cast<size_t>(subs)].get();
            }
            ++subs;
        }
        CLibRoutineSet_tiger& set = routine->Set(high);
        // The set is cleared before it is filled, as the stack figures are built up by additions
        // here, in MeasureRoutineStackWords_tiger and in EmitSaveRestoreFrame_tiger.
        set.ownStack1Words = set.ownStack2Words = 0;
        set.parameters.clear();
        set.codeLines = std::move(output);
        output.clear();
        slotLines = DeclareParameters(h.rest, set, c, block);
    } catch (CCompilerexception& e) {
        // Errors from the header, its result type and its parameters are given the block for their
        // position. Errors in the body are raised outside this try and leave as they are.
        throw HeaderLibraryError(e, block);
    }
    CLibRoutineSet_tiger& set = routine->Set(high);
    slotLines.push_back(".V_ALLIGN(4,T);;\n");
    slotLines.push_back(".V_ALLIGN(4,S);;\n");
    // The lines end up in this order: stack parameters, the two alignments, declarations, body,
    // block lists. The alignments must precede the declarations, because the measuring below
    // rounds the count reached at that point.
    set.codeLines.insert(set.codeLines.begin(), slotLines.begin(), slotLines.end());

    LineSet body;
    for (size_t i = 1; i < block.texts.size(); ++i)
        body.Append(block.texts[i], block.numbers[i], block.files[i]);
    ResetBodyState();
    // This points at a local vector, so it has to be cleared before the function returns. If the
    // body throws, the handler in BuildLibrary_tiger clears it.
    g_SectionOutput_tiger = &output;
    CompileStatementLines_tiger(body.texts, body.numbers, body.files, output, 0);
    g_SectionOutput_tiger = nullptr;
    // The open blocks are noted first, then the stacks are emptied and only then is the check
    // made, so an error raised by the check leaves no entries behind for a later routine.
    const OpenBlocks open = OpenCoreBlocks(false);
    ClearRoutineStatementStacks();
    CheckOpenBlocks(open);
    // Temporaries are added before the code is measured, so the leading alignments apply to them:
    // 5 words used on a stack become 8, and the declared data is counted from there.
    set.ownStack1Words += g_Stack1MaxUsage_tiger;
    set.ownStack2Words += g_Stack2MaxUsage_tiger;
    for (std::string& line : output)
        set.codeLines.push_back(std::move(line));
    output.clear();
    // Code kept aside per block goes behind the body; entries that were not filled are null and
    // are skipped.
    for (auto& list : g_BlockLabelLists_tiger)
        if (list)
            for (std::string& line : *list)
                set.codeLines.push_back(std::move(line));
    g_BlockLabelLists_tiger.clear();
    set.usedRegisters.clear();
    // The frame saves exactly what is listed here, so the list must be taken after the whole body
    // has been compiled and while the allocator is still live.
    g_TigerRegisterAllocator->ListUsedRegisters(&set.usedRegisters);
    MeasureRoutineStackWords_tiger(set.codeLines, set.ownStack1Words, set.ownStack2Words);
    set.calledInSection[0] = 0;
    if (routine->IsFunction()) {
        // The routine is entered once its body is done, which lets the routines after it call it
        // by name.
        Enter(g_FunctionMap_tiger, routine->GetName(), static_cast<CLibFunction_tiger*>(routine));
        EmitSaveRestoreFrame_tiger(high, *routine, 1, resultRegister);
    } else {
        Enter(g_StatementMap_tiger, routine->GetName(), static_cast<CLibProcedure_tiger*>(routine));
        EmitSaveRestoreFrame_tiger(high, *routine, 0, "");
    }
    // The frame must already be in place: it adds the pushed words to the own stack words that the
    // tree sum starts from. The callee names have to be collected before either figure is
    // computed.
    CollectLibraryCallees_tiger(*routine, high, routine->GetName());
    ComputeCallTreeMax_tiger(*routine, high);
    ComputeCallTreeSum_tiger(*routine, high);
    block.Clear();
    TakeLiveAllocator_tiger();
}

// ---- the frame ----

struct Register {
    char file = 0; // 'X', 'Y', 'J', 'K'
    int number = 0;
    std::string text;
};

std::string FilePrefix(char file) {
    return file == 'X' ? "XR" : file == 'Y' ? "YR" : std::string(1, file);
}

// Sorts a register into one of four files: compute registers are X or Y, the others J or K. For a
// pair or quad the number kept is the lowest one.
Register ReadRegister(const std::string& text) {
    RegisterDescriptor d;
    ParseRegisterName(text, &d);
    Register r;
    r.file = d.isCompute ? (d.isFirstFile ? 'X' : 'Y') : (d.isFirstFile ? 'J' : 'K');
    r.number = d.low;
    r.text = text;
    return r;
}

// "L" for a pair, "Q" for a quad.
std::string SizePrefix(const std::string& text) {
    RegisterDescriptor d;
    ParseRegisterName(text, &d);
    return d.count == 2 ? "L" : d.count == 4 ? "Q" : "";
}

// Joins single registers of one file into aligned pairs and quads so that fewer stores are needed.
// A quad starts at a multiple of 4, a pair at an even number: YR24 to YR27 become YR27:24, while
// YR24 to YR26 become YR25:24 and YR26. Partners are looked for later in the list, so joining
// depends on the lower number being listed first. Entries that already contain a colon stay as
// they are.
std::vector<std::string> MergeRegisters(const std::vector<std::string>& used) {
    std::vector<Register> list;
    for (const std::string& t : used)
        list.push_back(ReadRegister(t));
    std::vector<bool> gone(list.size(), false);
    // Index of the plain register with that number that has not been absorbed yet, or -1 if there
    // is none.
    const auto find = [&](size_t from, char file, int number) -> long {
        for (size_t j = from; j < list.size(); ++j)
            if (!gone[j] && list[j].file == file && list[j].number == number &&
                list[j].text.find(':') == std::string::npos)
                return static_cast<long>(j);
        return -1;
    };
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (gone[i]) continue;
        const Register& r = list[i];
        const std::string prefix = FilePrefix(r.file);
        const int n = r.number;
        std::string text = r.text;
        if (r.text.find(':') == std::string::npos && (n % 4 == 0 || n % 4 == 2)) {
            const long p1 = find(i + 1, r.file, n + 1);
            if (p1 >= 0) {
                const long p2 = n % 4 == 0 ? find(i + 1, r.file, n + 2) : -1;
                const long p3 = n % 4 == 0 ? find(i + 1, r.file, n + 3) : -1;
                if (p2 >= 0 && p3 >= 0) {
                    gone[p1] = gone[p2] = gone[p3] = true;
                    text = prefix + std::to_string(n + 3) + ":" + std::to_string(n);
                } else {
                    gone[p1] = true;
                    text = prefix + std::to_string(n + 1) + ":" + std::to_string(n);
                }
            }
        }
        out.push_back(text);
    }
    return out;
}

} // namespace

void MeasureRoutineStackWords_tiger(const std::vector<std::string>& code, int& stack1Words,
                                    int& stack2Words) {
    for (const std::string& entry : code) {
        std::string text = TrimWhiteSpace(entry);
        const size_t comment = text.find("//");
        if (comment != std::string::npos) text = TrimWhiteSpace(text.substr(0, comment));
        if (text.empty()) continue;
        text = port::ToUpperAscii(text + "\n");
        // Lines without a semicolon, such as bare labels, hold no complete statement and add
        // nothing.
        if (text.find(';') == std::string::npos) continue;
        std::vector<std::string> statements;
        std::string rest = text;
        for (size_t s; (s = rest.find(';')) != std::string::npos;) {
            statements.push_back(rest.substr(0, s));
            rest.erase(0, s + 1);
        }
        const std::string tail = TrimWhiteSpace(rest);
        // Text behind the last semicolon is accepted if the statement before it is blank. In
        // "a;;b" the blank one is replaced by b, while "a;b" raises error 1.
        if (!tail.empty()) {
            if (!TrimWhiteSpace(statements.back()).empty()) RaiseCompileError(1);
            statements.back() = tail;
        }
        for (std::string statement : statements) {
            statement.erase(0, std::min(statement.find_first_not_of(' '), statement.size()));
            if (!statement.empty() && statement[0] == '\n') statement.erase(0, 1);
            if (StartsWith(statement, ".V_ALLIGN(4,")) {
                const char letter = statement.size() > 12 ? statement[12] : 0;
                if (letter != 'T' && letter != 'S') RaiseCompileError(1);
                int& words = letter == 'T' ? stack1Words : stack2Words;
                // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8. The order of the lines
                // therefore affects the total.
                words = (words + 3) / 4 * 4;
                continue;
            }
            // Passes over whatever isn't a data symbol of the form @, three letters, @. Stack
            // parameters have P or R as the second letter and drop out here;
            // EmitSaveRestoreFrame_tiger counts their words.
            if (statement.size() < 5 || statement[0] != '@' ||
                std::string_view("HIJKSDF").find(statement[1]) == std::string::npos ||
                std::string_view("LGS").find(statement[2]) == std::string::npos ||
                std::string_view("NADB").find(statement[3]) == std::string::npos || statement[4] != '@')
                continue;
            statement = statement.substr(0, statement.find(' '));
            // Of the accepted second letters, S alone marks data on a stack; the digit after the
            // second @ tells which of the two.
            if (statement[2] != 'S') continue;
            const char digit = statement.size() > 5 ? statement[5] : 0;
            if (digit != '1' && digit != '2') RaiseCompileError(1);
            int& words = digit == '1' ? stack1Words : stack2Words;
            const bool two = statement[1] == 'D' || statement[1] == 'H' || statement[1] == 'F';
            // The number behind the bracket with index k, counted from 0; a missing bracket raises
            // error 1.
            const auto bound = [&](size_t k) {
                size_t open = std::string::npos;
                for (size_t n = 0, from = 0; n <= k; ++n, from = open + 1)
                    if ((open = statement.find('[', from)) == std::string::npos) RaiseCompileError(1);
                return std::strtol(statement.c_str() + open + 1, nullptr, 10);
            };
            if (statement[3] == 'N') {
                words += two ? 2 : 1;
            } else if (statement[3] == 'A') {
                const long n = bound(0);
                // The bound is the highest index, so there is one element more than it says, plus
                // 3 extra words. Bound 9 gives 13 words for a one-word type, 23 for D, H and F,
                // and 15 for S with its 2 further words.
                words += static_cast<int>(n + 4 + (statement[1] == 'S' ? 2 : 0) + (two ? n + 1 : 0));
            } else {
                // Two bounds, both highest indexes: 2 and 3 give 3 * 4 = 12 words, or 24 for the
                // two-word types.
                const long words2 = (bound(0) + 1) * (bound(1) + 1);
                words += static_cast<int>(two ? 2 * words2 : words2);
            }
        }
    }
}

// Wraps the finished code of one set in its frame. Registers in a are saved through the first
// stack pointer, those in b through the second, and a[k] and b[k] share one instruction line. As
// the frame adds to the stack counts and inserts code, it is meant to run once per set.
void EmitSaveRestoreFrame_tiger(int highPass, CLibObject_tiger& routine, int isFunction,
                                const std::string& resultRegister) {
    CLibRoutineSet_tiger& set = routine.Set(highPass != 0);
    std::vector<std::string> used = set.usedRegisters;
    // The result register is left out of the frame; restoring its old value before the return
    // would overwrite the result.
    if (isFunction && !resultRegister.empty())
        used.erase(
            std::remove_if(used.begin(), used.end(),
                           [&](const std::string& r) { return IsSameRegister(r, resultRegister) != 0; }),
            used.end());
    std::vector<std::string> merged = MergeRegisters(used);
    // Dual stores: a data register of one file with one of the other.
    std::vector<std::string> a, b;
    const auto data = [](const std::string& t) { return t[0] == 'X' || t[0] == 'Y'; };
    // Pairs X with Y and J with K. The search starts over after each hit because the erasures
    // shift the indexes, and the later element is erased first so that i still points at the right
    // one.
    for (bool found = true; found;) {
        found = false;
        for (size_t i = 0; i < merged.size() && !found; ++i)
            for (size_t j = i + 1; j < merged.size() && !found; ++j)
                if (data(merged[i]) == data(merged[j]) && merged[i][0] != merged[j][0]) {
                    a.push_back(merged[i]);
                    b.push_back(merged[j]);
                    merged.erase(merged.begin() + static_cast<long>(j));
                    merged.erase(merged.begin() + static_cast<long>(i));
                    found = true;
                }
    }
    // What found no partner goes behind the paired ones, so b is at least as long as a and the
    // loop over b covers both.
    b.insert(b.end(), merged.begin(), merged.end());

    auto& code = set.codeLines;
    const auto isReturn = [](const std::string& line) {
        return StartsWith(port::ToUpperAscii(RemoveBlanks(line)), "CJMP(ABS)(NP);;");
    };
    // The restores go in front of the first return line. Code without one can't be framed and
    // raises error 1.
    auto ret = std::find_if(code.begin(), code.end(), isReturn);
    if (ret == code.end()) RaiseCompileError(1);
    const std::string& k30 = g_Stack1Pointer_tiger;
    const std::string& j30 = g_Stack2Pointer_tiger;
    std::vector<std::string> saves, restores;
    restores.push_back("MA_@INTERN@_SAVE_RESTORE:\n");
    int pushed1 = 0, pushed2 = 0;
    for (size_t k = 0; k < b.size(); ++k) {
        const std::string pb = SizePrefix(b[k]);
        pushed2 += 4;
        const std::string restoreB =
            b[k] + " = " + pb + "[" + j30 + " + -0" + HexLower(4 * static_cast<int>(b.size() - k)) + "];;\n";
        if (k < a.size()) {
            const std::string pa = SizePrefix(a[k]);
            pushed1 += 4;
            saves.push_back(pa + "[" + k30 + " += 4] = " + a[k] + ";" + pb + "[" + j30 + " += 4] = " + b[k] +
                            ";;\n");
            restores.push_back(a[k] + " = " + pa + "[" + k30 + " + -0" +
                               HexLower(4 * static_cast<int>(a.size() - k)) + "];" + restoreB);
        } else {
            saves.push_back(pb + "[" + j30 + " += 4] = " + b[k] + ";;\n");
            restores.push_back(restoreB);
        }
    }
    saves.push_back("MA_@INTERN@_SAVE_END:\n");
    int lastSlot = -1;
    for (const auto& p : set.parameters)
        if (!p->inRegister) lastSlot = std::max(lastSlot, p->blockOffset);
    int pop = static_cast<int>(b.size());
    if (lastSlot >= 0) {
        // The offsets step by 4 from 0, so a last offset of 4 means 4 / 4 + 1 = 2 slots.
        const int slots = lastSlot / 4 + 1;
        pop += slots;
        set.ownStack2Words += 4 * slots;
    }
    std::string returnLine = *ret;
    // pop counts steps of 4 words: three saves and two parameter slots move the second pointer
    // back by 20. The first pointer is reset on a line of its own, the second together with the
    // jump. If pop is 0, a is empty as well and the return line stays as written.
    if (pop > 0) {
        if (!StartsWith(port::ToUpperAscii(returnLine), "CJMP")) RaiseCompileError(1);
        if (!a.empty())
            restores.push_back(k30 + " = " + k30 + " + - 0" + HexLower(4 * static_cast<int>(a.size())) +
                               ";;\n");
        returnLine = "CJMP(ABS)(NP) ; " + j30 + " = " + j30 + " + - 0" + HexLower(4 * pop) + ";;\n";
    }
    // Rebuilt in one go: saves, the code up to the return, restores, the return, the rest.
    std::vector<std::string> framed;
    framed.reserve(code.size() + saves.size() + restores.size());
    framed.insert(framed.end(), saves.begin(), saves.end());
    // The position is taken before the lines are moved out, as the iterator loses its use once
    // code is replaced.
    const size_t at = static_cast<size_t>(ret - code.begin());
    for (size_t i = 0; i < at; ++i)
        framed.push_back(std::move(code[i]));
    framed.insert(framed.end(), restores.begin(), restores.end());
    framed.push_back(returnLine);
    for (size_t i = at + 1; i < code.size(); ++i)
        framed.push_back(std::move(code[i]));
    code = std::move(framed);
    set.ownStack1Words += pushed1;
    set.ownStack2Words += pushed2;
    set.savedStack2Words = pushed2;
}

void ScanLibrarySource_tiger(const BuildContext& context, const std::string& sourcePath,
                             const std::string& dumpPath, int highPass, int processorCode,
                             int boardMemorySize, int optLevel, LibraryRoutineBlocks_tiger& blocks) {
    g_HighPriorityProcess = highPass;
    g_UnpackedTempDeclared = 0;
    g_LineNumbers.clear();
    g_SourceLines.clear();
    g_LineFileIndex.clear();
    int systemFlag = 0;
    PreprocessLibrarySource(context, sourcePath, dumpPath, processorCode, boardMemorySize, optLevel,
                            systemFlag);
    // The system flag is taken from the HIGH reading; the LOW reading leaves the library's value
    // alone.
    if (highPass) g_CurrentLibrary_tiger->systemLibrary = systemFlag;
    LibrarySourceScan scan;
    scan.firstReading = highPass != 0;
    scan.import = ImportLibraryPositioned;
    ScanLibraryRoutineBlocks(context, scan, blocks);
    PrepareLibraryRoutineBlocks(context, blocks, processorCode);
}

void CompileLibraryRoutines_tiger(int processorCode, int highPass, LibraryRoutineBlocks_tiger& blocks) {
    g_HighPriorityProcess = highPass;
    // Each pass's routine text declares its own unpacking buffer.
    g_UnpackedTempDeclared = 0;
    // Keywords are registered once per build. The LOW pass goes on with the same maps, which by
    // then also hold the library's own routines.
    if (highPass) RegisterStatementKeywords_tiger(processorCode);
    int subs = 0, functions = 0;
    for (LineSet& block : blocks)
        CompileRoutine(block, processorCode, highPass != 0, subs, functions);
}

namespace {

// Lists functions before procedures, with the HIGH code of a routine ahead of its LOW code, so
// both passes have to be finished.
void WriteListing(const std::string& path) {
    std::vector<std::string> listing;
    const auto write = [&](const CLibObject_tiger& routine) {
        for (bool high : {true, false}) {
            listing.emplace_back(56, '*');
            listing.push_back(routine.GetName() + (high ? "HIGH" : "LOW"));
            const auto& lines = routine.Set(high).codeLines;
            listing.insert(listing.end(), lines.begin(), lines.end());
        }
    };
    for (const auto& fn : g_CurrentLibrary_tiger->functions)
        write(*fn);
    for (const auto& proc : g_CurrentLibrary_tiger->procedures)
        write(*proc);
    WriteListingLines(ReportingContext_tiger(), path, listing);
}

// Takes the routines of the library out of both maps.
void Withdraw(const CLibrary_tiger& library) {
    for (const auto& fn : library.functions) {
        auto it = g_FunctionMap_tiger.find(fn->GetName());
        if (it != g_FunctionMap_tiger.end() && it->second == fn.get()) g_FunctionMap_tiger.erase(it);
    }
    for (const auto& proc : library.procedures) {
        auto it = g_StatementMap_tiger.find(proc->GetName());
        if (it != g_StatementMap_tiger.end() && it->second == proc.get()) g_StatementMap_tiger.erase(it);
    }
}

// Library routines are merely lent to the two maps, so they are withdrawn before the keyword
// registries are released.
void ReleaseFrontState() {
    g_LineNumbers.clear();
    g_SourceFileNames.clear();
    g_LineFileIndex.clear();
    g_SourceLines.clear();
    g_VariableMap_tiger.clear();
    for (const CLibrary_tiger* library : g_ImportedLibraries_tiger)
        Withdraw(*library);
    if (g_CurrentLibrary_tiger) Withdraw(*g_CurrentLibrary_tiger);
    ReleaseKeywordRegistries_tiger();
}

} // namespace

std::string BuildLibrary_tiger(const BuildContext& context, const std::string& basePath, int processorCode,
                               int boardMemorySize, int optLevel, int sorelFlag) {
    const int highAtEntry = g_HighPriorityProcess;
    try {
        TakeBuildOptions_tiger(context);
        ReleaseImportedLibraries_tiger();
        g_System16Bit_tiger = sorelFlag == 1 ? 0 : 1;
        g_BuildingLibrary_tiger = 1;
        g_CurrentSection_tiger = 0;
        g_Stack1Pointer_tiger = "K30";
        g_Stack2Pointer_tiger = "J30";
        g_DoubleLibraryImported_tiger = 1;
        // Discards an allocator that may still be live, so the build starts without one.
        TakeLiveAllocator_tiger();
        g_CurrentLibrary_tiger = new CLibrary_tiger;
        g_CurrentLibrary_tiger->processorCode = processorCode;
        std::string source = basePath + ".BAS";
        // The file is looked up without regard to case; if nothing matches, the composed name is
        // kept.
        if (auto found = port::ResolvePathNoCase(source)) source = found->string();
        const std::string dump = basePath + ".POR";
        LibraryRoutineBlocks_tiger highBlocks, lowBlocks;
        // One pass is scanned and compiled to the end before the next scan begins, because the
        // scan clears and refills the global line tables and the LOW pass needs the routines made
        // by the HIGH one.
        ScanLibrarySource_tiger(context, source, dump, 1, processorCode, boardMemorySize, optLevel,
                                highBlocks);
        CompileLibraryRoutines_tiger(processorCode, 1, highBlocks);
        ScanLibrarySource_tiger(context, source, dump, 0, processorCode, boardMemorySize, optLevel,
                                lowBlocks);
        CompileLibraryRoutines_tiger(processorCode, 0, lowBlocks);
        if (context.extendedOutput) WriteListing(basePath + ".ASM");
        ReleaseFrontState();
        // An allocator left over here means that installing and taking were not balanced. The
        // error is raised inside the try, so the handler runs ReleaseFrontState a second time,
        // which therefore has to cope with state already emptied.
        if (!g_SavedAllocators_tiger.empty()) {
            g_SavedAllocators_tiger.clear();
            RaiseCompileError(1);
        }
        g_HighPriorityProcess = highAtEntry;
        return basePath;
    } catch (CCompilerexception&) {
        if (g_CurrentLibrary_tiger) Withdraw(*g_CurrentLibrary_tiger);
        TakeLiveAllocator_tiger();
        g_SavedAllocators_tiger.clear();
        g_BlockLabelLists_tiger.clear();
        // Withdrawing walks the list of imported libraries, so this must come before that list is
        // released.
        ReleaseFrontState();
        ReleaseImportedLibraries_tiger();
        ClearRoutineStatementStacks();
        g_GlobalAddressMap_tiger.clear();
        g_SectionOutput_tiger = nullptr;
        g_HighPriorityProcess = highAtEntry;
        throw;
    }
}

BuildResult BuildTigerLibrary(const BuildContext& context) {
    StartCoreBuildState(context);
    const BuildRequest& request = context.request;
    CDiagnostics& diagnostics = DiagnosticsOf(context);
    const int errorsBefore = diagnostics.ErrorCount();
    BuildResult result;
    BuildLibrary_tiger(context, request.basePath, request.processorCode, request.boardMemorySize,
                       request.process.optLevel, request.tarvoSorelFlag);
    // #ERROR lines and statement faults are only reported.
    if (diagnostics.ErrorCount() > errorsBefore) {
        // The build returned without throwing, so the libraries are still held and have to be
        // released here.
        ReleaseImportedLibraries_tiger();
        return result;
    }
    if (request.optimize)
        OptimizeLibraryAssembly_tiger(context, request.processorCode, request.process.optLevel);
    result.outputFile = OutputFileOf(request, ".BIN");
    // The output name is set before assembling and stays set if that fails; callers have to go by
    // ok.
    if (!AssembleLibrary_tiger(context, request.basePath, request.processorCode, result.outputFile))
        return result;
    result.ok = true;
    return result;
}
