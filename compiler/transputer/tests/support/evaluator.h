// A test-only evaluator of transputer code: 16-bit (T2) or 32-bit words, the
// three-register stack, the direct functions, the integer and long
// operations the compilers emit, the T4/T5 floating-point support
// instructions, the T8's single-length floating-point instructions, the
// link instructions through hooks, and calls of run-time routines as stubs.
// It runs a body until it falls off its end or returns. A value pushed out
// of Creg (or left in Creg by a pop) is lost: an instruction that reads it
// throws, so code that holds more than three values fails where it computes.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace transputer_test {

class Evaluator {
public:
    explicit Evaluator(int processorCode) : bits_(processorCode == 200 ? 16 : 32) {}

    uint32_t Mask() const { return bits_ == 32 ? 0xFFFFFFFFu : (1u << bits_) - 1; }
    uint32_t BytesPerWord() const { return static_cast<uint32_t>(bits_ / 8); }
    int32_t Signed(uint32_t v) const {
        v &= Mask();
        if (bits_ < 32 && (v & (1u << (bits_ - 1)))) v |= ~Mask();
        return static_cast<int32_t>(v);
    }

    // A FLOAT stored as an INTEGER: one past the range has no INTEGER, and
    // gets the word an x86 conversion gives it, as the tests' models do.
    static uint32_t Int32Word(double v) {
        return v >= -2147483648.0 && v < 2147483648.0 ? static_cast<uint32_t>(static_cast<int32_t>(v))
                                                      : 0x80000000u;
    }

    // Word at a byte address.
    uint32_t& Word(uint32_t address) { return memory_[address & Mask()]; }
    uint32_t& Local(int slot) { return Word(workspace + static_cast<uint32_t>(slot) * BytesPerWord()); }

    uint32_t workspace = 0x1000;
    uint32_t a = 0, b = 0, c = 0;
    std::function<void(int position)> onCall; // a run-time routine (stub)
    std::vector<int> calls;
    uint32_t lowPriority = 0; // what ldpri reads; runp sets it
    bool errorFlag = false;   // set by the checked long addition and an overflowing div
    // Every div and rem: the dividend and the divisor.
    std::function<void(int32_t dividend, int32_t divisor)> onDivide;
    // Every word written, by byte address.
    const std::map<uint32_t, uint32_t>& Memory() const { return memory_; }
    // in and out: the channel, the buffer's byte address and the count.
    std::function<void(uint32_t channel, uint32_t address, uint32_t count)> onIn, onOut;
    // The T8's floating-point stack, FA last.
    std::vector<double> fp;

    uint8_t Byte(uint32_t address) {
        const uint32_t bpw = BytesPerWord();
        return static_cast<uint8_t>(Word(address - address % bpw) >> (8 * (address % bpw)));
    }
    void SetByte(uint32_t address, uint8_t value) {
        const uint32_t bpw = BytesPerWord(), shift = 8 * (address % bpw);
        uint32_t& w = Word(address - address % bpw);
        w = (w & ~(0xFFu << shift)) | (uint32_t(value) << shift);
    }
    float FloatAt(uint32_t address) { return std::bit_cast<float>(Word(address)); }
    // A run-time routine leaves its results on top and nothing below them.
    void CallLeaves(int count) { Results(count); }

    // Runs `code` from offset 0; at most `limit` instructions.
    void Run(const std::vector<uint8_t>& code, int limit = 1000000) {
        ip_ = 0;
        size_t& ip = ip_;
        for (int steps = 0; ip < code.size(); ++steps) {
            if (steps >= limit) throw std::runtime_error("step limit");
            const size_t start = ip;
            start_ = start;
            uint32_t operand = 0;
            uint8_t byte = 0;
            for (;;) {
                byte = code[ip++];
                operand |= byte & 0xF;
                if ((byte & 0xF0) == 0x20)
                    operand <<= 4;
                else if ((byte & 0xF0) == 0x60)
                    operand = ~operand << 4;
                else
                    break;
                if (ip >= code.size()) throw std::runtime_error("prefix at the end");
            }
            const int32_t n = static_cast<int32_t>(operand);
            instruction_ = (byte & 0xF0) == 0xF0 ? 0x1000 + operand : byte & 0xF0u;
            const uint32_t bpw = BytesPerWord();
            switch (byte & 0xF0) {
            case 0x00:
                ip = static_cast<size_t>(int64_t(ip) + n);
                break; // j
            case 0x10:
                Push(workspace + operand * bpw);
                break; // ldlp
            case 0x30:
                Reads(1);
                a = Load(a + operand * bpw);
                break; // ldnl
            case 0x40:
                Push(operand);
                break; // ldc
            case 0x50:
                Reads(1);
                a = (a + operand * bpw) & Mask();
                break; // ldnlp
            case 0x70:
                Push(Local(n));
                valid_[0] = !lost_.count((workspace + static_cast<uint32_t>(n) * bpw) & Mask());
                break; // ldl
            case 0x80:
                Reads(1);
                a = (a + operand) & Mask();
                break; // adc
            case 0x90: // call: a run-time routine
                calls.push_back(static_cast<int>(start));
                valid_[0] = valid_[1] = valid_[2] = true; // the routine's results
                if (onCall) onCall(static_cast<int>(start));
                break;
            case 0xA0: // cj
                Reads(1);
                if ((a & Mask()) == 0)
                    ip = static_cast<size_t>(int64_t(ip) + n);
                else
                    Pop();
                break;
            case 0xB0:
                workspace = (workspace + operand * bpw) & Mask();
                break; // ajw
            case 0xC0:
                Reads(1);
                a = (a & Mask()) == (operand & Mask()) ? 1 : 0;
                break; // eqc
            case 0xD0: // stl: a lost value may be parked, not used
                Store(workspace + static_cast<uint32_t>(n) * bpw, a, valid_[0]);
                Pop();
                break;
            case 0xE0:
                Reads(1);
                Store(a + operand * bpw, b, valid_[1]);
                Pop();
                Pop();
                break; // stnl
            case 0xF0:
                if (Operate(operand)) return;
                break;
            }
        }
    }

private:
    void Push(uint32_t v) {
        c = b;
        b = a;
        a = v & Mask();
        valid_[2] = valid_[1];
        valid_[1] = valid_[0];
        valid_[0] = true;
    }
    void Pop() {
        a = b;
        b = c;
        valid_[0] = valid_[1];
        valid_[1] = valid_[2];
        valid_[2] = false;
    }
    void Binary(uint32_t v) {
        Reads(2);
        a = v & Mask();
        b = c;
        valid_[0] = true;
        valid_[1] = valid_[2];
        valid_[2] = false;
    }
    // The instruction reads the top `count` registers.
    void Reads(int count) const {
        for (int k = 0; k < count; ++k)
            if (!valid_[k])
                throw std::runtime_error("read of a value lost from the stack at byte " +
                                         std::to_string(start_) + " (" + std::to_string(instruction_) + ")");
    }
    // The top `count` registers hold results, the rest nothing.
    void Results(int count) {
        for (int k = 0; k < 3; ++k)
            valid_[k] = k < count;
    }
    uint32_t Load(uint32_t address) {
        valid_[0] = !lost_.count(address & Mask());
        return Word(address);
    }
    void Store(uint32_t address, uint32_t value, bool valid) {
        address &= Mask();
        Word(address) = value & Mask();
        if (valid)
            lost_.erase(address);
        else
            lost_.insert(address);
    }
    // div (truncated) or rem of B by A. The most negative value divided by
    // -1 sets the error flag; its quotient wraps to itself, its remainder is 0.
    uint32_t Divide(bool quotient) {
        const int64_t x = Signed(b), d = Signed(a);
        if (onDivide) onDivide(static_cast<int32_t>(x), static_cast<int32_t>(d));
        if (d == 0) throw std::runtime_error("division by zero");
        if (d == -1 && x == Signed(1u << (bits_ - 1))) errorFlag = true;
        return static_cast<uint32_t>(quotient ? x / d : x % d);
    }
    // True when the code returns.
    // Double-length values: `high` is the more significant word.
    uint64_t Long(uint32_t high, uint32_t low) const {
        return (uint64_t(high & Mask()) << bits_) | (low & Mask());
    }
    void SetLong(uint64_t v) { // A low, B high
        a = static_cast<uint32_t>(v) & Mask();
        b = static_cast<uint32_t>(v >> bits_) & Mask();
    }
    uint64_t ShiftLong(uint64_t v, uint32_t n, bool left) const {
        if (n >= 2u * static_cast<uint32_t>(bits_)) return 0;
        const uint64_t whole = bits_ == 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * bits_)) - 1;
        return (left ? v << n : v >> n) & whole;
    }
    // The single-length floating-point support (32-bit words only).
    void Unpack() {
        const uint32_t exp = (a >> 23) & 0xFF, frac = a & 0x7FFFFF;
        uint32_t tag = 1, f = (frac << 8) | 0x80000000u, e = exp;
        if (exp == 0) {
            tag = frac == 0 ? 0 : 1;
            f = frac << 8;
            e = frac == 0 ? 0 : 1;
        } else if (exp == 0xFF) {
            tag = frac == 0 ? 2 : 3;
            f = frac << 8; // no implied bit: an infinity's fraction is 0
        }
        c = 4 * b + tag;
        b = e;
        a = f;
    }
    // Exponent from workspace 0 less the normalising shift in C; a result
    // below the smallest normal exponent is shifted into the denormal range.
    void PostNormalise() {
        const int64_t e = int64_t(Signed(Word(workspace))) - int64_t(Signed(c));
        if (a == 0 && b == 0) {
            c = 0;
        } else if (e > 0) {
            c = static_cast<uint32_t>(e);
        } else {
            SetLong(ShiftLong(Long(b, a), static_cast<uint32_t>(std::min<int64_t>(1 - e, 64)), false));
            c = 0;
        }
    }
    // Guard word in A, fraction in B, exponent in C: rounded to nearest even
    // and packed (sign bit clear); an exponent of 255 or more gives infinity.
    void Round() {
        if (Signed(c) >= 0xFF) {
            a = 0x7F800000u;
            return;
        }
        uint32_t packed = (c << 23) + ((b >> 8) & 0x7FFFFF);
        const bool half = b & 0x80, rest = (b & 0x7F) || a, odd = b & 0x100;
        if (half && (rest || odd)) ++packed;
        a = packed;
    }
    bool Operate(uint32_t op) {
        const uint32_t m = Mask();
        const uint32_t bits = static_cast<uint32_t>(bits_);
        if ((op & m) == (0xFFFFFFC0u & m)) return false; // nop
        switch (op) {
        case 0x00:
            std::swap(a, b);
            std::swap(valid_[0], valid_[1]);
            break; // rev
        case 0x02:
            Binary(a + b);
            break; // bsub
        case 0x04:
            Binary(b - a);
            break; // diff
        case 0x05:
            Binary(b + a);
            break; // add
        case 0x08:
            Binary(b * a);
            break; // prod
        case 0x09:
            Binary(Signed(b) > Signed(a) ? 1 : 0);
            break; // gt
        case 0x0A:
            Binary(a + b * BytesPerWord());
            break; // wsub
        case 0x0C:
            Binary(b - a);
            break;   // sub
        case 0x19: { // norm: B:A shifted left until the top bit of B is set
            Reads(2);
            Results(3);
            uint64_t v = Long(b, a);
            uint32_t n = 0;
            if (v == 0)
                n = 2 * bits;
            else
                while (!(v >> (2 * bits - 1)))
                    v <<= 1, ++n;
            SetLong(v);
            c = n;
            break;
        }
        case 0x1A: { // ldiv: C:B divided by A
            Reads(3);
            Results(2);
            if ((a & m) == 0 || (c & m) >= (a & m)) throw std::runtime_error("ldiv overflow");
            const uint64_t v = Long(c, b), d = a & m;
            a = static_cast<uint32_t>(v / d) & m;
            b = static_cast<uint32_t>(v % d) & m;
            break;
        }
        case 0x1F:
            Binary(Divide(false));
            break; // rem
        case 0x20:
            return true; // ret
        case 0x22:
            Push(0);
            break; // ldtimer
        case 0x2C:
            Binary(Divide(true));
            break;   // div
        case 0x16: { // ladd: B + A + carry C; a signed overflow sets the error flag
            Reads(3);
            const int64_t sum = int64_t(Signed(b)) + Signed(a) + (c & 1);
            if (sum != Signed(static_cast<uint32_t>(sum))) errorFlag = true;
            Binary(static_cast<uint32_t>(sum) & m);
            break;
        }
        case 0x37: { // lsum: B + A + carry C, the carry left in B
            Reads(3);
            Results(2);
            const uint64_t v = uint64_t(b & m) + (a & m) + (c & 1);
            a = static_cast<uint32_t>(v) & m;
            b = static_cast<uint32_t>(v >> bits_) & 1;
            break;
        }
        case 0x4F: { // ldiff: B - A - borrow C, the borrow left in B
            Reads(3);
            Results(2);
            const uint64_t v = uint64_t(b & m) - (a & m) - (c & 1);
            a = static_cast<uint32_t>(v) & m;
            b = (v >> 63) & 1;
            break;
        }
        case 0x31: { // lmul: B * A + C
            Reads(3);
            Results(2);
            const uint64_t v = uint64_t(b & m) * (a & m) + (c & m);
            SetLong(v);
            break;
        }
        case 0x32:
            Reads(1);
            a = ~a & m;
            break; // not
        case 0x33:
            Binary(b ^ a);
            break; // xor
        case 0x35: // lshr: C:B shifted right by A
            Reads(3);
            Results(2);
            SetLong(ShiftLong(Long(c, b), a & m, false));
            break;
        case 0x36: // lshl
            Reads(3);
            Results(2);
            SetLong(ShiftLong(Long(c, b), a & m, true));
            break;
        case 0x40:
            Binary((a & m) >= bits ? 0 : (b & m) >> (a & m));
            break; // shr
        case 0x41:
            Binary((a & m) >= bits ? 0 : (b & m) << (a & m));
            break; // shl
        case 0x42:
            Push(1u << (bits - 1));
            break; // mint
        case 0x3A:
            Binary(((b & (2 * a - 1)) ^ a) - a);
            break; // xword: B sign-extended from the bit A
        case 0x46:
            Binary(b & a);
            break; // and
        case 0x4B:
            Binary(b | a);
            break; // or
        case 0x52:
            Binary(b + a);
            break; // sum
        case 0x53:
            Binary(b * a);
            break; // mul
        case 0x5A:
            Reads(1);
            Push(a);
            break; // dup
        case 0x1B:
            Reads(1);
            a = (a + static_cast<uint32_t>(ip_)) & m;
            break; // ldpi: relative to the code's start
        case 0x1E:
            Push(lowPriority);
            break; // ldpri
        case 0x39:
            Reads(1);
            lowPriority = a & 1;
            Pop();
            break; // runp: the process goes on at the queued priority
        case 0x03:
            Reads(1);
            ip_ = Word(a - BytesPerWord());
            Pop();
            break; // endp: resumes at the address in workspace word -1
        case 0x2B:
            Reads(1);
            Pop();
            break; // tin: the time has always come
        case 0x12:
            break;   // resetch
        case 0x4A: { // move: A bytes from C to B
            Reads(3);
            const uint32_t count = a, to = b, from = c;
            Pop();
            Pop();
            Pop();
            for (uint32_t i = 0; i < count; ++i)
                SetByte(to + i, Byte(from + i));
            break;
        }
        case 0x07:
        case 0x0B: { // in, out: A count, B channel, C address
            Reads(3);
            const uint32_t count = a, channel = b, address = c;
            Pop();
            Pop();
            Pop();
            auto& hook = op == 0x07 ? onIn : onOut;
            if (!hook) throw std::runtime_error("no link peer");
            hook(channel, address, count);
            break;
        }
        case 0x63: // B moves into C with the tag: whatever it held
            Reads(1);
            valid_[2] = valid_[1];
            valid_[0] = valid_[1] = true;
            Unpack();
            break; // unpacksn
        case 0x6C:
            Reads(3);
            Results(3);
            PostNormalise();
            break; // postnormsn
        case 0x6D:
            Reads(3);
            Results(1);
            Round();
            break; // roundsn
        default:
            if (!FloatOperation(op))
                throw std::runtime_error("operation not evaluated: " + std::to_string(op));
        }
        return false;
    }

    double PopFloat() {
        if (fp.empty()) throw std::runtime_error("floating-point stack empty");
        const double v = fp.back();
        fp.pop_back();
        return v;
    }
    void PushFloat(double v) {
        fp.push_back(v);
        if (fp.size() > 3) fp.erase(fp.begin());
    }
    static double Single(double v) { return static_cast<double>(static_cast<float>(v)); }
    // A NaN result as the chip gives it, whatever the host's NaN: the left
    // NaN operand, quiet, then the right one, else the default NaN.
    static double Nan(double result, double y, double x) {
        if (!std::isnan(result)) return result;
        const auto quiet = [](double v) {
            return std::bit_cast<uint32_t>(static_cast<float>(v)) | 0x00400000u;
        };
        const uint32_t bits = std::isnan(y) ? quiet(y) : std::isnan(x) ? quiet(x) : 0x7FC00000u;
        return static_cast<double>(std::bit_cast<float>(bits));
    }
    // The T8's floating-point instructions the compilers emit; false for
    // any other operation.
    bool FloatOperation(uint32_t op) {
        if (op == 0x8E || op == 0x84 || op == 0x8A || op == 0x88 || op == 0x96 || op == 0x9E || op == 0xAB)
            Reads(1); // the address or the function in A
        switch (op) {
        case 0x8E: // fpldnlsn
            PushFloat(FloatAt(a));
            Pop();
            return true;
        case 0x84: { // fpstnldb: low word first
            const uint64_t bits = std::bit_cast<uint64_t>(PopFloat());
            Word(a) = static_cast<uint32_t>(bits);
            Word(a + 4) = static_cast<uint32_t>(bits >> 32);
            Pop();
            return true;
        }
        case 0x8A: { // fpldnldb: low word first
            const uint64_t bits = uint64_t(Word(a)) | uint64_t(Word(a + 4)) << 32;
            PushFloat(std::bit_cast<double>(bits));
            Pop();
            return true;
        }
        case 0x88: // fpstnlsn
            Word(a) = std::bit_cast<uint32_t>(static_cast<float>(PopFloat()));
            Pop();
            return true;
        case 0x96: // fpi32tor32
            PushFloat(Single(static_cast<double>(static_cast<int32_t>(Word(a)))));
            Pop();
            return true;
        case 0x9F: // fpldzerosn
            PushFloat(0.0);
            return true;
        case 0x9E: // fpstnli32
            Word(a) = Int32Word(PopFloat());
            Pop();
            return true;
        case 0xA1: { // fpint
            const double v = PopFloat();
            PushFloat(truncate_ ? std::trunc(v) : std::nearbyint(v));
            truncate_ = false;
            return true;
        }
        case 0xA3: { // fpdup
            const double v = PopFloat();
            PushFloat(v);
            PushFloat(v);
            return true;
        }
        case 0xA4: { // fprev
            const double x = PopFloat(), y = PopFloat();
            PushFloat(x);
            PushFloat(y);
            return true;
        }
        case 0x94:   // fpgt: FB > FA
        case 0x95: { // fpeq
            const double x = PopFloat(), y = PopFloat();
            Push(op == 0x94 ? (y > x ? 1 : 0) : (y == x ? 1 : 0));
            return true;
        }
        case 0x87:
        case 0x89:
        case 0x8B:
        case 0x8C: { // fpadd, fpsub, fpmul, fpdiv: FB op FA
            const double x = PopFloat(), y = PopFloat();
            PushFloat(Nan(Single(op == 0x87   ? y + x
                                 : op == 0x89 ? y - x
                                 : op == 0x8B ? y * x
                                              : y / x),
                          y, x));
            return true;
        }
        case 0xAB: { // fpentry: the function in A
            const uint32_t f = a;
            Pop();
            if (f == 0x6) {
                truncate_ = true; // fpurz
            } else if (f == 0xB) {
                PushFloat(std::fabs(PopFloat())); // fpuabs
            } else if (f == 0x8) {
                PushFloat(Single(PopFloat())); // fpur64tor32
            } else if (f == 0x7) {
                // fpur32tor64: a single is exact as a double
            } else {
                throw std::runtime_error("fpentry not evaluated: " + std::to_string(f));
            }
            return true;
        }
        default:
            return false;
        }
    }

    int bits_;
    size_t ip_ = 0;
    size_t start_ = 0;         // of the instruction running
    uint32_t instruction_ = 0; // its function, or 0x1000 + its operation
    bool truncate_ = false;
    std::map<uint32_t, uint32_t> memory_;
    // Areg, Breg, Creg hold a value the code computed; words parked from a
    // register that held none.
    bool valid_[3] = {false, false, false};
    std::set<uint32_t> lost_;
};

} // namespace transputer_test
