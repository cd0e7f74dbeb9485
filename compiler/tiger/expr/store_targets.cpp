// Store targets in DATA structures and the address of a string target.
#include "tiger/expr/store_targets.h"

#include "tiger/asm/encoder.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/range_checks.h"
#include "tiger/expr/work_registers.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"

#include "arguments.h"
#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

#include <cstdint>
#include <string>

namespace {

bool IsTwoWordType(const std::string& symbol) {
    return symbol.size() > 1 && (symbol[1] == 'H' || symbol[1] == 'F' || symbol[1] == 'D');
}

// The index of a two-word element addresses twice as many words.
std::string ConstantOffset(const std::string& index, bool twoWords) {
    if (!twoWords) return FormatConstant_tiger(index, 3);
    return HexConstant_tiger(2 * static_cast<int64_t>(ParseNumberLiteral(TrimLeadingBlanks(index))));
}

// An index expression in an IALU register of the file (doubled into a new
// one for two-word elements); `work` holds the register.
std::string CompileOffset(const std::string& index, bool twoWords, int file, int processorCode,
                          WorkRegisters_tiger& work, std::string& offset) {
    std::string code = CompileIndexToRegister_tiger(index, offset, processorCode, 0, file);
    work.Adopt(offset);
    if (twoWords) {
        const std::string d = work.Take(0, file);
        code += d + " = " + offset + " + " + offset + ";;\n";
        work.Release(offset);
        offset = d;
    }
    return code;
}

int RegisterFile(const std::string& r) {
    RegisterDescriptor d;
    ParseRegisterName(r, &d);
    return d.isFirstFile;
}

// The four registers of "J7:4": J4 to J7, and the file letter.
void QuadParts(const std::string& quad, std::string r[4], int& low) {
    const size_t colon = quad.find(':');
    if (quad.size() < 4 || colon == std::string::npos) RaiseCompileError(1);
    const std::string f = quad.substr(0, 1);
    const int high = ParseNumberLiteral(quad.substr(1, colon - 1));
    low = ParseNumberLiteral(quad.substr(colon + 1));
    for (int i = 0; i < 3; ++i)
        r[i] = f + std::to_string(low + i);
    r[3] = f + std::to_string(high);
}

std::string FifoStore(const std::string& name, const std::string& symbol, std::string& base,
                      std::string& offset) {
    const size_t open = name.find('[');
    const size_t close = open == std::string::npos ? std::string::npos : name.find(']', open);
    if (close == std::string::npos) RaiseCompileError(8);
    const std::string n = RemoveBlanks(name.substr(open + 1, close - open - 1));
    std::string key;
    if (name.size() > 1 && name[1] == 'J') {
        const auto found = g_VariableMap_tiger.find("DATA[" + n + "]");
        key = found == g_VariableMap_tiger.end() ? "DATA[" + n + "]" : found->second;
    }
    auto& alloc = LiveAllocator_tiger();
    WorkRegisters_tiger work;
    std::string code, p;
    if (const int cached = key.empty() ? -1 : CachedIaluFile_tiger(key); cached >= 0) {
        int reused = 0;
        p = work.Take(0, cached, 3, &key, &reused);
    } else {
        const int file = PickRegisterFile_tiger(0);
        p = work.Take(0, file);
        if (!key.empty()) alloc.SetRegisterValue(key, p, 3);
        code += DataPointerLoad_tiger(p, file, n) + p + " = " + p + " + 1;;\n";
    }
    std::string quad;
    if (!alloc.FindFreeIaluQuad(&quad, 3, PickRegisterFile_tiger(0)) || quad.empty()) RaiseCompileError(1);
    work.Adopt(quad);
    std::string r[4];
    int low = 0;
    QuadParts(quad, r, low);
    const std::string f = quad.substr(0, 1);
    code += quad + " = Q[ " + p + " + -4 ];;\n";
    const std::string l1 = NewInternalJumpLabel(), l2 = NewInternalJumpLabel();
    // The value goes to the old write position; the write index advances and
    // wraps, and a full FIFO drops its oldest element.
    const std::string address = r[3] + " = " + r[3] + " + " + r[0] + ";;\n";
    code += IsTwoWordType(symbol) ? address + address : address;
    code += r[0] + " = " + r[0] + " + 1;;\n" + "COMP( " + r[0] + " , " + r[2] + " );;\n" + "IF " + f +
            "LT, jump " + l1 + " (NP); else, " + r[0] + " = 0;;\n" + "COMP( " + r[1] + " , 0 );;\n" + "IF " +
            f + "EQ; do, " + r[1] + " = " + r[0] + " + 1;;\n" + l1 + ":\n" + "COMP( " + r[0] + " , " + r[1] +
            " );;\n" + "IF N" + f + "EQ, jump " + l2 + " (NP);;\n" + r[1] + " = " + r[0] + " + 1;;\n" +
            "COMP( " + r[1] + " , " + r[2] + " );;\n" + "IF N" + f + "LT; do, " + r[1] + " = 0;;\n" + l2 +
            ":\n" + "L[" + p + " + -4 ] = " + r[1] + ":" + std::to_string(low) + ";;\n";
    // The quad's top register stays claimed as the offset of the store.
    work.Release(p);
    work.Keep(quad);
    for (int i = 0; i < 3; ++i)
        alloc.ReleaseRegister(r[i]);
    base = f == "J" ? "J31" : "K31";
    offset = r[3];
    return code;
}

std::string DataArrayStore(const std::string& name, const std::string& symbol, std::string& base,
                           std::string& offset, int processorCode) {
    if (symbol.size() > 2 && symbol[2] == 'L') RaiseCompileError(1);
    const size_t first = name.find('[');
    const size_t firstClose = first == std::string::npos ? std::string::npos : name.find(']', first);
    const size_t second = firstClose == std::string::npos ? std::string::npos : name.find('[', firstClose);
    const size_t last = name.rfind(']');
    if (second == std::string::npos || last < second) RaiseCompileError(12);
    const std::string n = name.substr(first + 1, firstClose - first - 1);
    const std::string index = name.substr(second + 1, last - second - 1);
    const std::string key = "DATA[" + n + "]";
    const bool constant = IsPlainNumericConstant_tiger(index);
    if (!constant && RemoveBlanks(index).empty()) RaiseCompileError(26);
    const bool twoWords = IsTwoWordType(symbol);
    auto& alloc = LiveAllocator_tiger();
    WorkRegisters_tiger work;
    std::string code, b;
    int file = CachedIaluFile_tiger(key);
    if (file >= 0) {
        int reused = 0;
        b = work.Take(0, file, 3, &key, &reused);
    } else {
        const int indexFile = constant ? -1 : CachedIaluFile_tiger(index);
        file = indexFile >= 0 ? indexFile : PickRegisterFile_tiger(0);
        b = work.Take(0, file);
        alloc.SetRegisterValue(key, b, 3);
        code += DataPointerLoad_tiger(b, file, n);
    }
    std::string off;
    if (constant)
        off = ConstantOffset(index, twoWords);
    else
        code += CompileOffset(index, twoWords, file, processorCode, work, off);
    if (g_DebugMode_tiger) {
        code += EmitConstantIntoRegister_tiger(off, file, work);
        WorkRegisters_tiger check;
        const std::string w = check.Take(0, file);
        code += EmitDataLengthWord_tiger(w, b, twoWords, file);
        code += EmitIndexClamp_tiger(off, w, "0A", twoWords ? "2" : "1", file);
    }
    work.Keep(b);
    if (off[0] == 'J' || off[0] == 'K') work.Keep(off);
    base = b;
    offset = off;
    return code;
}

std::string DataTableStore(const std::string& name, const std::string& symbol, std::string& base,
                           std::string& offset, int processorCode) {
    std::string n, i, j;
    SplitArrayIndices(name, n, i, j);
    const std::string key = "DATA[" + n + "]";
    const auto dimension = g_DataTableDimensions_tiger.find(key);
    if (dimension == g_DataTableDimensions_tiger.end()) RaiseCompileError(16);
    const std::string rowLength = dimension->second;
    const bool twoWords = IsTwoWordType(symbol);
    const bool columnConstant = IsPlainNumericConstant_tiger(j);
    WorkRegisters_tiger work;
    std::string r;
    int file = 1;
    std::string code =
        EmitTableRowAddress_tiger(n, i, j, rowLength, twoWords, false, processorCode, work, r, file);
    std::string off;
    if (columnConstant)
        off = ConstantOffset(j, twoWords);
    else
        code += CompileOffset(j, twoWords, RegisterFile(r), processorCode, work, off);
    if (g_DebugMode_tiger) code += EmitTableRangeCheck_tiger(off, r, n, twoWords, RegisterFile(r), work);
    work.Keep(r);
    if (off[0] == 'J' || off[0] == 'K') work.Keep(off);
    base = r;
    offset = off;
    return code;
}

} // namespace

std::string EmitDataElementAssignment_tiger(const std::string& addressRegister, const std::string& target) {
    std::string bound;
    if (IsBoundToRegister_tiger(target, bound) && !IsRegisterVariable_tiger(target)) return {};
    std::string name = target, indexPart;
    if (const size_t open = target.find('['); open != std::string::npos && open >= 1) {
        name = target.substr(0, open);
        indexPart = target.substr(open);
    }
    bool found = false;
    std::string symbol = name, encoded = name;
    if (const auto it = g_VariableMap_tiger.find(name); it != g_VariableMap_tiger.end()) {
        found = true;
        symbol = encoded = it->second;
    }
    if (encoded.compare(0, 4, "@JGD") == 0) {
        std::string structure = encoded + indexPart;
        if (const size_t close = structure.find(']'); close != std::string::npos) structure.resize(close + 1);
        structure = structure.size() > 7 ? structure.substr(7) : std::string();
        const auto it = g_VariableMap_tiger.find(structure);
        found = it != g_VariableMap_tiger.end();
        symbol = found ? it->second : structure;
    }
    if (!indexPart.empty()) encoded += indexPart;
    if (symbol.size() > 2 && symbol[2] == 'R') {
        if (!indexPart.empty()) RaiseCompileError(1);
        std::string pointer;
        if (!IsBoundToRegister_tiger(target, pointer)) RaiseCompileError(1);
        return addressRegister + " = " + pointer + ";;\n";
    }
    if (found && symbol.size() > 3 && symbol[3] == 'N') return {};
    if (GetRegisterWordCount_tiger(addressRegister) != 1) RaiseCompileError(1);
    if (GetVariableDataType_tiger(target) != 10) RaiseCompileError(1);
    if (!found) RaiseCompileError(5);
    if (symbol.size() < 6) RaiseCompileError(1);
    const char memory = symbol[5];
    const int jFile = memory == '0' || memory == '2';
    switch (symbol[3]) {
    case 'A':
        if (symbol[2] != 'L' && symbol[2] != 'S') RaiseCompileError(1);
        if (!indexPart.empty()) RaiseCompileError(8);
        return addressRegister + " = " + FrameBaseRegister_tiger(symbol) + ";;\n" + addressRegister + " = " +
               addressRegister + " + " + encoded + ";;\n";
    case 'D': {
        if (symbol[2] == 'L') RaiseCompileError(1);
        const size_t open = encoded.find('[');
        const size_t close = open == std::string::npos ? std::string::npos : encoded.find(']', open);
        if (close == std::string::npos) RaiseCompileError(8);
        // A string structure takes no element index.
        if (encoded.find('[', open + 1) != std::string::npos) RaiseCompileError(8);
        return DataPointerLoad_tiger(addressRegister, jFile, encoded.substr(open + 1, close - open - 1));
    }
    default:
        return {};
    }
}

std::string InvalidateArrayElements_tiger(const std::string&, int, int, const std::string& target,
                                          const std::string&) {
    LiveAllocator_tiger().InvalidateArrayElements(target);
    return {};
}

std::string EmitDataStoreTarget_tiger(const std::string& name, const std::string& symbol, int processorCode,
                                      std::string& addressBase, std::string& addressOffset) {
    if (symbol.size() < 4) RaiseCompileError(1);
    switch (symbol[3]) {
    case 'B':
        return FifoStore(name, symbol, addressBase, addressOffset);
    case 'D':
        return DataArrayStore(name, symbol, addressBase, addressOffset, processorCode);
    case 'T':
        return DataTableStore(name, symbol, addressBase, addressOffset, processorCode);
    default:
        return {};
    }
}
