// Stand-ins for the built-in call and element code that is built beside
// the expression code; each real definition replaces its stand-in.
#include "expr/element_code.h"
#include "expr/emit_helpers.h"
#include "expr/token.h"

#include "compile_error.h"

[[gnu::weak]] std::string CAusdruck_tiger::EmitFunctionCall(int, int, int, std::string) {
    RaiseCompileError(1);
}

[[gnu::weak]] std::string CAusdruck_tiger::EmitStoreFromRegister(std::string reg) {
    if (m_Kind != kOperand) RaiseCompileError(1);
    if (m_Text == reg) {
        m_HasValueRegister = 1;
        m_ValueRegister = m_Text;
        if (m_HoldsRegister) LiveAllocator_tiger().ClaimRegister(m_Text);
        return {};
    }
    if (m_HoldsRegister) {
        m_HasValueRegister = 1;
        m_ValueRegister = m_Text;
        return m_Text + " = " + reg + ";;\n";
    }
    if (m_Text.size() < 6) RaiseCompileError(1);
    const char typeLetter = m_Text[1], kindLetter = m_Text[3], memory = m_Text[5];
    const std::string prefix = typeLetter == 'H' || typeLetter == 'F' || typeLetter == 'D' ? "L" : "";
    std::string base;
    if (kindLetter == 'N')
        base = FrameBaseRegister_tiger(memory);
    else if (kindLetter == 'S')
        base = StackPointerRegister_tiger(memory);
    else
        RaiseCompileError(1);
    LiveAllocator_tiger().SetRegisterValue(m_Text, reg, GetDataType());
    return prefix + "[" + base + " + " + m_Text + "] = " + reg + " ;;\n";
}

[[gnu::weak]] void CAusdruck_tiger::ReleaseRegisters() {
    if (m_HasValueRegister) {
        ReleaseRegisterText_tiger(m_ValueRegister);
        m_HasValueRegister = 0;
        m_ValueRegister.clear();
    }
    if (m_HoldsRegister) {
        if (!m_KeepRegister) ReleaseRegisterText_tiger(m_Text);
        m_Text.clear();
    }
    if (m_HasLoadRegister) {
        m_HasLoadRegister = 0;
        ReleaseRegisterText_tiger(m_LoadRegister);
        m_LoadRegister.clear();
    }
}

[[gnu::weak]] std::string CAusdruck_tiger::MoveToRegisterFile(int, int) {
    RaiseCompileError(1);
}

[[gnu::weak]] std::string EmitDataStructureStore_tiger(const std::string&, const std::string&, std::string&,
                                                       std::string&, int) {
    RaiseCompileError(1);
}

[[gnu::weak]] void EmitStringConcatenation_tiger(std::string&, TokenList_tiger&, const std::string&, int, int,
                                                 int) {
    RaiseCompileError(1);
}

[[gnu::weak]] std::string EmitConstTableDefinition_tiger(std::string, std::string&) {
    RaiseCompileError(1);
}

[[gnu::weak]] std::string EmitConstTableElementLoad_tiger(std::string&, int&) {
    RaiseCompileError(1);
}

[[gnu::weak]] std::string EmitDataElementAssignment_tiger(std::string, std::string) {
    RaiseCompileError(1);
}

[[gnu::weak]] std::string InvalidateArrayElements_tiger(std::string, int, int, std::string target,
                                                        std::string) {
    LiveAllocator_tiger().InvalidateArrayElements(target);
    return {};
}
