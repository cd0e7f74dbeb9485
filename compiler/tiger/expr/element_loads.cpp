// Loads of array, DATA, DATA table and FIFO elements, with the index checks
// of Debug Mode.
#include "tiger/expr/data_types.h"
#include "tiger/expr/elements.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/range_checks.h"
#include "tiger/expr/token.h"
#include "tiger/expr/work_registers.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"

#include "arguments.h"
#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

#include <string>

namespace {

// Generates the assembler text that reads one element of an array, DATA array, DATA table or FIFO
// into a register. EmitElementLoad branches on the symbol kind: a branch cuts the index text out
// of the operand, turns it into a constant or an IALU register, and ends with the load line; the
// indexed kinds put their Debug Mode check just before that line. EmitRegisterArrayElementLoad
// serves arrays whose address is already in a register, so it needs only the index and the load.
// Working registers are held through WorkRegisters_tiger, while array bases and DATA pointers are
// also entered in the live allocator so that later loads can reuse them.
bool IsIaluRegister(const std::string& q) {
    return !q.empty() && (q[0] == 'J' || q[0] == 'K');
}

// The IALU file of an array's base by its scope and memory letters.
int ArrayBaseFile(const std::string& symbol) {
    if (symbol.size() < 6) RaiseCompileError(1);
    const char memory = symbol[5];
    // Scope S accepts only the memory letters 1 and 2; the other scopes also accept 0 and E. Any
    // other letter ends in error 1.
    if (symbol[2] == 'S') {
        if (memory == '1') return 0;
        if (memory == '2') return 1;
        RaiseCompileError(1);
    }
    switch (memory) {
    case '0':
    case '2':
        return 1;
    case '1':
    case 'E':
        return 0;
    default:
        RaiseCompileError(1);
    }
}

// An array index as its constant text (doubled for two-word elements).
std::string ArrayConstantIndex(const std::string& index, bool doubled) {
    const int64_t value = ParseNumberLiteral(TrimLeadingBlanks(index));
    // The result is an offset in words: index 5 gives 5, or 10 when each element takes two words.
    return HexConstant_tiger(doubled ? 2 * value : value);
}

// A DATA index as its constant text (doubled for two-word elements).
std::string DataConstantIndex(const std::string& index, bool doubled) {
    const std::string text = FormatConstant_tiger(index, 3);
    if (!doubled) return text;
    // The formatted text is hexadecimal without its mark, so H is appended before it is read back;
    // index 12 of a two-word structure thus becomes 24.
    return HexConstant_tiger(2 * static_cast<int64_t>(ParseNumberLiteral(text + "H")));
}

// Index q above the size or below 1: the error code goes to the process
// error word and q moves to the nearest element.
std::string ArrayIndexCheck(std::string& q, const std::string& array, int type, int file) {
    const auto size = g_ArrayDimensions_tiger.find(array);
    if (size == g_ArrayDimensions_tiger.end()) RaiseCompileError(1);
    const bool pair = IsPairType(type);
    // For two-word types q arrives already doubled, so the limits must be doubled too: an array of
    // 10 elements is checked against 20 and the lowest offset is 2.
    const std::string z = pair ? HexConstant_tiger(2 * static_cast<int64_t>(ParseNumberLiteral(size->second)))
                               : FormatConstant_tiger(size->second, 3);
    const std::string low = pair ? "02" : "01";
    // A leading 0 marks q as constant text. Everything else is a register, whose value is known
    // only at run time, so the comparison itself has to be generated.
    if (q.empty() || q[0] != '0') return EmitIndexClamp_tiger(q, z, "0C", low, file);
    // Known when compiling; the code is still written each time the line runs.
    const int i = ParseNumberLiteral(q + "H"), limit = ParseNumberLiteral(z + "H");
    // The lower test against 1 also serves two-word types, because a doubled index is even: index
    // 0 stays 0 and fails, index 1 becomes 2 and passes.
    if (i <= limit && i >= 1) return {};
    WorkRegisters_tiger work;
    const std::string e = work.Take(1, PickRegisterFile_tiger(1));
    std::string code = e + (i > limit ? " = 0C ;;\n" : " = 0D ;;\n") + kProcessErrorStore_tiger + e + " ;;\n";
    // With 10 two-word elements, index 11 arrives as 22, stores 0C and continues as 20; index 0
    // stores 0D and continues as 2.
    q = i > limit ? z : low;
    return code;
}

// The offset q of DATA structure x against its length word; a constant q
// moves into a register of `kept` first.
std::string DataIndexCheck(std::string& q, const std::string& x, int type, int file,
                           WorkRegisters_tiger& kept) {
    const bool pair = IsPairType(type);
    // The register for a constant q comes from the caller's set because the load after this check
    // still uses it; the length word's register serves only the comparison and belongs to the
    // local set.
    std::string code = EmitConstantIntoRegister_tiger(q, file, kept);
    WorkRegisters_tiger work;
    const std::string z = work.Take(0, file);
    code += EmitDataLengthWord_tiger(z, x, pair, file);
    return code + EmitIndexClamp_tiger(q, z, "0A", pair ? "2" : "1", file);
}

// The index of "NAME[index]": errors 79 (none, or empty) and 13 (no "]").
std::string IndexText(const std::string& text, std::string* name) {
    const size_t open = text.find('[');
    if (open == std::string::npos) RaiseCompileError(79);
    // Searching from the right finds the outermost bracket, so an index that is itself an element
    // stays whole: A[B[2]] gives B[2].
    const size_t close = text.rfind(']');
    if (close == std::string::npos || close < open) RaiseCompileError(13);
    const std::string index = text.substr(open + 1, close - open - 1);
    if (RemoveBlanks(index).empty()) RaiseCompileError(79);
    if (name) *name = text.substr(0, open);
    return index;
}

// q doubled into a new register of the file (an optional key names it).
std::string DoubleIndex(std::string& q, int file, WorkRegisters_tiger& work,
                        const std::string* key = nullptr) {
    // The generated code leaves the old register's content unchanged and writes the sum to a new
    // one. The caller's q then names the new register, so it must not be doubled again.
    const std::string q2 = work.Take(0, file, 3, key);
    const std::string code = q2 + " = " + q + " + " + q + ";;\n";
    work.Release(q);
    q = q2;
    return code;
}

// The four registers of "J7:4": J4, J5, J6, J7.
void QuadRegisters(const std::string& quad, std::string& q0, std::string& q1, std::string& q2,
                   std::string& q3) {
    const size_t colon = quad.find(':');
    // A text that is not a register group, with fewer than four characters or no colon, ends in
    // error 1 before any part of it is parsed.
    if (quad.size() < 4 || colon == std::string::npos) RaiseCompileError(1);
    const std::string letter = quad.substr(0, 1);
    const int high = ParseNumberLiteral(quad.substr(1, colon - 1)),
              low = ParseNumberLiteral(quad.substr(colon + 1));
    q0 = letter + std::to_string(low), q1 = letter + std::to_string(low + 1),
    q2 = letter + std::to_string(low + 2);
    q3 = letter + std::to_string(high);
}

// The marker also supplies the line end, so a load line is closed with ";;" alone when this text
// follows it.
std::string MemoryMarker(int external) {
    return external ? "//@INTERN@DATALESEN@SDRAM_BANK\n" : "//@INTERN@LESEN@INTERNE_BANK\n";
}

// The symbol's source name: what follows "@TSK@m" (declared variables) or
// "@TSK@m@" (the system's symbols).
std::string SourceName(const std::string& symbol) {
    if (symbol.size() <= 6) return {};
    // In "@JGD@2@DATA[3][7]" character 6 is "@", so the name starts at 7 and is "DATA[3][7]";
    // without that "@" it would start at 6.
    return symbol.substr(symbol[6] == '@' ? 7 : 6);
}

// An index as its constant text, or compiled into an IALU register of the
// file that `work` holds, doubled for two-word elements (an array's doubled
// register carries `key`).
std::string IndexOperandOf(const std::string& index, std::string (*constant)(const std::string&, bool),
                           bool pair, int processorCode, int file, WorkRegisters_tiger& work,
                           std::string& code, const std::string* key) {
    // A constant index needs no register and adds nothing to the code; its text comes back already
    // scaled to words.
    if (IsPlainNumericConstant_tiger(index)) return constant(index, pair);
    std::string q;
    code += CompileIndexToRegister_tiger(index, q, processorCode, 0, file);
    // Adopting the register keeps it reserved for as long as the caller's set holds it, which must
    // last until the load line is written.
    work.Adopt(q);
    if (pair) code += DoubleIndex(q, file, work, key);
    return q;
}

} // namespace

// Normally the code is appended to `code`, the element ends up in `r` and the returned string is
// empty. For type 10, arrays and DATA arrays instead return the code that puts the element's
// address into `value`, and `code` stays as it was.
std::string CAusdruck_tiger::EmitElementLoad(const std::string& value, const std::string& r,
                                             const std::string& sl, std::string& code) {
    const int type = GetDataType();
    const bool pair = IsPairType(type);
    const int kind = GetSymbolKind();
    const std::string symbol = OperandSymbol();
    // This runs for every kind, so every operand's symbol needs valid scope and memory letters.
    // DATA arrays and FIFOs choose their file anew further down.
    int file = ArrayBaseFile(symbol);
    auto& alloc = LiveAllocator_tiger();
    WorkRegisters_tiger work;
    if (kind == 1) {
        if (type == 10)
            return EmitArrayElementAddress_tiger(SourceName(m_Text), value, m_ProcessorCode, nullptr, nullptr,
                                                 nullptr, nullptr);
        std::string name;
        const std::string index = IndexText(m_Text, &name);
        const std::string key = "2*" + name;
        std::string q =
            IndexOperandOf(index, ArrayConstantIndex, pair, m_ProcessorCode, file, work, code, &key);
        // The check has to follow the scaling, since it compares q with a limit in words, and
        // precede the load line, since it may replace q.
        if (g_DebugMode_tiger) code += ArrayIndexCheck(q, name, type, file);
        // A global array's symbol is itself an address, so no base register is needed. With a
        // constant index, j31 fills the register place of the address and counts as zero there.
        if (symbol[2] == 'G') {
            if (IsIaluRegister(q))
                code += r + " = " + sl + "[" + q + " + " + name + "];;\n";
            else
                code += r + " = " + sl + "[j31 + " + name + " + " + q + "];;\n";
            return {};
        }
        int reused = 0;
        // The base of a frame array is looked up under the array's name. Only a register that was
        // not reused gets the code that computes the base and is then entered under that name for
        // later loads.
        const std::string base = work.Take(0, file, 3, &name, &reused);
        if (!reused) {
            code += base + " = " + FrameBaseRegister_tiger(symbol) + " + " + name + ";;\n";
            alloc.SetRegisterValue(name, base, 3);
        }
        code += r + " = " + sl + "[" + base + " + " + q + "];;" + MemoryMarker(IsExternalMemoryOperand());
        return {};
    }
    if (kind == 2) {
        if (type == 10)
            return EmitArrayElementAddress_tiger(SourceName(m_Text), value, m_ProcessorCode, nullptr, nullptr,
                                                 nullptr, nullptr);
        const size_t first = m_Text.find('[');
        if (first == std::string::npos) RaiseCompileError(8);
        const size_t second = m_Text.find('[', first + 1);
        if (second == std::string::npos) RaiseCompileError(12);
        const size_t firstClose = m_Text.find(']', first);
        const size_t last = m_Text.rfind(']');
        if (firstClose == std::string::npos || last < second) RaiseCompileError(13);
        // The structure number ends at the first "]", while the element index runs to the last
        // one: DATA[3][A[2]] gives "3" and "A[2]".
        const std::string n = m_Text.substr(first + 1, firstClose - first - 1);
        const std::string i = m_Text.substr(second + 1, last - second - 1);
        const std::string k1 = "DATA[" + n + "]", k2 = k1 + "[" + i + "]";
        // If an IALU register still holds this very element, a register copy replaces the pointer
        // load, the index check and the memory access.
        if (const int cached = CachedIaluFile_tiger(k2, type); cached >= 0) {
            int reused = 0;
            const std::string x = work.Take(0, cached, type, &k2, &reused);
            code += r + " = " + x + ";;\n";
            return {};
        }
        std::string x;
        if (const int cached = CachedIaluFile_tiger(k1); cached >= 0) {
            // The index register must come from the same IALU file as the pointer it is added to,
            // so a cached pointer decides the file.
            file = cached;
            int reused = 0;
            x = work.Take(0, file, 3, &k1, &reused);
        } else {
            file = PickRegisterFile_tiger(0);
            x = work.Take(0, file);
            code += DataPointerLoad_tiger(x, file, n);
            alloc.SetRegisterValue(k1, x, 3);
        }
        std::string q =
            IndexOperandOf(i, DataConstantIndex, pair, m_ProcessorCode, file, work, code, nullptr);
        if (g_DebugMode_tiger) code += DataIndexCheck(q, x, type, file, work);
        code += r + " = " + sl + "[" + x + " + " + q + "];;" + MemoryMarker(IsExternalMemoryOperand());
        return {};
    }
    if (kind == 4) {
        if (type == 10) RaiseCompileError(1);
        std::string n, i, j;
        SplitArrayIndices(m_Text, n, i, j);
        const std::string k1 = "DATA[" + n + "]";
        // The row length is needed to step over whole rows; a table without an entry here ends in
        // error 16.
        const auto dimension = g_DataTableDimensions_tiger.find(k1);
        if (dimension == g_DataTableDimensions_tiger.end()) RaiseCompileError(16);
        const std::string d = dimension->second;
        std::string w;
        // The row address is generated first, as the column is only added to it in the load line
        // and the range check needs it as well.
        code += EmitTableRowAddress_tiger(n, i, j, d, pair, true, m_ProcessorCode, work, w, file);
        std::string q =
            IndexOperandOf(j, DataConstantIndex, pair, m_ProcessorCode, file, work, code, nullptr);
        if (g_DebugMode_tiger) code += EmitTableRangeCheck_tiger(q, w, n, pair, file, work);
        code += r + " = " + sl + "[" + w + " + " + q + "];;" + MemoryMarker(IsExternalMemoryOperand());
        return {};
    }
    if (kind == 3) {
        const size_t first = m_Text.find('[');
        const size_t close = first == std::string::npos ? std::string::npos : m_Text.find(']', first);
        if (close == std::string::npos) RaiseCompileError(8);
        // A FIFO element is chosen by the stored read position, so a second index is rejected with
        // error 113.
        if (m_Text.find("][") != std::string::npos) RaiseCompileError(113);
        const std::string n = m_Text.substr(first + 1, close - first - 1);
        // The pointer is cached as the FIFO's position word (the pointer
        // word's address + 1), the form the FIFO store caches too: a cached
        // register is never advanced a second time.
        const auto found = g_VariableMap_tiger.find("DATA[" + n + "]");
        const std::string key = found == g_VariableMap_tiger.end() ? "DATA[" + n + "]" : found->second;
        std::string u;
        if (const int cached = CachedIaluFile_tiger(key); cached >= 0) {
            int reused = 0;
            u = work.Take(0, cached, 3, &key, &reused);
        } else {
            const int f = PickRegisterFile_tiger(0);
            u = work.Take(0, f);
            code += DataPointerLoad_tiger(u, f, n) + u + " = " + u + " + 1;;\n";
            alloc.SetRegisterValue(key, u, 3);
        }
        file = PickRegisterFile_tiger(0);
        std::string quad;
        if (!alloc.FindFreeIaluQuad(&quad, 3, file) || quad.empty()) RaiseCompileError(1);
        work.Adopt(quad);
        // With u one above the pointer word, this reads the words u-4 to u-1 at once: q1 gets the
        // read position, q2 its limit and q3 the base address of the elements.
        code += quad + " = Q[ " + u + " + -4 ];;\n";
        // No further register is taken below, so u keeps its content until the store that still
        // uses it has been written.
        work.Release(u);
        std::string q0, q1, q2, q3;
        QuadRegisters(quad, q0, q1, q2, q3);
        // The next read position is q1 + 1, or 0 once that reaches q2, and it is stored back at
        // u-3. With a limit of 5, position 3 is followed by 4, and position 4 by 0.
        code += q0 + " = " + q1 + " + 1;;\n" + "COMP(" + q0 + " , " + q2 + " );;\n" + "IF N" +
                (quad[0] == 'J' ? "J" : "K") + "LT; do, " + q0 + " = 0;;\n" + "[ " + u + " + -3 ] = " + q0 +
                ";;\n";
        // Doubling comes after the advance, so the stored position counts elements while the load
        // offset counts words: position 3 reads at offset 6.
        if (pair) code += q1 + " = " + q1 + " + " + q1 + ";;\n";
        code += r + " = " + sl + "[" + q3 + " + " + q1 + "];;\n";
        return {};
    }
    RaiseCompileError(1);
}

// `pointer` must already hold the array's address and `pointerFile` must be its file, because the
// index is compiled into that file to be added to it. As in EmitElementLoad, type 10 returns
// address code for `value` and leaves `code` alone.
std::string CAusdruck_tiger::EmitRegisterArrayElementLoad(const std::string& value, const std::string& r,
                                                          const std::string& sl, const std::string& pointer,
                                                          int pointerFile, std::string& code) {
    const int type = GetDataType();
    if (type == 10)
        return EmitArrayElementAddress_tiger(SourceName(m_Text), value, m_ProcessorCode, nullptr, nullptr,
                                             nullptr, nullptr);
    const std::string index = IndexText(m_Text, nullptr);
    WorkRegisters_tiger work;
    const std::string q = IndexOperandOf(index, ArrayConstantIndex, IsPairType(type), m_ProcessorCode,
                                         pointerFile, work, code, nullptr);
    code += r + " = " + sl + "[" + pointer + " + " + q + "];;\n";
    return {};
}
