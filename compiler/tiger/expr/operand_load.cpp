// Loading one expression token into a register: constants, scalar, register
// and bound variables, and the argument code of built-in calls.
#include "tiger/asm/encoder.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/emit_helpers.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/token.h"
#include "tiger/expr/work_registers.h"
#include "tiger/program.h"
#include "tiger/regs/allocator.h"
#include "tiger/regs/regs_state.h"
#include "tiger/stmt/generator.h"

#include "compile_error.h"

#include <string>

namespace {

std::string WithoutFloatPrefix(const std::string& r) {
    return !r.empty() && r[0] == 'F' ? r.substr(1) : r;
}

} // namespace

int PickRegisterFile_tiger(int compute) {
    auto& a = LiveAllocator_tiger();
    const int free1 = a.CountFreeRegisters(compute, 1), free0 = a.CountFreeRegisters(compute, 0);
    if (free1 != free0) return free1 > free0 ? 1 : 0;
    return a.CountRegistersWithoutValue(compute, 1) >= a.CountRegistersWithoutValue(compute, 0) ? 1 : 0;
}

int IsBoundToRegister_tiger(const std::string& variable, std::string& registerOperand) {
    if (!g_TigerRegisterAllocator || !g_TigerRegisterAllocator->HasRegisterVariables()) return 0;
    std::string key = variable.substr(0, variable.find('['));
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    if (key.empty() || key[0] != '@') {
        const auto found = g_VariableMap_tiger.find(key);
        if (found == g_VariableMap_tiger.end()) return 0;
        key = found->second;
    }
    return g_TigerRegisterAllocator->LookupRegisterVariable(key, &registerOperand);
}

std::string CAusdruck_tiger::EmitOperandLoad(int computeBlock, int firstFile, std::string& code, int dataType,
                                             const std::string& target) {
    code.clear();
    auto& alloc = LiveAllocator_tiger();
    if (m_Kind == kCall) {
        if (m_ArgumentsLoaded) return {};
        if (!m_Function) RaiseCompileError(1);
        std::string text = m_Text;
        std::string result = m_Function->LoadArguments(text, m_Arguments.get(), computeBlock, firstFile);
        m_ArgumentsLoaded = 1;
        return result;
    }
    if (m_Kind == kConstant) {
        if (m_Mark) dataType = m_ConstantType;
        if (m_ConstantType != dataType) {
            m_Text = ConvertConstantType_tiger(m_Text, dataType, m_ConstantType);
            m_ConstantType = dataType;
        }
        const std::string key = "@KONST@" + m_Text;
        std::string r;
        if (!target.empty()) {
            r = target;
            alloc.ClaimRegister(target);
        } else if (m_Mark) {
            if (alloc.CountFreePairs(computeBlock, firstFile) < 1) return {};
            r = AllocateRegister_tiger(computeBlock, firstFile, dataType, nullptr, nullptr);
        } else {
            int reused = 0;
            r = AllocateRegister_tiger(computeBlock, firstFile, dataType, &key, &reused);
            if (reused) {
                m_HasValueRegister = 1;
                m_ValueRegister = r;
                return {};
            }
        }
        // From here the register is the token's: a failure below gives it back.
        m_HasValueRegister = 1;
        m_ValueRegister = r;
        const std::string plain = WithoutFloatPrefix(r);
        if (dataType == 6 || dataType == 7 || dataType == 8) {
            const size_t tab = m_Text.find('\t');
            if (tab == std::string::npos || tab == 0) RaiseCompileError(1);
            code = PairHigh_tiger(plain) + " = " + m_Text.substr(0, tab) + ";;\n" + PairLow_tiger(plain) +
                   " = " + m_Text.substr(tab + 1) + ";;\n";
        } else {
            code.append(plain).append(" = ").append(m_Text).append(";;\n");
        }
        alloc.SetRegisterValue(key, r, dataType);
        return {};
    }
    if (m_Kind != kValue) return {};

    const int own = GetDataType();
    // The chip converts no 64-bit integer to a float.
    if (own == 8 && (dataType == 5 || dataType == 7)) RaiseCompileError(54);
    if (own != dataType && (own != 3 || (dataType != 5 && dataType != 7 && dataType != 8)) &&
        (own != 5 || dataType != 7))
        RaiseCompileError(1);
    std::string v, r;
    if (!target.empty()) {
        v = target;
        alloc.ClaimRegister(target);
        if (own == dataType) r = v;
    } else if (own == dataType) {
        int reused = 0;
        v = AllocateRegister_tiger(computeBlock, firstFile, own, &m_Text, &reused);
        if (reused && !IsRegisterVariable_tiger(m_Text)) {
            m_HasValueRegister = 1;
            m_ValueRegister = v;
            return {};
        }
        r = v;
    } else {
        v = AllocateRegister_tiger(computeBlock, firstFile, dataType, nullptr, nullptr);
    }
    // V is the token's from here, so an error below does not leak it.
    m_HasValueRegister = 1;
    m_ValueRegister = v;
    if (own != dataType) {
        r = dataType == 5 ? v : PairLow_tiger(v);
    }
    if (r.empty()) RaiseCompileError(1);
    const std::string sizeLetter = GetRegisterWordCount_tiger(r) == 2 ? "L" : "";
    const std::string plain = WithoutFloatPrefix(r);

    std::string bound;
    if (IsRegisterVariable_tiger(m_Text)) {
        if (!m_Text.empty() && m_Text[0] == '[') {
            // The outer brackets: an array element keeps its index.
            const size_t close = m_Text.rfind(']');
            m_Text = m_Text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        std::string p;
        bool allocated = false;
        if (!IsBoundToRegister_tiger(m_Text, p)) {
            std::string name = m_Text.substr(0, m_Text.find('['));
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            const int cached = alloc.FindCachedVariable(name, 3);
            const int file = (cached & 0x300) ? (cached == 0x100 ? 1 : 0) : PickRegisterFile_tiger(0);
            int reused = 0;
            p = AllocateRegister_tiger(0, file, 3, &name, &reused);
            allocated = true;
            if (!reused) {
                if (name.size() < 6) RaiseCompileError(1);
                code += p + " = [" + StackPointerRegister_tiger(name[5]) + " + " + name + "];;\n";
                alloc.SetRegisterValue(name, p, 3);
            }
        }
        RegisterDescriptor d;
        ParseRegisterName(p, &d);
        const int kind = d.isCompute ? -1 : GetSymbolKind();
        if (kind != 0 && kind != 1) {
            if (allocated) alloc.ReleaseRegister(p);
            RaiseCompileError(1);
        }
        // A STRING element returns its address instead of a load.
        std::string address;
        if (kind == 1) {
            try {
                address = EmitRegisterArrayElementLoad(v, plain, sizeLetter, p, d.isFirstFile, code);
            } catch (...) {
                if (allocated) alloc.ReleaseRegister(p);
                throw;
            }
        } else {
            code += plain + " = " + sizeLetter + "[" + (d.isFirstFile ? "J" : "K") + "31 + " + p + "];;\n";
        }
        if (allocated) alloc.ReleaseRegister(p);
        if (!address.empty()) return address;
    } else if (IsBoundToRegister_tiger(m_Text, bound)) {
        if (plain != bound) code = plain + " = " + bound + ";;\n";
    } else {
        if (GetSymbolKind() != 0) {
            // A STRING element returns its address instead of a load.
            std::string address = EmitElementLoad(v, plain, sizeLetter, code);
            if (!address.empty()) return address;
        } else {
            code.append(plain)
                .append(" = ")
                .append(sizeLetter)
                .append("[")
                .append(ScalarBaseRegister_tiger(m_Text))
                .append(" + ")
                .append(m_Text)
                .append("];;\n");
            if (own == dataType) alloc.SetRegisterValue(m_Text, r, dataType);
        }
    }
    if (own != dataType) {
        if (dataType == 8) // the high word carries the sign
            code += SignExtendLine_tiger(v);
        else
            code += v + (own == 3 ? " = FLOAT " : " = EXTD ") + StripRegisterPrefix(plain) + ";;\n";
    }
    return {};
}

std::string CAusdruck_tiger::GetValueRegister(int dataType, int computeBlock, int firstFile,
                                              std::string& code, int loadTemporary) {
    auto& alloc = LiveAllocator_tiger();
    if (m_IsTemporary) {
        if (m_HasValueRegister) return m_ValueRegister;
        if (!loadTemporary) {
            m_LoadRegister = AllocateRegister_tiger(computeBlock, firstFile, dataType, nullptr, nullptr);
            m_HasLoadRegister = 1;
            return m_LoadRegister;
        }
        int reused = 0;
        const std::string r = AllocateRegister_tiger(computeBlock, firstFile, dataType, &m_Text, &reused);
        if (!reused) {
            std::string load;
            code += EmitOperandLoad(computeBlock, firstFile, load, dataType, r);
            // The load claimed r for the token; the allocation's claim goes back.
            alloc.ReleaseRegister(r);
            code += load;
        }
        m_HasValueRegister = 1;
        m_ValueRegister = r;
        return r;
    }
    if (m_HoldsRegister) return m_Text;
    if (m_Kind == kCall) {
        if (!m_HasValueRegister) RaiseCompileError(1);
        return m_ValueRegister;
    }
    if (m_Kind != kConstant && m_Kind != kValue) RaiseCompileError(1);
    if (m_HasValueRegister) return m_ValueRegister;
    const int type = m_Kind == kConstant && m_Mark && m_ConstantType == 7 && dataType != 7 ? 7 : dataType;
    m_LoadRegister = AllocateRegister_tiger(computeBlock, firstFile, type, nullptr, nullptr);
    m_HasLoadRegister = 1;
    std::string load;
    code += EmitOperandLoad(computeBlock, firstFile, load, dataType, m_LoadRegister);
    code += load;
    return m_LoadRegister;
}
