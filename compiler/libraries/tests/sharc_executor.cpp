/*
 * Steps through SHARC code one 48-bit word at a time, changing the registers and data memory that
 * the caller has filled in beforehand. The constructor packs the bytes into words, and Run picks
 * each word's form from its top byte, then hands arithmetic to Compute or Shift, predicates to
 * Condition and register codes to Ureg. ALU operations set the flags that Condition and the carry
 * operations read later, and Run does not clear them at its start. Whatever is not modelled ends
 * in Fail, whose false result travels up through Run while the reason stays in error.
 */
#include "sharc_executor.h"

#include <cstdio>

namespace {

// Both ends are inclusive: Bits(0x0F1234, 15, 8) is 0x12. The field must be narrower than 64 bits,
// as the mask shift would otherwise be undefined.
uint64_t Bits(uint64_t w, int hi, int lo) {
    return (w >> lo) & ((uint64_t{1} << (hi - lo + 1)) - 1);
}

// Flipping the sign bit and subtracting it again maps the upper half to negative numbers. For 24
// bits, 0xFFFFFE becomes 0x7FFFFE, and minus 0x800000 gives -2.
int32_t SignExtend(uint64_t value, int bits) {
    const uint64_t sign = uint64_t{1} << (bits - 1);
    return static_cast<int32_t>(static_cast<int64_t>((value ^ sign)) - static_cast<int64_t>(sign));
}

std::string Hex(uint64_t w) {
    char text[32];
    std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(w));
    return text;
}

} // namespace

SharcExecutor::SharcExecutor(const std::vector<uint8_t>& code, int processorCode)
    : m_ProcessorCode(processorCode) {
    // Bytes at the end that do not fill a word of six are dropped.
    for (size_t k = 0; k + 6 <= code.size(); k += 6) {
        uint64_t w = 0;
        for (size_t b = 0; b < 6; ++b)
            w = (w << 8) | code[k + b];
        m_Words.push_back(w);
    }
}

bool SharcExecutor::Fail(const std::string& why) {
    error = why;
    return false;
}

void SharcExecutor::Flags(uint32_t result, bool carry, bool overflow) {
    az = result == 0;
    an = (result >> 31) != 0;
    ac = carry;
    av = overflow;
}

// The return value says whether the code is known, and holds carries the outcome. Codes 16 to 19
// are the opposites of 0 to 3, and 31 is always true.
bool SharcExecutor::Condition(int code, bool& holds) {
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

uint32_t& SharcExecutor::Ureg(int code, bool& ok) {
    ok = true;
    if (code < 16) return r[code];
    if (code < 32) return i[code - 16];
    if (code < 48) return reinterpret_cast<uint32_t&>(m[code - 32]);
    ok = false;
    // An unknown code still needs something to refer to, so the caller gets a scratch word and
    // must check ok before using the reference.
    return m_Scratch;
}

bool SharcExecutor::Shift(uint32_t field, int amount, bool immediate) {
    // Register form: opcode in bits 19..12; immediate form: bits 23..16 hold opcode / 4.
    const int opcode =
        immediate ? static_cast<int>(Bits(field, 23, 16)) * 4 : static_cast<int>(Bits(field, 19, 12));
    const int rn = immediate ? static_cast<int>(Bits(field, 7, 4)) : static_cast<int>(Bits(field, 11, 8));
    const int rx = immediate ? static_cast<int>(Bits(field, 3, 0)) : static_cast<int>(Bits(field, 7, 4));
    // The low byte counts as signed: 0xFC is -4, a shift to the right by four.
    if (!immediate) amount = static_cast<int8_t>(r[Bits(field, 3, 0)] & 0xFF);
    const uint32_t x = r[rx];
    auto lshift = [](uint32_t v, int n) -> uint32_t {
        // C++ leaves shifts by 32 or more undefined, so these amounts are answered with 0 here.
        if (n >= 32 || n <= -32) return 0;
        return n >= 0 ? v << n : v >> -n;
    };
    switch (opcode) {
    case 0x00:
        r[rn] = lshift(x, amount);
        return true;
    case 0x20:
        r[rn] |= lshift(x, amount);
        return true;
    case 0x04: {
        const int32_t v = static_cast<int32_t>(x);
        r[rn] = amount >= 0 ? lshift(x, amount)
                            : static_cast<uint32_t>(amount <= -32 ? (v < 0 ? -1 : 0) : v >> -amount);
        return true;
    }
    case 0x88: {
        // Counting leading zeros exists in the register form only. The count is 15 for 0x00010000
        // and 32 for 0.
        if (immediate) break;
        int n = 0;
        while (n < 32 && !(x & (0x80000000u >> n)))
            ++n;
        r[rn] = static_cast<uint32_t>(n);
        return true;
    }
    default:
        break;
    }
    return Fail("shifter opcode " + std::to_string(opcode));
}

bool SharcExecutor::Compute(uint32_t field) {
    if (field == 0) return true;
    const int unit = static_cast<int>(Bits(field, 21, 20));
    const int opcode = static_cast<int>(Bits(field, 19, 12));
    const int rn = static_cast<int>(Bits(field, 11, 8));
    // Both operands are copied before a result is written, so rn may be the same register as
    // either of them.
    const uint32_t x = r[Bits(field, 7, 4)], y = r[Bits(field, 3, 0)];
    if (unit == 2) return Shift(field, 0, false);
    if (unit == 1) {
        if (opcode != 0x40) return Fail("multiplier opcode " + std::to_string(opcode));
        r[rn] = static_cast<uint32_t>(static_cast<uint64_t>(x) * y);
        return true;
    }
    if (unit != 0) return Fail("compute unit");
    const uint64_t cin = ac ? 1 : 0;
    // The sum is formed in 64 bits, so bit 32 is the carry. Overflow means that operands of equal
    // sign gave a result of the other sign: 0x7FFFFFFF + 1 sets it without a carry.
    auto add = [&](uint64_t a, uint64_t b, uint64_t c) {
        const uint64_t sum = a + b + c;
        const uint32_t result = static_cast<uint32_t>(sum);
        const bool overflow = ((~(a ^ b) & (a ^ result)) & 0x80000000u) != 0;
        Flags(result, (sum >> 32) != 0, overflow);
        r[rn] = result;
    };
    auto logic = [&](uint32_t result) {
        Flags(result, false, false);
        r[rn] = result;
    };
    switch (opcode) {
    case 0x01:
        add(x, y, 0);
        return true;
    case 0x02:
        // Subtraction adds the complement plus one, so carry set means no borrow: 5 - 3 sets it, 3
        // - 5 clears it. Opcode 0x06 takes the stored carry instead of the one, which chains
        // multi-word subtractions.
        add(x, static_cast<uint32_t>(~y), 1);
        return true;
    case 0x05:
        add(x, y, cin);
        return true;
    case 0x06:
        add(x, static_cast<uint32_t>(~y), cin);
        return true;
    case 0x0A:
        // The order comes from a signed comparison, not from the sign of a difference, so it also
        // holds where the difference would overflow, as for 0x80000000 against 1. No register is
        // written.
        az = x == y;
        an = static_cast<int32_t>(x) < static_cast<int32_t>(y);
        ac = av = false;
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
        return Fail("ALU opcode " + std::to_string(opcode));
    }
}

bool SharcExecutor::Run(long limit) {
    uint32_t pc = 0;
    // The stack starts with the return marker, so the outermost RTS leads to kReturn. That value
    // is tested before the range check, which would otherwise report it as a stray branch.
    m_PcStack.assign(1, kReturn);
    for (steps = 0; steps < limit; ++steps) {
        if (pc == kReturn) return true;
        if (pc >= m_Words.size()) return Fail("stray branch to " + std::to_string(pc));
        const uint64_t w = m_Words[pc];
        const int b0 = static_cast<int>(Bits(w, 47, 40));
        const uint32_t compute = static_cast<uint32_t>(Bits(w, 22, 0));
        bool holds = true, ok = true;
        uint32_t next = pc + 1;
        if (w == 0) {
            // NOP
        } else if (b0 == 0x01 || b0 == 0x02) {
            if (!Condition(static_cast<int>(Bits(w, 37, 33)), holds)) return false;
            if (holds && !(b0 == 0x01 ? Compute(compute)
                                      : Shift(static_cast<uint32_t>(Bits(w, 23, 0)),
                                              static_cast<int8_t>(Bits(w, 15, 8)), true)))
                return false;
        } else if (b0 == 0x0F) {
            uint32_t& reg = Ureg(static_cast<int>(Bits(w, 39, 32)), ok);
            if (!ok) return Fail("register code in " + Hex(w));
            reg = static_cast<uint32_t>(Bits(w, 31, 0));
        } else if (b0 >= 0xA0 && b0 <= 0xAF) {
            const bool write = (b0 & 1) != 0;
            // The addition wraps at 32 bits, so an offset of 0xFFFFFFFF means one word back.
            const uint32_t address = i[(b0 >> 1) & 7] + static_cast<uint32_t>(Bits(w, 31, 0));
            uint32_t& reg = Ureg(static_cast<int>(Bits(w, 39, 32)), ok);
            if (!ok) return Fail("register code in " + Hex(w));
            if (address >= kMemoryWords) return Fail("memory address " + std::to_string(address));
            if (write)
                dm[address] = reg;
            else
                reg = dm[address];
        } else if ((b0 >> 4) == 0x7) {
            int source, cond;
            if (m_ProcessorCode == 21160) {
                // On the 21160 the source code is split: five high bits in 42..38 and two low bits
                // in 32..31. High 4 and low 1 give 17, which is i[1].
                source = static_cast<int>(Bits(w, 42, 38) << 2 | Bits(w, 32, 31));
                cond = static_cast<int>(Bits(w, 37, 33));
            } else {
                source = static_cast<int>(Bits(w, 43, 36));
                cond = static_cast<int>(Bits(w, 35, 31));
            }
            if (!Condition(cond, holds)) return false;
            if (compute) return Fail("move with compute " + Hex(w));
            bool okSource = true;
            const uint32_t value = Ureg(source, okSource);
            uint32_t& destination = Ureg(static_cast<int>(Bits(w, 30, 23)), ok);
            if (!ok || !okSource) return Fail("register code in " + Hex(w));
            if (holds) destination = value;
        } else if (b0 == 0x06 || b0 == 0x07) {
            if (Bits(w, 26, 26)) return Fail("delayed branch");
            if (!Condition(static_cast<int>(Bits(w, 37, 33)), holds)) return false;
            // Top byte 0x07 is relative to the current word and 0x06 absolute: at word 10, a field
            // of 0xFFFFFE leads to word 8. Bit 39 marks a call, which pushes the following word
            // for RTS.
            const uint32_t target = b0 == 0x07 ? pc + static_cast<uint32_t>(SignExtend(Bits(w, 23, 0), 24))
                                               : static_cast<uint32_t>(Bits(w, 23, 0));
            if (holds) {
                if (Bits(w, 39, 39)) m_PcStack.push_back(next);
                next = target;
            }
        } else if (b0 == 0x0A) {
            if (Bits(w, 26, 26)) return Fail("delayed return");
            if (!Condition(static_cast<int>(Bits(w, 37, 33)), holds)) return false;
            if (holds) {
                if (m_PcStack.empty()) return Fail("RTS with an empty stack");
                next = m_PcStack.back();
                m_PcStack.pop_back();
            }
        } else if (b0 == 0x08) {
            if (Bits(w, 26, 26) || Bits(w, 39, 39)) return Fail("indirect call or delayed jump");
            if (!Condition(static_cast<int>(Bits(w, 37, 33)), holds)) return false;
            // The three-bit fields choose among registers 8 to 15 only, and the target is the sum
            // of the two.
            const int ix = 8 + static_cast<int>(Bits(w, 32, 30)), mx = 8 + static_cast<int>(Bits(w, 29, 27));
            if (holds) next = i[ix] + static_cast<uint32_t>(m[mx]);
        } else {
            return Fail("unknown word " + Hex(w) + " at " + std::to_string(pc));
        }
        pc = next;
    }
    return Fail("no return after " + std::to_string(limit) + " steps");
}
