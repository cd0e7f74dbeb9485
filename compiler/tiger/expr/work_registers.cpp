#include "tiger/expr/work_registers.h"

#include "tiger/expr/expr_state.h"
#include "tiger/expr/front_ends.h"

#include "tiger/expr/data_types.h"

#include "number_literals.h"
#include "port.h"
#include "text_utils.h"

#include <cstdlib>

std::string DataPointerAddress_tiger(const std::string& number) {
    std::string digits;
    for (char c : number)
        if (c != ' ') digits += c;
    // The number reads as decimal up to its first non-digit.
    const long n = std::strtol(digits.c_str(), nullptr, 10);
    return port::HexDigits(static_cast<uint32_t>(0x10022C + n));
}

std::string DataPointerLoad_tiger(const std::string& registerText, int firstFile, const std::string& number) {
    return registerText + (firstFile ? " = [j31 + " : " = [k31 + ") + DataPointerAddress_tiger(number) +
           " ];;\n";
}

int CachedIaluFile_tiger(const std::string& key, int type) {
    const int cached = LiveAllocator_tiger().FindCachedVariable(key, type);
    if (!(cached & 0x300)) return -1;
    return cached == 0x100 ? 1 : 0;
}

int CachedComputeFile_tiger(const std::string& key, int type) {
    const int cached = LiveAllocator_tiger().FindCachedVariable(key, type);
    if (!(cached & 0x30)) return -1;
    return cached == 0x10 ? 1 : 0;
}

std::string CompileIndexToRegister_tiger(const std::string& index, std::string& registerText,
                                         int processorCode, int compute, int firstFile) {
    std::string code;
    CompileExpressionToRegister_tiger(code, index, registerText, processorCode, compute, firstFile, 1);
    return code;
}

namespace {

// Whether a claim besides the one just taken holds the IALU register `reg`.
bool SharedRegister(const std::string& reg) {
    RegisterDescriptor d;
    ParseRegisterName(reg, &d);
    return LiveAllocator_tiger().At(d.isFirstFile ? 2 : 3, d.low).useCount > 1;
}

} // namespace

std::string EmitTableRowAddress_tiger(const std::string& n, const std::string& i, const std::string& j,
                                      const std::string& rowLength, bool twoWords, bool lengthFirst,
                                      int processorCode, WorkRegisters_tiger& work, std::string& row,
                                      int& file) {
    auto& alloc = LiveAllocator_tiger();
    const std::string key = "DATA[" + n + "]", rowKey = key + "[" + i + "]";
    file = CachedIaluFile_tiger(rowKey);
    if (file >= 0) {
        int reused = 0;
        row = work.Take(0, file, 3, &rowKey, &reused);
        return {};
    }
    std::string code, a;
    file = CachedIaluFile_tiger(key);
    if (file >= 0) {
        int reused = 0;
        a = work.Take(0, file, 3, &key, &reused);
    } else {
        const int columnFile = IsPlainNumericConstant_tiger(j) ? -1 : CachedIaluFile_tiger(j);
        file = columnFile >= 0 ? columnFile : PickRegisterFile_tiger(0);
        a = work.Take(0, file);
        code += DataPointerLoad_tiger(a, file, n);
        alloc.SetRegisterValue(key, a, 3);
    }
    const std::string lengthConstant = FormatConstant_tiger(rowLength, 3);
    int c = CachedComputeFile_tiger(i);
    if (c < 0) c = CachedComputeFile_tiger(rowLength);
    if (c < 0) c = PickRegisterFile_tiger(0);
    if (IsPlainNumericConstant_tiger(i)) {
        long long v = (static_cast<long long>(ParseNumberLiteral(TrimLeadingBlanks(i))) - 1) *
                      ParseNumberLiteral(TrimLeadingBlanks(rowLength));
        if (twoWords) v *= 2;
        const std::string constant = HexConstant_tiger(v);
        const std::string constantKey = "@KONST@" + constant;
        int reused = 0;
        row = work.Take(0, file, 3, &constantKey, &reused);
        // The row is added to in place below: a constant that another claim
        // still holds (a store target's column) is not the one to change.
        if (reused && SharedRegister(row)) {
            work.Release(row);
            row = work.Take(0, file);
            reused = 0;
        }
        if (!reused) code += row + " = " + constant + ";;\n";
    } else {
        std::string rowIndex;
        code += CompileIndexToRegister_tiger(i, rowIndex, processorCode, 1, c);
        work.Adopt(rowIndex);
        const std::string lengthKey = lengthConstant + "H";
        int reused = 0;
        const std::string length = work.Take(1, c, 3, &lengthKey, &reused);
        if (!reused) {
            code += length + " = " + lengthConstant + ";;\n";
            alloc.SetRegisterValue(rowLength, length, 3);
        }
        const std::string t = work.Take(1, c);
        const std::string l = StripRegisterPrefix(length), p = StripRegisterPrefix(t);
        code += t + " = DEC " + StripRegisterPrefix(rowIndex) + ";;\n" + t + " = " + (lengthFirst ? l : p) +
                " * " + (lengthFirst ? p : l) + "(I);;\n";
        if (twoWords) code += t + " = " + t + " + " + t + ";;\n";
        work.Release(rowIndex);
        work.Release(length);
        row = work.Take(0, file);
        code += row + " = " + t + ";;\n";
        work.Release(t);
    }
    code += row + " = " + row + " + " + a + ";;\n";
    work.Release(a);
    alloc.SetRegisterValue(rowKey, row, 3);
    return code;
}
