// A small model of the Mibo's four-register stack ring for the tests: it
// runs generated assembly text (stack modes, wide constants, labels, jumps)
// over a word memory whose cells are the program's symbols.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class RingMachine_mibo {
public:
    // One instruction as the machine executes it.
    struct Step {
        std::string mnemonic;
        std::string operand; // symbol, "symbol + offset" or hexadecimal constant
        bool high = false;   // the operand is the high half of the next constant
        int mode = -1;       // -1: the mnemonic's default
    };

    // Parses "MNEMONIC operand (HIGH) (MODE) (ABS)"; labels are "name:".
    static bool ParseLine(const std::string& line, Step& step, std::string& label);

    // Runs the lines from the first; false with `error` set on a line the
    // machine does not know, a jump to a missing label or a runaway loop.
    // Every instruction line is one word; "CONST_TABELLE(T[i],A - B)" rows
    // fill table words with label distances before the run, and a JMP
    // without operand goes on at its own word plus the top of the stack.
    bool Run(const std::vector<std::string>& lines, std::string& error);
    // One step with the mnemonic's default mode unless it names one.
    bool Execute(const Step& step, std::string& error);

    // The address of a symbol (given out on first use).
    int32_t AddressOf(const std::string& symbol);
    int32_t Value(const std::string& operand);
    int32_t Load(const std::string& symbol) { return memory[AddressOf(symbol)]; }
    void Store(const std::string& symbol, int32_t value) { memory[AddressOf(symbol)] = value; }

    std::array<int32_t, 4> r{};
    std::map<int32_t, int32_t> memory;
    // The external memory and its index registers 1 and 2 ("STINDEXE1", "STIE1+E", "LDIE2+").
    std::map<int32_t, int32_t> external;
    std::array<int32_t, 3> externalIndex{};
    // Named constants (exported symbols) that operands may use.
    std::map<std::string, int32_t> constants;
    // The last word OUT sent to each port.
    std::map<int32_t, int32_t> outputs;
    // Register 200, the stack pointer of library frames ("ADDS", "STREG 200").
    int32_t stackPointer = 0;
    // The other registers by their number as written ("121", "12A").
    std::map<std::string, int32_t> registers;
    // Jump target of the last executed jump that was taken ("" when none).
    std::string jumpTaken;

private:
    std::map<std::string, int32_t> m_Symbols;
    bool m_HasHigh = false;
    uint32_t m_High = 0;
};
