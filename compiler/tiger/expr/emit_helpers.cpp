// Helpers shared by the expression code emitters.
#include "tiger/expr/emit_helpers.h"

#include "tiger/expr/expr_state.h"
#include "tiger/regs/regs_state.h"

#include "compile_error.h"
#include "port.h"

// Builds the register and constant texts that emitters paste into assembler lines, from allocator
// results, pair names and symbols. Text of an unexpected shape ends in error 1. Nothing is stored
// here: state comes from the live allocator and the two shared stack pointer names.
std::string AllocateRegister_tiger(int compute, int firstFile, int type, const std::string* variable,
                                   int* reused) {
    std::string r;
    int dummy = 0;
    if (!LiveAllocator_tiger().AllocRegisterFor(&r, compute, firstFile, type, variable,
                                                reused ? reused : &dummy) ||
        r.empty())
        RaiseCompileError(1);
    return r;
}

std::string PairHigh_tiger(const std::string& pair) {
    const size_t colon = pair.find(':');
    if (colon == std::string::npos) RaiseCompileError(1);
    return pair.substr(0, colon);
}

// The low half has no prefix of its own, so the high half's is put before it: "XR5:4" gives "XR" +
// "4".
std::string PairLow_tiger(const std::string& pair) {
    const size_t colon = pair.find(':');
    const size_t digit = pair.find_first_of("0123456789");
    if (colon == std::string::npos || digit == std::string::npos || digit > colon) RaiseCompileError(1);
    return pair.substr(0, digit) + pair.substr(colon + 1);
}

// Reads the low word, so the line that writes it must come earlier.
std::string SignExtendLine_tiger(const std::string& pair) {
    // The count is hexadecimal, as every immediate: a shift right by 31.
    return PairHigh_tiger(pair) + " = ASHIFT " + StripRegisterPrefix(PairLow_tiger(pair)) + " BY -1F;;\n";
}

std::string StackPointerRegister_tiger(char stack) {
    if (stack == '1') return g_Stack1Pointer_tiger;
    if (stack == '2') return g_Stack2Pointer_tiger;
    RaiseCompileError(1);
}

std::string FrameBaseRegister_tiger(char memory) {
    switch (memory) {
    case '0':
        return "J28";
    case '1':
        return "K28";
    case '2':
        return "J29";
    case 'E':
        return "K29";
    default:
        RaiseCompileError(1);
    }
}

std::string ScalarBaseRegister_tiger(const std::string& symbol) {
    // Position 2 is the scope and position 5 the memory letter or stack digit; a shorter global
    // symbol is refused too.
    if (symbol.size() < 6) RaiseCompileError(1);
    switch (symbol[2]) {
    case 'G':
        return "j31";
    case 'L':
        return FrameBaseRegister_tiger(symbol[5]);
    case 'S':
        return StackPointerRegister_tiger(symbol[5]);
    default:
        RaiseCompileError(1);
    }
}

std::string FrameBaseRegister_tiger(const std::string& symbol) {
    if (symbol.size() < 6) RaiseCompileError(1);
    if (symbol[2] == 'S') return StackPointerRegister_tiger(symbol[5]);
    // Unlike ScalarBaseRegister_tiger, scope G is an error here.
    if (symbol[2] != 'L') RaiseCompileError(1);
    return FrameBaseRegister_tiger(symbol[5]);
}

std::string HexConstant_tiger(int64_t value) {
    // The cast drops bits above 32: -1 gives "0ffffffff", and 2^32 + 4 gives "04".
    return port::HexZero(static_cast<uint32_t>(value));
}
