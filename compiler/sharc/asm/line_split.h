// Analysis of one SHARC assembly line: condition, compute part, transfer part
// and instruction-type number.
#pragma once

#include <string>
#include <string_view>

// Splits a line (upper case). The string outputs must be empty when called.
// Raises compile error 1 for a JUMP/CALL line of several pieces and for a
// shifter keyword without " BY ".
void SplitInstruction_adsp(std::string_view line, std::string& compute, std::string& condition,
                           std::string& transfer, int& type, int processorCode);

// 1 when the text begins with a universal register of the processor.
int IsUniversalRegister_adsp(std::string_view text, int processorCode);
// 1 for a shifter or bit operation whose operand after BY is a number.
int IsImmediateShift_adsp(std::string_view text);

// The analysed form of one assembly line.
class CADSPBtocken {
public:
    CADSPBtocken() = default;
    explicit CADSPBtocken(int processorCode) : m_ProcessorCode(processorCode) {}
    virtual ~CADSPBtocken() = default;

    // Every part from this line alone; the buffers of an object that is
    // parsed again are kept.
    void Parse(std::string_view line);
    void SetProcessorCode(int processorCode) { m_ProcessorCode = processorCode; }

    const std::string& GetComputePart() const { return m_ComputePart; }
    const std::string& GetCondition() const { return m_Condition; }
    const std::string& GetTransferPart() const { return m_TransferPart; }
    const std::string& GetPattern() const { return m_Pattern; }
    int GetInstructionType() const { return m_InstructionType; }

private:
    std::string m_ComputePart;
    std::string m_Condition;
    std::string m_TransferPart;
    std::string m_Pattern;
    int m_InstructionType = 0;
    int m_ProcessorCode = 0;
};
