// GLOBAL_ADR_POINTER (the byte address of a variable or array element, the
// same text on every processor) and the SCSI unit on link 1, whose
// SCSI_OPEN resolves its name argument the same way.
#include "transputer/builtins/builtins.h"

#include "transputer/expr/expression.h"
#include "transputer/program.h"

#include "compile_error.h"

namespace transputer {

namespace {

// The encoded name with the index part kept as written; `missing` is raised
// for a name the variable map does not hold.
std::string EncodedReference(const std::string& argument, int missing) {
    std::string name = argument, index;
    const size_t open = argument.find('[');
    if (open != std::string::npos && open > 0) {
        name = argument.substr(0, open);
        index = argument.substr(open);
    }
    const auto found = g_VariableMap.find(name);
    if (found == g_VariableMap.end()) RaiseCompileError(missing);
    return found->second + index;
}

} // namespace

std::string CAddr::Generate(const std::string& call) {
    ParseArguments(call);
    if (m_ArgumentFlags[0] != 1) RaiseCompileError(5);
    const std::string name = EncodedReference(m_ArgumentTexts[0], 10);
    if (name.size() > 1 && name[1] == 'L') return "\nldlp " + name + "\n";
    if (name.size() > 1 && name[1] == 'G') return "\nldl ILNGLOBALHEAP\nldnlp " + name + "\n";
    RaiseCompileError(8);
}

std::string CSCSI_OPENf::Generate(const std::string& call) {
    ParseArguments(call);
    // A nested call of the same built-in parses into the same fields.
    const std::string value2 = m_ArgumentTexts[1], value3 = m_ArgumentTexts[2];
    std::string text = Command("1");
    const std::string name = EncodedReference(m_ArgumentTexts[0], 5);
    text +=
        name.size() > 1 && name[1] == 'L' ? "ldlp " + name + "\n" : "ldl ILNGLOBALHEAP\nldnlp " + name + "\n";
    text += "ldl ILN@LINK1OUT\nldc 0C\nout\n";
    const bool t2 = m_ProcessorCode == 200;
    if (t2)
        text += CompileLongExpression(value2, m_ProcessorCode) +
                "ldl ILN@MATEMP2\nstl LLN@LSTARTWERTU\nldl ILN@MATEMP1\nstl LLN@LSTARTWERTO\n" + Send();
    else
        text += Parameter(value2, false);
    // On the T2 the high half still holds value 2's.
    return text + Parameter(value3, t2) + Receive();
}

std::string CSCSI_INITf::Generate(const std::string& call) {
    ParseArguments(call);
    return Command("4") + Parameter(m_ArgumentTexts[0], false) + Receive();
}

std::string CSCSI_CLOSEf::Generate(const std::string& call) {
    ParseArguments(call);
    return Command("63") + Receive();
}

std::string CScsiBase::Word() const {
    return m_ProcessorCode == 200 ? "LLN@LSTARTWERTU" : "ILN@LSTARTWERT";
}

std::string CScsiBase::Send() const {
    return "ldlp " + Word() + "\nldl ILN@LINK1OUT\nldc 4\nout\n";
}

std::string CScsiBase::Receive() const {
    return "ldlp " + Word() + "\nldl ILN@LINK1IN\nldc 4\nin\nldl " + Word() + "\n";
}

std::string CScsiBase::Command(const char* code) const {
    if (m_ProcessorCode == 200)
        return std::string("ldc 0\nstl LLN@LSTARTWERTO\nldc ") + code + "\nstl LLN@LSTARTWERTU\n" + Send();
    return std::string("ldc ") + code + "\nstl ILN@LSTARTWERT\n" + Send();
}

std::string CScsiBase::Parameter(const std::string& value, bool clearHigh) const {
    std::string text = CompileIntegerExpression(value, m_ProcessorCode) + "\nstl " + Word() + "\n";
    if (clearHigh) text += "ldc 0\nstl LLN@LSTARTWERTO\n";
    return text + Send();
}

} // namespace transputer
