#include "emitter.h"

#include "compile_error.h"

void PlainInstructionWriter_mibo::AddInstruction(const std::string& mnemonic, const std::string& operand,
                                                 int isLabel, int isHigh, const std::string& modeText,
                                                 int keepNop, int, int absolute) {
    if (!m_Output) RaiseCompileError(1);
    if (isLabel) {
        if (!mnemonic.empty() || operand.empty()) RaiseCompileError(1);
        m_Output->push_back(operand + ":\n");
        return;
    }
    std::string line = mnemonic;
    if (!operand.empty()) {
        line += ' ';
        line += operand;
        if (isHigh) line += " (HIGH)";
    }
    const std::string mode = keepNop ? std::string("NOP") : modeText;
    if (!mode.empty()) line += " (" + mode + ")";
    if (absolute) line += " (ABS)";
    line += '\n';
    m_Output->push_back(std::move(line));
}

void PlainInstructionWriter_mibo::AddInlineAsmLine(const std::string& line) {
    if (!m_Output) RaiseCompileError(1);
    m_Output->push_back(line + "\n");
}

void PlainInstructionWriter_mibo::AppendTextLine(const std::string& text) {
    if (!m_Output) RaiseCompileError(1);
    m_Output->push_back(text + "\n");
}

int PlainInstructionWriter_mibo::SelectOutputBuffer(int index) {
    if (!m_SavedMain) m_SavedMain = m_Output;
    const int last = static_cast<int>(m_SideBuffers.size()) - 1;
    if (index > last) {
        m_SideBuffers.emplace_back();
        m_Current = last + 1;
    } else if (index < 0) {
        m_Output = m_SavedMain;
        m_SavedMain = nullptr;
        m_Current = -1;
        return m_Current;
    } else {
        m_Current = index;
    }
    // Buffers are only ever appended, but their addresses move with the table.
    m_Output = &m_SideBuffers[static_cast<size_t>(m_Current)];
    return m_Current;
}

std::vector<std::string> PlainInstructionWriter_mibo::TakeSideBufferLines() {
    std::vector<std::string> lines;
    for (auto& buffer : m_SideBuffers)
        for (auto& line : buffer)
            lines.push_back(std::move(line));
    m_SideBuffers.clear();
    if (m_Current >= 0) {
        m_Output = m_SavedMain;
        m_SavedMain = nullptr;
        m_Current = -1;
    }
    return lines;
}
