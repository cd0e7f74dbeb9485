/*
 * Interprets 48-bit instruction words on plain arrays that hold registers and data memory. The
 * constructor decodes each word once into m_Program, resolves register codes to pointers and notes
 * which registers are written. Run then steps through the program: Holds tests a word's condition,
 * and Compute and Shift do the arithmetic, with the ALU setting the flags that later conditions
 * read. Failures pass through Fail, which stores the reason and ends the run. Registers, flags and
 * memory survive between runs, so a caller must set its inputs before each one.
 */
#include "executor.h"

#include <cstdio>

namespace {

// Both bounds are inclusive: Bits(w, 47, 40) is the top byte of a 48-bit word. The field must be
// narrower than 64 bits, or the mask's shift is undefined.
uint64_t Bits(uint64_t w, int hi, int lo) {
    return (w >> lo) & ((uint64_t{1} << (hi - lo + 1)) - 1);
}

// Flipping the sign bit and subtracting it again extends the value: for 24 bits, 0xFFFFFE becomes
// 0x7FFFFE, and minus 0x800000 that is -2. The value must have no bits above the field.
int32_t SignExtend(uint64_t value, int bits) {
    const uint64_t sign = uint64_t{1} << (bits - 1);
    return static_cast<int32_t>(static_cast<int64_t>(value ^ sign) - static_cast<int64_t>(sign));
}

std::string Hex(uint64_t w) {
    char text[32];
    std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(w));
    return text;
}

uint32_t LogicalShift(uint32_t v, int n) {
    // C++ leaves shifts by 32 or more undefined for this type, so they are answered here. A
    // negative n shifts right.
    if (n >= 32 || n <= -32) return 0;
    return n >= 0 ? v << n : v >> -n;
}

} // namespace

uint32_t* SharcExecutor::Ureg(int code) {
    if (code < 16) return &r[code];
    if (code < 32) return &i[code - 16];
    if (code < 48) return &m[code - 32];
    return nullptr;
}

SharcExecutor::SharcExecutor(const std::vector<uint8_t>& code, int processorCode) {
    // One to five bytes left over at the end are ignored.
    for (size_t k = 0; k + 6 <= code.size(); k += 6) {
        uint64_t w = 0;
        for (size_t b = 0; b < 6; ++b)
            w = (w << 8) | code[k + b];
        Decoded d;
        const int b0 = static_cast<int>(Bits(w, 47, 40));
        // The usual place of the condition. Formats that keep other data in these bits replace it
        // below.
        d.cond = static_cast<uint8_t>(Bits(w, 37, 33));
        d.why = "word " + Hex(w) + " at " + std::to_string(k / 6);
        auto compute = [&](uint64_t field) {
            d.unit = static_cast<uint8_t>(Bits(field, 21, 20));
            d.opcode = static_cast<uint8_t>(Bits(field, 19, 12));
            d.rn = static_cast<uint8_t>(Bits(field, 11, 8));
            d.rx = static_cast<uint8_t>(Bits(field, 7, 4));
            d.ry = static_cast<uint8_t>(Bits(field, 3, 0));
        };
        if (w == 0) {
            d.kind = Kind::Nop;
        } else if (b0 == 0x01) {
            d.kind = Kind::Compute;
            compute(Bits(w, 22, 0));
        } else if (b0 == 0x02) {
            d.kind = Kind::ShiftImmediate;
            d.unit = 2;
            // The immediate form holds the opcode divided by 4; scaling it gives the codes Shift
            // switches on, for example 0x08 becomes 0x20.
            d.opcode = static_cast<uint8_t>(Bits(w, 23, 16) * 4);
            d.value = static_cast<int8_t>(Bits(w, 15, 8));
            d.rn = static_cast<uint8_t>(Bits(w, 7, 4));
            d.rx = static_cast<uint8_t>(Bits(w, 3, 0));
        } else if (b0 == 0x0F) {
            d.kind = Kind::LoadImmediate;
            // The register code covers the usual condition bits in this format, so the condition
            // is set to 31, which always holds.
            d.cond = 31;
            d.reg = Ureg(static_cast<int>(Bits(w, 39, 32)));
            d.value = static_cast<int32_t>(Bits(w, 31, 0));
        } else if (b0 >= 0xA0 && b0 <= 0xAF) {
            d.kind = Kind::Memory;
            d.cond = 31;
            // The lowest bit of the first byte marks a write and the next three choose I0 to I7:
            // 0xAD is a write through I6.
            d.flag = (b0 & 1) != 0;
            d.source = &i[(b0 >> 1) & 7];
            d.reg = Ureg(static_cast<int>(Bits(w, 39, 32)));
            d.value = static_cast<int32_t>(Bits(w, 31, 0));
        } else if ((b0 >> 4) == 0x7 && Bits(w, 22, 0) == 0) {
            int source;
            if (processorCode == 21160) {
                // Here the source code is split, five high bits in 42 to 38 and two low bits in 32
                // to 31, and the condition stays in its usual place. In the other layout the
                // source is one field and the condition moves.
                source = static_cast<int>(Bits(w, 42, 38) << 2 | Bits(w, 32, 31));
            } else {
                source = static_cast<int>(Bits(w, 43, 36));
                d.cond = static_cast<uint8_t>(Bits(w, 35, 31));
            }
            d.kind = Kind::Move;
            d.source = Ureg(source);
            d.reg = Ureg(static_cast<int>(Bits(w, 30, 23)));
        } else if ((b0 == 0x06 || b0 == 0x07) && !Bits(w, 26, 26)) {
            d.kind = Kind::Branch;
            d.flag = Bits(w, 39, 39) != 0;
            // Form 0x07 counts from the word's own index, so offset -2 in word 10 leads to word 8;
            // form 0x06 holds the target index itself.
            d.value = b0 == 0x07 ? static_cast<int32_t>(k / 6) + SignExtend(Bits(w, 23, 0), 24)
                                 : static_cast<int32_t>(Bits(w, 23, 0));
        } else if (b0 == 0x0A && !Bits(w, 26, 26)) {
            d.kind = Kind::Return;
        } else if (b0 == 0x08 && !Bits(w, 26, 26) && !Bits(w, 39, 39)) {
            d.kind = Kind::Indirect;
            // The three-bit fields reach only the upper halves, I8 to I15 and M8 to M15.
            d.rx = static_cast<uint8_t>(8 + Bits(w, 32, 30));
            d.ry = static_cast<uint8_t>(8 + Bits(w, 29, 27));
        }
        if ((d.kind == Kind::LoadImmediate || d.kind == Kind::Memory || d.kind == Kind::Move) &&
            (!d.reg || (d.kind == Kind::Move && !d.source)))
            d.kind = Kind::Bad;
        // A compare only sets flags, so its rn field is not a written register.
        const bool compare = d.kind == Kind::Compute && d.unit == 0 && d.opcode == 0x0A;
        if ((d.kind == Kind::Compute && !compare) || d.kind == Kind::ShiftImmediate)
            NoteWritten(&r[d.rn]);
        else if (d.kind == Kind::LoadImmediate || d.kind == Kind::Move || (d.kind == Kind::Memory && !d.flag))
            NoteWritten(d.reg);
        m_Program.push_back(std::move(d));
    }
}

// Finds the name from the array the pointer lies in and keeps each name once, in order of first
// appearance.
void SharcExecutor::NoteWritten(const uint32_t* reg) {
    std::string name;
    if (reg >= r && reg < r + 16)
        name = "R" + std::to_string(reg - r);
    else if (reg >= i && reg < i + 16)
        name = "I" + std::to_string(reg - i);
    else if (reg >= m && reg < m + 16)
        name = "M" + std::to_string(reg - m);
    for (const std::string& known : m_Written)
        if (known == name) return;
    if (!name.empty()) m_Written.push_back(name);
}

bool SharcExecutor::Fail(const std::string& why) {
    error = why;
    return false;
}

void SharcExecutor::Flags(uint32_t result, bool carry) {
    az = result == 0;
    an = (result >> 31) != 0;
    ac = carry;
}

// The return value tells whether the code is known; the answer itself goes to holds. Codes 16 to
// 19 are the opposites of 0 to 3.
bool SharcExecutor::Holds(int code, bool& holds) {
    switch (code) {
    case 0:
        holds = az;
        return true;
    case 1:
        holds = an;
        return true;
    case 2:
        holds = an || az;
        return true;
    case 3:
        holds = ac;
        return true;
    case 16:
        holds = !az;
        return true;
    case 17:
        holds = !an;
        return true;
    case 18:
        holds = !an && !az;
        return true;
    case 19:
        holds = !ac;
        return true;
    case 31:
        holds = true;
        return true;
    default:
        return Fail("condition " + std::to_string(code));
    }
}

bool SharcExecutor::Shift(const Decoded& d, int amount) {
    const uint32_t x = r[d.rx];
    switch (d.opcode) {
    case 0x00:
        r[d.rn] = LogicalShift(x, amount);
        return true;
    case 0x20:
        // Merges into the old value, so the bits already in rn stay set.
        r[d.rn] |= LogicalShift(x, amount);
        return true;
    case 0x04: {
        const int32_t v = static_cast<int32_t>(x);
        // Right shifts keep the sign, and from 32 places on only the sign is left: -1 for negative
        // values, 0 for others.
        r[d.rn] = amount >= 0 ? LogicalShift(x, amount)
                              : static_cast<uint32_t>(amount <= -32 ? (v < 0 ? -1 : 0) : v >> -amount);
        return true;
    }
    case 0x88: {
        // Counts leading zeros: 0x00010000 gives 15 and 0 gives 32. The amount plays no part.
        int n = 0;
        while (n < 32 && !(x & (0x80000000u >> n)))
            ++n;
        r[d.rn] = static_cast<uint32_t>(n);
        return true;
    }
    default:
        return Fail("shifter opcode " + std::to_string(d.opcode));
    }
}

bool SharcExecutor::Compute(const Decoded& d) {
    const uint32_t x = r[d.rx], y = r[d.ry];
    // The low byte of ry is a signed amount: 0xF8 is -8 and shifts right by 8.
    if (d.unit == 2) return Shift(d, static_cast<int8_t>(y & 0xFF));
    if (d.unit == 1) {
        if (d.opcode != 0x40) return Fail("multiplier opcode " + std::to_string(d.opcode));
        r[d.rn] = static_cast<uint32_t>(static_cast<uint64_t>(x) * y);
        return true;
    }
    if (d.unit != 0) return Fail("compute unit");
    // Taken before add replaces ac, so a chain of words can pass its carry along.
    const uint64_t cin = ac ? 1 : 0;
    auto add = [&](uint64_t a, uint64_t b, uint64_t c) {
        const uint64_t sum = a + b + c;
        Flags(static_cast<uint32_t>(sum), (sum >> 32) != 0);
        r[d.rn] = static_cast<uint32_t>(sum);
    };
    auto logic = [&](uint32_t result) {
        Flags(result, false);
        r[d.rn] = result;
    };
    switch (d.opcode) {
    case 0x01:
        add(x, y, 0);
        return true;
    case 0x02:
        // Subtracts by adding the complement plus 1, so a set carry means no borrow: 5 - 3 sets
        // it, 3 - 5 does not. Opcode 0x06 continues such a subtraction into the next word.
        add(x, static_cast<uint32_t>(~y), 1);
        return true;
    case 0x05:
        add(x, y, cin);
        return true;
    case 0x06:
        add(x, static_cast<uint32_t>(~y), cin);
        return true;
    case 0x0A:
        az = x == y;
        an = static_cast<int32_t>(x) < static_cast<int32_t>(y);
        ac = false;
        return true;
    case 0x21:
        logic(x);
        return true;
    case 0x22:
        add(0, static_cast<uint32_t>(~x), 1);
        return true;
    case 0x29:
        add(x, 1, 0);
        return true;
    case 0x2A:
        // Adding all ones subtracts 1, which sets the carry for every x except 0.
        add(x, 0xFFFFFFFFu, 0);
        return true;
    case 0x25:
        add(x, 0, cin);
        return true;
    case 0x40:
        logic(x & y);
        return true;
    case 0x41:
        logic(x | y);
        return true;
    case 0x42:
        logic(x ^ y);
        return true;
    case 0x43:
        logic(~x);
        return true;
    default:
        return Fail("ALU opcode " + std::to_string(d.opcode));
    }
}

bool SharcExecutor::Run(long limit) {
    uint32_t pc = 0;
    // Seeds the stack with kReturn, so the routine's outermost RTS leads there and ends the run.
    // It also drops entries from an earlier run.
    m_PcStack.assign(1, kReturn);
    for (steps = 0; steps < limit; ++steps) {
        // Must come before the bounds check, since kReturn would otherwise count as a stray
        // branch. The return is noticed on the pass after the jump, so the routine must take fewer
        // than limit steps.
        if (pc == kReturn) return true;
        if (pc >= m_Program.size()) return Fail("stray branch to " + std::to_string(pc));
        const Decoded& d = m_Program[pc];
        bool holds = true;
        // A Bad word skips the condition test so that the error shows the word itself.
        if (d.kind != Kind::Bad && !Holds(d.cond, holds)) return false;
        uint32_t next = pc + 1;
        switch (d.kind) {
        case Kind::Nop:
            break;
        case Kind::Compute:
            if (holds && !Compute(d)) return false;
            break;
        case Kind::ShiftImmediate:
            if (holds && !Shift(d, d.value)) return false;
            break;
        case Kind::LoadImmediate:
            *d.reg = static_cast<uint32_t>(d.value);
            break;
        case Kind::Memory: {
            // The sum wraps at 32 bits, so negative offsets work: 0x2000 with -1 gives 0x1FFF. A
            // sum below 0 wraps to a huge address and is refused.
            const uint32_t address = *d.source + static_cast<uint32_t>(d.value);
            if (address >= kMemoryWords) return Fail("memory address " + std::to_string(address));
            if (d.flag)
                dm[address] = *d.reg;
            else
                *d.reg = dm[address];
            break;
        }
        case Kind::Move:
            if (holds) *d.reg = *d.source;
            break;
        case Kind::Branch:
            if (holds) {
                // A call saves the index of the word after it, which Return takes back.
                if (d.flag) m_PcStack.push_back(next);
                next = static_cast<uint32_t>(d.value);
            }
            break;
        case Kind::Return:
            if (holds) {
                if (m_PcStack.empty()) return Fail("RTS with an empty stack");
                next = m_PcStack.back();
                m_PcStack.pop_back();
            }
            break;
        case Kind::Indirect:
            // Leaves m_PcStack alone; a routine may end this way by jumping to kReturn.
            if (holds) next = i[d.rx] + m[d.ry];
            break;
        case Kind::Bad:
            return Fail("unknown " + d.why);
        }
        pc = next;
    }
    return Fail("no return after " + std::to_string(limit) + " steps");
}
