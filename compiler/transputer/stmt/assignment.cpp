// The assignment: the value's code and its store into a variable, an array
// or DATA element, or the next position of a FIFO.
#include "transputer/stmt/statements.h"

#include "transputer/asm/stack_need.h"
#include "transputer/expr/element_access.h"
#include "transputer/expr/expression.h"
#include "transputer/program.h"

#include "compile_error.h"
#include "text_utils.h"

namespace transputer {

namespace {

// Moves the FIFO's write position on (wrapping after its length) and, when
// the FIFO is full, its read position too, dropping the oldest value.
std::string FifoWritePrologue(const std::string& nb, const std::string& n) {
    // The write position runs from 1 to the length. With a length of 4 and the position at 4, adc
    // 1 gives 5, gt finds 5 above 4, and both the position and its local copy restart at 1.
    const std::string l1 = NewInternalJumpLabel();
    const std::string l2 = NewInternalJumpLabel();
    const std::string l3 = NewInternalJumpLabel();
    const std::string l4 = NewInternalJumpLabel();
    const std::string write = "ldl ILNGLOBALHEAP\nstnl IGADATAWRITE" + nb + "\n";
    const std::string readLoad = "ldl ILNGLOBALHEAP\nldnl IGADATAREAD" + nb + "\n";
    const std::string readStore = "ldl ILNGLOBALHEAP\nstnl IGADATAREAD" + nb + "\n";
    const std::string pointer = "ILNBUFFPOINTER_" + n;
    const std::string length = "ldl ILNBUFFLAENGE_" + n + "\n";
    std::string code;
    code += "\nldl ILNGLOBALHEAP\nldnl IGADATAWRITE" + nb + "\n";
    code += "adc 1\ndup\n" + write;
    code += "dup\nstl " + pointer + "\n";
    code += length;
    code += "gt\ncj " + l1 + "\n";
    code += "ldc 1\n" + write;
    code += "ldc 1\nstl " + pointer + "\n";
    // A read position still 0 at the wrap goes to 2, because place 1 is the next to be
    // overwritten. The comparison further down would miss this case, as 0 does not equal the 1
    // just stored.
    code += readLoad;
    code += "eqc 0\ncj " + l2 + "\n";
    code += "ldc 2\n";
    code += readStore;
    // A taken cj leaves its zero on the stack, while an untaken one pops it. The 0 loaded here
    // gives the path that falls into l1 that entry too.
    code += l2 + "\nldc 0\n";
    code += l1 + "\n";
    code += readLoad;
    code += "ldl " + pointer + "\n";
    // Equal positions mean that the write has caught up with the oldest value. The read position
    // then moves to the pointer plus 1: with a length of 4 and both at 4, it becomes 5, which is
    // past the end, and so 1.
    code += "diff\neqc 0\ncj " + l3 + "\n";
    code += "ldl " + pointer + "\nadc 1\ndup\n";
    code += readStore;
    code += length;
    code += "gt\ncj " + l4 + "\n";
    code += "ldc 1\n" + readStore;
    code += l4 + "\nldc 0\n" + l3 + "\n";
    return code;
}

// The letters of the target's encoded name decide how it is addressed, and its type code picks the
// expression compiler and the store. The order of the emitted code matters: FIFO step first, then
// the value, then the store that consumes it.
class Cgleicht : public Ctocken {
public:
    using Ctocken::Ctocken;

    std::string Generate(const std::string& line) override {
        if (line.empty()) RaiseCompileError(1);
        // This check needs the line with its blanks: once RemoveBlanks has run, "a b" reads as the
        // single name "ab".
        if (line.find('=') != std::string::npos) RefuseAdjacentOperands(line.substr(line.find('=') + 1));
        const std::string s = RemoveBlanks(line);
        const size_t e = s.find('=');
        if (e == std::string::npos || e == 0) RaiseCompileError(1);
        const std::string target = TrimTrailingBlanks(s.substr(0, e));
        const size_t bracket = target.find('[');
        const bool indexed = bracket != std::string::npos && bracket > 0;
        const std::string index = indexed ? target.substr(bracket) : std::string();
        const std::string name = indexed ? target.substr(0, bracket) : target;
        const auto symbol = g_VariableMap.find(name);
        if (symbol == g_VariableMap.end()) RaiseCompileError(5);
        m_ArgumentText1 = symbol->second;
        std::string code;
        int type = 0;
        bool fifo = false;
        // A JGD target must carry an index, or error 13 follows. The lookup key stops at the first
        // "]", so an index of "[3][7]" is looked up as the name followed by "[3]".
        if (m_ArgumentText1.compare(0, 3, "JGD") == 0) {
            const size_t close = index.find(']');
            if (close == std::string::npos) RaiseCompileError(13);
            const std::string key = TrimTrailingBlanks(TrimLeadingBlanks(name + index.substr(0, close + 1)));
            const auto own = g_VariableMap.find(key);
            const std::string data = own == g_VariableMap.end() ? key : own->second;
            if (data.size() > 2 && data[2] == 'B') {
                fifo = true;
                const size_t open = data.find('[');
                if (open == std::string::npos) RaiseCompileError(12);
                const std::string nb = data.substr(open);
                code += FifoWritePrologue(nb, nb.substr(1, nb.size() - 2));
            }
            if (own == g_VariableMap.end()) RaiseCompileError(5);
            type = GetDataTypeCode(data, g_VariableMap);
        }
        // The second letter of the encoded name separates workspace variables (L), reached with
        // ldl and stl, from those reached through ILNGLOBALHEAP.
        m_TargetIsGlobal = m_ArgumentText1.size() > 1 && m_ArgumentText1[1] == 'L' ? 0 : 1;
        if (!index.empty()) {
            m_ArgumentText1 += index;
            if (m_ArgumentText1[1] == 'G' && m_ArgumentText1[2] == 'D') {
                if (!fifo)
                    m_ArgumentText1 = CompileDataElementIndex(m_ArgumentText1, code, m_ProcessorCode, 0);
            } else {
                m_ArgumentText1 = ExpandArrayAccesses(m_ArgumentText1, code, m_ProcessorCode);
            }
        }
        m_ArgumentKind1 = 1;
        // A type found through the DATA entry is kept; other targets get theirs from the encoded
        // name, here already with its index worked in.
        if (type == 0) type = GetDataTypeCode(m_ArgumentText1, g_VariableMap);
        const std::string value = TrimLeadingBlanks(s.substr(e + 1));
        if (value.empty()) RaiseCompileError(8);
        const size_t again = value.find('=');
        if (again != std::string::npos && again > 0) RaiseCompileError(48);
        const std::string& t = m_ArgumentText1;
        const bool global = m_TargetIsGlobal != 0;
        switch (type) {
        case 2:
        case 3:
            // stnl takes the address from the top of the stack and the value from below it, so the
            // global block's pointer is loaded after the value.
            code += CompileIntegerExpression(value, m_ProcessorCode);
            code += global ? "\nldl ILNGLOBALHEAP\nstnl " + t : " \nstl " + t;
            break;
        case 5:
            if (m_ProcessorCode != 800 && m_ProcessorCode != 450) RaiseCompileError(17);
            code += CompileFloatExpression(value, m_ProcessorCode);
            code += (global ? "\nldl ILNGLOBALHEAP\nldnlp " + t : " \nldlp " + t) + "\nfpstnlsn";
            break;
        case 4:
            // The value arrives in ILN@MATEMP1 and ILN@MATEMP2, which go to the target's O and U
            // halves. A global DATA target instead receives one word, the address of ILN@MATEMP2.
            // The stack has three registers, so a peak above 3 would push the value out; in that
            // branch rev puts the address back on top for stnl.
            code += CompileLongExpression(value, m_ProcessorCode);
            if (global && t[2] == 'D')
                code += " \nldlp ILN@MATEMP2\nldl ILNGLOBALHEAP\nstnl " + t + "\n";
            else if (global && CodeStackNeed("ldl ILN@MATEMP1\nldl ILNGLOBALHEAP\nstnl " + t + "O").peak > 3)
                // A half's index doubled takes the register of the value: the
                // address comes first.
                code += " \nldl ILNGLOBALHEAP\nldnlp " + t +
                        "O\nldl ILN@MATEMP1\nrev\nstnl 0\nldl ILNGLOBALHEAP\nldnlp " + t +
                        "U\nldl ILN@MATEMP2\nrev\nstnl 0\n";
            else if (global)
                code += " \nldl ILN@MATEMP1\nldl ILNGLOBALHEAP\nstnl " + t +
                        "O\nldl ILN@MATEMP2\nldl ILNGLOBALHEAP\nstnl " + t + "U\n";
            else
                code += " \nldl ILN@MATEMP1\nstl " + t + "O\nldl ILN@MATEMP2\nstl " + t + "U\n";
            break;
        default:
            RaiseCompileError(1);
        }
        return code;
    }
};

} // namespace

void InstallAssignmentGenerators() {
    SetStatementMaker("Cgleicht", &MakeStatement<Cgleicht>);
}

} // namespace transputer
