// Element addresses of arrays, DATA structures and DATA tables.
#include "tiger/expr/elements.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/work_registers.h"
#include "tiger/program.h"

#include "arguments.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

#include <cstdlib>
#include <string>

namespace {

// Generates the code that leaves the address of a variable, array element, or DATA structure or
// table element in a register chosen by the caller. EmitArrayElementAddress_tiger splits the
// reference into name and index part, finds the symbol and branches on its scope letter; DATA
// structures go to GlobalDataAddress and scope R to RegisterVariableAddress. Constant indices are
// folded into the address arithmetic where a branch allows it, others are compiled into a working
// register and added. Along the way a Results object reports whether an element is meant, whether
// its position is constant, its place within a quad word and whether it lies in external memory.
const std::string kLineEnd = ";;\n";

// Each pointer may be null when the caller does not want that result; Set then does nothing, so
// the branches can report without testing.
struct Results {
    int* element;
    int* constant;
    int* quad;
    int* external;
    void Set(int* p, int v) const {
        if (p) *p = v;
    }
};

bool IsConstant(const std::string& index) {
    return IsPlainNumericConstant_tiger(index);
}

int64_t ConstantValue(const std::string& index) {
    return ParseNumberLiteral(TrimLeadingBlanks(index));
}

// A constant index k: the results and the offset text FC(k * w).
std::string ConstantOffset(const std::string& index, int width, const Results& out) {
    const int64_t k = ConstantValue(index);
    out.Set(out.constant, 1);
    // The quad position counts from 0 at element 1, while the offset is the full k * width. Index
    // 2 with two-word elements gives position 2 and offset 4; index 5 with one-word elements gives
    // position 0 and offset 5.
    out.Set(out.quad, static_cast<int>(((k - 1) * width) & 3));
    return FormatConstant_tiger(std::to_string(k * width), 3);
}

// The block and file of a register text, the file as the index's.
void BlockAndFile(const std::string& reg, int& compute, int& firstFile) {
    RegisterDescriptor d;
    ParseRegisterName(reg, &d);
    compute = d.isCompute;
    firstFile = d.isFirstFile;
}

// The index is compiled into the block and file of `reg`, so that both can be operands of one
// addition. The register x belongs to the caller's set and stays reserved while that set holds it.
std::string CompileIndex(const std::string& index, const std::string& reg, int processorCode,
                         WorkRegisters_tiger& work, std::string& x) {
    int compute = 0, firstFile = 1;
    BlockAndFile(reg, compute, firstFile);
    const std::string code = CompileIndexToRegister_tiger(index, x, processorCode, compute, firstFile);
    work.Adopt(x);
    return code;
}

std::string Line(const std::string& a, const std::string& b) {
    return a + " = " + b + kLineEnd;
}

std::string GlobalDataAddress(const std::string& working, const std::string& reg, int processorCode,
                              const Results& out) {
    const size_t close = working.find(']');
    if (working.size() < 8 || close == std::string::npos || close < 7) RaiseCompileError(16);
    // The family symbol takes seven characters, and the key runs from there through the first "]":
    // "@JGD@2@DATA[3][7]" gives "DATA[3]".
    const std::string key = working.substr(7, close - 7 + 1);
    const auto structure = g_VariableMap_tiger.find(key);
    if (structure == g_VariableMap_tiger.end()) RaiseCompileError(16);
    const std::string& s = structure->second;
    if (s.size() < 6) RaiseCompileError(1);
    out.Set(out.external, s[5] == 'E' ? 1 : 0);
    // The type letters H, F and D stand for elements of two words; every index below is scaled by
    // this width.
    const int width = (s[1] == 'H' || s[1] == 'F' || s[1] == 'D') ? 2 : 1;
    const size_t open = working.find('[');
    const std::string n = RemoveBlanks(working.substr(open + 1, working.find(']', open) - open - 1));
    // The structure's address is not fixed: it is read at run time from the pointer word that
    // belongs to structure number n.
    const std::string baseLoad = reg + " = [j31 + 0" + DataPointerAddress_tiger(n) + "]" + kLineEnd;
    WorkRegisters_tiger work;
    if (s[3] == 'D') {
        std::string code = baseLoad;
        const size_t pair = working.find("][");
        // Without a second index the structure as a whole is meant, so the loaded pointer is
        // already the result and no element is reported.
        if (pair == std::string::npos) {
            out.Set(out.element, 0);
            out.Set(out.constant, 1);
            out.Set(out.quad, 0);
            return code;
        }
        const size_t last = working.rfind(']');
        const std::string k = working.substr(pair + 2, last > pair + 2 ? last - pair - 2 : 0);
        if (IsConstant(k)) return code + reg + " = " + reg + " + " + ConstantOffset(k, width, out) + kLineEnd;
        out.Set(out.constant, 0);
        std::string x;
        code += CompileIndex(k, reg, processorCode, work, x);
        // Adding x once per word scales the index without a further register: for two-word
        // elements the pointer grows by 2 * x.
        for (int i = 0; i < width; ++i)
            code += reg + " = " + reg + " + " + x + kLineEnd;
        return code;
    }
    if (s[3] != 'T') RaiseCompileError(1);
    std::string number, i, j;
    SplitArrayIndices(working, number, i, j);
    const auto rowLength = g_DataTableDimensions_tiger.find("DATA[" + n + "]");
    if (rowLength == g_DataTableDimensions_tiger.end()) RaiseCompileError(16);
    const std::string& d = rowLength->second;
    std::string code = baseLoad;
    int64_t r = 0;
    // An empty row index means the whole table, whose address is the pointer just loaded.
    if (RemoveBlanks(i).empty()) {
        out.Set(out.element, 0);
        out.Set(out.constant, 1);
        out.Set(out.quad, 0);
        return code;
    }
    int constant = 1;
    if (IsConstant(i)) {
        // Rows count from 1, so row 1 adds nothing. Row 3 of a table with 5 two-word columns
        // starts (3 - 1) * 5 * 2 = 20 words further on.
        r = (ConstantValue(i) - 1) * ConstantValue(d) * width;
        out.Set(out.constant, 1);
        out.Set(out.quad, static_cast<int>(r & 3));
        code += reg + " = " + reg + " + " + HexConstant_tiger(r) + kLineEnd;
    } else {
        constant = 0;
        out.Set(out.constant, 0);
        auto& alloc = LiveAllocator_tiger();
        // A row index known only at run time needs a multiplication, which the compute blocks
        // offer and the IALUs do not, so row and row length go into compute registers.
        const int f = PickRegisterFile_tiger(1);
        std::string e;
        code += CompileIndexToRegister_tiger(i, e, processorCode, 1, f);
        work.Adopt(e);
        const std::string c = FormatConstant_tiger(d, 3);
        const std::string key = c + "H";
        int reused = 0;
        const std::string u = work.Take(1, f, 3, &key, &reused);
        if (!reused) {
            code += Line(u, c);
            alloc.SetRegisterValue(d, u, 3);
        }
        const std::string t = work.Take(1, f);
        // The steps mirror the constant case: for row 3 with 5 two-word columns, DEC gives 2, the
        // integer product 10 and the doubling 20.
        code += t + " = DEC " + StripRegisterPrefix(e) + kLineEnd;
        code += t + " = " + StripRegisterPrefix(t) + " * " + StripRegisterPrefix(u) + "(I)" + kLineEnd;
        if (width == 2) code += t + " = " + t + " + " + t + kLineEnd;
        int compute = 0, firstFile = 1;
        BlockAndFile(reg, compute, firstFile);
        // The product has to move into a register of the target's own block and file before it can
        // be added to the address.
        const std::string l = work.Take(compute, firstFile);
        code += Line(l, t);
        code += reg + " = " + reg + " + " + l + kLineEnd;
    }
    // A row without a column is a part of the table and not an element, so the address stops at
    // the row's start.
    if (RemoveBlanks(j).empty()) {
        out.Set(out.element, 0);
        out.Set(out.constant, 1);
        out.Set(out.quad, 0);
        return code;
    }
    out.Set(out.element, 1);
    if (IsConstant(j)) {
        const int64_t column = ConstantValue(j);
        // The quad position is known only if the row is constant too. Row 2 of 5 one-word columns
        // gives r = 5, and column 3 then gives (5 + 2) & 3 = 3, while the address grows by 5 + 3 =
        // 8.
        if (constant) out.Set(out.quad, static_cast<int>((r + (column - 1) * width) & 3));
        return code + reg + " = " + reg + " + " + FormatConstant_tiger(std::to_string(column * width), 3) +
               kLineEnd;
    }
    out.Set(out.constant, 0);
    out.Set(out.quad, 0);
    std::string x;
    code += CompileIndex(j, reg, processorCode, work, x);
    if (width == 2) code += x + " = " + x + " + " + x + kLineEnd;
    return code + reg + " = " + reg + " + " + x + kLineEnd;
}

std::string RegisterVariableAddress(const std::string& name, const std::string& symbol,
                                    const std::string& indexPart, const std::string& reg, int processorCode,
                                    int width, const Results& out) {
    const bool array = symbol[3] == 'A';
    WorkRegisters_tiger work;
    std::string bound;
    // A variable bound to a register already has its address there. Without an index a copy is
    // enough, and nothing is generated if it is bound to the target itself.
    if (IsBoundToRegister_tiger(name, bound)) {
        out.Set(out.element, array && indexPart.empty() ? 0 : 1);
        if (indexPart.empty()) return reg == bound ? std::string() : Line(reg, bound);
        const size_t close = indexPart.rfind(']');
        if (close == std::string::npos) RaiseCompileError(13);
        std::string x;
        std::string code = CompileIndex(indexPart.substr(1, close - 1), reg, processorCode, work, x);
        int c1 = 0, f1 = 0, c2 = 0, f2 = 0;
        BlockAndFile(reg, c1, f1);
        BlockAndFile(bound, c2, f2);
        // One addition can only combine registers of the same block and file. Otherwise the bound
        // address is first copied into the target, where x already has a matching register.
        if (c1 == c2 && f1 == f2)
            code += reg + " = " + bound + " + " + x + kLineEnd;
        else
            code += Line(reg, bound) + reg + " = " + reg + " + " + x + kLineEnd;
        // For two-word elements the index is added a second time, which makes the step 2 * x.
        if (width == 2) code += reg + " = " + reg + " + " + x + kLineEnd;
        return code;
    }
    out.Set(out.element, array ? (indexPart.empty() ? 0 : 1) : 1);
    const int cached = CachedIaluFile_tiger(symbol);
    const int file = cached >= 0 ? cached : PickRegisterFile_tiger(0);
    int reused = 0;
    // If a register still holds this variable's address, it is copied. Otherwise the address is
    // read from the stack, with the target register serving first as the slot's base and then as
    // the destination.
    const std::string value = work.Take(0, file, 3, &symbol, &reused);
    std::string code;
    if (reused) {
        code = Line(reg, value);
    } else {
        if (symbol[2] != 'R') RaiseCompileError(1);
        // The slot lies on stack 1 or 2; another mark has no stack to read from.
        code = Line(reg, StackPointerRegister_tiger(symbol.size() > 5 ? symbol[5] : 0));
        code += reg + " = [" + reg + " + " + symbol + "]" + kLineEnd;
    }
    if (!indexPart.empty()) {
        const size_t close = indexPart.rfind(']');
        const std::string index =
            RemoveBlanks(indexPart.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        // On this path only constant indices are supported; any other index ends in error 1.
        if (!IsConstant(index)) RaiseCompileError(1);
        const int64_t k = ConstantValue(index);
        // Index 0 adds nothing, so no instruction is generated for it.
        if (k != 0)
            code += reg + " = " + reg + " + " + FormatConstant_tiger(std::to_string(k * width), 3) + kLineEnd;
    }
    return code;
}

} // namespace

// The caller must already have reserved `targetRegister`: some branches write the base into it
// before the index code runs, so that code must not take the same register. Any of the four result
// pointers may be null.
std::string EmitArrayElementAddress_tiger(const std::string& reference, const std::string& targetRegister,
                                          int processorCode, int* elementFlag, int* constantFlag,
                                          int* quadPosition, int* externalFlag) {
    const Results out{elementFlag, constantFlag, quadPosition, externalFlag};
    // These defaults describe an element at an unknown position in external memory. A branch
    // overwrites only what it knows better, so a value it does not touch is still defined.
    out.Set(out.element, 1);
    out.Set(out.constant, 0);
    out.Set(out.quad, 0);
    out.Set(out.external, 1);
    std::string name = reference, indexPart;
    // Only a bracket after at least one character splits the reference, so the name is never empty
    // because of it. "A[3]" becomes the name "A" and the index part "[3]".
    if (const size_t open = reference.find('['); open != std::string::npos && open >= 1) {
        name = reference.substr(0, open);
        indexPart = reference.substr(open);
    }
    const auto found = g_VariableMap_tiger.find(name);
    if (found == g_VariableMap_tiger.end()) RaiseCompileError(10);
    const std::string symbol = found->second;
    const std::string working = symbol + indexPart;
    if (working.size() < 5 || working[0] != '@' || symbol.size() < 4) RaiseCompileError(1);
    const char kind = symbol[3];
    // A kind N symbol is a single variable, so an index on it ends in error 8.
    if (kind == 'N' && !indexPart.empty()) RaiseCompileError(8);
    const int width = (symbol[1] == 'H' || symbol[1] == 'F' || symbol[1] == 'D') ? 2 : 1;
    const std::string& reg = targetRegister;
    switch (symbol[2]) {
    case 'G': {
        if (working.compare(0, 4, "@JGD") == 0 || working.compare(0, 4, "@JGB") == 0)
            return GlobalDataAddress(working, reg, processorCode, out);
        if (kind == 'N') {
            // The position within the quad is looked up only if the caller wants both flags. It is
            // the lowest two bits of the hexadecimal address: 1006 gives 2.
            if (elementFlag && quadPosition) {
                if (const auto address = g_GlobalAddressMap_tiger.find(symbol);
                    address != g_GlobalAddressMap_tiger.end()) {
                    out.Set(out.constant, 1);
                    out.Set(out.quad,
                            static_cast<int>(std::strtoul(address->second.c_str(), nullptr, 16) & 3));
                }
            }
            return Line(reg, symbol);
        }
        if (kind != 'A') RaiseCompileError(1);
        if (indexPart.empty()) {
            out.Set(out.element, 0);
            out.Set(out.constant, 1);
            return Line(reg, symbol);
        }
        const std::string index = indexPart.substr(1, indexPart.rfind(']') - 1);
        // A constant index is added to the symbol within one instruction: element 3 of a two-word
        // array is at symbol + 6.
        if (IsConstant(index))
            return reg + " = " + symbol + " + " + ConstantOffset(index, width, out) + kLineEnd;
        WorkRegisters_tiger work;
        std::string x;
        std::string code = CompileIndex(index, reg, processorCode, work, x);
        // The symbol is added to x first and, for two-word elements, x is added once more, giving
        // symbol + 2 * x while x itself stays unchanged.
        code += reg + " = " + x + " + " + symbol + kLineEnd;
        if (width == 2) code += reg + " = " + x + " + " + reg + kLineEnd;
        return code;
    }
    case 'L':
    case 'S': {
        // Scope S is reported as internal memory whatever its memory letter; for scope L the
        // letter E means external.
        out.Set(out.external, symbol[2] == 'S' ? 0 : (symbol.size() > 5 && symbol[5] == 'E' ? 1 : 0));
        if (symbol.size() < 6) RaiseCompileError(1);
        // Here the symbol is an offset within a frame, so the address starts from the frame base
        // register, and the symbol and the scaled index are added to it.
        std::string code = Line(reg, FrameBaseRegister_tiger(symbol));
        if (kind == 'N') return code + reg + " = " + reg + " + " + symbol + kLineEnd;
        if (kind != 'A') RaiseCompileError(1);
        if (indexPart.empty()) {
            out.Set(out.element, 0);
            out.Set(out.constant, 1);
            out.Set(out.quad, 0);
            return code + reg + " = " + reg + " + " + symbol + kLineEnd;
        }
        const std::string index = indexPart.substr(1, indexPart.rfind(']') - 1);
        if (IsConstant(index))
            return code + reg + " = " + reg + " + " + symbol + " + " + ConstantOffset(index, width, out) +
                   kLineEnd;
        WorkRegisters_tiger work;
        std::string x;
        code += CompileIndex(index, reg, processorCode, work, x);
        code += reg + " = " + reg + " + " + symbol + kLineEnd;
        // As with DATA structures, x is added once for each word of the element.
        for (int i = 0; i < width; ++i)
            code += reg + " = " + reg + " + " + x + kLineEnd;
        return code;
    }
    case 'R':
        return RegisterVariableAddress(name, symbol, indexPart, reg, processorCode, width, out);
    default:
        RaiseCompileError(1);
    }
}
