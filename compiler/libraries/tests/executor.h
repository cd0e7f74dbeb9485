// A test-only SHARC executor for the instruction words the DOUBLE library's
// code is made of, as the project's assembler encodes them. Words are decoded
// once; any word outside the subset stops a run that reaches it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SharcExecutor {
public:
    // The routine's code, six bytes per word, most significant first.
    SharcExecutor(const std::vector<uint8_t>& code, int processorCode);

    uint32_t r[16] = {};
    uint32_t i[16] = {};
    uint32_t m[16] = {};
    // Data memory: 64K words from address 0.
    static constexpr uint32_t kMemoryWords = 0x10000;
    std::vector<uint32_t> dm = std::vector<uint32_t>(kMemoryWords, 0xDEADBEEFu);

    // Runs from word 0 with the registers and memory as they are until the
    // routine returns (RTS to the caller, or a jump to the address in
    // workspace word 1 plus 2). False with `error` set for a word outside the
    // subset, a stray branch or more than `limit` steps.
    bool Run(long limit = 100000);
    long steps = 0;
    std::string error;

    static constexpr uint32_t kReturn = 0x100000;
    // Names of the registers some word of the code writes ("R3", "I5", ...).
    const std::vector<std::string>& WrittenRegisters() const { return m_Written; }

    enum class Kind : uint8_t {
        Nop,
        Compute,
        ShiftImmediate,
        LoadImmediate,
        Memory,
        Move,
        Branch,
        Return,
        Indirect,
        Bad
    };
    struct Decoded {
        Kind kind = Kind::Bad;
        uint8_t cond = 31;
        uint8_t unit = 0, opcode = 0, rn = 0, rx = 0, ry = 0;
        bool flag = false; // memory write, branch is a call
        int32_t value = 0; // immediate, offset, target, shift amount
        uint32_t* reg = nullptr;
        const uint32_t* source = nullptr;
        std::string why;
    };

private:
    bool Compute(const Decoded& d);
    bool Shift(const Decoded& d, int amount);
    bool Holds(int code, bool& holds);
    uint32_t* Ureg(int code);
    void Flags(uint32_t result, bool carry);
    bool Fail(const std::string& why);

    void NoteWritten(const uint32_t* reg);
    std::vector<Decoded> m_Program;
    std::vector<std::string> m_Written;
    bool az = false, an = false, ac = false;
    std::vector<uint32_t> m_PcStack;
};
