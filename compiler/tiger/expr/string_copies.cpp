// STRING copies and lengths of one token, and register moves between files.
#include "tiger/expr/const_tables.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/token.h"
#include "tiger/expr/work_registers.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/allocator.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "port.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "text_utils.h"

#include <string>

namespace {

int IaluFileOf(const std::string& registerText) {
    RegisterDescriptor d;
    ParseRegisterName(registerText, &d);
    return d.isFirstFile;
}

// "[T1 += 1]" stops writing past the capacity: `limit` gets the address
// after the last permitted character.
std::string CapacityLimit(const std::string& limit, const std::string& base, int capacity) {
    return limit + " = " + base + " + " + port::HexZero(static_cast<uint32_t>(capacity) + 2) + ";;\n";
}

std::string CutLiteral(const std::string& text, int capacity) {
    return text.substr(0, CutStringConstantLength(ReportingContext_tiger(), text.size(), capacity, true));
}

// The character's byte taken as signed, as the assembler reads a constant.
std::string CharacterConstant(char c) {
    return port::HexZero(static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))));
}

} // namespace

std::string CAusdruck_tiger::EmitStringCopyLoop(const std::string& base, const std::string& source,
                                                const std::string& offset, int capacity) {
    const int file = IaluFileOf(base);
    const std::string j = file ? "J" : "K";
    WorkRegisters_tiger work;
    if (m_Kind == kValue) {
        if (GetDataType() != 10) RaiseCompileError(8);
        const std::string t1 = work.Take(0, file), t2 = work.Take(0, file);
        const std::string x = work.Take(1, PickRegisterFile_tiger(1));
        const std::string l1 = NewInternalJumpLabel(), l2 = NewInternalJumpLabel();
        std::string code = t1 + " = " + offset + " ;;\n" + source + " = " + source + " + 1 ;;\n" + t1 +
                           " = " + t1 + " + " + base + " ;;\n" + t1 + " = " + t1 + " + 1 ;;\n" + t2 +
                           " =  [" + source + " + = 1];;\n";
        if (capacity >= 0) {
            // At most as many characters as fit from the offset on.
            const std::string limit = work.Take(0, file);
            code += CapacityLimit(limit, base, capacity) + limit + " = " + limit + " - " + t1 + ";;\n" + t2 +
                    " = MIN(" + t2 + ", " + limit + ");;\n";
        }
        code += "COMP( " + t2 + " , 0 );;\n" + "IF " + j + "LE,JUMP " + l2 + " (NP) ;;\n" + l1 + ":\n" + x +
                " =  [" + source + " += 1];;\n" + "[" + t1 + " += 1]  = " + x + " ;;\n" + t2 + " = " + t2 +
                " - 1 ;;\n" + "IF N" + j + "LE, JUMP " + l1 + " (NP) ;;\n" + l2 + ":\n";
        return code;
    }
    if (m_Kind != kText) RaiseCompileError(8);
    const std::string text = CutLiteral(m_Text, capacity);
    // A literal written after other operands may still run past the capacity:
    // each character is then stored only while it fits.
    std::string limit, end;
    auto guard = [&](const std::string& t1) {
        return limit.empty()
                   ? std::string()
                   : "COMP( " + t1 + " , " + limit + " );;\nIF N" + j + "LT, JUMP " + end + " (NP) ;;\n";
    };
    std::string code;
    if (g_BuildingLibrary_tiger) {
        const std::string t1 = work.Take(0, file);
        const std::string x = work.Take(1, PickRegisterFile_tiger(1));
        code = t1 + " = " + offset + ";;\n" + t1 + " = " + t1 + " + " + base + ";;\n" + t1 + " = " + t1 +
               " + 1;;\n";
        if (capacity >= 0 && !text.empty()) {
            limit = work.Take(0, file), end = NewInternalJumpLabel();
            code += CapacityLimit(limit, base, capacity);
        }
        for (char c : text)
            code += x + " = " + CharacterConstant(c) + ";;\n" + guard(t1) + "[" + t1 + " += 1]=" + x + ";;\n";
    } else {
        std::string entry, tableBase;
        int tableFile = 1;
        code = EmitConstTableDefinition_tiger(text, entry);
        code += EmitConstTableElementLoad_tiger(tableBase, tableFile);
        work.Adopt(tableBase);
        const std::string t1 = work.Take(0, file), t2 = work.Take(0, tableFile);
        code += t1 + " = " + offset + ";;\n" + t1 + " = " + t1 + " + " + base + ";;\n" + t1 + " = " + t1 +
                " + 1;;\n" + t2 + " = " + tableBase + " + " + entry + " + 1;;\n";
        const std::string x = work.Take(1, PickRegisterFile_tiger(1));
        if (capacity >= 0 && !text.empty()) {
            limit = work.Take(0, file), end = NewInternalJumpLabel();
            code += CapacityLimit(limit, base, capacity);
        }
        for (size_t i = 0; i < text.size(); ++i)
            code += x + " = [" + t2 + " += 1];;\n" + guard(t1) + "[" + t1 + " += 1]=" + x + ";;\n";
    }
    if (!end.empty()) code += end + ":\n";
    return code;
}

std::string CAusdruck_tiger::EmitStringCopyLoopReverse(const std::string& base, const std::string& source,
                                                       const std::string& offset, int capacity) {
    if (m_Kind == kText) RaiseCompileError(1);
    if (m_Kind != kValue || GetDataType() != 10) RaiseCompileError(8);
    const int file = IaluFileOf(base);
    const std::string j = file ? "J" : "K";
    WorkRegisters_tiger work;
    const std::string t1 = work.Take(0, file), t2 = work.Take(0, file);
    const std::string x = work.Take(1, PickRegisterFile_tiger(1));
    const std::string l1 = NewInternalJumpLabel(), l2 = NewInternalJumpLabel();
    std::string code = t1 + " = " + offset + " ;;\n" + source + " = " + source + " + 1 ;;\n" + t1 + " = " +
                       t1 + " + " + base + " ;;\n" + t2 + " =  [" + source + " + 0];;\n";
    if (capacity >= 0) {
        // Only the characters that fit move, the last of them first.
        const std::string limit = work.Take(0, file);
        code += limit + " = " + base + " + " + port::HexZero(static_cast<uint32_t>(capacity) + 1) + ";;\n" +
                limit + " = " + limit + " - " + t1 + ";;\n" + t2 + " = MIN(" + t2 + ", " + limit + ");;\n" +
                "COMP( " + t2 + " , 0 );;\n" + "IF " + j + "LE,JUMP " + l2 + " (NP) ;;\n";
    }
    code += t1 + " = " + t1 + " + " + t2 + " ;;\n" + source + " = " + source + " + " + t2 + " ;;\n" + l1 +
            ":\n" + x + " =  [ " + source + " += -1];;\n" + "[ " + t1 + " += -1] = " + x + " ;;\n" + t2 +
            " = " + t2 + " - 1 ;;\n" + "IF N" + j + "LE, JUMP " + l1 + " (NP) ;;\n" + l2 + ":\n";
    return code;
}

std::string CAusdruck_tiger::EmitStringLength(const std::string& source, const std::string& target) const {
    if (m_Kind == kValue) {
        if (GetDataType() != 10) RaiseCompileError(8);
        return target + " =  [" + source + " + 1 ];;\n";
    }
    if (m_Kind == kText)
        return target + " =  " + port::HexZero(static_cast<uint32_t>(m_Text.size())) + ";;\n";
    RaiseCompileError(8);
}

std::string CAusdruck_tiger::MoveToRegisterFile(int compute, int firstFile) {
    if (!m_HoldsRegister) RaiseCompileError(1);
    const bool isFloat = !m_Text.empty() && m_Text[0] == 'F';
    if (isFloat && !compute) RaiseCompileError(1);
    RegisterDescriptor d;
    ParseRegisterName(m_Text, &d);
    if (d.isCompute == compute && d.isFirstFile == firstFile) return {};
    // A single float register stays single: a pair would not take its move.
    const int type = isFloat ? (d.count == 2 ? 7 : 5) : d.count == 2 ? 8 : 3;
    const std::string moved = AllocateRegister_tiger(compute, firstFile, type);
    const std::string old = m_Text;
    const std::string code = moved + " = " + old + ";;\n";
    m_Text = moved;
    m_ValueRegister = moved;
    auto& alloc = LiveAllocator_tiger();
    if (m_HasValueRegister) alloc.ReleaseRegister(old);
    if (!m_KeepRegister) {
        alloc.ReleaseRegister(old);
        if (m_HasValueRegister) alloc.ClaimRegister(moved);
    }
    return code;
}
