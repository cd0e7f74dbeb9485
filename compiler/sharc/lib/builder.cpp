/*
 * Builds a SHARC library from a .BAS source in global state that its functions share:
 * g_CurrentLibrary, the variable, function and statement maps, and g_HighPriorityProcess, which
 * tells the two passes apart. The source is preprocessed and cut into routine blocks twice, and
 * only then is anything compiled. The HIGH pass creates the routine objects, and the LOW pass
 * fills the second code set of the same objects by position, so it has to come second. Each
 * compiled routine is filed in a keyword map that only borrows it, while the library stays its
 * owner. BuildSharcLibrary drives the build and then runs the optional optimizer, the final pass
 * and the assembler, in that order.
 */
#include "sharc/lib/builder.h"

#include "build_settings.h"
#include "common/library_header.h"
#include "common/source_scan.h"
#include "compile_error.h"
#include "control_flow.h"
#include "diagnostics.h"
#include "listing_file.h"
#include "normalize.h"
#include "port.h"
#include "preprocessor.h"
#include "sharc/asm/final_pass.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/expr/context.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/register_pool.h"
#include "sharc/lib/call_tree.h"
#include "sharc/lib/import.h"
#include "sharc/lib/library.h"
#include "sharc/opt/opt_state.h"
#include "sharc/opt/optimizer.h"
#include "sharc/stmt/stmt_state.h"
#include "string_literals.h"
#include "target.h"
#include "text_utils.h"

#include <fstream>

void ReadLibrarySource_adsp(const BuildContext& context, bool first, int processorCode,
                            LibraryRoutineBlocks_adsp& blocks) {
    LibrarySourceScan scan;
    scan.firstReading = first;
    scan.structureErrorsInternal = !first;
    // The callback holds context by reference, so the scan object must not outlive this call; as a
    // local it does not. Only the name is used, and the other arguments are ignored.
    scan.import = [&context, processorCode](const std::string& name, const std::string&, int, int) {
        ImportLibraryFile_adsp(context, name, processorCode);
    };
    ScanLibraryRoutineBlocks(context, scan, blocks);
}

void PrepareRoutineBlocks_adsp(const BuildContext& context, LibraryRoutineBlocks_adsp& blocks,
                               int processorCode) {
    PrepareLibraryRoutineBlocks(context, blocks, processorCode);
}

// Parsing also has side effects: for a function, the result name enters g_VariableMap and is tied
// to a register, so the maps must be reset before this call and not after it. A LIB_SUB header
// leaves resultType at 0 and touches no map.
LibraryHeader_adsp ParseLibraryRoutineHeader_adsp(const std::string& line) {
    LibraryHeader_adsp h;
    LibraryHeaderStart start = ReadLibraryHeaderStart(line);
    h.function = start.function;
    h.inlineFlag = start.inlineFlag;
    h.name = start.name;
    std::string text = std::move(start.rest);
    if (h.function) {
        // Takes the result type off the text, so that what remains can be stored as the parameter
        // text.
        const std::string result = CutLibraryResultType(text);
        struct Type {
            const char* word;
            int code;
            const char* symbol;
        };
        static const Type types[] = {{"SHORT", 2, "@JLN@LD"},
                                     {"INTEGER", 3, "@ILN@LD"},
                                     {"LONG", 4, "@ILN@LD"},
                                     {"FLOAT", 5, "@KLN@LD"}};
        const Type* found = nullptr;
        for (const Type& t : types)
            if (StartsWith(result, t.word)) found = &t;
        // STRING and DOUBLE results have error numbers of their own, 81 and 82; an unknown or
        // absent type gives 80.
        if (!found)
            RaiseCompileError(StartsWith(result, "DOUBLE") ? 82 : StartsWith(result, "STRING") ? 81 : 80);
        h.resultType = found->code;
        // A LONG function named F is entered as "@ILN@LDF" and lives in R15; a FLOAT one becomes
        // "@KLN@LDF" in F15.
        g_VariableMap[h.name] = found->symbol + h.name;
        MapVariableToRegister_adsp(h.name, found->code == 5 ? "F15" : "R15");
    }
    h.parameterText = text;
    return h;
}

// Consumes the text one parameter at a time, cutting off what it has read. By-value and
// by-reference parameters are counted apart, because each kind has its own run of registers. The
// checks tied to highPass are made in the HIGH pass only; an unknown type and a by-value STRING or
// DOUBLE are refused in both passes.
std::vector<std::string> DeclareLibraryParameters_adsp(std::string text, int processorCode,
                                                       CLibRoutine_adsp* routine, bool highPass,
                                                       const CLineSet_adsp& block) {
    std::vector<std::string> lines;
    int position = 0, byValCount = 0, byRefCount = 0;
    while (true) {
        text = TrimLeadingBlanks(text);
        const size_t close = text.find(')');
        // The list ends at a closing bracket in first place, or when none is left. An empty list
        // such as ")" therefore yields no parameters.
        if (close == std::string::npos || close == 0) break;
        ++position;
        int byValue = 0, isArray = 0, classGiven = 0, memoryClass = 0;
        std::string name = ReadLibraryParameterHead(text, byValue);
        ++(byValue ? byValCount : byRefCount);
        // Tested before RemoveBlanks, which would otherwise join two words into one valid-looking
        // name.
        if (highPass && TrimTrailingBlanks(TrimLeadingBlanks(name)).find(' ') != std::string::npos)
            RaiseCompileError(8);
        name = RemoveBlanks(name);
        const size_t bracket = name.find('[');
        if (bracket != std::string::npos) {
            if (highPass && (name.size() < bracket + 2 || name[bracket + 1] != ']')) RaiseCompileError(8);
            // Arrays can be passed by reference only.
            if (highPass && byValue) RaiseCompileError(78);
            isArray = 1;
            name.resize(bracket);
        }
        if (highPass) WarnReservedLibraryParameter(ReportingContext_adsp(), name, block);
        memoryClass = ReadLibraryParameterMemoryClass(text, isArray, classGiven);
        struct Type {
            const char* word;
            int code;
        };
        static const Type types[] = {{"SHORT", 2}, {"INTEGER", 3}, {"LONG", 4},
                                     {"FLOAT", 5}, {"STRING", 10}, {"DOUBLE", 6}};
        const Type* type = nullptr;
        for (const Type& t : types)
            if (!type && StartsWith(text, t.word)) type = &t;
        if (!type) RaiseCompileError(9);
        text = text.substr(std::string(type->word).size());
        if (byValue && type->code == 10) RaiseCompileError(60);
        if (byValue && type->code == 6) RaiseCompileError(69);
        std::string classCode = "LD";
        // Only the 21160 varies the class code by memory class. Classes 10 and 20 are handled
        // ahead of the table lookup because the table has just four entries, 0 to 3.
        if (processorCode == 21160) {
            static const char* const codes[] = {"UD", "LP", "", "LD"};
            classCode = memoryClass == 10 ? "ED" : memoryClass == 20 ? "FD" : codes[memoryClass];
        }
        std::string symbol;
        // SHORT uses J and FLOAT uses K; INTEGER and LONG share I. DOUBLE and STRING get fixed
        // symbols below and ignore this letter.
        const char letter = type->code == 2 ? 'J' : type->code == 5 ? 'K' : 'I';
        if (type->code == 6)
            symbol = "@DRN@LD";
        else if (type->code == 10)
            symbol = "@SRA@" + classCode;
        else if (byValue)
            symbol = std::string("@") + letter + "LN@LD";
        else if (!isArray)
            symbol = std::string("@") + letter + "RN@LD";
        else
            symbol = std::string("@") + letter + "RA@" + (type->code == 2 ? std::string("LD") : classCode);
        g_VariableMap[name] = symbol + name;
        std::string reg;
        // The counter already includes this parameter, so by-value ones get R14 down to R10 (F14
        // to F10 for FLOAT), leaving number 15 for the function result. The sixth and later ones
        // get no register. By-reference ones get I7 and I6, and the third has to be declared in
        // memory.
        if (byValue && byValCount < 6)
            reg = (type->code == 5 ? "F" : "R") + std::to_string(15 - byValCount);
        else if (!byValue && byRefCount < 3)
            reg = "I" + std::to_string(8 - byRefCount);
        if (!reg.empty())
            MapVariableToRegister_adsp(name, reg);
        else
            lines.push_back(symbol + name + ";\n");
        // The LOW pass hands in null, so the parameter objects are created once, although symbols
        // and registers are set up again in both passes.
        if (routine) {
            auto parameter = std::make_unique<CLibParameter>(name, position, type->code, byValue, isArray,
                                                             classGiven, memoryClass);
            parameter->inRegister = reg.empty() ? 0 : 1;
            parameter->registerName = reg;
            routine->parameters.push_back(std::move(parameter));
        }
        text = TrimLeadingBlanks(text);
        const size_t c = text.find(',');
        // After the type, only a comma, the closing bracket or an "AT " clause may follow. The
        // clause is not evaluated here; it is skipped together with everything up to the next
        // comma.
        if (highPass && c != 0 && !StartsWith(text, ")")) {
            if (!StartsWith(text, "AT ")) RaiseCompileError(8);
        }
        // With no comma left, a lone bracket is put in place so that the next round ends the loop.
        if (c == std::string::npos)
            text = ")";
        else
            text = text.substr(c + 1);
    }
    return lines;
}

namespace {

// Files the routine under its name in place of whatever stood there.
template <class Registry, class Prototype>
void Refile(Registry& registry, const std::string& name, Prototype* routine) {
    registry.Remove(name);
    registry.Lend(name, routine);
}

void ClearBlockLabelLists() {
    g_BlockLabelLists.clear();
}

// One routine block into the HIGH (creating the routine) or LOW set.
void CompileLibraryRoutine_adsp(CLineSet_adsp& block, int processorCode, bool high, int& subCount,
                                int& functionCount) {
    // Names and registers belong to a single routine, so they are reset for each block; otherwise
    // the symbols of the previous routine would still resolve in this one. The system symbols are
    // put back straight after the clearing.
    g_VariableMap.clear();
    g_GlobalAddressMap.clear();
    DefineSystemSymbols_adsp(g_VariableMap, g_GlobalAddressMap, 0, 1, processorCode);
    ResetRegisterPool_adsp();
    for (const char* r : {"I0", "I8", "M5", "M8"})
        MarkRegisterInUse_adsp(r);

    // The declarations are lifted out first, and the header is then read from index 0 of what
    // remains of the block.
    LineSet declarations = TakeLibraryDeclarationLines(block);
    std::vector<std::string> declarationOutput;
    CompileDeclarations_adsp(declarations.texts, declarations.numbers, declarations.files, declarationOutput,
                             0, processorCode, 1);

    const std::string header = block.texts.empty() ? std::string() : block.texts[0];
    const int headerNumber = block.numbers.empty() ? -1 : block.numbers[0];
    const int headerFile = block.files.empty() ? 0 : block.files[0];
    CLibRoutine_adsp* routine = nullptr;
    std::vector<std::string> parameterLines;
    try {
        LibraryHeader_adsp h = ParseLibraryRoutineHeader_adsp(header);
        if (high) {
            if (h.function) {
                auto fn = std::make_unique<CLibFunction>(h.name, h.inlineFlag, h.resultType, processorCode);
                fn->resultRegister = h.resultType == 5 ? "F15" : "R15";
                routine = fn.get();
                g_CurrentLibrary->functions.push_back(std::move(fn));
            } else {
                auto proc = std::make_unique<CLibProcedure>(h.name, h.inlineFlag, processorCode);
                routine = proc.get();
                g_CurrentLibrary->procedures.push_back(std::move(proc));
            }
        } else {
            // The n-th header of the second reading fills the n-th routine of its kind.
            int& n = h.function ? functionCount : subCount;
            const size_t have =
                h.function ? g_CurrentLibrary->functions.size() : g_CurrentLibrary->procedures.size();
            // Matching goes by position and not by name, so a LOW reading with more routines of a
            // kind than the HIGH one has no partner and ends in error 1.
            if (static_cast<size_t>(n) >= have) RaiseCompileError(1);
            routine = h.function ? static_cast<CLibRoutine_adsp*>(g_CurrentLibrary->functions[n].get())
                                 : g_CurrentLibrary->procedures[n].get();
            ++n;
        }
        CLibRoutineSet_adsp& set = routine->Set(high);
        set.ownWorkspaceWords() = 0;
        set.codeLines = std::move(declarationOutput);
        declarationOutput.clear();
        parameterLines = DeclareLibraryParameters_adsp(h.parameterText, processorCode,
                                                       high ? routine : nullptr, high, block);
    } catch (CCompilerexception& e) {
        // In the HIGH pass every error caught here is given the header's text and position. In the
        // LOW pass only these numbers are; the others, such as 9 for an unknown type, are passed
        // on as they came.
        static const int lowPositioned[] = {74, 75, 80, 81, 82, 8};
        bool positioned = high;
        for (int n : lowPositioned)
            positioned = positioned || e.m_ErrorNumber == n;
        if (positioned) throw PositionedLibraryError(e, header, headerNumber, headerFile);
        throw;
    }
    CLibRoutineSet_adsp& set = routine->Set(high);
    // Inserting at the front gives the order parameter declarations, local declarations, and then
    // the code added below.
    set.codeLines.insert(set.codeLines.begin(), parameterLines.begin(), parameterLines.end());
    // Starts with as many empty entries as there are parameter lines. Entries that are still empty
    // when they reach codeLines are skipped by CollectLibraryCallees_adsp.
    std::vector<std::string> work(parameterLines.size());

    CLineSet_adsp body;
    // Index 0 is the header, which has been dealt with already, so the statements start at 1.
    for (size_t i = 1; i < block.texts.size(); ++i)
        body.Append(block.texts[i], block.numbers[i], block.files[i]);
    // Block, jump and label state is global, so it is set back before each body; a routine must
    // not inherit open blocks or counters from the one before.
    g_InsideBranchBlock = 0;
    g_JumpIfFalseFlag = 0;
    g_CurrentBlockIndex = g_LastBlockIndex = -1;
    g_CallNestingDepth = 1;
    ClearBlockLabelLists();
    g_IfBlockIndexStack.clear();
    g_IfElseSeenStack.clear();
    ResetBuildCounters();
    ResetTempCounters_adsp();
    g_SectionOutputLines = &work;
    CompileStatementLines_adsp(body.texts, body.numbers, body.files, work, 0);
    g_SectionOutputLines = nullptr;
    // The open blocks are recorded before the stacks are emptied. The check then works on that
    // record, and the stacks are clear for the next routine whatever it finds.
    const OpenBlocks open = OpenCoreBlocks(false);
    g_ForNextStack.clear();
    g_IfLabelStack.clear();
    g_DoLabelStack.clear();
    CheckOpenBlocks(open);

    for (std::string& entry : work)
        set.codeLines.push_back(std::move(entry));
    // Lines kept back per block follow the whole body. An index without a list holds null and is
    // passed over.
    for (auto& list : g_BlockLabelLists)
        if (list)
            for (std::string& line : *list)
                set.codeLines.push_back(std::move(line));
    ClearBlockLabelLists();
    set.usedRegisters().clear();
    ListUsedRegisters_adsp(set.usedRegisters());
    // Counted only now, when the parameter, local and block lines are all in codeLines; the 0 set
    // earlier was a placeholder.
    set.ownWorkspaceWords() = CountLocalDataWords_adsp(set.codeLines);
    set.called = 0;
    // Filing happens after the body is compiled, so in the HIGH pass a routine becomes known to
    // the blocks that follow it. The LOW pass files the same object again under its name.
    if (routine->IsFunction())
        Refile(g_FunctionMap, routine->GetName(), static_cast<CLibFunction*>(routine));
    else
        Refile(g_StatementMap, routine->GetName(), static_cast<CLibProcedure*>(routine));
    const int h = high ? 1 : 0;
    // The order of these five matters: the depth needs the callee names, the RTS choice needs the
    // depth, and the workspace sum needs both the names and the RTS choice. The names can be
    // dropped only after that.
    CollectLibraryCallees_adsp(*routine, h);
    ComputeCallTreeMax_adsp(*routine, h);
    UseRtsReturn_adsp(*routine, h);
    ComputeCallTreeSum_adsp(*routine, h);
    ClearCalleeList_adsp(*routine, h);
}

// Takes the routines of `library` out of both maps.
void UnregisterRoutines(CLibrary* library) {
    // Has to run before the library is deleted, because the maps hold plain pointers to its
    // routines.
    for (auto& fn : library->functions)
        g_FunctionMap.Withdraw(fn->GetName(), fn.get());
    for (auto& proc : library->procedures)
        g_StatementMap.Withdraw(proc->GetName(), proc.get());
}

// Deletes the built-in prototypes; the routines of libraries are only lent.
void ReleaseKeywordMaps() {
    g_StatementMap.Clear();
    g_FunctionMap.Clear();
}

void ClearLineTablesAndMaps() {
    g_LineNumbers.clear();
    g_SourceFileNames.clear();
    g_LineFileIndex.clear();
    g_SourceLines.clear();
    g_VariableMap.clear();
}

void WriteListing(const BuildContext& context, const std::string& path) {
    std::vector<std::string> listing;
    // Each routine gives two sections, HIGH before LOW, each headed by a row of 56 asterisks and
    // the routine name with its suffix.
    auto write = [&](CLibRoutine_adsp& routine) {
        for (bool high : {true, false}) {
            listing.emplace_back(56, '*');
            listing.push_back(routine.GetName() + (high ? "HIGH" : "LOW"));
            const auto& lines = routine.Set(high).codeLines;
            listing.insert(listing.end(), lines.begin(), lines.end());
        }
    };
    for (auto& fn : g_CurrentLibrary->functions)
        write(*fn);
    for (auto& proc : g_CurrentLibrary->procedures)
        write(*proc);
    WriteListingLines(context, path, listing);
}

} // namespace

std::string BuildLibrary_adsp(const BuildContext& context, const std::string& basePath, int processorCode,
                              int boardMemorySize, int optLevel, int converterFlag) {
    LibraryRoutineBlocks_adsp highBlocks, lowBlocks;
    try {
        g_ExprState_adsp.debugMode = context.request.debugMode;
        TakeReporting_adsp(context);
        g_BuildingLibrary = 1;
        g_HighPriorityProcess = 1;
        g_CallNestingDepth = 1;
        g_DoubleLibraryImported = 1;
        // Inverted on purpose of the test: a converterFlag of 1 gives 0, and every other value
        // gives 1.
        g_System16Bit = converterFlag == 1 ? 0 : 1;
        g_CurrentLibrary = new CLibrary;
        g_CurrentLibrary->processorCode = processorCode;

        std::string source = basePath + ".BAS";
        // The name is looked up regardless of case; if nothing matches, the path stays as built.
        if (auto found = port::ResolvePathNoCase(source)) source = found->string();
        const std::string listing = basePath + ".POR";
        int systemFlag = 0;
        PreprocessLibrarySource(context, source, listing, processorCode, boardMemorySize, optLevel,
                                systemFlag);
        g_CurrentLibrary->systemLibrary = systemFlag;
        ReadLibrarySource_adsp(context, true, processorCode, highBlocks);
        PrepareRoutineBlocks_adsp(context, highBlocks, processorCode);

        // Preprocessing runs again with the flag at 0. The system flag was taken from the first
        // run, so this one goes into a throwaway variable.
        g_HighPriorityProcess = 0;
        int unused = 0;
        PreprocessLibrarySource(context, source, listing, processorCode, boardMemorySize, optLevel, unused);
        ReadLibrarySource_adsp(context, false, processorCode, lowBlocks);
        PrepareRoutineBlocks_adsp(context, lowBlocks, processorCode);

        // Both readings are complete, so the flag returns to 1 for compiling the HIGH blocks and
        // drops to 0 again before the LOW ones.
        g_HighPriorityProcess = 1;
        RegisterStatementKeywords_adsp(processorCode);
        int subs = 0, functions = 0;
        for (CLineSet_adsp& block : highBlocks)
            CompileLibraryRoutine_adsp(block, processorCode, true, subs, functions);
        g_HighPriorityProcess = 0;
        // The LOW pass uses these as indexes into the library's routine lists, so both must start
        // at 0.
        subs = functions = 0;
        for (CLineSet_adsp& block : lowBlocks)
            CompileLibraryRoutine_adsp(block, processorCode, false, subs, functions);

        if (context.extendedOutput) WriteListing(context, basePath + ".ASM");
        ClearLineTablesAndMaps();
        // Empties the maps but leaves g_CurrentLibrary alive, since the caller still has to
        // optimize and assemble it.
        ReleaseKeywordMaps();
        g_HighPriorityProcess = 0;
        return basePath;
    } catch (CCompilerexception&) {
        // What the build owns goes here; the target's reset does the rest.
        if (g_CurrentLibrary) UnregisterRoutines(g_CurrentLibrary);
        delete g_CurrentLibrary;
        g_CurrentLibrary = nullptr;
        // Imported routines are lent to the maps as well, so they are withdrawn before their
        // libraries are released.
        for (CLibrary* library : g_ImportedLibraries)
            UnregisterRoutines(library);
        ReleaseImportedLibraries();
        g_HighPriorityProcess = 0;
        throw;
    }
}

BuildResult BuildSharcLibrary(const BuildContext& context) {
    StartCoreBuildState(context);
    const BuildRequest& request = context.request;
    CDiagnostics& diagnostics = DiagnosticsOf(context);
    // Reported errors do not throw, so a failed build shows only as a higher count than the one
    // taken here.
    const int errorsBefore = diagnostics.ErrorCount();
    BuildResult result;
    // The 21065 links the libraries of the 21062.
    const int processorCode = request.processorCode == 21065 ? 21062 : request.processorCode;
    BuildLibrary_adsp(context, request.basePath, processorCode, request.boardMemorySize,
                      request.process.optLevel, request.tarvoSorelFlag);
    // #ERROR lines and statement faults are only reported.
    if (diagnostics.ErrorCount() > errorsBefore) {
        ReleaseImportedLibraries();
        return result;
    }
    // The optimizer takes the two routine lists separately, whereas the final pass below gets them
    // joined into one.
    if (request.optimize)
        OptimizeLibraryAssembly_adsp(context, RoutineCode_adsp(*g_CurrentLibrary, false),
                                     RoutineCode_adsp(*g_CurrentLibrary, true), processorCode,
                                     request.process.optLevel);
    result.outputFile = OutputFileOf(request, ".BIN");
    // The final pass's NOPs and conversion waits, functions first.
    std::vector<OptLibraryRoutine_adsp> routines = RoutineCode_adsp(*g_CurrentLibrary, true);
    for (const OptLibraryRoutine_adsp& routine : RoutineCode_adsp(*g_CurrentLibrary, false))
        routines.push_back(routine);
    RunLibraryFinalPass_adsp(context, routines);
    // If writing fails, the result still carries the output file name, but ok is not set.
    if (!AssembleLibrary_adsp(context, request.basePath, processorCode, result.outputFile)) return result;
    result.ok = true;
    return result;
}
