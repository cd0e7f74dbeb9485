// A test-only SHARC executor for the instruction words the DOUBLE library's
// code is made of, as the project's assembler encodes them. Any other word
// stops the run with a failure.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class SharcExecutor {
public:
    // The routine's code, six bytes per word, most significant first.
    SharcExecutor(const std::vector<uint8_t>& code, int processorCode);

    uint32_t r[16] = {};
    uint32_t i[16] = {};
    int32_t m[16] = {};
    // Data memory: 64K words from address 0.
    std::vector<uint32_t> dm = std::vector<uint32_t>(kMemoryWords, 0xDEADBEEFu);
    static constexpr uint32_t kMemoryWords = 0x10000;

    // Runs from word 0 (registers and memory as the caller left them) until the routine returns (RTS to the
    // caller, or a jump to the address in workspace word 1 plus 2). False with `error` set for an unknown
    // word, a stray branch or more than `limit` steps.
    bool Run(long limit = 100000);
    long steps = 0;
    std::string error;

    static constexpr uint32_t kReturn = 0x100000;

private:
    bool Compute(uint32_t field);
    bool Shift(uint32_t field, int amount, bool immediate);
    bool Condition(int code, bool& holds);
    uint32_t& Ureg(int code, bool& ok);
    void Flags(uint32_t result, bool carry, bool overflow);
    bool Fail(const std::string& why);

    std::vector<uint64_t> m_Words;
    int m_ProcessorCode;
    bool az = false, an = false, ac = false, av = false;
    std::vector<uint32_t> m_PcStack;
    uint32_t m_Scratch = 0;
};
