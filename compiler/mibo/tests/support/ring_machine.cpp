/*
 * Executes generated assembly text on a ring of four values, so that tests can check results
 * instead of listings. Run first reads every line, numbering words and collecting labels, then
 * fills the jump tables, and only then steps through the program with Execute. Execute computes
 * from the ring as it was, moves the ring by the stack mode and last puts the result on top; it
 * leaves a taken jump in jumpTaken for Run to follow. Registers, memory and symbol addresses
 * persist between runs, so the program sees values stored beforehand.
 */
#include "mibo/tests/support/ring_machine.h"

#include "mibo/emit/mnemonics.h"
#include "mibo/expr/symbols.h"
#include "number_literals.h"
#include "port.h"

#include <unordered_map>

namespace {

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Each row says where the four new places take their values from: row 1, {0, 0, 1, 2}, turns 7, 8,
// 9, 10 into 7, 7, 8, 9. The old ring is copied first because the places overwrite one another.
// kModeDown2 shares the row of kModeUp2, since two steps either way round a ring of four end
// alike.
void MoveRing(std::array<int32_t, 4>& r, int mode) {
    static constexpr int kFrom[7][4] = {{0, 1, 2, 3}, {0, 0, 1, 2}, {0, 0, 1, 1}, {3, 0, 1, 2},
                                        {1, 0, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}};
    if (mode == kModeDown2) mode = kModeUp2;
    const std::array<int32_t, 4> old = r;
    for (int i = 0; i < 4; ++i)
        r[i] = old[kFrom[mode][i]];
}

// Only the low five bits of the count matter, so 33 shifts by 1 and -1 by 31. Of -8 shifted right
// by 1 the arithmetic form makes -4, the logical one 0x7FFFFFFC.
int32_t Shift(int32_t a, int32_t count, bool left, bool arithmetic) {
    const uint32_t n = static_cast<uint32_t>(count) & 31u;
    const uint32_t u = static_cast<uint32_t>(a);
    if (left) return static_cast<int32_t>(u << n);
    if (arithmetic) return a >> n;
    return static_cast<int32_t>(u >> n);
}

} // namespace

bool RingMachine_mibo::ParseLine(const std::string& lineIn, Step& step, std::string& label) {
    step = Step{};
    label.clear();
    std::string line = Trim(lineIn);
    if (line.empty()) return false;
    if (line.back() == ':') {
        label = line.substr(0, line.size() - 1);
        return true;
    }
    // Trailing option groups, with a blank before each or, where a frame
    // offset was folded into the operand, none ("ADDS 07(REV)"), as the
    // assembler reads them.
    while (!line.empty() && line.back() == ')') {
        const size_t open = line.rfind('(');
        // A bracket at the very start has no mnemonic before it, so it is not taken as an option.
        if (open == std::string::npos || open == 0) break;
        const std::string option = line.substr(open + 1, line.size() - open - 2);
        if (option == "HIGH")
            step.high = true;
        else if (option != "ABS") {
            // Trailing brackets with anything but HIGH and ABS must name a stack mode; a negative
            // code makes the whole line unreadable.
            step.mode = StackModeCode_mibo(option);
            if (step.mode < 0) return false;
        }
        line = Trim(line.substr(0, open));
    }
    const size_t blank = line.find(' ');
    step.mnemonic = line.substr(0, blank);
    if (blank != std::string::npos) step.operand = Trim(line.substr(blank + 1));
    return !step.mnemonic.empty();
}

int32_t RingMachine_mibo::AddressOf(const std::string& symbol) {
    auto it = m_Symbols.find(symbol);
    if (it != m_Symbols.end()) return it->second;
    // The first symbol gets 0x1000, the next 0x1100, which leaves 0x100 cells for the elements of
    // each. Symbols are not removed, so the count never gives an address twice.
    const int32_t address = 0x1000 + 0x100 * static_cast<int32_t>(m_Symbols.size());
    m_Symbols.emplace(symbol, address);
    return address;
}

int32_t RingMachine_mibo::Value(const std::string& operand) {
    // The split is at the first " + " and the right side is evaluated the same way, so "A + B + 2"
    // works. A name that is not in constants becomes a symbol with an address rather than an
    // error.
    const size_t plus = operand.find(" + ");
    if (plus != std::string::npos)
        return port::WrapAdd(Value(operand.substr(0, plus)), Value(operand.substr(plus + 3)));
    if (IsNumericConstant(operand)) return ParseSignedConstant(operand, 3);
    if (auto it = constants.find(operand); it != constants.end()) return it->second;
    return AddressOf(operand);
}

bool RingMachine_mibo::Execute(const Step& step, std::string& error) {
    const MnemonicProperties_mibo* p = FindMnemonic_mibo(step.mnemonic);
    if (!p) {
        error = "unknown mnemonic " + step.mnemonic;
        return false;
    }
    // A HIGH operand is half of a later value and not an operand of this step, so the step also
    // takes the default mode for no operand.
    const bool immediate = !step.operand.empty() && !step.high;
    int mode = step.mode;
    if (mode < 0) mode = immediate ? p->defaultModeWithOperand : p->defaultMode;
    if (mode < 0) {
        error = "no mode for " + step.mnemonic;
        return false;
    }
    int32_t operandValue = 0;
    const std::string& m = step.mnemonic;
    if (immediate) {
        operandValue = Value(step.operand);
        // Joins a pending high half with the low 16 bits of this operand: HIGH 1 followed by 2
        // gives 0x00010002. The first immediate after it uses the half up, whatever its mnemonic.
        if (m_HasHigh) {
            operandValue =
                static_cast<int32_t>((m_High << 16) | (static_cast<uint32_t>(operandValue) & 0xFFFFu));
            m_HasHigh = false;
        }
    }
    if (step.high) {
        m_High = static_cast<uint32_t>(Value(step.operand)) & 0xFFFFu;
        m_HasHigh = true;
    }

    const int32_t r0 = r[0];
    const int32_t r1 = r[1];
    const int32_t right = immediate ? operandValue : r1;
    bool hasResult = p->producesValue;
    int32_t result = 0;
    // Cleared at every step, or Run would follow an old jump again.
    jumpTaken.clear();
    static const std::unordered_map<std::string, int> kBinary = {
        {"ADD", 1}, {"SUB", 2}, {"PROD", 3},  {"DIV", 4},  {"AND", 5},  {"OR", 6},  {"XOR", 7},
        {"SHL", 8}, {"SHR", 9}, {"ASHR", 10}, {"MIN", 11}, {"MAX", 12}, {"ADC", 1},
    };
    if (auto it = kBinary.find(m); it != kBinary.end()) {
        switch (it->second) {
        case 1:
            result = port::WrapAdd(r0, right);
            break;
        case 2:
            result = port::WrapSub(r0, right);
            break;
        case 3:
            result = port::WrapMul(r0, right);
            break;
        case 4:
            result = right == 0 ? 0 : port::WrapDiv(r0, right);
            break;
        case 5:
            result = r0 & right;
            break;
        case 6:
            result = r0 | right;
            break;
        case 7:
            result = r0 ^ right;
            break;
        case 8:
            result = Shift(r0, right, true, false);
            break;
        case 9:
            result = Shift(r0, right, false, false);
            break;
        case 10:
            result = Shift(r0, right, false, true);
            break;
        case 11:
            result = r0 < right ? r0 : right;
            break;
        case 12:
            result = r0 > right ? r0 : right;
            break;
        }
    } else if (m == "NOT") {
        result = ~r0;
    } else if (m == "NEG") {
        result = port::WrapNeg(r0);
    } else if (m == "ABS") {
        result = r0 < 0 ? port::WrapNeg(r0) : r0;
    } else if (m == "LDC") {
        result = operandValue;
    } else if (m == "LDI") {
        // Reading a cell that nobody wrote creates it with 0.
        result = memory[immediate ? operandValue : r0];
    } else if (m == "STI" || m == "OUT") {
        // Without an operand the top is the address and the second place the value; with one the
        // top is the value.
        std::map<int32_t, int32_t>& cells = m == "STI" ? memory : outputs;
        if (immediate)
            cells[operandValue] = r0;
        else
            cells[r0] = r1;
    } else if (m == "JMP") {
        jumpTaken = step.operand;
    } else if (m == "JE" || m == "JNE" || m == "JG" || m == "JGE" || m == "JL" || m == "JLE") {
        const bool taken = m == "JE"    ? r0 == r1
                           : m == "JNE" ? r0 != r1
                           : m == "JG"  ? r0 > r1
                           : m == "JGE" ? r0 >= r1
                           : m == "JL"  ? r0 < r1
                                        : r0 <= r1;
        if (taken) jumpTaken = step.operand;
    } else if (m == "STINDEXE1" || m == "STINDEXE2") {
        externalIndex[m.back() == '1' ? 1 : 2] = immediate ? operandValue : r0;
    } else if (m == "STIE1+E" || m == "STIE1+") {
        external[externalIndex[1]++] = r0;
    } else if (m == "LDIE2+") {
        result = external[externalIndex[2]++];
    } else if (m == "ADDS") {
        result = port::WrapAdd(stackPointer, operandValue);
    } else if (m == "STREG") {
        if (step.operand == "200")
            stackPointer = r0;
        else
            registers[step.operand] = r0;
    } else if (m == "LDREG") {
        result = step.operand == "200" ? stackPointer : registers[step.operand];
    } else if (m == "NOP" || m == "CALL" || m == "RET" || m == "WAIT") {
        // A wait takes its count (the top, or the immediate) and no time here.
    } else {
        error = "the machine does not run " + m;
        return false;
    }
    // The ring moves before the result is stored, so the result replaces whatever the mode left on
    // top. The operands were read earlier and are not disturbed.
    MoveRing(r, mode);
    if (hasResult) r[0] = result;
    return true;
}

bool RingMachine_mibo::Run(const std::vector<std::string>& lines, std::string& error) {
    std::vector<Step> steps(lines.size());
    std::map<std::string, size_t> labels;
    std::vector<bool> isLabel(lines.size(), false);
    std::vector<int32_t> word(lines.size() + 1, 0); // word address of each line
    std::map<int32_t, size_t> lineOfWord;
    std::vector<std::string> tableRows;
    int32_t words = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        word[i] = words;
        std::string label;
        const std::string text = Trim(lines[i]);
        if (text.rfind("CONST_TABELLE(", 0) == 0) {
            // Kept until after the loop, as a row may name labels that come further down.
            tableRows.push_back(text);
            isLabel[i] = true;
            continue;
        }
        if (!ParseLine(lines[i], steps[i], label)) {
            // A declaration line of a temporary (an encoded name alone).
            if (!lines[i].empty() && lines[i][0] == '@') {
                isLabel[i] = true;
                continue;
            }
            error = "cannot read \"" + lines[i] + "\"";
            return false;
        }
        if (!label.empty()) {
            labels[label] = i;
            isLabel[i] = true;
        } else if (steps[i].mnemonic[0] == '@' && steps[i].operand.empty()) {
            isLabel[i] = true;
        } else {
            // Only instructions take a word number; a label, declaration or table row shares that
            // of the next instruction.
            lineOfWord.emplace(words++, i);
        }
    }
    word[lines.size()] = words;
    for (const std::string& row : tableRows) {
        // CONST_TABELLE(T[i],A - B)
        const size_t open = row.find('['), close = row.find("],"), minus = row.find(" - ");
        if (open == std::string::npos || close == std::string::npos || minus == std::string::npos) {
            error = "cannot read \"" + row + "\"";
            return false;
        }
        const std::string a = row.substr(close + 2, minus - close - 2);
        const std::string b = row.substr(minus + 3, row.size() - minus - 4);
        if (!labels.count(a) || !labels.count(b)) {
            error = "no label in " + row;
            return false;
        }
        const int32_t index = std::stoi(row.substr(open + 1, close - open - 1));
        // With A at word 9 and B at word 3 the cell gets 6. The 14 is the length of
        // "CONST_TABELLE(".
        memory[AddressOf(row.substr(14, open - 14)) + index] = word[labels[a]] - word[labels[b]];
    }
    size_t pc = 0;
    std::vector<size_t> returns;
    for (int executed = 0; pc < lines.size(); ++executed) {
        // Skipped label lines count too, since each of them is a pass of this loop.
        if (executed > 1000000) {
            error = "runaway";
            return false;
        }
        if (isLabel[pc]) {
            ++pc;
            continue;
        }
        // Saved before Execute, which moves the ring and may change the top.
        const int32_t top = r[0];
        if (!Execute(steps[pc], error)) return false;
        if (steps[pc].mnemonic == "JMP" && steps[pc].operand.empty()) {
            const int32_t target = word[pc] + top;
            auto it = lineOfWord.find(target);
            if (it == lineOfWord.end()) {
                // The word just behind the last instruction is a valid target and ends the run.
                if (target != words) {
                    error = "jump to word " + std::to_string(target);
                    return false;
                }
                pc = lines.size();
            } else {
                pc = it->second;
            }
        } else if (steps[pc].mnemonic == "CALL" && labels.count(steps[pc].operand)) {
            // A CALL to a name without a label here goes on with the next line, as does a RET with
            // no open call.
            returns.push_back(pc + 1);
            pc = labels[steps[pc].operand];
        } else if (steps[pc].mnemonic == "RET" && !returns.empty()) {
            pc = returns.back();
            returns.pop_back();
        } else if (!jumpTaken.empty()) {
            auto it = labels.find(jumpTaken);
            if (it == labels.end()) {
                error = "no label " + jumpTaken;
                return false;
            }
            pc = it->second;
        } else {
            ++pc;
        }
    }
    return true;
}
