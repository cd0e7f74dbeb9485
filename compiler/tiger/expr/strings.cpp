// STRING concatenation into a destination string.
#include "tiger/expr/strings.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/work_registers.h"
#include "tiger/program.h"
#include "tiger/regs/allocator.h"
#include "tiger/regs/regs_state.h"

#include "compile_error.h"
#include "port.h"

#include <string>
#include <vector>

namespace {

// X += Y.
std::string Add(const std::string& x, const std::string& y) {
    return x + " = " + StripRegisterPrefix(x) + " + " + StripRegisterPrefix(y) + " ;;\n";
}

class Concatenation {
public:
    Concatenation(std::string& result, const std::string& target, int block, int file, int capacity)
        : m_Result(result), m_Target(target), m_Block(block), m_File(file), m_Capacity(capacity) {}

    // The operand's address register, empty for a literal. The register is
    // the token's and goes with it.
    std::string Load(CAusdruck_tiger& operand) {
        if (operand.GetKind() != CAusdruck_tiger::kValue) return {};
        return operand.GetValueRegister(10, 0, m_File, m_Result, 0);
    }
    // Length into `length`, then the forward copy to `position`.
    void Copy(CAusdruck_tiger& operand, const std::string& length, const std::string& position) {
        const std::string d = Load(operand);
        m_Result += operand.EmitStringLength(d, length);
        m_Result += operand.EmitStringCopyLoop(m_Target, d, position, m_Capacity);
    }
    // `position` is one past the last character: writes the terminator after
    // it (cut at the capacity first).
    void Terminate(WorkRegisters_tiger& regs, const std::string& position, const char* bracketEnd) {
        if (m_Capacity >= 0) {
            RegisterDescriptor d;
            ParseRegisterName(position, &d);
            const std::string limit = regs.Take(1, d.isFirstFile);
            m_Result += limit + " = " + port::HexZero(static_cast<uint32_t>(m_Capacity) + 1) + " ;;\n" +
                        position + " = MIN(" + StripRegisterPrefix(position) + ", " +
                        StripRegisterPrefix(limit) + ");;\n";
            regs.Release(limit);
        }
        const std::string q = regs.Take(m_Block, m_File);
        const std::string z = regs.Take(1, PickRegisterFile_tiger(1));
        m_Result += q + " = " + position + " ;;\n" + z + " = 0 ;;\n" + q + " = " + q + " + 1;;\n" + "[" + q +
                    " + " + m_Target + bracketEnd + z + " ;;\n";
        regs.Release(z);
        regs.Release(q);
    }

    // Operands 0 to `end` - 1 from position 1 on.
    void CopyRun(const std::vector<CAusdruck_tiger*>& operands, size_t end, const std::string& length,
                 const std::string& position) {
        for (size_t i = 0; i < end; ++i) {
            if (i > 0) m_Result += Add(position, length);
            const std::string d = Load(*operands[i]);
            m_Result += operands[i]->EmitStringLength(d, length);
            if (i == 0) m_Result += position + " = 1;;\n";
            m_Result += operands[i]->EmitStringCopyLoop(m_Target, d, position, m_Capacity);
        }
    }

    void Plain(const std::vector<CAusdruck_tiger*>& operands) {
        WorkRegisters_tiger regs;
        const int f = PickRegisterFile_tiger(1);
        const std::string length = regs.Take(1, f), position = regs.Take(1, f);
        CopyRun(operands, operands.size(), length, position);
        m_Result += Add(position, length);
        Terminate(regs, position, "] = ");
        m_Result +=
            position + " = DEC " + position + " ;;\n" + "[" + m_Target + " + 1] = " + position + " ;;\n";
    }

    // The destination is rebuilt in place: its occurrences are moved from the
    // last backwards and its length is written last, so every length read of
    // it still sees the old one.
    void SelfReferenced(const std::vector<CAusdruck_tiger*>& operands, const std::vector<size_t>& at,
                        const std::string& name) {
        WorkRegisters_tiger outer;
        const int f = PickRegisterFile_tiger(1);
        const std::string finalLength = outer.Take(1, f);
        for (size_t j = at.size(); j-- > 0;) {
            WorkRegisters_tiger regs;
            const std::string length = regs.Take(1, f), position = regs.Take(1, f);
            m_Result += position + " = 1;;\n";
            for (size_t i = 0; i < at[j]; ++i) {
                const std::string d = Load(*operands[i]);
                m_Result += operands[i]->EmitStringLength(d, length);
                m_Result += Add(position, length);
            }
            CAusdruck_tiger& self = *operands[at[j]];
            const std::string d = Load(self);
            m_Result += self.EmitStringLength(d, length);
            if ((self.GetKind() != CAusdruck_tiger::kValue && self.GetKind() != CAusdruck_tiger::kText) ||
                self.GetText() != name)
                RaiseCompileError(1);
            m_Result += self.EmitStringCopyLoopReverse(m_Target, d, position, m_Capacity);
            const size_t end = j + 1 < at.size() ? at[j + 1] : operands.size();
            for (size_t i = at[j] + 1; i < end; ++i) {
                m_Result += Add(position, length);
                Copy(*operands[i], length, position);
            }
            if (j + 1 == at.size()) {
                m_Result += Add(position, length);
                Terminate(regs, position, " ] = ");
                m_Result += finalLength + " = DEC " + position + " ;;\n";
            }
        }
        if (at[0] > 0) {
            WorkRegisters_tiger regs;
            const std::string length = regs.Take(1, f), position = regs.Take(1, f);
            CopyRun(operands, at[0], length, position);
        }
        m_Result += "[" + m_Target + " + 1] = " + finalLength + ";;\n";
    }

private:
    std::string& m_Result;
    std::string m_Target;
    int m_Block, m_File, m_Capacity;
};

} // namespace

int StringCapacity_tiger(const std::string& name) {
    std::string symbol = name.substr(0, name.find('['));
    if (symbol.empty() || symbol[0] != '@') {
        const auto found = g_VariableMap_tiger.find(symbol);
        if (found == g_VariableMap_tiger.end()) return -1;
        symbol = found->second;
    }
    const auto capacity = g_StringCapacities_tiger.find(symbol);
    return capacity == g_StringCapacities_tiger.end() ? -1 : capacity->second;
}

void EmitStringConcatenation_tiger(std::string& result, const TokenList_tiger& tokens,
                                   const std::string& target, int processorCode, int block, int file) {
    std::vector<CAusdruck_tiger*> operands;
    for (size_t i = 0; i < tokens.size(); i += 2) {
        if (i + 1 < tokens.size() && tokens[i + 1]->GetText() != "+") RaiseCompileError(87);
        operands.push_back(tokens[i].get());
    }
    if (operands.empty()) return;
    std::string name;
    std::vector<size_t> at;
    int capacity = -1;
    if (!g_StringAssignTarget_tiger.empty()) {
        int type = 10;
        const CAusdruck_tiger self(g_StringAssignTarget_tiger, type, processorCode, 0, nullptr);
        name = self.GetText();
        capacity = StringCapacity_tiger(name);
        for (size_t i = 0; i < operands.size(); ++i)
            if (operands[i]->GetKind() == CAusdruck_tiger::kValue && operands[i]->GetText() == name)
                at.push_back(i);
    }
    Concatenation c(result, target, block, file, capacity);
    if (at.empty())
        c.Plain(operands);
    else
        c.SelfReferenced(operands, at, name);
}
