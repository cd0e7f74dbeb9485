#include "expr/work_registers.h"

#include "expr/expr_state.h"

#include "port.h"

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

// Built with the expression front ends.
std::string CompileExpressionToRegister_tiger(std::string& result, const std::string& expression,
                                              std::string& registerText, int processorCode, int wantedBlock,
                                              int wantedFile, int fileFixed);

std::string CompileIndexToRegister_tiger(const std::string& index, std::string& registerText,
                                         int processorCode, int compute, int firstFile) {
    std::string code;
    CompileExpressionToRegister_tiger(code, index, registerText, processorCode, compute, firstFile, 1);
    return code;
}
