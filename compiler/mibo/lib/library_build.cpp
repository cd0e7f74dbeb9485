#include "mibo/lib/library_build.h"

#include "mibo/asm/asm_state.h"
#include "mibo/asm/line.h"
#include "mibo/asm/registry.h"
#include "mibo/asm/rewrite.h"
#include "mibo/back/final_pass.h"
#include "mibo/emit/emit_state.h"
#include "mibo/expr/expr_state.h"
#include "mibo/front/front.h"
#include "mibo/front/front_state.h"
#include "mibo/lib/lib_state.h"
#include "mibo/lib/library_call.h"
#include "mibo/opt/jump_optimizer.h"
#include "mibo/reporting.h"
#include "mibo/stmt/stmt_state.h"

#include "build_settings.h"
#include "common/library_header.h"
#include "common/source_scan.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "listing_file.h"
#include "port.h"
#include "preprocessor.h"
#include "text_utils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace {

// ---- reading ----

void ImportForLibrary(const BuildContext& context, const std::string& name, const std::string& original,
                      int number, int file) {
    try {
        const std::string path = ResolveIncludePath(context, TrimWhiteSpace(name));
        if (!FileExists(path)) RaiseFileNotFound(path);
        std::unique_ptr<CLibrary_mibo> library = ReadLibraryFile_mibo(path);
        if (!library) RaiseFileNotFound(path);
        AdoptImportedLibrary_mibo(std::move(library));
    } catch (CCompilerexception& e) {
        throw PositionedLibraryError(e, original, number, file);
    }
}

// ---- the routine compiler ----

// The parameters' type words a function may return.
constexpr LibraryTypeWord kResultTypes[] = {
    {"SHORT", 3, 'J'}, {"INTEGER", 3, 'I'}, {"LONG", 3, 'I'}, {"FLOAT", 7, 'F'}, {"INT64", 8, 'H'}};
const LibraryTypeWord& ReadResultType(std::string& rest) {
    const std::string word = CutLibraryResultType(rest);
    for (const LibraryTypeWord& row : kResultTypes)
        if (StartsWith(word, row.word)) return row;
    RaiseCompileError(StartsWith(word, "DOUBLE") ? 82 : StartsWith(word, "STRING") ? 81 : 80);
}

// The parameter list into records, symbols and declaration lines.
void DeclareParameters(const BuildContext& context, std::string text, LibRoutineVariant_mibo& variant,
                       int32_t wordCounter, std::vector<std::string>& lines, const LineSet& block) {
    int position = 0;
    for (;;) {
        text = TrimLeadingBlanks(text);
        if (text.size() < 2 || text.find(')', 1) == std::string::npos) break;
        ++position;
        const LibraryParameter p = ReadLibraryParameter(context, text, block);
        const std::string& name = p.name;
        const int byValue = p.byValue, isArray = p.isArray;
        const LibraryTypeWord* row = p.type;
        // A BYREF STRING passes its address like an array.
        const char kind = byValue ? 'N' : (isArray || row->code == 10) ? 'A' : 'N';
        const std::string symbol =
            std::string("@") + row->letter + (byValue ? 'S' : 'R') + kind + "@2" + name;
        g_VariableMap_mibo[name] = symbol;
        lines.push_back(symbol + "\n");
        wordCounter += byValue && row->code == 8 ? 2 : 1;
        variant.parameters.push_back(std::make_unique<CLibParameter_mibo>(
            name, position, row->code, byValue, isArray, p.classGiven, p.memoryClass, wordCounter));
        text = TrimLeadingBlanks(text);
        if (!StartsWith(text, ",") && !StartsWith(text, ")") && !StartsWith(text, "AT "))
            RaiseCompileError(8);
        const size_t comma = text.find(',');
        if (comma == std::string::npos) break;
        text = text.substr(comma + 1);
    }
}

// The names behind "@CALL@LIBPROC@" and "@CALL@LIB@" in the code, in order.
std::vector<std::string> CollectCallees(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const std::string& line : lines)
        for (const char* prefix : {"@CALL@LIBPROC@", "@CALL@LIB@"}) {
            const size_t at = line.find(prefix);
            if (at == std::string::npos) continue;
            const size_t start = at + std::string_view(prefix).size();
            size_t end = start;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) &&
                   line[end] != ';')
                ++end;
            std::string label = line.substr(start, end - start);
            for (const char* suffix : {"HIGH_", "LOW_"})
                if (EndsWith(label, suffix)) label.resize(label.size() - std::string_view(suffix).size());
            if (std::find(names.begin(), names.end(), label) == names.end()) names.push_back(label);
            break;
        }
    return names;
}

// The record of the first routine of that name: imported libraries, then
// the library being built; functions before procedures.
const LibRoutineRecord_mibo* FindRecord(const std::string& name) {
    auto search = [&](const CLibrary_mibo& library) -> const LibRoutineRecord_mibo* {
        for (const auto& f : library.functions)
            if (f->m_Keyword == name) return &f->record;
        for (const auto& p : library.procedures)
            if (p->m_Keyword == name) return &p->record;
        return nullptr;
    };
    for (const auto& library : g_ImportedLibraries_mibo)
        if (const auto* r = search(*library)) return r;
    for (const auto* built : {&g_LibState_mibo.builtFunctions, &g_LibState_mibo.builtProcedures})
        if (auto it = built->find(name); it != built->end()) return it->second;
    return nullptr;
}

// Call list, call-tree depth and total stack words of one variant.
void ComputeCallTree(LibRoutineVariant_mibo& variant, std::vector<std::string>& calls, bool high) {
    calls = CollectCallees(variant.codeLines);
    int32_t depth = -1, deepest = 0;
    for (const std::string& name : calls)
        if (const LibRoutineRecord_mibo* callee = FindRecord(name)) {
            depth = std::max(depth, callee->Variant(high).callTreeMax);
            deepest = std::max(deepest, callee->Variant(high).totalStackWords);
        }
    variant.callTreeMax = AddWords_mibo(depth, 1);
    variant.totalStackWords = AddWords_mibo(variant.ownStackWords, deepest);
}

template <class Registry, class Routine>
void Enter(Registry& map, const std::string& name, Routine* routine) {
    if (map.Find(name) != routine) {
        map.Remove(name);
        map.Lend(name, routine);
    }
}

// A routine may call only routines built before it (its frame lies above
// the caller's, and a call of itself would overwrite its own): while its
// body is compiled, its name stands for this refusal.
[[noreturn]] void RefuseSelfCall() {
    CCompilerexception e(46);
    e.m_Detail = port::Utf8ToCp1252(BuildInEnglish_mibo()
                                        ? "A library routine cannot call itself."
                                        : "Eine Bibliotheksroutine kann sich nicht selbst aufrufen.");
    throw e;
}

class SelfCallFunction : public Cftocken_mibo {
public:
    SelfCallFunction() : Cftocken_mibo("", 0, 0x9001, 3, 0, 0) {}
    void ParseArgumentsAt(std::string_view, ArgumentList_mibo&, const ParenthesisCloses*, size_t) override {
        RefuseSelfCall();
    }
    void Generate(std::string_view, ArgumentList_mibo&) override { RefuseSelfCall(); }
    int StackDepth(ArgumentList_mibo&) override { RefuseSelfCall(); }
};

class SelfCallProcedure : public Ctocken_mibo {
public:
    SelfCallProcedure() : Ctocken_mibo("", 0x9001, 0) {}
    void Generate(std::string) override { RefuseSelfCall(); }
};

void ResetBodyState() {
    g_InsideBranchBlock_mibo = 0;
    g_SideBuffers.clear();
    g_LastSideBuffer = -1;
    g_CurrentSideBuffer = -1;
    g_InternalLabelCounter_mibo = 0;
    // Every routine declares its own temporaries: they live in its frame.
    g_IntTempsInUse_mibo = 0;
    g_IntTempsDeclared_mibo = 0;
}

void CompileRoutine(const BuildContext& context, LineSet& block, bool high, size_t& subs, size_t& functions) {
    const BuildRequest& request = context.request;
    const int code = request.processorCode;
    g_VariableMap_mibo.clear();
    g_GlobalAddressMap_mibo.clear();
    g_MaxStackDepth_mibo = 0;
    g_InstructionStack = std::make_unique<CAnweisungStack_mibo>(
        CAnweisungStack_mibo::SearchDepthForLevel(request.process.optLevel));
    // A routine runs in any process: the aliases of one process are not its to name.
    DefineSystemSymbols_mibo(0, 0, code);

    LineSet declarations = TakeLibraryDeclarationLines(block);
    std::vector<std::string> declarationCode;
    CompileDeclarations_mibo(context, declarations.texts, declarations.numbers, declarations.files,
                             declarationCode, 0, 1);

    const std::string header = block.texts.empty() ? std::string() : block.texts[0];
    CLibrary_mibo& library = *g_CurrentLibrary_mibo;
    LibRoutineRecord_mibo* record = nullptr;
    LibRoutineUse_mibo* use = nullptr;
    CLibFunction_mibo* function = nullptr;
    CLibProcedure_mibo* procedure = nullptr;
    std::vector<std::string> parameterLines;
    try {
        LibraryHeaderStart h = ReadLibraryHeaderStart(header);
        int32_t wordCounter = 0;
        if (h.function) {
            const LibraryTypeWord& result = ReadResultType(h.rest);
            const std::string symbol = std::string("@") + result.letter + "SN@2" + h.name;
            g_VariableMap_mibo[h.name] = symbol;
            parameterLines.push_back(symbol + "\n");
            wordCounter = 1;
            if (high) {
                library.functions.push_back(std::make_unique<CLibFunction_mibo>(h.name));
                function = library.functions.back().get();
                g_LibState_mibo.builtFunctions.try_emplace(h.name, &function->record);
                function->m_ResultType = result.code;
                function->m_RegistryValue = code;
                function->library = &library;
            } else {
                // Both readings must give the routines in the same order.
                if (functions >= library.functions.size() ||
                    library.functions[functions]->m_Keyword != h.name)
                    RaiseCompileError(1);
                function = library.functions[functions].get();
            }
            ++functions;
            record = &function->record;
            use = &function->use;
        } else {
            if (high) {
                library.procedures.push_back(std::make_unique<CLibProcedure_mibo>(h.name));
                procedure = library.procedures.back().get();
                g_LibState_mibo.builtProcedures.try_emplace(h.name, &procedure->record);
                procedure->m_RegistryValue = code;
                procedure->library = &library;
            } else {
                if (subs >= library.procedures.size() || library.procedures[subs]->m_Keyword != h.name)
                    RaiseCompileError(1);
                procedure = library.procedures[subs].get();
            }
            ++subs;
            record = &procedure->record;
            use = &procedure->use;
        }
        record->inlineFlag = h.inlineFlag;
        LibRoutineVariant_mibo& v = record->Variant(high);
        v.ownStackWords = 0;
        v.parameters.clear();
        DeclareParameters(context, h.rest, v, wordCounter, parameterLines, block);
    } catch (CCompilerexception& e) {
        throw HeaderLibraryError(e, block);
    }
    LibRoutineVariant_mibo& variant = record->Variant(high);
    variant.codeLines = std::move(parameterLines);
    for (std::string& line : declarationCode)
        variant.codeLines.push_back(std::move(line));

    LineSet body;
    for (size_t i = 1; i < block.texts.size(); ++i) {
        if (function && i + 1 == block.texts.size()) body.Append("@LOADVAR " + function->m_Keyword, 0, 0);
        body.Append(block.texts[i], block.numbers[i], block.files[i]);
    }
    ResetBodyState();
    static SelfCallFunction selfCallFunction;
    static SelfCallProcedure selfCallProcedure;
    if (function)
        Enter(g_FunctionMap_mibo, function->m_Keyword, static_cast<Cftocken_mibo*>(&selfCallFunction));
    else
        Enter(g_StatementMap_mibo, procedure->m_Keyword, static_cast<Ctocken_mibo*>(&selfCallProcedure));
    std::vector<std::string> output;
    g_InstructionStack->SetOutput(&output);
    CompileStatementLines_mibo(context, body.texts, body.numbers, body.files);
    CheckOpenBlocks(OpenBlocks_mibo(false));
    g_InstructionStack->FlushInstructions();
    if (g_CurrentSideBuffer >= 0) g_InstructionStack->SelectOutputBuffer(-1);
    g_InstructionStack->SetOutput(nullptr);
    for (std::string& line : output)
        variant.codeLines.push_back(std::move(line) + "\n");
    for (auto& buffer : g_SideBuffers)
        if (buffer)
            for (std::string& line : *buffer)
                variant.codeLines.push_back(std::move(line) + "\n");
    g_SideBuffers.clear();
    g_LastSideBuffer = -1;
    variant.ownStackWords = AddWords_mibo(variant.ownStackWords, g_MaxStackDepth_mibo);
    CountLocalDataWords_mibo(variant.codeLines, variant.ownStackWords);

    (high ? use->usedInHigh : use->usedInLow) = 0;
    if (function)
        Enter(g_FunctionMap_mibo, function->m_Keyword, static_cast<Cftocken_mibo*>(function));
    else
        Enter(g_StatementMap_mibo, procedure->m_Keyword, static_cast<Ctocken_mibo*>(procedure));
    ComputeCallTree(variant, high ? use->highCalls : use->lowCalls, high);
    block.Clear();
    g_InstructionStack.reset();
}

// ---- the frame ----

bool IsFrameDeclaration(const std::string& s) {
    return s.size() >= 5 && s[0] == '@' && std::string("HIJKSDF").find(s[1]) != std::string::npos &&
           std::string("LGSRP").find(s[2]) != std::string::npos &&
           std::string("NADB").find(s[3]) != std::string::npos && s[4] == '@';
}

// The decimal number inside the n-th "[...]" (leading digits; none gives 0).
long Bracketed(const std::string& s, int n) {
    size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = s.find('[', at);
        if (at == std::string::npos) return 0;
        ++at;
    }
    // Far beyond any frame the co-processor holds, and the products of two stay within a long.
    constexpr long kLimit = long{1} << 24;
    return std::clamp(std::strtol(s.c_str() + at, nullptr, 10), -kLimit, kLimit);
}

bool TwoWord(char type) {
    return type == 'D' || type == 'H' || type == 'F';
}

// The words a stack declaration takes (kind N, A, D, B).
long DeclarationWords(const std::string& s) {
    const char type = s[1], kind = s[3];
    if (kind == 'N') return TwoWord(type) ? 2 : 1;
    if (kind == 'A') {
        const long n = Bracketed(s, 0);
        return n + 4 + (type == 'S' ? 2 : 0) + (TwoWord(type) ? n + 1 : 0);
    }
    const long cells = (Bracketed(s, 0) + 1) * (Bracketed(s, 1) + 1);
    return TwoWord(type) ? 2 * cells : cells;
}

std::string HexOffset(long value) {
    return AddressText_mibo(static_cast<uint32_t>(value));
}

// The statements of one code line: one per ";" piece.
void SplitStatements(const std::string& text, std::vector<std::string>& out) {
    size_t at = 0;
    std::string last;
    while (at < text.size()) {
        const size_t semi = text.find(';', at);
        if (semi == std::string::npos) {
            const std::string rest = TrimWhiteSpace(text.substr(at));
            if (!rest.empty()) {
                if (!last.empty()) RaiseCompileError(1);
                out.push_back(rest);
            }
            return;
        }
        const bool doubled = semi + 1 < text.size() && text[semi + 1] == ';';
        last = TrimLeadingBlanks(text.substr(at, semi - at));
        if (!TrimWhiteSpace(last).empty()) out.push_back(last + (doubled ? ";;" : ";"));
        at = semi + (doubled ? 2 : 1);
    }
}

// ---- the listing ----

// The code lines of every function, then every procedure, each priority
// behind its head (`head`(name, high)); each line ends in "\n".
std::string RoutineListing(const std::function<std::string(const std::string&, bool)>& head) {
    std::string text;
    auto dump = [&](const std::string& name, const LibRoutineRecord_mibo& record) {
        for (bool high : {true, false}) {
            text += head(name, high);
            for (const std::string& line : record.Variant(high).codeLines) {
                text += line;
                text += '\n';
            }
        }
    };
    for (const auto& f : g_CurrentLibrary_mibo->functions)
        dump(f->m_Keyword, f->record);
    for (const auto& p : g_CurrentLibrary_mibo->procedures)
        dump(p->m_Keyword, p->record);
    return text;
}

void WriteAsmDump(const BuildContext& context, const std::string& path) {
    const std::string stars(56, '*');
    WriteListingFile(context, path, RoutineListing([&](const std::string& name, bool high) {
                         return stars + "\n" + name + (high ? "HIGH\n" : "LOW\n");
                     }));
}

template <class Routines> void EachVariant(Routines& routines, bool high, std::vector<std::string>& work) {
    for (auto& routine : routines) {
        LibRoutineVariant_mibo& v = routine->record.Variant(high);
        LayOutLibraryRoutine_mibo(v, work);
        DefineLibraryCallLabels_mibo(v.code.size(), work, high);
        AssembleLibraryRoutine_mibo(v, work);
    }
}

// A routine's stack reaches its frame plus the deepest callee's total. The
// frames are known only after layout, so the totals are made last, each
// callee of this library before its callers.
class StackTotals {
public:
    explicit StackTotals(CLibrary_mibo& library) {
        for (auto& f : library.functions)
            m_Own.try_emplace(&f->record, &f->record, &f->use);
        for (auto& p : library.procedures)
            m_Own.try_emplace(&p->record, &p->record, &p->use);
    }
    void Run() {
        for (bool high : {true, false}) {
            m_Done.clear();
            for (const auto& entry : m_Own)
                Total(*entry.first, high);
        }
    }

private:
    int32_t Total(const LibRoutineRecord_mibo& record, bool high) {
        const auto own = m_Own.find(&record);
        if (own == m_Own.end() || !m_Done.insert(&record).second) return record.Variant(high).totalStackWords;
        auto& variant = own->second.first->Variant(high);
        int32_t deepest = 0;
        const LibRoutineUse_mibo& use = *own->second.second;
        for (const std::string& name : high ? use.highCalls : use.lowCalls)
            if (const LibRoutineRecord_mibo* callee = FindRecord(name))
                deepest = std::max(deepest, Total(*callee, high));
        variant.totalStackWords = AddWords_mibo(variant.ownStackWords, deepest);
        return variant.totalStackWords;
    }

    std::unordered_map<const LibRoutineRecord_mibo*,
                       std::pair<LibRoutineRecord_mibo*, const LibRoutineUse_mibo*>>
        m_Own;
    std::unordered_set<const LibRoutineRecord_mibo*> m_Done;
};

} // namespace

void RunLibraryFinalPass_mibo(const BuildContext& context) {
    CLibrary_mibo& library = *g_CurrentLibrary_mibo;
    auto pass = [](LibRoutineRecord_mibo& record) {
        for (bool high : {true, false}) {
            auto& lines = record.Variant(high).codeLines;
            // The routines are placed back to back: each is entered by a jump.
            lines = RunFinalPass_mibo(lines, false, false, true);
        }
    };
    for (auto& p : library.procedures)
        pass(p->record);
    for (auto& f : library.functions)
        pass(f->record);
    if (!context.extendedOutput) return;
    WriteListingFile(context, "ORVEL.ende", RoutineListing([](const std::string& name, bool high) {
                         return name + (high ? "HIGH\n" : "LOW\n");
                     }));
}

void ReadLibrarySource_mibo(const BuildContext& context, int readingPass) {
    const BuildRequest& request = context.request;
    g_HighPriorityProcess = readingPass == 0 ? 1 : 0;
    g_LineNumbers.clear();
    g_SourceLines.clear();
    g_LineFileIndex.clear();
    const std::string base = BasePathOf(request);
    std::string source = request.sourcePath.empty() ? base + ".BAS" : request.sourcePath;
    if (auto found = port::ResolvePathNoCase(source)) source = found->string();
    int systemFlag = 0;
    PreprocessLibrary_mibo(context, source, base + ".POR", systemFlag);
    if (readingPass == 0) g_CurrentLibrary_mibo->systemLibrary = systemFlag;
    LibrarySourceScan scan;
    scan.firstReading = readingPass == 0;
    scan.import = [&context](const std::string& name, const std::string& original, int number, int file) {
        ImportForLibrary(context, name, original, number, file);
    };
    auto& table = readingPass == 0 ? g_LibraryRoutineTableHigh_mibo : g_LibraryRoutineTableLow_mibo;
    table.clear();
    ScanLibraryRoutineBlocks(context, scan, table);
    PrepareLibraryRoutineBlocks(context, table, request.processorCode);
}

void CompileLibraryRoutines_mibo(const BuildContext& context, int high) {
    const BuildRequest& request = context.request;
    g_HighPriorityProcess = high;
    if (high) RegisterStatementKeywords_mibo(request.processorCode);
    size_t subs = 0, functions = 0;
    for (LineSet& block : high ? g_LibraryRoutineTableHigh_mibo : g_LibraryRoutineTableLow_mibo)
        CompileRoutine(context, block, high != 0, subs, functions);
    // The LOW reading must not have lost a routine either.
    if (!high && (subs != g_CurrentLibrary_mibo->procedures.size() ||
                  functions != g_CurrentLibrary_mibo->functions.size()))
        RaiseCompileError(1);
}

void CountLocalDataWords_mibo(const std::vector<std::string>& lines, int32_t& words) {
    for (const std::string& raw : lines) {
        std::string line = raw.substr(0, raw.find("//"));
        line = TrimWhiteSpace(line);
        if (line.empty() || line.find(';') == std::string::npos) continue;
        std::vector<std::string> statements;
        SplitStatements(port::ToUpperAscii(line), statements);
        for (std::string s : statements) {
            s = TrimLeadingBlanks(s);
            if (StartsWith(s, ".V_ALLIGN(4,")) {
                words = AddWords_mibo(words, 3) / 4 * 4;
                continue;
            }
            if (!IsFrameDeclaration(s) || s[2] != 'S') continue;
            s = s.substr(0, s.find(' '));
            words = AddWords_mibo(words, DeclarationWords(s));
        }
    }
}

std::string MakeLibrary_mibo(const BuildContext& context) {
    const BuildRequest& request = context.request;
    const std::string base = BasePathOf(request);
    const int highAtEntry = g_HighPriorityProcess;
    TakeReporting_mibo(context);
    try {
        g_System16Bit_mibo = request.tarvoSorelFlag == 1 ? 0 : 1;
        g_StackLocalsMode_mibo = 1;
        g_CurrentSection_mibo = 0;
        g_CurrentLibrary_mibo = std::make_unique<CLibrary_mibo>();
        g_LibState_mibo.builtFunctions.clear();
        g_LibState_mibo.builtProcedures.clear();
        g_CurrentLibrary_mibo->processorCode = request.processorCode;
        RegisterMnemonics_mibo(request.processorCode);
        const int errorsBefore = DiagnosticsOf(context).ErrorCount();
        ReadLibrarySource_mibo(context, 0);
        CompileLibraryRoutines_mibo(context, 1);
        // The build is cancelled anyway; the LOW reading would report each error again.
        if (DiagnosticsOf(context).ErrorCount() == errorsBefore) {
            ReadLibrarySource_mibo(context, 1);
            CompileLibraryRoutines_mibo(context, 0);
        }
        if (context.extendedOutput) WriteAsmDump(context, base + ".ASM");
        g_HighPriorityProcess = highAtEntry;
        return base;
    } catch (CCompilerexception&) {
        g_HighPriorityProcess = highAtEntry;
        throw;
    }
}

void LayOutLibraryRoutine_mibo(LibRoutineVariant_mibo& variant, std::vector<std::string>& lines) {
    auto& state = g_AsmState_mibo;
    state.JumpRecords.clear();
    state.LabelAddressMap.clear();
    state.SymbolExportMap.clear();
    // The system variables every process shares are at their fixed addresses.
    static const std::map<std::string, std::string> kShared = SharedSystemAddresses_mibo();
    state.GlobalAddressMap = kShared;
    // The library's own call labels need no placeholder entries: every call
    // of a library routine is left for the link (its fix-up), whatever the
    // map holds, and entering all of them for every routine would make the
    // build quadratic in the routines.
    lines.clear();
    long counter = 1;
    for (const std::string& raw : variant.codeLines) {
        std::string line = TrimWhiteSpace(raw.substr(0, raw.find("//")));
        if (line.empty()) continue;
        line = port::ToUpperAscii(line);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && colon > 0 && colon + 1 == line.size() &&
            line.find(';') == std::string::npos) {
            lines.push_back(line);
            continue;
        }
        std::vector<std::string> statements;
        SplitStatements(line, statements);
        for (const std::string& statement : statements) {
            if (!IsFrameDeclaration(statement)) {
                lines.push_back(statement);
                continue;
            }
            std::string s = statement.substr(0, statement.find(' '));
            if (!s.empty() && s.back() == ';') s.pop_back();
            const char type = s[1], scope = s[2], kind = s[3];
            if (scope == 'R') {
                state.SymbolExportMap[s] = HexOffset(counter++);
            } else if (scope == 'S') {
                const long offset = kind == 'A' ? counter + (TwoWord(type) ? 2 : 3) : counter;
                state.SymbolExportMap[kind == 'N' ? s : s.substr(0, s.find('['))] = HexOffset(offset);
                counter += DeclarationWords(s);
            } else if (scope == 'P') {
                state.SymbolExportMap[s] = "";
            }
        }
    }
    variant.codeLines.clear();
    variant.ownStackWords = AddWords_mibo(counter, 0);
    variant.totalStackWords = AddWords_mibo(variant.totalStackWords, counter);
    for (std::string& line : lines) {
        line = ResolveCallerFrame_mibo(line, variant.ownStackWords);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && colon > 0)
            state.LabelAddressMap[TrimTrailingBlanks(line.substr(0, colon))] = "";
    }
}

void DefineLibraryCallLabels_mibo(size_t wordCount, const std::vector<std::string>& lines, int high) {
    size_t counter = lines.size();
    for (const auto& library : g_ImportedLibraries_mibo) {
        for (const auto& f : library->functions)
            if (high ? f->use.usedInHigh : f->use.usedInLow) {
                g_AsmState_mibo.LabelAddressMap[f->GetCallLabel(high)] = std::to_string(counter);
                counter += wordCount;
            }
        for (const auto& p : library->procedures)
            if (high ? p->use.usedInHigh : p->use.usedInLow) {
                g_AsmState_mibo.LabelAddressMap[p->GetCallLabel(high)] = std::to_string(counter);
                counter += wordCount;
            }
    }
}

void AssembleLibraryRoutine_mibo(LibRoutineVariant_mibo& variant, std::vector<std::string>& lines) {
    std::vector<uint32_t> words;
    CSource_Btocken_mibo previous;
    bool havePrevious = false;
    for (std::string& element : lines) {
        const std::string line = TrimWhiteSpace(element);
        element.clear();
        if (line.empty()) continue;
        try {
            int isLabel = 0;
            if (DefineAsmLabel_mibo(line, static_cast<int>(words.size()), &isLabel).empty()) {
                havePrevious = false;
                continue;
            }
            previous = AssembleLine_mibo(line, havePrevious ? &previous : nullptr, 0, words);
            havePrevious = true;
        } catch (CCompilerexception& e) {
            e.m_FileName = "Asm";
            e.m_LineText = line;
            throw;
        }
    }
    lines.clear();
    // Another routine's place is known only when a program links it.
    variant.fixupPositions.clear();
    variant.fixupNames.clear();
    auto& records = g_AsmState_mibo.JumpRecords;
    std::erase_if(records, [&](const std::unique_ptr<CSprung_mibo>& r) {
        if (r->m_Fixed || !StartsWith(r->m_TargetLabel, "@CALL@LIB")) return false;
        variant.fixupPositions.push_back(r->m_Position);
        variant.fixupNames.push_back(r->m_TargetLabel);
        return true;
    });
    if (!ResolveJumps_mibo(words)) RaiseCompileError(1);
    variant.code.assign(words.begin(), words.end());
}

bool WriteLibraryBinary_mibo(const BuildContext& context, const std::string& path) {
    CLibrary_mibo& library = *g_CurrentLibrary_mibo;
    RunLibraryFinalPass_mibo(context);
    std::vector<std::string> work;
    for (bool high : {true, false})
        EachVariant(library.procedures, high, work);
    for (bool high : {true, false})
        EachVariant(library.functions, high, work);
    StackTotals(library).Run();
    // A routine the co-processor cannot hold would make every program that imports it fail.
    for (auto& p : library.procedures)
        CheckRoutineCounts_mibo(p->record, p->m_Keyword, 105);
    for (auto& f : library.functions)
        CheckRoutineCounts_mibo(f->record, f->m_Keyword, 105);
    for (auto& p : library.procedures)
        p->record.text = FixupText_mibo(p->record);
    for (auto& f : library.functions)
        f->record.text = FixupText_mibo(f->record);
    // The old library stays whole until the new one has replaced it.
    std::string why;
    const bool written = port::ReplaceFileFromStream(
        path, [&](std::FILE* out) { return library.Write(out); }, &why);
    if (!written)
        DiagnosticsOf(context).ReportCompileError(context.languageEnglish
                                                      ? "The binary file cannot be created!"
                                                      : "Die Bin\xE4rdatei konnte nicht erstellt werden!",
                                                  why, path, -1);
    return written;
}

BuildResult BuildMiboLibrary(const BuildContext& context) {
    StartCoreBuildState(context);
    const BuildRequest& request = context.request;
    const int errorsBefore = DiagnosticsOf(context).ErrorCount();
    BuildResult result;
    const std::string base = MakeLibrary_mibo(context);
    // #ERROR lines are only reported; they cancel the build.
    if (DiagnosticsOf(context).ErrorCount() > errorsBefore) return result;
    if (request.optimize) {
        for (auto& p : g_CurrentLibrary_mibo->procedures)
            for (bool high : {true, false})
                OptimizeAssembly_mibo(p->record.Variant(high).codeLines, false);
        for (auto& f : g_CurrentLibrary_mibo->functions)
            for (bool high : {true, false})
                OptimizeAssembly_mibo(f->record.Variant(high).codeLines, false);
    }
    // Written under its final name (beside it, then renamed): an /A folder
    // on another file system takes it too.
    result.outputFile = request.outputFile.empty() ? base + ".BIN" : request.outputFile;
    result.ok = WriteLibraryBinary_mibo(context, result.outputFile);
    return result;
}
