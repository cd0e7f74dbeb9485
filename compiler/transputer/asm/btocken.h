// The transputer assembler: one prototype token per mnemonic turns an
// assembly line into machine code (prefix chains, operand sequences, jumps
// and run-time calls).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace transputer {

using Bytes = std::vector<uint8_t>;

class CBtocken {
public:
    CBtocken(const char* mnemonic, std::initializer_list<uint8_t> opcode, int hasOperand)
        : m_Opcode(opcode), m_Mnemonic(mnemonic), m_HasOperand(hasOperand) {}
    virtual ~CBtocken() = default;

    // Appends the line's bytes to the empty `out`; `position` is the body
    // offset they will stand at. On a compile error `out` is emptied.
    virtual int AssembleLine(const std::string& line, Bytes& out, int position);

    int ParseOperand(const std::string& line);
    int EncodeNumericOperand(Bytes& out);
    int EncodeVariableOperand(Bytes& out);
    int EncodeLocalScalarOperand(Bytes& out);
    int EncodeGlobalScalarOperand(Bytes& out);
    int EncodeLocalArrayOperand(Bytes& out);
    int EncodeLocalOtherOperand(Bytes& out);
    int EncodeGlobalArrayOperand(Bytes& out);
    int EncodeGlobalOtherOperand(Bytes& out);

    uint8_t FunctionByte() const { return m_Opcode.empty() ? 0 : m_Opcode[0]; }

    Bytes m_Opcode;
    std::string m_Mnemonic;
    int m_HasOperand = 0;
    int m_ProcessorCode = 0;
    int m_OperandIsSymbol = 0;
    std::string m_Operand;
};

// Mnemonics whose classes assemble more than a fixed function.
class Cj : public CBtocken {
public:
    Cj();
    explicit Cj(int processorCode);
    int AssembleLine(const std::string& line, Bytes& out, int position) override;

protected:
    Cj(const char* mnemonic, uint8_t function) : CBtocken(mnemonic, {function}, 1) {}
};
class Ccj : public Cj {
public:
    Ccj();
    explicit Ccj(int processorCode);
};
class Ccall : public CBtocken {
public:
    Ccall();
    explicit Ccall(int processorCode);
    int AssembleLine(const std::string& line, Bytes& out, int position) override;
};

// Fills g_StatementMap with the 87 mnemonic prototypes.
void RegisterMnemonics(int processorCode);
// A new token of the mnemonic (default constructor), nullptr when unknown.
std::unique_ptr<CBtocken> MakeMnemonicToken(const std::string& mnemonic);
// The mnemonics in registration order.
const std::vector<std::string>& MnemonicNames();

// Shortest pfix/nfix chain of `value` ending in `function`, appended.
void EncodeTransputerInstruction(Bytes& out, int32_t value, uint8_t function);
// The chain of exactly `length` bytes (1..8, 2..8 for negative values);
// compile error 1 outside that range.
Bytes PrefixChain(int32_t value, uint8_t function, int length);
// Length of the shortest chain of `value`.
int ShortestChainLength(int32_t value);
// The shortest chain inserted at `position`; compile error 3 above 0xFFFFFFF.
int WriteTransputerInstructionAt(Bytes& code, int position, int32_t value, uint8_t function);
// A chain of `length` bytes inserted at `position`: a jump resolved to that length.
void PatchTransputerPrefixChain(Bytes& code, int position, int32_t value, uint8_t function, int length);
// Length of a backward jump ending `distance` bytes (<= 0) from its start:
// 2..5; compile error 7 when even five bytes cannot reach.
int BackwardJumpLength(int32_t distance);

// Inserts the recorded jumps into `body` and moves labels, calls and the
// FINISH entry behind each insertion (error 44 for a missing label).
void ResolveJumps(Bytes& body);

} // namespace transputer
