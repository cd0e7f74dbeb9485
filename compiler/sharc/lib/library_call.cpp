/*
 * Produces the SHARC assembler text for one call of a library routine. Occupied registers the
 * routine uses are saved first; then the arguments go into parameter registers, into temporaries
 * while calls are nested, or into words of an argument block. After the temporaries are moved into
 * place the call is emitted, the result is fetched, the workspace is released and the registers
 * are restored. All steps append to one text and share the register pool, so their order matters
 * both for the generated code and for which registers are free.
 */
#include "sharc/lib/library_call.h"

#include "build_settings.h"
#include "common/call_arguments.h"
#include "compile_error.h"
#include "port.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/library_callee.h"
#include "sharc/expr/operand_tests.h"
#include "sharc/expr/register_pool.h"
#include "sharc/front/front_state.h"
#include "sharc/lib/library.h"
#include "text_utils.h"

#include <cctype>
#include <cstdlib>

namespace {

// Symbols carry their properties as letters at fixed positions; a position past the end reads as
// '\0' and matches no letter.
char At(const std::string& text, size_t i) {
    return i < text.size() ? text[i] : '\0';
}

std::string Hex(int value) {
    return port::HexZero(static_cast<uint32_t>(value));
}

bool IsRegisterFamily(const std::string& r) {
    return At(r, 0) == 'I' || At(r, 0) == 'M';
}

// Memory class a BYREF array parameter asks for, against the symbol's class letters.
bool MemoryClassMatches(const CLibParameter& parameter, const std::string& symbol) {
    // Position 5 holds the memory letter and position 6 tells DM ('D') from PM ('P') for local
    // memory. A parameter without a stated class, or with a class not listed here, accepts any
    // array.
    if (!parameter.memoryClassGiven) return true;
    switch (parameter.memoryClass) {
    case 1:
        return At(symbol, 5) == 'L' && At(symbol, 6) == 'P';
    case 3:
        return At(symbol, 5) == 'L' && At(symbol, 6) == 'D';
    case 10:
        return At(symbol, 5) == 'E';
    case 20:
        return At(symbol, 5) == 'F';
    default:
        return true;
    }
}

// Base register for locals by memory letter; every letter other than E and F falls back to I0.
std::string BaseOfClass(char letter) {
    return letter == 'E' ? "I1" : letter == 'F' ? "I2" : "I0";
}

// The reference points into g_VariableMap and is good only as long as that entry stays.
const std::string& Symbol(const std::string& name) {
    auto it = g_VariableMap.find(name);
    if (it == g_VariableMap.end()) RaiseCompileError(5);
    return it->second;
}

// State of a single call. Generate moves the text out at its end, so an object serves one call and
// is then discarded.
class LibraryCall {
public:
    LibraryCall(CLibRoutine_adsp& routine, const std::string& callText, const std::string& destination)
        : m_Routine(routine), m_Function(routine.IsFunction()), m_Name(routine.GetName()),
          m_High(g_HighPriorityProcess != 0), m_Set(routine.Set(m_High)), m_CallText(callText),
          m_Destination(destination), m_ProcessorCode(routine.ProcessorCode()) {
        // R4 and F4 are two names of one register. With destination F4 the routine's list may say
        // R4, so both names are kept to recognise it. A procedure has an empty destination, and
        // the twin stays empty too.
        m_DestinationTwin = destination;
        if (At(destination, 0) == 'R')
            m_DestinationTwin[0] = 'F';
        else if (At(destination, 0) == 'F')
            m_DestinationTwin[0] = 'R';
    }

    std::string Generate();

private:
    const CLibParameter& Parameter(size_t i) const { return *m_Routine.parameters[i]; }
    const char* Prefix() const { return m_Function ? "@CALL@LIB@" : "@CALL@LIBPROC@"; }
    // A function Foo called at HIGH priority gets the label @CALL@LIB@FooHIGH.
    std::string Label(const char* suffix) const { return Prefix() + m_Name + suffix; }
    // The plain call text is present only together with the delayed (DB) one, since m_PlainCall
    // asks for everything m_UseCall does and for a tree size of 0 as well.
    LibraryFrame_adsp Frame(bool advance) const {
        return {Hex(m_Set.ownWorkspaceWords()), advance,
                m_PlainCall ? "CALL (PC , " + Label("HIGH") + " );\n" : std::string(),
                m_UseCall ? "CALL (PC , " + Label("HIGH") + " ) (DB);\n" : std::string(), m_Function};
    }
    // At the outermost level arguments are put straight into their parameter registers; inside
    // another call they wait in temporaries.
    bool Direct() const { return g_CallNestingDepth <= 0; }
    // I0 is the base through which registers are saved and restored, so it cannot go through that
    // itself. Restoring the destination or its twin would overwrite the function result.
    bool NeverSaved(const std::string& r) const {
        return r == "I0" || r == "M5" || (m_Function && (r == m_Destination || r == m_DestinationTwin));
    }

    void MarkCallees();
    void SaveRegisters();
    void RestoreRegisters();
    void OpenArgumentBlock(const std::string& scratch);
    void SlotStore(const std::string& value);
    std::string SlotLine();
    void Defer(const std::string& parameterRegister, const std::string& value);
    void OpenBlockWithScratch();

    void ByVal(size_t i);
    void ByRef(size_t i);
    void WholeArray(size_t i);
    void Scalar(size_t i);
    void ArrayElement(size_t i);
    void DataArray(size_t i, const std::string& name);
    void DataElement(size_t i, const std::string& name, const std::string& index);
    void HandOn(size_t i, const std::string& value);
    void ParameterScope(size_t i, const std::string& symbol);
    void GlobalArgument(size_t i, const std::string& symbol, bool loadBeforeSlot);
    void LocalArgument(size_t i, const std::string& symbol, const std::string& base, bool offsetFirst,
                       bool nestedSumInBase);

    void EmitCall();
    void ReleaseWorkspace();

    CLibRoutine_adsp& m_Routine;
    bool m_Function;
    std::string m_Name;
    bool m_High;
    CLibRoutineSet_adsp& m_Set;
    std::string m_CallText;
    std::string m_Destination, m_DestinationTwin;
    int m_ProcessorCode;

    std::string m_Code;
    std::vector<std::string> m_Arguments;
    // Runs parallel to the used register list, as does m_Temporaries: 1 means the register's old
    // value lies in the temporary of the same index.
    std::vector<int> m_Saved;
    std::vector<std::string> m_Temporaries;
    std::string m_Block;
    int m_BlockOpen = 0;
    // Words 0 to 2 of a block are its header, so the first argument that has no register goes to
    // word 3.
    int m_NextSlot = 3;
    // Pairs by index: the parameter register and the temporary that holds its value. The
    // temporaries stay reserved until Generate has emitted the moves.
    std::vector<std::string> m_PendingParameters, m_PendingValues;
    // m_AdvanceLimit is compared with the routine's own workspace words; a smaller own size
    // requests the advancing form of the frame.
    int m_PlainCall = 0, m_UseCall = 0, m_AdvanceLimit = 0;
    size_t m_CurrentArgument = 0;
    // HIGH set: the block got a frame of its own because an argument still to
    // be compiled calls a library routine that would take the same words.
    bool m_OwnFrame = false;
    bool ArgumentsTakeAFrame() const;
};

// A library FUNCTION call or a DOUBLE conversion in the arguments from the
// current one on.
bool LibraryCall::ArgumentsTakeAFrame() const {
    for (size_t j = m_CurrentArgument; j < m_Arguments.size(); ++j) {
        const std::string& text = m_Arguments[j];
        for (size_t k = 0; k < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[k]);
            if (!(std::isalpha(c) || c == '_')) {
                ++k;
                continue;
            }
            size_t end = k;
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            const std::string name = text.substr(k, end - k);
            // The parenthesis must follow the name directly for it to count as a call.
            if (At(text, end) == '(' && FindLibraryFunction_adsp(name)) return true;
            auto it = g_VariableMap.find(name);
            // A BYREF argument that is just a variable name hands over an address, so a DOUBLE
            // there is not converted. The same X within the BYVAL argument X+1 does count.
            const bool passedByAddress = !Parameter(j).byValue && text == name;
            if (it != g_VariableMap.end() && At(it->second, 1) == 'D' && !passedByAddress) return true;
            k = end;
        }
    }
    return false;
}

// Callee names end in the priority, such as FooHIGH, so the suffix is added before comparing. The
// first match in import order wins, with procedures tried before functions in each library.
// Without the mark, LinkCode would hand the callee to the back end as unused.
void LibraryCall::MarkCallees() {
    const char* suffix = m_High ? "HIGH" : "LOW";
    for (const std::string& callee : m_Set.calleeNames) {
        bool found = false;
        for (CLibrary* library : g_ImportedLibraries) {
            for (auto& proc : library->procedures)
                if (!found && proc->GetName() + suffix == callee) {
                    proc->Set(m_High).called = 1;
                    found = true;
                }
            for (auto& fn : library->functions)
                if (!found && fn->GetName() + suffix == callee) {
                    fn->Set(m_High).called = 1;
                    found = true;
                }
            if (found) break;
        }
    }
}

void LibraryCall::SaveRegisters() {
    const std::vector<std::string>& used = m_Set.usedRegisters();
    m_Saved.assign(used.size(), 0);
    m_Temporaries.assign(used.size(), std::string());
    for (size_t i = 0; i < used.size(); ++i) {
        const std::string& r = used[i];
        // At LOW priority these two are marked without being stored, even when they are occupied.
        if (!m_High && (r == "I8" || r == "M8")) {
            MarkRegisterUsed_adsp(r);
            continue;
        }
        // If the routine uses R2 and R4 and only R4 is occupied, R4 is stored in a temporary of
        // the workspace while R2 is merely marked, which costs no code.
        if (!IsRegisterFree_adsp(r) && !NeverSaved(r)) {
            // The M register carries the temporary's offset, and I0 plus that offset is the
            // address.
            std::string m = AllocMRegister_adsp(1);
            m_Saved[i] = 1;
            m_Temporaries[i] = NewIntTemporary_adsp(m_Code);
            m_Code += m + " = " + m_Temporaries[i] + " ;\n";
            if (!IsRegisterFamily(r)) {
                m_Code += "DM( " + m + " ,I0 ) = " + r + " ;\n";
            } else {
                std::string x = AllocRRegister_adsp(1);
                m_Code += x + (m_Function ? "  = " : " = ") + r + " ;\n";
                m_Code += "DM( " + m + " ,I0 ) = " + x + " ;\n";
                FreeRegister_adsp(x);
            }
            FreeRegister_adsp(m);
        } else {
            MarkRegisterUsed_adsp(r);
        }
    }
}

// Mirrors SaveRegisters index by index. The temporaries were addressed from I0 as it stood before
// the call, so this has to follow ReleaseWorkspace.
void LibraryCall::RestoreRegisters() {
    const std::vector<std::string>& used = m_Set.usedRegisters();
    for (size_t i = 0; i < used.size() && i < m_Saved.size(); ++i) {
        const std::string& r = used[i];
        if (m_Saved[i]) {
            std::string m = AllocMRegister_adsp(1);
            m_Code += m + " = " + m_Temporaries[i] + " ;\n";
            if (!IsRegisterFamily(r)) {
                m_Code += r + " = DM( " + m + " , I0 ) ;\n";
            } else {
                std::string x = AllocRRegister_adsp(1);
                m_Code += x + " = DM( " + m + " , I0 ) ;\n";
                m_Code += r + " = " + x + " ;\n";
                FreeRegister_adsp(x);
            }
            FreeRegister_adsp(m);
        } else if (!NeverSaved(r)) {
            // A register that was only marked goes back to the pool. A saved one stays taken,
            // because it holds its earlier value again.
            FreeRegister_adsp(r);
        }
    }
}

// Follows the process structure to its word 10, which holds the address where the block begins,
// and leaves that address in m_Block. The scratch register s must differ from the block register
// and is free for other use once this returns.
void LibraryCall::OpenArgumentBlock(const std::string& s) {
    m_Block = AllocIRegister_adsp(1);
    m_BlockOpen = 1;
    const std::string& b = m_Block;
    m_Code += b + "  = @IGN@LD@@PROCESSSTRUKTGL;\n";
    m_Code += s + "  = DM( M5 , " + b + " );\n";
    m_Code += b + "  = " + s + " ;\n";
    m_Code += s + " = DM( 10 , " + b + " );\n";
    // Decided once, when the block is opened; from then on EmitCall and ReleaseWorkspace follow
    // the same choice.
    if (m_High && ArgumentsTakeAFrame()) m_OwnFrame = true;
    if (!m_High || m_OwnFrame) {
        std::string n = AllocRRegister_adsp(1);
        // Word 10 is moved past this block, so that a call compiled within a later argument gets
        // other words. With 8 own words and a block at 1000, s keeps 1000 while word 10 becomes
        // 1008.
        m_Code += n + " = " + Hex(m_Set.ownWorkspaceWords()) + ";\n";
        m_Code += n + " = " + n + " + " + s + ";\n";
        m_Code += "DM( 10 , " + b + " ) = " + n + ";\n";
        FreeRegister_adsp(n);
    }
    // The block register still held the structure's address for the store above; now it takes the
    // block's start from s.
    m_Code += b + "  = " + s + " ;\n";
}

void LibraryCall::OpenBlockWithScratch() {
    // The first argument without a register opens the block, and later ones share it. The block
    // register stays reserved until EmitCall.
    if (m_BlockOpen) return;
    std::string s = AllocRRegister_adsp(1);
    OpenArgumentBlock(s);
    FreeRegister_adsp(s);
}

// Emits only the slot number. Whoever calls this directly must store, free the M register and
// advance m_NextSlot; SlotStore does all of that.
std::string LibraryCall::SlotLine() {
    std::string m = AllocMRegister_adsp(1);
    m_Code += m + " = " + Hex(m_NextSlot) + ";\n";
    return m;
}

void LibraryCall::SlotStore(const std::string& value) {
    std::string m = SlotLine();
    m_Code += "DM( " + m + " , " + m_Block + " ) = " + value + ";\n";
    FreeRegister_adsp(m);
    ++m_NextSlot;
}

// Copies the value into a temporary that stays reserved, so the caller may free its own register
// right away.
void LibraryCall::Defer(const std::string& parameterRegister, const std::string& value) {
    std::string t = AllocRRegister_adsp(1);
    m_PendingParameters.push_back(parameterRegister);
    m_PendingValues.push_back(t);
    m_Code += t + " = " + value + " ;\n";
}

void LibraryCall::ByVal(size_t i) {
    const CLibParameter& p = Parameter(i);
    const std::string& arg = m_Arguments[i];
    const bool isFloat = p.dataType == 5;
    auto reserve = [&] { return isFloat ? AllocFRegister_adsp(1) : AllocRRegister_adsp(1); };
    auto compile = [&](const std::string& target) {
        return isFloat ? CompileFloatExpression_adsp(arg, target, m_ProcessorCode)
                       : CompileIntegerExpression_adsp(arg, target, m_ProcessorCode);
    };
    if (!p.inRegister) {
        // Opened before the argument is compiled, so that a library call inside this very argument
        // is seen by ArgumentsTakeAFrame and cannot take the block's words.
        OpenBlockWithScratch();
        std::string v = reserve();
        m_Code += compile(v);
        SlotStore(v);
        FreeRegister_adsp(v);
        return;
    }
    if (Direct()) {
        // Earlier parameters already sit in their registers. For a third BYVAL parameter, R14 and
        // R13 are held so that compiling into R12 does not use them as scratch. The marks are
        // dropped again afterwards.
        for (size_t k = 0; k < i; ++k)
            if (!Parameter(k).registerName.empty()) MarkRegisterInUse_adsp(Parameter(k).registerName);
        m_Code += compile(p.registerName);
        for (size_t k = 0; k < i; ++k)
            if (!Parameter(k).registerName.empty()) FreeRegister_adsp(Parameter(k).registerName);
        return;
    }
    std::string v = reserve();
    std::string q = compile(v);
    // If the compiled text only copies the parameter register itself, for example R3=R14 for the
    // parameter in R14, the value is already in place. The copy is dropped and nothing is
    // deferred.
    if (m_Function && RemoveBlanks(q) == v + "=" + p.registerName + ";\n") {
        FreeRegister_adsp(v);
        return;
    }
    m_PendingParameters.push_back(p.registerName);
    // v is not freed here; Generate releases it after the final move.
    m_PendingValues.push_back(v);
    m_Code += q;
}

void LibraryCall::ByRef(size_t i) {
    const CLibParameter& p = Parameter(i);
    const std::string& arg = m_Arguments[i];
    if (!m_Function && IsNumericConstant(arg)) RaiseCompileError(65);
    const size_t open = arg.find('[');
    // Only a variable can be passed: a name the build does not know (an
    // expression, "[X]", DATA without its number) is no variable, whatever
    // its type would be.
    const std::string name = open != std::string::npos && open > 0 ? arg.substr(0, open) : arg;
    if (!g_VariableMap.count(name) || arg == "DATA") RaiseCompileError(5);
    // INTEGER (3) counts as LONG (4), so either may be passed for the other. SHORT (2) for LONG
    // still raises error 72.
    auto same = [](int t) { return t == 3 ? 4 : t; };
    if (same(GetVariableDataType_adsp(arg)) != same(p.dataType)) RaiseCompileError(72);
    if (p.isArray)
        WholeArray(i);
    else if (open == std::string::npos || open == 0 || g_VariableMap.count(arg))
        Scalar(i); // also a DATA array named by its number alone, which lacks an index
    else
        ArrayElement(i);
}

// A BYREF parameter of the routine being compiled: its address is in the
// register it is bound to, or in its word of the workspace.
void LibraryCall::ParameterScope(size_t i, const std::string& symbol) {
    const CLibParameter& p = Parameter(i);
    std::string r;
    const bool found = LookupVariableRegister_adsp(symbol, r);
    if (p.inRegister) {
        if (found) {
            // The address is already where the called routine expects it, so no code is needed.
            if (r == p.registerName) return;
            if (Direct())
                m_Code += p.registerName + " = " + r + " ;\n";
            else
                Defer(p.registerName, r);
            return;
        }
        // Not bound to a register: the address is loaded from the parameter's word in the
        // workspace.
        std::string a = AllocRRegister_adsp(1);
        m_Code += a + " = DM( " + symbol + " , I0 );\n";
        if (Direct())
            m_Code += p.registerName + " = " + a + " ;\n";
        else
            Defer(p.registerName, a);
        FreeRegister_adsp(a);
        return;
    }
    bool taken = false;
    if (!found) {
        r = AllocRRegister_adsp(1);
        taken = true;
        m_Code += r + " = DM( " + symbol + " , I0 );\n";
    }
    OpenBlockWithScratch();
    std::string m = SlotLine();
    if (IsRegisterFamily(r)) {
        std::string c = AllocRRegister_adsp(1);
        m_Code += c + "  = " + r + " ;\n";
        m_Code += "DM( " + m + " , " + m_Block + " ) = " + c + ";\n";
        FreeRegister_adsp(c);
    } else {
        m_Code += "DM( " + m + " , " + m_Block + " ) = " + r + ";\n";
    }
    // A register found by the lookup belongs to the parameter and must stay reserved; only one
    // allocated here is given back.
    if (taken) FreeRegister_adsp(r);
    FreeRegister_adsp(m);
    ++m_NextSlot;
}

void LibraryCall::WholeArray(size_t i) {
    const CLibParameter& p = Parameter(i);
    const std::string& arg = m_Arguments[i];
    std::string name = arg;
    const size_t open = arg.find('[');
    if (open != std::string::npos && open > 0) {
        name = arg.substr(0, open);
        // DATA arrays are named by number, so DATA[2] is a whole array. A[2] is an element, and so
        // is DATA[2][5]; both raise error 91 here.
        if (arg.rfind("DATA[", 0) != 0 || arg.find("][") != std::string::npos) RaiseCompileError(91);
    }
    const std::string symbol = Symbol(name);
    // 'N' at position 3 marks a symbol that is no array; Scalar demands the same letter.
    if (At(symbol, 3) == 'N') RaiseCompileError(66);
    if (symbol.rfind("@JGD@LD@", 0) == 0) {
        DataArray(i, name);
        return;
    }
    if (!MemoryClassMatches(p, symbol)) RaiseCompileError(72);
    // Scope letter: G is a global, R a parameter of the routine being compiled, and anything else
    // is treated as local.
    const char scope = At(symbol, 2);
    if (scope == 'G')
        GlobalArgument(i, symbol, true);
    else if (scope == 'R')
        ParameterScope(i, symbol);
    else
        LocalArgument(i, symbol, BaseOfClass(At(symbol, 5)), true, m_Function);
}

void LibraryCall::Scalar(size_t i) {
    const std::string symbol = Symbol(m_Arguments[i]);
    if (At(symbol, 3) != 'N') RaiseCompileError(79);
    const char scope = At(symbol, 2);
    if (scope == 'G')
        GlobalArgument(i, symbol, false);
    else if (scope == 'R')
        ParameterScope(i, symbol);
    else
        LocalArgument(i, symbol, At(symbol, 6) != 'D' ? std::string("I9") : BaseOfClass(At(symbol, 5)), false,
                      !m_Function);
}

// A global's address is its symbol. Block arguments of whole arrays load it
// before the slot line, scalars after it.
void LibraryCall::GlobalArgument(size_t i, const std::string& symbol, bool loadBeforeSlot) {
    const CLibParameter& p = Parameter(i);
    if (p.inRegister) {
        if (Direct())
            m_Code += p.registerName + " = " + symbol + " ;\n";
        else
            Defer(p.registerName, symbol);
        return;
    }
    std::string a = AllocRRegister_adsp(1);
    // The register later used for the address doubles as scratch for opening the block, so the
    // symbol must not be loaded before this point.
    if (!m_BlockOpen) OpenArgumentBlock(a);
    if (loadBeforeSlot) m_Code += a + " = " + symbol + ";\n";
    std::string m = SlotLine();
    if (!loadBeforeSlot) m_Code += a + " = " + symbol + ";\n";
    m_Code += "DM( " + m + " , " + m_Block + " ) = " + a + ";\n";
    FreeRegister_adsp(m);
    FreeRegister_adsp(a);
    ++m_NextSlot;
}

// A local's address is its base register plus its symbol. Whole arrays take
// the offset register first, scalars the base register; a nested register
// argument either sums into the base register and defers it, or sums into
// the offset register and defers a copy.
void LibraryCall::LocalArgument(size_t i, const std::string& symbol, const std::string& base,
                                bool offsetFirst, bool nestedSumInBase) {
    const CLibParameter& p = Parameter(i);
    std::string o, b;
    if (offsetFirst) {
        o = AllocRRegister_adsp(1);
        b = AllocRRegister_adsp(1);
    } else {
        b = AllocRRegister_adsp(1);
        o = AllocRRegister_adsp(1);
    }
    m_Code += b + " = " + base + " ;\n";
    m_Code += o + " = " + symbol + " ;\n";
    // With base 1000 and symbol 20 both branches yield 1020; they differ in which register holds
    // it. Here b goes into the pending list and is freed by Generate, so it must not be freed in
    // this branch.
    if (p.inRegister && !Direct() && nestedSumInBase) {
        m_Code += b + " = " + b + " + " + o + " ;\n";
        m_PendingParameters.push_back(p.registerName);
        m_PendingValues.push_back(b);
    } else {
        m_Code += o + " = " + b + " + " + o + " ;\n";
        FreeRegister_adsp(b);
        if (p.inRegister && Direct()) {
            m_Code += p.registerName + " = " + o + " ;\n";
        } else if (p.inRegister) {
            Defer(p.registerName, o);
        } else {
            OpenBlockWithScratch();
            SlotStore(o);
        }
    }
    FreeRegister_adsp(o);
}

// Takes a computed address to its parameter register, a temporary or the block. In all three cases
// it is copied, so the caller still owns v and frees it.
void LibraryCall::HandOn(size_t i, const std::string& v) {
    const CLibParameter& p = Parameter(i);
    if (p.inRegister) {
        if (Direct())
            m_Code += p.registerName + " = " + v + " ;\n";
        else
            Defer(p.registerName, v);
        return;
    }
    OpenBlockWithScratch();
    SlotStore(v);
}

void LibraryCall::ArrayElement(size_t i) {
    const std::string& arg = m_Arguments[i];
    const size_t f = arg.find('[');
    const std::string name = arg.substr(0, f);
    const std::string rest = arg.substr(f + 1);
    // The last bracket closes the index, which keeps nested elements whole: A[B[1]] gives the
    // index B[1].
    const size_t c = rest.rfind(']');
    if (c == std::string::npos) RaiseCompileError(13);
    const std::string index = rest.substr(0, c);
    const std::string symbol = Symbol(name);
    if (At(symbol, 3) == 'N' || At(symbol, 3) == 'B') RaiseCompileError(73);
    if (index.empty()) RaiseCompileError(79);
    if (symbol.rfind("@JGD@LD@", 0) == 0) {
        DataElement(i, name, index);
        return;
    }
    const bool on21160 = m_ProcessorCode == 21160;
    const char scope = At(symbol, 2);
    const char memory = At(symbol, 5);
    std::string x = AllocRRegister_adsp(1);
    m_Code += CompileIntegerExpression_adsp(index, x, m_ProcessorCode);
    if (scope == 'G') {
        std::string a = AllocRRegister_adsp(1);
        m_Code += a + " = " + symbol + " ;\n";
        m_Code += a + " = " + x + " + " + a + " ;\n";
        FreeRegister_adsp(x);
        HandOn(i, a);
        FreeRegister_adsp(a);
        return;
    }
    if (scope == 'R') {
        // The sum is formed in a copy, so the register bound to the parameter keeps its address.
        std::string a = AllocRRegister_adsp(1);
        std::string r;
        if (LookupVariableRegister_adsp(symbol, r))
            m_Code += a + " = " + r + ";\n";
        else
            m_Code += a + " = DM( " + symbol + " , I0 );\n";
        // On the 21160 an index into 'E' memory is doubled. With letter 'U' the memory is not
        // known while compiling, so the generated code compares the address at run time and
        // doubles the index only from 10800000H upwards.
        if (on21160 && memory == 'U') {
            std::string u = AllocRRegister_adsp(1);
            m_Code += u + " = 10800000H ;\n";
            m_Code += "COMP( " + a + " , " + u + " );\n";
            m_Code += "IF GE " + x + " = LSHIFT " + x + " BY 1 ;\n";
            FreeRegister_adsp(u);
        } else if (on21160 && memory == 'E') {
            m_Code += x + " = LSHIFT " + x + " BY 1 ;\n";
        }
        m_Code += a + " = " + a + " + " + x + ";\n";
        HandOn(i, a);
        FreeRegister_adsp(x);
        FreeRegister_adsp(a);
        return;
    }
    // A local symbol has no run-time address to compare, so 'U' is an error here.
    if (on21160 && memory == 'U') RaiseCompileError(1);
    if (on21160 && memory == 'E') m_Code += x + " = LSHIFT " + x + " BY 1 ;\n";
    std::string b = AllocRRegister_adsp(1);
    // Base, index and symbol are added in two steps. On a 21160 with I1 = 1000, symbol 20 and
    // index 3 in 'E' memory, x goes from 3 to 6, then 1006, then 1026.
    m_Code += b + " = " + BaseOfClass(memory) + " ;\n";
    m_Code += x + " = " + b + " + " + x + " ;\n";
    m_Code += b + " = " + symbol + " ;\n";
    m_Code += x + " = " + b + " + " + x + " ;\n";
    FreeRegister_adsp(b);
    HandOn(i, x);
    FreeRegister_adsp(x);
}

void LibraryCall::DataArray(size_t i, const std::string& name) {
    const CLibParameter& p = Parameter(i);
    const std::string& arg = m_Arguments[i];
    const size_t close = arg.find(']');
    const std::string head = close == std::string::npos ? arg : arg.substr(0, close);
    const size_t open = head.find('[');
    const std::string n = open == std::string::npos ? head : head.substr(open + 1);
    // The symbol is looked up with its number and without blanks, so DATA[ 2 ] finds DATA[2].
    const std::string symbol = Symbol(RemoveBlanks(name + "[" + n + "]"));
    if (!MemoryClassMatches(p, symbol)) RaiseCompileError(72);
    const std::string address = DataTableAddress_adsp(n, m_ProcessorCode);
    if (p.inRegister) {
        if (Direct()) {
            // The table word holds the array's address, so it is read from memory rather than
            // passed as a constant.
            m_Code += p.registerName + " = DM( " + address + " ) ;\n";
            return;
        }
        // Loaded straight into the register that stays pending, so no further copy is needed and
        // Generate frees it.
        std::string v = AllocRRegister_adsp(1);
        m_PendingParameters.push_back(p.registerName);
        m_PendingValues.push_back(v);
        m_Code += v + (m_Function ? " = DM(" : " = DM( ") + address + " ) ;\n";
        return;
    }
    std::string v = AllocRRegister_adsp(1);
    if (!m_BlockOpen) OpenArgumentBlock(v);
    m_Code += v + " = DM( " + address + " ) ;\n";
    SlotStore(v);
    FreeRegister_adsp(v);
}

void LibraryCall::DataElement(size_t i, const std::string& name, const std::string& index) {
    const CLibParameter& p = Parameter(i);
    // For DATA[2][i] the caller passes "2][i": the text before the first ']' is the array number
    // 2, and the text after the first '[' is the index i. An index such as A[1] stays complete.
    const size_t close = index.find(']');
    const std::string n = close == std::string::npos ? std::string() : index.substr(0, close);
    const size_t open = index.find('[');
    const std::string e = open == std::string::npos ? index : index.substr(open + 1);
    const std::string symbol = Symbol(RemoveBlanks(name + "[" + n + "]"));
    const std::string address = DataTableAddress_adsp(n, m_ProcessorCode);
    std::string x = AllocRRegister_adsp(1);
    m_Code += CompileIntegerExpression_adsp(e, x, m_ProcessorCode);
    std::string b = AllocRRegister_adsp(1);
    m_Code += b + " = DM(" + address + " ) ;\n";
    // Same doubling as in ArrayElement, but b must hold the array's start before the comparison,
    // which is why the table is read first.
    if (m_ProcessorCode == 21160 && At(symbol, 5) == 'U') {
        std::string t = AllocRRegister_adsp(1);
        m_Code += t + " = 10800000H ;\n";
        m_Code += "COMP( " + b + " , " + t + " );\n";
        m_Code += "IF GE " + x + " = LSHIFT " + x + " BY 1 ;\n";
        FreeRegister_adsp(t);
    } else if (m_ProcessorCode == 21160 && At(symbol, 5) == 'E') {
        m_Code += x + " = LSHIFT " + x + " BY 1 ;\n";
    }
    m_Code += b + " = " + x + " + " + b + " ;\n";
    FreeRegister_adsp(x);
    if (p.inRegister) {
        if (Direct()) {
            m_Code += p.registerName + " = " + b + " ;\n";
        } else {
            std::string v = AllocRRegister_adsp(1);
            m_PendingParameters.push_back(p.registerName);
            m_PendingValues.push_back(v);
            m_Code += v + " = " + b + " ;\n";
        }
    } else {
        OpenBlockWithScratch();
        SlotStore(b);
    }
    FreeRegister_adsp(b);
}

void LibraryCall::EmitCall() {
    const int own = m_Set.ownWorkspaceWords();
    // Word 10 was already moved when the block was opened, so entering the frame and calling are
    // left to one function. The block register is needed up to that point and freed only then.
    if ((!m_High || m_OwnFrame) && m_BlockOpen) {
        EnterArgumentBlockFrame_adsp(m_Code, m_Block, Label(m_High ? "HIGH" : "LOW"),
                                     m_High && m_UseCall ? "CALL (PC , " + Label("HIGH") + " );\n"
                                                         : std::string());
        FreeRegister_adsp(m_Block);
        return;
    }
    if (own > 1) EnterLibraryFrame_adsp(m_Code, Frame(own < m_AdvanceLimit));
    if (m_BlockOpen) FreeRegister_adsp(m_Block);
    // Without an RTS return the return point is stored in word 1 of the workspace and the routine
    // is reached by a jump. With one, the call text was handed over through Frame.
    if (!m_UseCall) {
        m_Code += "DM( 1 , I0 ) = PC ;\n";
        m_Code += "JUMP (PC , " + Label(m_High ? "HIGH" : "LOW") + " ) ;\n";
    }
}

void LibraryCall::ReleaseWorkspace() {
    const int own = m_Set.ownWorkspaceWords();
    // Must match what was done on the way in. With own and tree size both 8 the comparison fails,
    // yet a block with its own frame did move word 10, so m_OwnFrame asks for the step back as
    // well.
    if (own > 1) LeaveLibraryFrame_adsp(m_Code, Frame(own < m_AdvanceLimit || m_OwnFrame));
}

std::string LibraryCall::Generate() {
    const int tree = m_Set.treeWorkspaceWords();
    m_PlainCall = m_High && m_Routine.returnsByRts && tree == 0;
    m_UseCall = m_High ? m_Routine.returnsByRts : 0;
    // At HIGH priority own 8 and tree 20 advance, own 8 and tree 8 do not. At LOW priority the
    // limit is own + 1, so the comparison always holds.
    m_AdvanceLimit = m_High ? tree : m_Set.ownWorkspaceWords() + 1;
    m_Set.called = 1;
    MarkCallees();
    const size_t count = m_Routine.parameters.size();
    m_Routine.SetArgumentCount(static_cast<int>(count));
    m_Arguments.assign(count, std::string());
    SplitLibraryCallArguments(m_CallText, m_Arguments, static_cast<int>(count), m_Name, m_Function ? 0 : 1);
    // Has to come before the arguments, whose code may already write registers the caller still
    // needs.
    SaveRegisters();
    for (size_t i = 0; i < count; ++i) {
        // ArgumentsTakeAFrame looks from this argument onwards, so it must be set before the
        // argument is compiled.
        m_CurrentArgument = i;
        if (Parameter(i).byValue)
            ByVal(i);
        else
            ByRef(i);
    }
    // The moves wait until all arguments are compiled, so loading a parameter register cannot
    // destroy a value that a later argument still reads.
    for (size_t k = 0; k < m_PendingParameters.size(); ++k) {
        m_Code += m_PendingParameters[k] + " = " + m_PendingValues[k] + " ;\n";
        FreeRegister_adsp(m_PendingValues[k]);
    }
    m_PendingParameters.clear();
    m_PendingValues.clear();
    EmitCall();
    if (m_Function) {
        // Marked first so that the scratch registers taken while restoring cannot be the
        // destination. The result is fetched before the restore, which may reload the register it
        // was returned in.
        MarkRegisterInUse_adsp(m_Destination);
        const std::string& result = static_cast<CLibFunction&>(m_Routine).resultRegister;
        if (m_Destination != result) m_Code += m_Destination + " = " + result + " ;\n";
    }
    ReleaseWorkspace();
    RestoreRegisters();
    return std::move(m_Code);
}

} // namespace

std::string DataTableAddress_adsp(const std::string& number, int processorCode) {
    // Entry 2 lies at 30132 hex, or at 50132 hex on the 21160. The number is read as decimal, and
    // text that does not begin with a number counts as 0.
    const long n = std::strtol(number.c_str(), nullptr, 10);
    const long base = processorCode == 21160 ? 0x50130 : 0x30130;
    return port::HexZero(static_cast<uint32_t>(n + base));
}

std::string GenerateLibraryCall_adsp(CLibRoutine_adsp& routine, const std::string& callText,
                                     const std::string& destinationRegister) {
    return LibraryCall(routine, callText, destinationRegister).Generate();
}

std::string CLibProcedure::Generate(std::string callText) {
    // The empty destination means that no register is exempted from saving on account of a result.
    return GenerateLibraryCall_adsp(*this, callText, std::string());
}

std::string CLibFunction::Generate(const std::string& callText, const std::string& destinationRegister) {
    return GenerateLibraryCall_adsp(*this, callText, destinationRegister);
}
