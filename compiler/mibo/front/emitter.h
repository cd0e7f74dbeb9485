// Where the front end and the statement generators put their instructions:
// the build's instruction list. Until the optimising list is in place,
// PlainInstructionWriter_mibo writes every instruction as it comes.
#pragma once

#include <string>
#include <vector>

class InstructionSink_mibo {
public:
    virtual ~InstructionSink_mibo() = default;
    virtual void AddInstruction(const std::string& mnemonic, const std::string& operand, int isLabel,
                                int isHigh, const std::string& modeText, int keepNop, int labelNoSpacing,
                                int absolute) = 0;
    virtual void AddInlineAsmLine(const std::string& line) = 0;
    virtual void FlushInstructions() = 0;
    // Where written lines go (the driver's code array).
    virtual void SetOutput(std::vector<std::string>* output) = 0;
    // A line that goes out as it is, in front of pending instructions.
    virtual void AppendTextLine(const std::string& text) = 0;
    // Flushes and selects a side buffer (g_LastSideBuffer + 1 opens a new
    // one, -1 the main output); returns the selected index.
    virtual int SelectOutputBuffer(int index) = 0;
    // The side buffers' lines in buffer order, and no side buffer left.
    virtual std::vector<std::string> TakeSideBufferLines() = 0;
};

// Writes each instruction at once in the list's text form ("LDC 05",
// "STI X (NOP)", "JMP L (ABS)", "L:"), one "\n"-ended element per line.
class PlainInstructionWriter_mibo : public InstructionSink_mibo {
public:
    void AddInstruction(const std::string& mnemonic, const std::string& operand, int isLabel, int isHigh,
                        const std::string& modeText, int keepNop, int labelNoSpacing, int absolute) override;
    void AddInlineAsmLine(const std::string& line) override;
    void FlushInstructions() override {}
    void SetOutput(std::vector<std::string>* output) override { m_Output = output; }
    void AppendTextLine(const std::string& text) override;
    int SelectOutputBuffer(int index) override;
    std::vector<std::string> TakeSideBufferLines() override;

private:
    std::vector<std::string>* m_Output = nullptr;
    std::vector<std::string>* m_SavedMain = nullptr;
    std::vector<std::vector<std::string>> m_SideBuffers;
    int m_Current = -1;
};
