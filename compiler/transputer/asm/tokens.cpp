// The mnemonic table, the registry and the operand-free and scalar forms.
#include "transputer/asm/asm_state.h"
#include "transputer/asm/btocken.h"
#include "transputer/asm/operand_text.h"
#include "transputer/program.h"

#include "compile_error.h"

namespace transputer {

#include "transputer/asm/mnemonic_table.inc"

namespace {

#define TRANSPUTER_LEAF(C, mnemonic, operand, ...)                                                           \
    class C final : public CBtocken {                                                                        \
    public:                                                                                                  \
        C() : CBtocken(mnemonic, {__VA_ARGS__}, operand) {}                                                  \
        explicit C(int processorCode) : C() { m_ProcessorCode = processorCode; }                             \
    };
#define TRANSPUTER_SKIP(...)
TRANSPUTER_MNEMONICS(TRANSPUTER_LEAF, TRANSPUTER_SKIP)
#undef TRANSPUTER_LEAF

struct MnemonicRow {
    const char* mnemonic;
    std::unique_ptr<CBtocken> (*make)(int processorCode, bool withCode);
};

template <class T> std::unique_ptr<CBtocken> Make(int processorCode, bool withCode) {
    return withCode ? std::make_unique<T>(processorCode) : std::make_unique<T>();
}

#define TRANSPUTER_ROW(C, mnemonic, ...) {mnemonic, &Make<C>},
const MnemonicRow kRows[] = {TRANSPUTER_MNEMONICS(TRANSPUTER_ROW, TRANSPUTER_ROW)};
#undef TRANSPUTER_ROW
#undef TRANSPUTER_SKIP

} // namespace

Cj::Cj() : Cj("j", 0x00) {}
Cj::Cj(int processorCode) : Cj() {
    m_ProcessorCode = processorCode;
}
Ccj::Ccj() : Cj("cj", 0xA0) {}
Ccj::Ccj(int processorCode) : Ccj() {
    m_ProcessorCode = processorCode;
}
Ccall::Ccall() : CBtocken("call", {0x90}, 1) {}
Ccall::Ccall(int processorCode) : Ccall() {
    m_ProcessorCode = processorCode;
}

void RegisterMnemonics(int processorCode) {
    for (const MnemonicRow& row : kRows)
        g_StatementMap[row.mnemonic] = row.make(processorCode, true);
}

std::unique_ptr<CBtocken> MakeMnemonicToken(const std::string& mnemonic) {
    for (const MnemonicRow& row : kRows)
        if (mnemonic == row.mnemonic) return row.make(0, false);
    return nullptr;
}

const std::vector<std::string>& MnemonicNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const MnemonicRow& row : kRows)
            v.emplace_back(row.mnemonic);
        return v;
    }();
    return names;
}

int CBtocken::AssembleLine(const std::string& line, Bytes& out, int /*position*/) {
    try {
        if (line.empty()) RaiseCompileError(1);
        if (m_HasOperand == 1) {
            if (ParseOperand(line) != 1) RaiseCompileError(1);
            return m_OperandIsSymbol == 1 ? EncodeVariableOperand(out) : EncodeNumericOperand(out);
        }
        out.assign(m_Opcode.begin(), m_Opcode.end());
        return 1;
    } catch (const CCompilerexception&) {
        out.clear();
        throw;
    }
}

int CBtocken::ParseOperand(const std::string& line) {
    // The line mostly starts with the mnemonic, the first place a search
    // would try.
    // Compared and searched by hand: mnemonics and lines are too short for a
    // library call to pay.
    const size_t size = m_Mnemonic.size();
    bool leads = size <= line.size();
    for (size_t k = 0; leads && k < size; ++k)
        leads = line[k] == m_Mnemonic[k];
    const size_t at = leads ? 0 : line.find(m_Mnemonic);
    if (at == std::string::npos || m_Mnemonic.empty()) RaiseCompileError(1);
    const size_t end = at + size;
    size_t blank = 0;
    while (blank < line.size() && line[blank] != ' ')
        ++blank;
    if (blank == line.size() || blank < end) RaiseCompileError(1);
    if (end + 1 >= line.size()) RaiseCompileError(1);
    // Appended to the cleared operand: an assignment takes the slower road
    // that allows for overlapping text.
    m_Operand.clear();
    m_Operand.append(line, end + 1);
    const char c = m_Operand[0];
    m_OperandIsSymbol = c == 'I' || c == 'J' || c == 'K' || c == 'L' ? 1 : 0;
    return 1;
}

int CBtocken::EncodeNumericOperand(Bytes& out) {
    std::string_view text = m_Operand;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    // A constant the generators write always starts with a digit; anything
    // else is a misspelt name or a hex value without its leading 0.
    if (text.empty() || !IsHexDigit(text[0])) RaiseCompileError(10);
    uint32_t value = ReadHexPrefix(text);
    if (negative) value = 0u - value;
    EncodeTransputerInstruction(out, static_cast<int32_t>(value), FunctionByte());
    return 1;
}

int CBtocken::EncodeVariableOperand(Bytes& out) {
    const std::string& s = m_Operand;
    if (s.size() < 3 || (s[0] != 'I' && s[0] != 'J' && s[0] != 'K' && s[0] != 'L')) RaiseCompileError(10);
    const bool local = s[1] == 'L';
    switch (s[2]) {
    case 'N':
        return local ? EncodeLocalScalarOperand(out) : EncodeGlobalScalarOperand(out);
    case 'A':
        return local ? EncodeLocalArrayOperand(out) : EncodeGlobalArrayOperand(out);
    default:
        return local ? EncodeLocalOtherOperand(out) : EncodeGlobalOtherOperand(out);
    }
}

int CBtocken::EncodeLocalScalarOperand(Bytes& out) {
    int32_t slot = 0;
    if (!g_AsmState.LocalSlotsOn) {
        slot = LookupNumber(g_LocalAddressMap, m_Operand, 10);
    } else if (const int32_t* known = g_AsmState.LocalSlots.Find(m_Operand)) {
        slot = *known;
    } else {
        slot = LookupNumber(g_LocalAddressMap, m_Operand, 10);
        g_AsmState.LocalSlots.Put(m_Operand, slot);
    }
    EncodeTransputerInstruction(out, slot, FunctionByte());
    return 1;
}

int CBtocken::EncodeGlobalScalarOperand(Bytes& out) {
    EncodeTransputerInstruction(out, LookupNumber(g_GlobalAddressMap, m_Operand, 10), FunctionByte());
    return 1;
}

// ---- prefix chains ----------------------------------------------------------

int ShortestChainLength(int32_t value) {
    int n = 1;
    if (value >= 0) {
        for (uint32_t v = static_cast<uint32_t>(value); v > 0xF; v >>= 4)
            ++n;
        return n;
    }
    // -0x100..-1 take two bytes, each further digit one more.
    n = 2;
    for (uint32_t v = ~static_cast<uint32_t>(value); v > 0xFF; v >>= 4)
        ++n;
    return n;
}

namespace {

// The chain of `length` bytes into `chain`; returns the length.
int WriteChain(uint8_t (&chain)[8], int32_t value, uint8_t function, int length) {
    if (length < 1 || length > 8 || (value < 0 && length < 2)) RaiseCompileError(1);
    int n = 0;
    if (length == 1) {
        chain[n++] = static_cast<uint8_t>(function + (value & 0xF));
        return n;
    }
    const int top = 4 * (length - 1);
    if (value >= 0)
        chain[n++] = static_cast<uint8_t>(0x20 + (static_cast<uint32_t>(value) >> top));
    else
        chain[n++] = static_cast<uint8_t>(0x60 + ((~static_cast<uint32_t>(value)) >> top));
    for (int k = length - 2; k >= 1; --k)
        chain[n++] = static_cast<uint8_t>(0x20 + ((value >> (4 * k)) & 0xF));
    chain[n++] = static_cast<uint8_t>(function + (value & 0xF));
    return n;
}

} // namespace

Bytes PrefixChain(int32_t value, uint8_t function, int length) {
    uint8_t chain[8];
    const int n = WriteChain(chain, value, function, length);
    return Bytes(chain, chain + n);
}

void EncodeTransputerInstruction(Bytes& out, int32_t value, uint8_t function) {
    uint8_t chain[8];
    const int n = WriteChain(chain, value, function, ShortestChainLength(value));
    // One to eight bytes: pushed one by one, cheaper than a range insert.
    for (int k = 0; k < n; ++k)
        out.push_back(chain[k]);
}

int WriteTransputerInstructionAt(Bytes& code, int position, int32_t value, uint8_t function) {
    if (value > 0xFFFFFFF) RaiseCompileError(3);
    const Bytes chain = PrefixChain(value, function, ShortestChainLength(value));
    code.insert(code.begin() + position, chain.begin(), chain.end());
    return static_cast<int>(chain.size());
}

void PatchTransputerPrefixChain(Bytes& code, int position, int32_t value, uint8_t function, int length) {
    const Bytes chain = PrefixChain(value, function, length);
    code.insert(code.begin() + position, chain.begin(), chain.end());
}

int BackwardJumpLength(int32_t distance) {
    int64_t reach = -16;
    for (int length = 2; length <= 5; ++length) {
        reach *= 16;
        if (int64_t(distance) - length > reach) return length;
    }
    RaiseCompileError(7);
}

} // namespace transputer
