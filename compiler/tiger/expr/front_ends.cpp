// Expression texts compiled into a register in one call: the token list,
// the block and file choice, the load phases, then a conversion or a move.
#include "tiger/expr/front_ends.h"

#include "tiger/expr/block_choice.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/emit_helpers.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/expression.h"
#include "tiger/expr/load_phases.h"
#include "tiger/regs/allocator.h"

#include "compile_error.h"

#include <algorithm>
#include <vector>

namespace {

// Free registers of a compute-block file, none while fewer than three
// pairs are free there.
int ComputeSupply(int firstFile, int type) {
    auto& a = LiveAllocator_tiger();
    if (type == 6 || type == 7 || type == 8) return a.CountFreePairs(1, firstFile);
    return a.CountFreePairs(1, firstFile) < 3 ? 0 : a.CountFreeRegisters(1, firstFile);
}

// The integer ALUs short of registers: the compute block when it has some.
void BalanceIaluSupply(int& block, int& file) {
    auto& a = LiveAllocator_tiger();
    const int own = a.CountFreeRegisters(0, file);
    if (own >= 3) return;
    const int otherFile = file ? 0 : 1;
    const int other = a.CountFreeRegisters(0, otherFile);
    if (other < own) return;
    if (other > 2) {
        file = otherFile;
        return;
    }
    const int f = PickRegisterFile_tiger(1);
    const int c1 = ComputeSupply(f, 3);
    if (c1 >= 3) {
        block = 1, file = f;
        return;
    }
    const int c2 = ComputeSupply(f ? 0 : 1, 3);
    if (c2 > c1) {
        block = 1, file = f ? 0 : 1;
        return;
    }
    const int candidates[4][2] = {{0, file}, {0, otherFile}, {1, file}, {1, otherFile}};
    int best = -1;
    for (const auto& candidate : candidates) {
        const int n = a.CountFreeRegisters(candidate[0], candidate[1]);
        if (n > best) best = n, block = candidate[0], file = candidate[1];
    }
}

std::string LoadInto(TokenList_tiger& tokens, const std::string& target, int processorCode, int& type,
                     int block, int file) {
    std::string code = PreloadOperands_tiger(tokens, target, processorCode, type, block, file);
    return code + EmitLoadPhases_tiger(tokens, target, processorCode, type, block, file);
}

// Frees the list whatever happens to the compilation.
struct ListGuard {
    TokenList_tiger& list;
    ~ListGuard() { FreeTokenList_tiger(list); }
};

} // namespace

std::string CompileExpressionToRegister_tiger(std::string& result, const std::string& expression,
                                              std::string& registerText, int processorCode, int wantedBlock,
                                              int wantedFile, int fileFixed) {
    result.clear();
    auto& a = LiveAllocator_tiger();
    TokenList_tiger tokens;
    int type = 3;
    std::string reg;
    int block = wantedBlock, file = wantedFile;
    {
        ListGuard guard{tokens};
        CompileExpression_tiger(tokens, expression, processorCode, type);
        const int choice = ChooseExpressionBlock_tiger(tokens, processorCode, type);
        if (choice == 8 && wantedBlock == 0) {
            block = 1;
            file = ChooseRegisterFile_tiger(tokens, processorCode, 1, type);
        } else {
            block = wantedBlock;
            file = fileFixed ? wantedFile : ChooseRegisterFile_tiger(tokens, processorCode, block, type);
        }
        if (block == 1) {
            const int own = ComputeSupply(file, type);
            if (own < 3 && ComputeSupply(file ? 0 : 1, type) > own) file = file ? 0 : 1;
        } else {
            BalanceIaluSupply(block, file);
        }
        int reused = 0;
        reg = AllocateRegister_tiger(block, file, type, &expression, &reused);
        if (!reused) {
            try {
                result += LoadInto(tokens, reg, processorCode, type, block, file);
            } catch (...) {
                a.ReleaseRegister(reg);
                throw;
            }
            a.SetRegisterValue(expression, reg, type);
        }
    }
    if (type != 3) {
        if (type != 5 && type != 7 && type != 8) {
            a.ReleaseRegister(reg);
            RaiseCompileError(1);
        }
        const std::string converted = AllocateRegister_tiger(block, file, 3);
        // An INT64 gives its low word, as its store into an INTEGER does.
        result += type == 8 ? converted + " = " + PairLow_tiger(reg) + ";;\n"
                            : converted + " = FIX " + StripRegisterPrefix(reg) + " (T);;\n";
        a.ReleaseRegister(reg);
        reg = converted;
    }
    if (block != wantedBlock || (fileFixed && file != wantedFile)) {
        const std::string moved = AllocateRegister_tiger(wantedBlock, wantedFile, 3);
        result += moved + " = " + StripSizePrefix(reg) + ";;\n";
        a.ReleaseRegister(reg);
        reg = moved;
    }
    registerText = reg;
    return result;
}

namespace {

// The expression computed in compute file `via` and moved into `target`, of
// the other file, converted on the way as an assignment converts.
std::string ViaOtherFile(std::string& result, const std::string& expression, const std::string& target,
                         int wantedType, int processorCode, int block, int via) {
    auto& a = LiveAllocator_tiger();
    TokenList_tiger tokens;
    ListGuard guard{tokens};
    int type = wantedType;
    CompileExpression_tiger(tokens, expression, processorCode, type);
    const bool known = type == wantedType || (wantedType == 3 && (type == 7 || type == 8)) ||
                       (type == 3 && (wantedType == 7 || wantedType == 8));
    if (!known) RaiseCompileError(type == 8 || wantedType == 8 ? 54 : 1);
    const std::string receiver = AllocateRegister_tiger(block, via, type);
    try {
        result += LoadInto(tokens, receiver, processorCode, type, block, via);
        FreeTokenList_tiger(tokens);
        // FIX and FLOAT read and write one file: the conversion is made
        // where the value is, the moves between the files take words.
        std::string moved = receiver;
        if (type != wantedType && wantedType != 8 && type != 8) {
            moved = AllocateRegister_tiger(block, via, wantedType);
            result += moved + (wantedType == 3 ? " = FIX " : " = FLOAT ") + StripRegisterPrefix(receiver) +
                      (wantedType == 3 ? " (T);;\n" : ";;\n");
        }
        if (wantedType == 3 && type == 8)
            result += target + " = " + PairLow_tiger(receiver) + ";;\n";
        else if (wantedType == 8 && type == 3)
            result += PairLow_tiger(target) + " = " + receiver + ";;\n" + SignExtendLine_tiger(target);
        else
            result += target + " = " + moved + ";;\n";
        if (moved != receiver) a.ReleaseRegister(moved);
    } catch (...) {
        a.ReleaseRegister(receiver);
        throw;
    }
    a.ReleaseRegister(receiver);
    return result;
}

// The expression into `target`, computed there, or with `via` 0 or 1 in
// that compute file and moved over afterwards.
std::string IntoRegister(std::string& result, const std::string& expression, const std::string& target,
                         int wantedType, int processorCode, int via) {
    result.clear();
    auto& a = LiveAllocator_tiger();
    int block = 0, file = 0;
    if (!ParseRegisterFile(target, &block, &file)) RaiseCompileError(1);
    if (via >= 0) return ViaOtherFile(result, expression, target, wantedType, processorCode, block, via);
    TokenList_tiger tokens;
    ListGuard guard{tokens};
    int type = wantedType;
    CompileExpression_tiger(tokens, expression, processorCode, type);
    std::string receiver = target;
    if (type != wantedType) {
        // A value that is converted is computed where it finds the more pairs
        // of the block, as an expression into a register of its own is.
        if (block == 1 && type == 8 && ComputeSupply(file, type) < 3 &&
            ComputeSupply(file ? 0 : 1, type) > ComputeSupply(file, type))
            file = file ? 0 : 1;
        receiver = AllocateRegister_tiger(block, file, type);
    }
    try {
        result += LoadInto(tokens, receiver, processorCode, type, block, file);
        FreeTokenList_tiger(tokens);
        if (type != wantedType) {
            // As an assignment converts: an INT64 into an integer takes its
            // low word, an integer into an INT64 its sign in the high word.
            if (wantedType == 3 && type == 7)
                result += target + " = FIX " + StripRegisterPrefix(receiver) + " (T);;\n";
            else if (wantedType == 7 && type == 3)
                result += target + " = FLOAT " + StripRegisterPrefix(receiver) + ";;\n";
            else if (wantedType == 3 && type == 8)
                result += target + " = " + PairLow_tiger(receiver) + ";;\n";
            else if (wantedType == 8 && type == 3)
                result += PairLow_tiger(target) + " = " + StripRegisterPrefix(receiver) + ";;\n" +
                          SignExtendLine_tiger(target);
            else if ((type == 8 || wantedType == 8) && type >= 3 && type <= 8 && wantedType >= 3 &&
                     wantedType <= 8)
                RaiseCompileError(54); // no 64-bit integer to or from a float
            else
                RaiseCompileError(1);
        }
    } catch (...) {
        if (receiver != target) a.ReleaseRegister(receiver);
        throw;
    }
    if (receiver != target) a.ReleaseRegister(receiver);
    return result;
}

// The expression into `target` with every register the line holds in the
// target's file parked in a memory temporary meanwhile and loaded back
// afterwards, for when both compute files are full. What the parked
// registers held is no longer known as cached.
std::string IntoRegisterParked(std::string& result, const std::string& expression, const std::string& target,
                               int wantedType, int processorCode, int file) {
    auto& a = LiveAllocator_tiger();
    RegisterDescriptor t;
    ParseRegisterName(target, &t);
    struct Parked {
        std::string reg, temporary;
        int claims;
    };
    std::vector<Parked> parked;
    std::string save;
    const char* name = file ? "XR" : "YR";
    // 30 and 31 are the system's.
    for (int n = a.XYLow(); n <= std::min(a.XYHigh(), 29); ++n) {
        const CRegisterBelegung_tiger::Register& r = a.At(file ? 0 : 1, n);
        const std::string reg = name + std::to_string(n);
        if (!r.inUse || r.locked || (n >= t.low && n <= t.high) || a.IsRegisterBoundToVariable(reg)) continue;
        Parked p{reg, NewIntTemporary_tiger(save), r.useCount};
        save += "[" + ScalarBaseRegister_tiger(p.temporary) + " + " + p.temporary + "] = " + reg + ";;\n";
        for (int k = 0; k < p.claims; ++k)
            a.ReleaseRegister(reg);
        parked.push_back(p);
    }
    try {
        IntoRegister(result, expression, target, wantedType, processorCode, -1);
    } catch (...) {
        // The line's holders give their registers back as the error unwinds.
        for (const Parked& p : parked)
            for (int k = 0; k < p.claims; ++k)
                a.ClaimRegister(p.reg);
        throw;
    }
    std::string load;
    for (const Parked& p : parked) {
        load += p.reg + " = [" + ScalarBaseRegister_tiger(p.temporary) + " + " + p.temporary + "];;\n";
        for (int k = 0; k < p.claims; ++k)
            a.ClaimRegister(p.reg);
        a.ForgetRegisterValue(p.reg);
    }
    result = save + result + load;
    return result;
}

} // namespace

std::string CompileExpressionIntoRegister_tiger(std::string& result, const std::string& expression,
                                                const std::string& target, int wantedType,
                                                int processorCode) {
    // Tried as it stands first, so that what builds so stays as it is.
    const TigerExprState expressions = g_ExprState_tiger;
    const CRegisterBelegung_tiger registers(LiveAllocator_tiger());
    int block = 0, file = 0;
    try {
        return IntoRegister(result, expression, target, wantedType, processorCode, -1);
    } catch (const CCompilerexception& e) {
        // A target whose file ran out of registers: the value is computed in
        // the other compute file when that has more pairs free.
        if (e.m_ErrorNumber != 1 || !ParseRegisterFile(target, &block, &file) || block != 1) throw;
    }
    if (registers.CountFreePairs(1, file ? 0 : 1) > registers.CountFreePairs(1, file)) {
        LiveAllocator_tiger().RestoreState(registers);
        g_ExprState_tiger = expressions;
        try {
            return IntoRegister(result, expression, target, wantedType, processorCode, file ? 0 : 1);
        } catch (const CCompilerexception& e) {
            if (e.m_ErrorNumber != 1) throw;
        }
    }
    // Both files full: the line's values in the target's file make room.
    LiveAllocator_tiger().RestoreState(registers);
    g_ExprState_tiger = expressions;
    return IntoRegisterParked(result, expression, target, wantedType, processorCode, file);
}

std::string CompileTestParameterExpression_tiger(std::string& result, const std::string& expression,
                                                 std::string& registerText, int processorCode,
                                                 int wantedBlock, int wantedFile, int fileFixed) {
    result.clear();
    auto& a = LiveAllocator_tiger();
    TokenList_tiger tokens;
    ListGuard guard{tokens};
    int type = 10;
    CompileExpression_tiger(tokens, expression, processorCode, type);
    const int block =
        ChooseExpressionBlock_tiger(tokens, processorCode, type) == 8 && wantedBlock == 0 ? 1 : wantedBlock;
    const int file = fileFixed ? wantedFile : ChooseRegisterFile_tiger(tokens, processorCode, block, type);
    int reused = 0;
    const std::string reg = AllocateRegister_tiger(block, file, type, &expression, &reused);
    try {
        if (!reused) {
            result += LoadInto(tokens, reg, processorCode, type, block, file);
            a.SetRegisterValue(expression, reg, type);
        }
        FreeTokenList_tiger(tokens);
        if (type != 10) RaiseCompileError(8);
        if (block != wantedBlock || (fileFixed && file != wantedFile)) RaiseCompileError(1);
    } catch (...) {
        a.ReleaseRegister(reg);
        throw;
    }
    registerText = reg;
    return result;
}
