// Array, two-dimensional array, DATA and FIFO operands: the line becomes the
// sequence that computes the element's address at run time.
#include "transputer/asm/asm_state.h"
#include "transputer/asm/btocken.h"
#include "transputer/asm/operand_text.h"
#include "transputer/program.h"

#include "compile_error.h"

namespace transputer {

namespace {

constexpr uint8_t kOpLdc = 0x40, kOpLdl = 0x70, kOpStl = 0xD0, kOpLdlp = 0x10, kOpLdnlp = 0x50;

void AppendBytes(Bytes& out, std::initializer_list<uint8_t> bytes) {
    out.insert(out.end(), bytes);
}

// The text between `open` + 1 and the next "]"; npos-safe.
bool Bracketed(const std::string& s, size_t open, std::string& inside, size_t& close) {
    close = s.find(']', open + 1);
    if (close == std::string::npos) return false;
    inside = s.substr(open + 1, close - open - 1);
    return true;
}

bool IsConstantIndex(const std::string& index) {
    return !index.empty() && IsDecimalDigit(index[0]);
}

const std::string& EncodedIndex(const std::string& index, int error) {
    return LookupText(g_VariableMap, index, error);
}

// Slot or offset of a DATA index variable: globals from the global block,
// the rest from the workspace.
int32_t IndexVariableNumber(std::string symbol) {
    if (symbol.size() > 1 && symbol[1] == 'G') return LookupNumber(g_GlobalAddressMap, symbol, 10);
    return LookupNumber(g_LocalAddressMap, symbol, 10);
}

} // namespace

int CBtocken::EncodeLocalArrayOperand(Bytes& out) {
    const std::string s = m_Operand;
    const size_t open = s.find('[');
    if (open == std::string::npos) RaiseCompileError(12);
    const bool isLong = s[0] == 'L';
    const bool lowWord = isLong && s.back() == 'U';
    std::string index;
    size_t close = 0;
    if (!Bracketed(s, open, index, close)) RaiseCompileError(13);
    const int32_t base = LookupNumber(g_LocalAddressMap, s.substr(0, open), 10);
    if (m_Mnemonic != "ldl" && m_Mnemonic != "stl" && m_Mnemonic != "ldlp") RaiseCompileError(1);
    if (IsConstantIndex(index)) {
        const int32_t i = ReadAutoBase(index);
        EncodeTransputerInstruction(out, isLong ? base + 2 * i : base + i, FunctionByte());
        return 1;
    }
    std::string symbol = EncodedIndex(index, 10);
    if (symbol[0] == 'L') symbol += 'U';
    EncodeTransputerInstruction(out, LookupNumber(g_LocalAddressMap, symbol, 10), kOpLdl);
    if (isLong) {
        AppendBytes(out, {0x41, 0x24, 0xF1});
        if (!lowWord) out.push_back(0x81);
    }
    EncodeTransputerInstruction(out, base, kOpLdlp);
    out.push_back(0xFA);
    if (m_Mnemonic == "ldl")
        out.push_back(0x30);
    else if (m_Mnemonic == "stl")
        out.push_back(0xE0);
    return 1;
}

int CBtocken::EncodeLocalOtherOperand(Bytes& out) {
    const std::string s = m_Operand;
    const size_t first = s.find('[');
    const size_t second = first == std::string::npos ? first : s.find('[', first + 1);
    if (first == std::string::npos || second == std::string::npos) RaiseCompileError(12);
    std::string i, j;
    size_t close = 0;
    if (!Bracketed(s, first, i, close) || !Bracketed(s, second, j, close)) RaiseCompileError(13);
    const std::string symbol = s.substr(0, first);
    const int32_t t = ReadDecimalPrefix(LookupText(g_ArraySizes, symbol.substr(3), 10));
    const int32_t base = ReadDecimalPrefix(LookupText(g_LocalAddressMap, symbol, 10));
    auto slotOf = [](const std::string& index) {
        return ReadDecimalPrefix(LookupText(g_LocalAddressMap, EncodedIndex(index, 10), 10));
    };
    const int32_t r = ReadDecimalPrefix(LookupText(g_LocalAddressMap, "ILN@REGSAV", 10));
    const bool constI = IsConstantIndex(i), constJ = IsConstantIndex(j);
    const int32_t vi = constI ? ReadDecimalPrefix(i) : slotOf(i);
    const int32_t vj = constJ ? ReadDecimalPrefix(j) : slotOf(j);
    if (m_Mnemonic == "stl") out.push_back(0xF0);
    EncodeTransputerInstruction(out, r, kOpStl);
    if (!constI) {
        EncodeTransputerInstruction(out, vi, kOpLdl);
        AppendBytes(out, {0x41, 0xFC});
        EncodeTransputerInstruction(out, t, kOpLdc);
        AppendBytes(out, {0x25, 0xF3});
        EncodeTransputerInstruction(out, vj, constJ ? kOpLdc : kOpLdl);
        out.push_back(0xF5);
    } else if (!constJ) {
        EncodeTransputerInstruction(out, (vi - 1) * t, kOpLdc);
        EncodeTransputerInstruction(out, vj, kOpLdl);
        out.push_back(0xF5);
    } else {
        EncodeTransputerInstruction(out, (vi - 1) * t + vj, kOpLdc);
    }
    const uint8_t access = m_Mnemonic == "ldl" ? 0x30 : m_Mnemonic == "ldlp" ? 0x50 : 0xE0;
    if (m_Mnemonic == "ldl" || m_Mnemonic == "ldlp" || m_Mnemonic == "stl") {
        EncodeTransputerInstruction(out, base, kOpLdlp);
        AppendBytes(out, {0xFA, access});
    }
    EncodeTransputerInstruction(out, r, kOpLdl);
    if (m_Mnemonic != "stl") out.push_back(0xF0);
    return 1;
}

int CBtocken::EncodeGlobalArrayOperand(Bytes& out) {
    const std::string s = m_Operand;
    const size_t open = s.find('[');
    if (open == std::string::npos) RaiseCompileError(12);
    std::string index;
    size_t close = 0;
    if (!Bracketed(s, open, index, close)) RaiseCompileError(13);
    const std::string symbol = s.substr(0, open);
    // A LONG array (the T2's PAR) is two one-word halves per element, named
    // by the suffix: U the low word, O the high word.
    const bool halves = s[0] == 'L';
    const std::string base = halves ? symbol + (s.back() == 'O' ? "O" : "U") : symbol;
    const int32_t a = LookupNumber(g_GlobalAddressMap, base, 10);
    if (symbol.size() < 3 || !g_VariableMap.count(symbol.substr(3))) RaiseCompileError(16);
    const int32_t stride = halves ? 2 : 1;
    if (IsConstantIndex(index)) {
        EncodeTransputerInstruction(out, a + stride * ReadAutoBase(index), FunctionByte());
        return 1;
    }
    const int32_t slot = LookupNumber(g_LocalAddressMap, EncodedIndex(index, 10), 10);
    EncodeTransputerInstruction(out, slot, kOpLdl);
    if (halves) AppendBytes(out, {0x41, 0x24, 0xF1});
    out.push_back(0xF0);
    EncodeTransputerInstruction(out, a, kOpLdnlp);
    AppendBytes(out, {0xFA, FunctionByte()});
    return 1;
}

int CBtocken::EncodeGlobalOtherOperand(Bytes& out) {
    const std::string s = m_Operand;
    const bool upperHalf = !s.empty() && s.back() == 'O';
    const size_t open = s.find('[');
    if (open == std::string::npos) RaiseCompileError(10);
    std::string numberText;
    size_t close = 0;
    if (!Bracketed(s, open, numberText, close)) RaiseCompileError(10);
    const int32_t n = ReadDecimalPrefix(numberText);
    const std::string symbol = s.substr(0, open);
    const int32_t a = LookupNumber(g_GlobalAddressMap, symbol, 10);
    const std::string d = LookupText(g_VariableMap, symbol.substr(3) + "[" + numberText + "]", 16);
    if (d.size() < 3) RaiseCompileError(16);
    const bool fifo = d[2] == 'B', table = d[2] == 'T';
    const char type = d[0];
    std::string index, column;
    if (!fifo) {
        const size_t indexOpen = s.find('[', close);
        if (indexOpen == std::string::npos || !Bracketed(s, indexOpen, index, close)) RaiseCompileError(10);
        if (table) {
            const size_t columnOpen = s.find('[', close);
            if (columnOpen == std::string::npos || !Bracketed(s, columnOpen, column, close))
                RaiseCompileError(10);
        }
    }
    const int32_t r = LookupNumber(g_LocalAddressMap, "ILN@REGSAV", 10);
    const bool t2 = m_ProcessorCode == 200;
    if (m_Mnemonic == "stnl") {
        AppendBytes(out, {0xF0, 0xD0});
    } else if (m_Mnemonic == "ldnl" || m_Mnemonic == "ldnlp") {
        out.push_back(0xF0);
        EncodeTransputerInstruction(out, r, kOpStl);
        AppendBytes(out, {0x40, 0xD0});
    }
    // Address of structure n: word n of the table at A.
    const bool wordType = type == 'I' || type == 'K';
    if (!t2 && wordType) {
        EncodeTransputerInstruction(out, a + n, kOpLdnlp);
        out.push_back(0x30);
    } else {
        EncodeTransputerInstruction(out, n, kOpLdc);
        out.push_back(0xF0);
        EncodeTransputerInstruction(out, a, kOpLdnlp);
        AppendBytes(out, {0xFA, 0x30});
    }
    const int size = t2 ? (type == 'L' ? 4 : 2) : (wordType ? 4 : 2);
    auto scale = [&out](int bytes) { AppendBytes(out, {uint8_t(bytes == 4 ? 0x42 : 0x41), 0x24, 0xF1}); };
    if (fifo) {
        EncodeTransputerInstruction(
            out, LookupNumber(g_LocalAddressMap, "ILNBUFFPOINTER_" + std::to_string(n), 10), kOpLdl);
        scale(size);
    } else if (table) {
        const int32_t w = LookupNumber(g_DataTableDimensions, d, 10);
        const int tableSize = wordType ? 4 : 2;
        auto number = [](const std::string& text) {
            return IsConstantIndex(text) ? ReadAutoBase(text) : IndexVariableNumber(EncodedIndex(text, 22));
        };
        const bool constRow = IsConstantIndex(index), constColumn = IsConstantIndex(column);
        const int32_t rv = number(index), cv = number(column);
        if (constRow && constColumn) {
            EncodeTransputerInstruction(out, (w * (rv - 1) + cv) * tableSize, kOpLdc);
        } else if (constRow) {
            EncodeTransputerInstruction(out, cv, kOpLdl);
            EncodeTransputerInstruction(out, w * (rv - 1), kOpLdc);
            out.push_back(0xF5);
            scale(tableSize);
        } else {
            EncodeTransputerInstruction(out, rv, kOpLdl);
            AppendBytes(out, {0x41, 0xF4});
            EncodeTransputerInstruction(out, w, kOpLdc);
            out.push_back(0xF8);
            EncodeTransputerInstruction(out, cv, constColumn ? kOpLdc : kOpLdl);
            out.push_back(0xF5);
            scale(tableSize);
        }
    } else if (IsConstantIndex(index)) {
        EncodeTransputerInstruction(out, ReadAutoBase(index) * size, kOpLdc);
    } else {
        std::string symbolOfIndex = EncodedIndex(index, 22);
        if (symbolOfIndex[0] == 'L') symbolOfIndex += 'U';
        EncodeTransputerInstruction(out, IndexVariableNumber(symbolOfIndex), kOpLdl);
        scale(size);
    }
    if (m_ProcessorCode == 450)
        AppendBytes(out, {0x25, 0xF2});
    else
        out.push_back(0xF5);
    if (upperHalf) out.push_back(0x82);
    if (m_Mnemonic == "ldnl") {
        if (t2 || wordType) {
            out.push_back(0x30);
        } else {
            AppendBytes(out, {0x10, 0x42, 0x24, 0xFA, 0x70});
        }
        EncodeTransputerInstruction(out, r, kOpLdl);
        out.push_back(0xF0);
        if (!t2 && type == 'J') AppendBytes(out, {0x28, 0x20, 0x20, 0x40, 0x23, 0xFA});
    } else if (m_Mnemonic == "stnl") {
        if (t2)
            AppendBytes(out, type == 'L' ? std::initializer_list<uint8_t>{0x70, 0xF0, 0x44, 0x24, 0xFA}
                                         : std::initializer_list<uint8_t>{0x70, 0xF0, 0xE0});
        else if (wordType)
            AppendBytes(out, {0x70, 0xF0, 0xE0});
        else
            AppendBytes(out, {0x10, 0xF0, 0x42, 0x24, 0xFA});
    } else if (m_Mnemonic == "ldnlp") {
        EncodeTransputerInstruction(out, r, kOpLdl);
        out.push_back(0xF0);
    } else {
        RaiseCompileError(1);
    }
    return 1;
}

} // namespace transputer
