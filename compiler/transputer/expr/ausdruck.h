// One token of a transputer expression and the code it emits for INTEGER,
// SHORT and FLOAT expressions.
#pragma once

#include <memory>
#include <string>

namespace transputer {

// Data type codes: 2 SHORT, 3 INTEGER, 4 LONG, 5 FLOAT.
enum TokenKind { kOpen = 1, kClose = 2, kOperator = 3, kConstant = 4, kVariable = 5 };

class CAusdruck {
public:
    CAusdruck() = default; // creation by class name only; never classified
    // Classifies and normalises `text`; may raise *type (the type of the
    // whole expression).
    CAusdruck(std::string text, int* type, int processorCode);

    int GetKind() const { return m_Kind; }
    std::string GetText() const { return m_Text; }
    bool IsGlobalVariable() const;
    int GetDataType() const;
    int GetSymbolKind() const;
    void NegateConstant();

    // Load of an operand converted to `wantedType` (2, 3 or 5), or the
    // instructions of an operator.
    std::string EmitArithmetic(int wantedType) const;

    // LONG values travel through pairs of words (high, low). Loads this
    // operand into the words named high and low.
    std::string EmitLoadStore(const std::string& high, const std::string& low);
    // On an operator: left op right into the words high/low. On an operand:
    // sets high/low to the texts that load its words and returns the code
    // that must run first.
    std::string EmitLongArithmetic(std::string& high, std::string& low, CAusdruck* left, CAusdruck* right);
    // On an operator: the value in accHigh/accLow op right into high/low.
    std::string EmitLongOperation(const std::string& high, const std::string& low, const std::string& accHigh,
                                  const std::string& accLow, CAusdruck* right);

private:
    // An array, DATA or FIFO element.
    bool IsElement() const;
    // The load of an element's (low) word.
    std::string ElementWordLoad() const;
    // The current element of a FIFO.
    bool IsFifo() const;
    // A FIFO read moves the FIFO's read index on before its element is
    // loaded: the code that does (Areg kept when `keepA`), empty for any
    // other operand.
    std::string FifoReadAdvance(bool keepA) const;
    // Loads this operand into a new LONG temporary (its code appended to
    // `code`); the temporary's operand, owned by `copy`.
    CAusdruck* CopiedToLong(std::string& code, std::unique_ptr<CAusdruck>& copy);
    std::string EmitVariable(int wantedType) const;
    std::string EmitConstant(int wantedType) const;
    std::string EmitOperator(int wantedType) const;
    std::string EmitIntegerDivision() const;
    std::string EmitFloatDivision() const;
    void NormaliseLongConstant();
    void LongConstantWords(std::string& high, std::string& low);
    std::string LongWordLoad(const std::string& word) const;

    std::string m_Text;
    int m_Kind = 0;
    int m_ProcessorCode = 0;
};

// Digits of the 32-bit IEEE pattern of a decimal text rounded to single
// precision, lower case, no leading zeros ("0" for 0.0).
std::string FloatBitPatternHex(const std::string& text);

} // namespace transputer
