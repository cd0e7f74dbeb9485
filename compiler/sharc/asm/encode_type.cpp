/*
 * Turns one assembler line of a known instruction type into the 48-bit instruction word.
 * EncodeInstructionType_adsp looks the type up in kTypeRows, loads the six bytes the compute
 * encoder has already filled, and hands line, condition and word to that row's encoder as a
 * TypeLine. The encoder builds a fresh word: types that carry a compute keep its low bits through
 * Compute(), the others start from zero, and SetField and SetBit add opcode, condition, registers
 * and addresses. The result then replaces all six bytes. Text that does not fit a form raises
 * error 1 on the way, and numbers are read as hexadecimal throughout, apart from register numbers,
 * which are decimal. Several helpers share thread-local buffers, so the views they give out last
 * only until the next call on the same thread.
 */
#include "sharc/asm/encode_type.h"

#include "compile_error.h"
#include "text_utils.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

using Word48 = uint64_t;
using View = std::string_view;

// A modifier word counts at any position after the first character.
bool HasWord(View s, View word) {
    // Position 0 is ruled out because callers search text that starts with something else: a group
    // opens with its parenthesis, and ",ELSE" follows an instruction.
    size_t p = s.find(word);
    return p != View::npos && p > 0;
}

// Text between the first `from` and the next `to` behind it. A missing `from` gives an empty view,
// a missing `to` the whole rest, so callers that need the closing mark must check for it
// themselves.
View Between(View s, View from, View to) {
    size_t a = s.find(from);
    if (a == View::npos) return View();
    a += from.size();
    size_t b = s.find(to, a);
    return s.substr(a, b == View::npos ? View::npos : b - a);
}

// All leading white space dropped.
View SkipWhite(View s) {
    size_t p = s.find_first_not_of(" \t\n\v\f\r");
    return p == View::npos ? View() : s.substr(p);
}

// Places `value` in bits hi..lo, cut to the field's width.
void SetField(Word48& w, int hi, int lo, int64_t value) {
    // The mask cuts negative numbers to two's complement: -1 in a six-bit field becomes 63. Bits
    // are ORed in and never cleared, so a field has to be zero before it is set. The width must
    // stay below 64 bits for the shift to be defined; the widest field used here has 32.
    uint64_t mask = (uint64_t{1} << (hi - lo + 1)) - 1;
    w |= (static_cast<uint64_t>(value) & mask) << lo;
}
void SetBit(Word48& w, int bit, bool on) {
    if (on) w |= uint64_t{1} << bit;
}

// Byte 0 becomes bits 47..40, so the bit numbers in the encoders match the word's own numbering.
// Bits 63..48 stay zero.
Word48 Load(const uint8_t* word) {
    Word48 w = 0;
    for (int i = 0; i < 6; ++i)
        w = (w << 8) | word[i];
    return w;
}
void Store(Word48 w, uint8_t* word) {
    // Runs from the last byte to the first because the lowest eight bits are peeled off first; the
    // reverse of Load.
    for (int i = 5; i >= 0; --i) {
        word[i] = static_cast<uint8_t>(w & 0xFF);
        w >>= 8;
    }
}

// Decimal number behind the register letter; error 1 unless it is 0..15.
int RegisterIndex(View name, char letter) {
    // The length test also guarantees that `digits` is not empty, so digits[0] below can be read.
    if (name.size() < 2 || name[0] != letter) RaiseCompileError(1);
    View digits = name.substr(1);
    // At most two digits are taken, which keeps the sum small; "R15" gives 15, "R16" fails the
    // range test below and "R100" fails here.
    if (digits.size() > 2 || !IsDigit(digits[0]) || (digits.size() == 2 && !IsDigit(digits[1])))
        RaiseCompileError(1);
    int n = digits[0] - '0';
    if (digits.size() == 2) n = n * 10 + (digits[1] - '0');
    if (n > 15) RaiseCompileError(1);
    return n;
}

// A data register named R or F.
int DataRegisterOf(View name) {
    // An empty or foreign name is passed on with 'R', so that RegisterIndex raises the error.
    return RegisterIndex(name, !name.empty() && name[0] == 'F' ? 'F' : 'R');
}

// Calls at(i) for each comma outside parentheses until it returns true.
template <class AtComma> void ForEachOuterComma(View text, AtComma at) {
    // The depth keeps the comma of "DM(I0,M1)" from splitting a move: "R1=R2+R3,DM(I0,M1)=R4" has
    // one outer comma, the one behind R3.
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')')
            --depth;
        else if (text[i] == ',' && depth == 0 && at(i))
            return;
    }
}

// Pieces of a text between commas outside parentheses.
void Pieces(View text, std::vector<View>& pieces) {
    // The pieces are views into `text`, which must outlive them.
    pieces.clear();
    size_t start = 0;
    ForEachOuterComma(text, [&](size_t i) {
        pieces.push_back(text.substr(start, i - start));
        start = i + 1;
        return false;
    });
    // Added even when it is empty, so the list has at least one entry and back() is valid for the
    // callers.
    pieces.push_back(text.substr(start));
}
// The first and the last of those pieces.
View FirstPiece(View text) {
    // Without an outer comma the whole text is the first piece.
    size_t end = text.size();
    ForEachOuterComma(text, [&](size_t i) {
        end = i;
        return true;
    });
    return text.substr(0, end);
}
View LastPiece(View text) {
    // Each outer comma moves the start on, so the last one wins; without any, the whole text is
    // returned.
    size_t start = 0;
    ForEachOuterComma(text, [&](size_t i) {
        start = i + 1;
        return false;
    });
    return text.substr(start);
}

// Drops "IF [NOT ]cond " from the front of a text.
View WithoutCondition(View text) {
    // Needs the text with its blanks, since they mark where the condition ends: "IF NOT AC R1=R2"
    // becomes "R1=R2". A condition with nothing behind it gives an empty view.
    text = TrimLeadingBlanksView(text);
    if (!StartsWith(text, "IF ")) return text;
    text = SkipWhite(text.substr(3));
    if (StartsWith(text, "NOT ")) text = SkipWhite(text.substr(4));
    size_t blank = text.find(' ');
    return blank == View::npos ? View() : SkipWhite(text.substr(blank));
}

// A memory reference (Ia, Mb) or (Mb, Ia) of DAG registers.
struct DagPair {
    int i = 0;        // 0..15
    int m = 0;        // 0..15
    bool post = true; // (Ia, Mb): post-modify
};

// The two operands inside the parentheses behind "M(" of a blank-free move.
void MemoryOperands(View move, View& first, View& second) {
    // "M(" matches both "DM(" and "PM("; which memory is meant is for the caller to find out.
    View inside = Between(move, "M(", ")");
    size_t comma = inside.find(',');
    if (comma == View::npos) RaiseCompileError(1);
    first = inside.substr(0, comma);
    second = inside.substr(comma + 1);
}

// The order of the operands decides the mode: "(I1,M2)" is post-modify, "(M2,I1)" pre-modify.
// Callers whose instruction word has no bit for the mode pass false, and the second form is then
// error 1.
DagPair ParseDagPair(View move, bool allowPreModify) {
    View first, second;
    MemoryOperands(move, first, second);
    DagPair pair;
    if (StartsWith(first, "I")) {
        pair.i = IndexRegisterNumber_adsp(first);
        pair.m = ModifyRegisterNumber_adsp(second);
    } else if (allowPreModify && StartsWith(first, "M")) {
        pair.post = false;
        pair.m = ModifyRegisterNumber_adsp(first);
        pair.i = IndexRegisterNumber_adsp(second);
    } else {
        RaiseCompileError(1);
    }
    return pair;
}

// A PC-relative offset or an indirect (Md, Ic) target of JUMPR/CALLR, bits 32..27.
void SetRelativeTarget(Word48& w, View inside, bool& relative) {
    // The six bits of the field hold -32..31 for an offset. The text is hexadecimal, so the limits
    // are written -20 and 1F. A larger offset is refused here because SetField would cut it
    // silently.
    if (StartsWith(inside, "PC,")) {
        relative = true;
        int offset = HexTextToInt(inside.substr(3));
        if (offset < -32 || offset > 31) RaiseCompileError(1);
        SetField(w, 32, 27, offset);
        return;
    }
    relative = false;
    size_t comma = inside.find(',');
    if (comma == View::npos) RaiseCompileError(1);
    int m = ModifyRegisterNumber_adsp(inside.substr(0, comma));
    int i = IndexRegisterNumber_adsp(inside.substr(comma + 1));
    // An indirect branch goes through the PM address generator.
    if (m < 8 || i < 8) RaiseCompileError(1);
    // The two three-bit halves fill the same six bits as the offset; "M9,I12" stores 4 for the
    // index and 1 for the modifier. The caller's opcode, chosen from `relative`, tells the two
    // readings apart.
    SetField(w, 32, 30, i - 8);
    SetField(w, 29, 27, m - 8);
}

// The branch part of a blank-free JUMPR/CALLR line: the text inside the
// parentheses behind `keyword` and the modifier group that follows them.
void BranchParts(View bare, View keyword, View& inside, View& modifiers) {
    size_t start = bare.find(keyword);
    if (start == View::npos) RaiseCompileError(1);
    start += keyword.size();
    size_t close = bare.find(')', start);
    if (close == View::npos) RaiseCompileError(1);
    inside = bare.substr(start, close - start);
    // Behind the target may follow a group, a compute or both. For "(DB,LA),R1=R2+R3" the first
    // piece is "(DB,LA)"; for ",R1=R2+R3" it is empty, which GroupHas takes as no modifiers.
    modifiers = FirstPiece(bare.substr(close + 1));
}

// Modifier words inside the parentheses of a group such as "(DB,LA)".
bool GroupHas(View group, View word) {
    // The test for '(' keeps other text behind the target, such as a compute, from being read as
    // modifiers.
    return !group.empty() && group[0] == '(' && HasWord(group, word);
}

void EncodeJumpOrCall(Word48& w, int cond, View line, bool call) {
    const View keyword = call ? " CALL" : " JUMP";
    // The blank in front of the keyword is found only when something, such as a condition,
    // precedes it. Otherwise the line itself begins with the keyword and its four letters are
    // skipped.
    size_t at = line.find(keyword);
    std::string text;
    RemoveBlanksInto(at != View::npos ? line.substr(at + 5) : (line.size() > 4 ? line.substr(4) : View()),
                     text);
    // What remains of "JUMPR" after its first four letters is "R(...", so the letter goes before
    // the parenthesis is looked for.
    if (!call && StartsWith(text, "R")) text.erase(0, 1);
    View modifiers;
    bool relative = StartsWith(text, "(");
    int64_t target;
    if (relative) {
        if (!StartsWith(text, "(PC,")) RaiseCompileError(1); // indirect targets have no such form
        size_t close = text.find(')');
        // Starts behind "(PC,"; the number ends by itself at the closing parenthesis, which is no
        // hexadecimal digit.
        target = HexTextToInt(View(text).substr(4));
        modifiers = close == std::string::npos ? View() : View(text).substr(close + 1);
    } else {
        size_t open = text.find('(');
        target = HexTextToInt(View(text).substr(0, open));
        // Only the group behind the address holds modifiers: "2DB4" is no DB.
        modifiers = open == std::string::npos ? View() : View(text).substr(open);
    }
    // The opcode byte separates relative from absolute targets. Jump and call share it and differ
    // in bit 39 below.
    SetField(w, 47, 40, relative ? 0x07 : 0x06);
    SetField(w, 37, 33, cond);
    SetBit(w, 26, GroupHas(modifiers, "DB"));
    if (call) {
        SetBit(w, 39, true);
    } else {
        SetBit(w, 38, GroupHas(modifiers, "LA"));
        SetBit(w, 24, GroupHas(modifiers, "CI"));
    }
    // Relative targets may be negative and are kept in 24 bits: -2 becomes FFFFFE.
    SetField(w, 23, 0, target);
}

// The address of a DO loop, also written "( PC , n )" by the label resolver.
int64_t DoAddress(View text) {
    // Once the blanks are gone both spellings end in the bare number, and a trailing ")" stops the
    // hexadecimal reading.
    std::string address;
    RemoveBlanksInto(text, address);
    View a = address;
    if (StartsWith(a, "(PC,")) a = a.substr(4);
    return HexTextToInt(a);
}

// The move of a memory access without its blanks: the register, the DAG pair
// and the direction.
struct Move {
    // Number 0..15; R and F names give the same number, so the letter is lost here.
    int reg;
    DagPair dag;
    bool read;
};
// For "R3=DM(I1,M2)" the result is register 3, I1, M2 and read; "DM(I1,M2)=R3" gives the same with
// read false. Pre-modify pairs raise error 1, as the words built from a Move have no bit for them.
Move ParseMove(View text) {
    DagPair dag = ParseDagPair(text, false);
    bool read = StartsWith(text, "R") || StartsWith(text, "F");
    size_t eq = text.find('=');
    if (eq == View::npos) RaiseCompileError(1);
    return {DataRegisterOf(read ? text.substr(0, eq) : text.substr(eq + 1)), dag, read};
}

} // namespace

// Reads from index `from` up to the first character that is no hexadecimal digit, so callers may
// leave a ")" or "," behind the number. No digit at all gives 0.
int64_t HexDigitsValue(std::string_view text, size_t from) {
    int64_t value = 0;
    for (size_t i = from; i < text.size(); ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = value * 16 + digit;
        // Clamping after each digit keeps the next multiplication far inside 64 bits, however long
        // the text is.
        if (value > 0xFFFFFFFFLL) value = 0xFFFFFFFFLL;
    }
    return value;
}

// Only a leading '-' is understood as a sign. The negation is done on unsigned values, where it
// wraps without undefined behaviour; "-4" gives -4, and "FFFFFFFF" gives -1, the same 32 bits as
// "-1".
int HexTextToInt(std::string_view text) {
    bool negative = !text.empty() && text[0] == '-';
    uint32_t v = static_cast<uint32_t>(HexDigitsValue(text, negative ? 1 : 0));
    return static_cast<int>(negative ? 0u - v : v);
}

// Codes 0..14 have their opposite 16 higher: EQ is 0 and NE 16, AV is 4 and NOT AV 20. The
// exceptions are 15, shared by LCE and NOT LCE, and 31, which is unconditional. An unknown name
// returns -1, which EncodeInstructionType_adsp refuses.
int EncodeCondition_adsp(std::string_view condition) {
    static constexpr struct {
        View name;
        int code;
    } kConditions[] = {
        {"EQ", 0},
        {"LT", 1},
        {"LE", 2},
        {"AC", 3},
        {"AV", 4},
        {"MV", 5},
        {"MS", 6},
        {"SV", 7},
        {"SZ", 8},
        {"FLAG0_IN", 9},
        {"FLAG1_IN", 10},
        {"FLAG2_IN", 11},
        {"FLAG3_IN", 12},
        {"TF", 13},
        {"BM", 14},
        {"LCE", 15},
        {"NOT LCE", 15},
        {"NE", 16},
        {"GE", 17},
        {"GT", 18},
        {"NOT AC", 19},
        {"NOT AV", 20},
        {"NOT MV", 21},
        {"NOT MS", 22},
        {"NOT SV", 23},
        {"NOT SZ", 24},
        {"NOT FLAG0_IN", 25},
        {"NOT FLAG1_IN", 26},
        {"NOT FLAG2_IN", 27},
        {"NOT FLAG3_IN", 28},
        {"NOT TF", 29},
        {"NBM", 30},
        {"FOREVER", 31},
        {"TRUE", 31},
    };
    // Matches the start of the text, so the rest of the line may follow the condition. No name in
    // the table begins with another one, so the order of the rows does not matter; a new name must
    // keep that so.
    for (const auto& c : kConditions)
        if (StartsWith(condition, c.name)) return c.code;
    return -1;
}

int IndexRegisterNumber_adsp(std::string_view name) {
    return RegisterIndex(name, 'I');
}
int ModifyRegisterNumber_adsp(std::string_view name) {
    return RegisterIndex(name, 'M');
}
// Takes R names only; DataRegisterOf is the one that accepts F as well.
int DataRegisterNumber_adsp(std::string_view name) {
    return RegisterIndex(name, 'R');
}

// Named registers come first, then a letter with a number. The lettered groups take 16 codes each
// and end at S15 = 95, just below the first named code, 0x60 = 96, so the two ranges cannot
// collide.
int UniversalRegisterCode_adsp(std::string_view name, int processorCode) {
    static constexpr struct {
        View name;
        int code2106x; // -1: not a register of the 2106x
        int code21160; // -1: not a register of the 21160
    } kRegisters[] = {
        {"FADDR", 0x60, 0x60},  {"DADDR", 0x61, 0x61},   {"PC", 0x63, 0x63},       {"PCSTK", 0x64, 0x64},
        {"PCSTKP", 0x65, 0x65}, {"LADDR", 0x66, 0x66},   {"CURLCNTR", 0x67, 0x67}, {"LCNTR", 0x68, 0x68},
        {"EMUCLK", -1, 0x69},   {"EMUCLK2", -1, 0x6A},   {"PX", 0xDB, 0x6B},       {"PX1", 0xDC, 0x6C},
        {"PX2", 0xDD, 0x6D},    {"TPERIOD", 0xDE, 0x6E}, {"TCOUNT", 0xDF, 0x6F},   {"USTAT1", 0x70, 0x70},
        {"USTAT2", 0x71, 0x71}, {"MODE1", 0x7B, 0x72},   {"MMASK", -1, 0x73},      {"MODE2", 0x7A, 0x74},
        {"FLAGS", -1, 0x75},    {"ASTATX", -1, 0x76},    {"ASTATY", -1, 0x77},     {"ASTAT", 0x7C, 0x76},
        {"STKYX", -1, 0x78},    {"STKYY", -1, 0x79},     {"STKY", 0x7E, 0x78},     {"IRPTL", 0x79, 0x7A},
        {"IMASK", 0x7D, 0x7B},  {"IMASKP", 0x7F, 0x7C},  {"LRPTL", -1, 0x7D},      {"USTAT3", -1, 0x7E},
        {"USTAT4", -1, 0x7F},
    };
    // For any other processor code the table is skipped, and only lettered names such as R3 or I12
    // are accepted.
    bool is2106x = processorCode == 21062 || processorCode == 21065;
    if (is2106x || processorCode == 21160) {
        for (const auto& r : kRegisters) {
            if (name != r.name) continue;
            int code = is2106x ? r.code2106x : r.code21160;
            // A name the family lacks does not return here. It falls through to the letter rule,
            // where "MMASK" on a 2106x is taken for an M register without a valid number and
            // raises error 1.
            if (code >= 0) return code;
        }
    }
    static const char kLetters[] = "RFIMLBS";
    static const int kBases[] = {0, 0, 16, 32, 48, 64, 80};
    const char* letter = name.empty() ? nullptr : std::strchr(kLetters, name[0]);
    // strchr also finds the terminating zero, so a name beginning with a zero character needs the
    // second test.
    if (!letter || !*letter) RaiseCompileError(1);
    // I3 is 16 + 3 = 19 and B2 is 64 + 2 = 66. R and F share base 0, being the same registers.
    return kBases[letter - kLetters] + RegisterIndex(name, name[0]);
}

// The code is the position in the family's table and equals the low four bits of the register's
// universal code: IRPTL is 9 (0x79) on the 2106x and 10 (0x7A) on the 21160. The tables here and
// in UniversalRegisterCode_adsp must therefore change together.
int SystemRegisterBitCode_adsp(std::string_view name, int processorCode) {
    static const char* const k2106x[16] = {"USTAT1", "USTAT2", nullptr, nullptr, nullptr, nullptr,
                                           nullptr,  nullptr,  nullptr, "IRPTL", "MODE2", "MODE1",
                                           "ASTAT",  "IMASK",  "STKY",  "IMASKP"};
    static const char* const k21160[16] = {"USTAT1", "USTAT2", "MODE1",  "MMASK", "MODE2", "FLAGS",
                                           "ASTATX", "ASTATY", "STKYX",  "STKYY", "IRPTL", "IMASK",
                                           "IMASKP", "LRPTL",  "USTAT3", "USTAT4"};
    const char* const* table = nullptr;
    if (processorCode == 21062 || processorCode == 21065)
        table = k2106x;
    else if (processorCode == 21160)
        table = k21160;
    else
        return 0;
    // Empty entries are codes without a register and must be skipped before the comparison, which
    // cannot take a null pointer.
    for (int code = 0; code < 16; ++code)
        if (table[code] && name == table[code]) return code;
    RaiseCompileError(1);
}

namespace {

// What an instruction type's encoder reads: the line as written and without
// its blanks (made only for the types that read it), and the word after the
// compute encoder ran.
struct TypeLine {
    // Code 0..31, checked by EncodeInstructionType_adsp before an encoder runs. 0 means EQ, so an
    // instruction without a condition needs 31.
    int cond;
    View line;
    // Empty for types whose row has readsBare false; an encoder that starts to use it needs that
    // flag set in kTypeRows.
    View bare;
    Word48 word;
    int processor;
    // The low 23 bits, 22..0. Whatever else the incoming word holds is dropped unless an encoder
    // picks it up itself.
    Word48 Compute() const { return word & 0x7FFFFFull; }
};

Word48 EncodeJump(const TypeLine& t) {
    Word48 w = 0;
    EncodeJumpOrCall(w, t.cond, t.line, false);
    return w;
}

Word48 EncodeCall(const TypeLine& t) {
    Word48 w = 0;
    EncodeJumpOrCall(w, t.cond, t.line, true);
    return w;
}

// LCNTR = count, DO address UNTIL LCE: the count an immediate or a register.
Word48 EncodeCountedDo(const TypeLine& t) {
    Word48 w = 0;
    std::string count;
    RemoveBlanksInto(Between(t.line, "=", ","), count);
    // The keywords are searched with their blanks, which is why this type works on the line as
    // written.
    int64_t address = DoAddress(Between(t.line, " DO ", " UNTIL "));
    // A number is recognised by a decimal digit in front, so a hexadecimal count such as FF must
    // be written 0FF; without the zero it goes to the register lookup and raises error 1.
    if (!count.empty() && IsDigit(count[0])) {
        SetField(w, 47, 40, 0x0C);
        // The count is hexadecimal and cut to 16 bits: "10" loads 16.
        SetField(w, 39, 24, HexTextToInt(count));
    } else {
        SetField(w, 47, 40, 0x0D);
        SetField(w, 39, 32, UniversalRegisterCode_adsp(count, t.processor));
    }
    SetField(w, 23, 0, address);
    return w;
}

Word48 EncodeDoUntil(const TypeLine& t) {
    Word48 w = 0;
    SetField(w, 47, 40, 0x0E);
    // The termination condition sits where every other condition does.
    SetField(w, 37, 33, t.cond);
    // No blank in front of "DO", since here it may be the first word of the line.
    SetField(w, 23, 0, DoAddress(Between(t.line, "DO ", " UNTIL ")));
    return w;
}

// A shifter immediate, alone or with a memory move of its own.
Word48 EncodeShiftImmediate(const TypeLine& t) {
    // Bits 30..27 of the incoming word are kept as well, beyond what Compute() lets through. The
    // fields set below leave those four bits alone.
    Word48 w = t.Compute() | (t.word & (0xFull << 27));
    std::string move;
    RemoveBlanksInto(LastPiece(t.line), move);
    if (Contains(move, "DM(I") || Contains(move, "PM(I")) {
        SetField(w, 47, 45, 0x4);
        const Move m = ParseMove(move);
        // The register number is split: its low three bits go here and bit 32 says whether it is
        // in the upper half. I9 is stored as 1 with bit 32 set.
        SetField(w, 43, 41, m.dag.i & 7);
        SetField(w, 40, 38, m.dag.m & 7);
        SetBit(w, 32, m.dag.i > 7);
        SetBit(w, 31, !m.read);
        SetField(w, 26, 23, m.reg);
    } else {
        SetField(w, 47, 40, 0x02);
    }
    SetField(w, 37, 33, t.cond);
    return w;
}

// Pieces of a text between commas outside parentheses, in a buffer each
// line uses again.
const std::vector<View>& PiecesOf(View text) {
    // One list per thread. A second call overwrites the pieces of the first, so a caller must be
    // done with them before anything else calls this.
    static thread_local std::vector<View> pieces;
    Pieces(text, pieces);
    return pieces;
}

// Compute with a DM and a PM move: the PM move is the last piece.
Word48 EncodeDualMove(const TypeLine& t) {
    Word48 w = t.Compute();
    const std::vector<View>& pieces = PiecesOf(t.bare);
    const View pm = pieces.back();
    View dm;
    // The last piece is left out because it is the PM move. A line with a single piece thus finds
    // no DM move and raises error 1 below.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (Contains(pieces[i], "M(I")) {
            dm = pieces[i];
            break;
        }
    }
    if (dm.empty()) RaiseCompileError(1);
    const Move d = ParseMove(dm);
    const Move p = ParseMove(pm);
    // This form has no condition field: bits 37..33, which hold it in most other types, carry the
    // PM direction and the DM data register.
    SetField(w, 47, 45, 0x1);
    SetBit(w, 44, !d.read);
    SetField(w, 43, 41, d.dag.i);
    SetField(w, 40, 38, d.dag.m);
    SetBit(w, 37, !p.read);
    SetField(w, 36, 33, d.reg);
    // PM registers are counted from I8 and M8, so I9 is stored as 1.
    SetField(w, 32, 30, p.dag.i - 8);
    SetField(w, 29, 27, p.dag.m - 8);
    SetField(w, 26, 23, p.reg);
    return w;
}

Word48 EncodeCompute(const TypeLine& t) {
    Word48 w = t.Compute();
    SetField(w, 47, 40, 0x01);
    SetField(w, 37, 33, t.cond);
    return w;
}

// The blank-free memory move of a compute line with one DM or PM access,
// without the line's condition.
std::string& MemoryMoveOf(const TypeLine& t) {
    static thread_local std::string moveText;
    const std::vector<View>& pieces = PiecesOf(t.line);
    size_t k = 0;
    // `bare` serves only to tell the memory; the pieces come from the line with blanks, because
    // WithoutCondition needs them.
    const View memory = Contains(t.bare, "DM(") ? "DM(" : "PM(";
    // Stops at the last piece even without a match, so the index stays valid; a piece that is no
    // assignment is then caught by the '=' test.
    while (k + 1 < pieces.size() && !Contains(pieces[k], memory))
        ++k;
    RemoveBlanksInto(WithoutCondition(pieces[k]), moveText);
    if (moveText.find('=') == std::string::npos) RaiseCompileError(1);
    // The buffer belongs to the thread and is overwritten by the next call; the callers view it
    // only while they build one word.
    return moveText;
}

// Compute with a move between any register and memory through a DAG pair.
Word48 EncodeDagMove(const TypeLine& t) {
    Word48 w = t.Compute();
    const View move = MemoryMoveOf(t);
    size_t eq = move.find('=');
    size_t comma = move.find(',');
    // The first letter cannot tell the direction here, as any universal register may be moved,
    // DADDR or PX among them. The comma inside the parentheses can: it follows '=' in
    // "PX=PM(I8,M9)" and precedes it in "PM(I8,M9)=PX".
    bool read = comma == View::npos || eq < comma;
    DagPair dag = ParseDagPair(move, true);
    View reg = read ? move.substr(0, eq) : move.substr(eq + 1);
    SetField(w, 47, 45, 0x2);
    SetBit(w, 44, dag.post);
    SetField(w, 43, 41, dag.i & 7);
    SetField(w, 40, 38, dag.m & 7);
    SetField(w, 37, 33, t.cond);
    SetBit(w, 32, dag.i > 7);
    SetBit(w, 31, !read);
    SetField(w, 30, 23, UniversalRegisterCode_adsp(reg, t.processor));
    return w;
}

// Compute with a data-register move whose index is modified by an immediate.
Word48 EncodeImmediateModifyMove(const TypeLine& t) {
    Word48 w = t.Compute();
    const View move = MemoryMoveOf(t);
    size_t eq = move.find('=');
    bool read = StartsWith(move, "R") || StartsWith(move, "F");
    View first, second;
    MemoryOperands(move, first, second);
    // "(I3,5)" uses I3 and modifies it afterwards, "(5,I3)" is the pre-modify form; bit 38 keeps
    // the difference.
    bool post = StartsWith(first, "I");
    int i = IndexRegisterNumber_adsp(post ? first : second);
    int data = HexTextToInt(post ? second : first);
    // Limits of the six-bit field at bits 32..27, written -20 and 1F in the hexadecimal source
    // text.
    if (data < -32 || data > 31) RaiseCompileError(1);
    int reg = DataRegisterOf(read ? move.substr(0, eq) : move.substr(eq + 1));
    SetField(w, 47, 44, 0x6);
    SetField(w, 43, 41, i & 7);
    SetBit(w, 40, i > 7);
    SetBit(w, 39, !read);
    SetBit(w, 38, post);
    SetField(w, 37, 33, t.cond);
    SetField(w, 32, 27, data);
    SetField(w, 26, 23, reg);
    return w;
}

// Compute with a register-to-register move; the source field lies
// differently on the two chip families.
Word48 EncodeRegisterMove(const TypeLine& t) {
    Word48 w = t.Compute();
    std::string moveText;
    // The move is the last piece. If it is also the only one, the condition still stands in front
    // of it and has to go.
    RemoveBlanksInto(WithoutCondition(LastPiece(t.line)), moveText);
    const View move = moveText;
    size_t eq = move.find('=');
    if (eq == View::npos) RaiseCompileError(1);
    bool is2106x = t.processor == 21062 || t.processor == 21065;
    // Processor codes outside both families get the compute field alone, without opcode or move.
    if (!is2106x && t.processor != 21160) return w;
    int destination = UniversalRegisterCode_adsp(move.substr(0, eq), t.processor);
    int source = UniversalRegisterCode_adsp(move.substr(eq + 1), t.processor);
    SetField(w, 47, 44, 0x7);
    if (is2106x) {
        // 2106x codes reach 0xDF and need all eight bits, which pushes the condition down to bits
        // 35..31.
        SetField(w, 43, 36, source);
        SetField(w, 35, 31, t.cond);
    } else {
        // 21160 codes fit in seven bits, split around the condition, which keeps its usual place.
        // I3, code 19, gives 4 in the upper part and 3 in the lower.
        SetField(w, 42, 38, source >> 2);
        SetField(w, 37, 33, t.cond);
        SetField(w, 32, 31, source & 3);
    }
    SetField(w, 30, 23, destination);
    return w;
}

Word48 EncodeModify(const TypeLine& t) {
    Word48 w = t.Compute();
    View inside = Between(t.bare, "MODIFY(", ")");
    size_t comma = inside.find(',');
    if (comma == View::npos) RaiseCompileError(1);
    int i = IndexRegisterNumber_adsp(inside.substr(0, comma));
    int m = ModifyRegisterNumber_adsp(inside.substr(comma + 1));
    // Ia and Mb must belong to the same address generator.
    if ((i > 7) != (m > 7)) RaiseCompileError(1);
    SetField(w, 47, 40, 0x04);
    // One bit serves both registers, which is possible because the test above forces them into the
    // same half: I9 with M10 sets it and stores 1 and 2.
    SetBit(w, 38, i > 7);
    SetField(w, 37, 33, t.cond);
    SetField(w, 32, 30, i & 7);
    SetField(w, 29, 27, m & 7);
    return w;
}

// JUMPR or CALLR with a compute, relative or indirect.
Word48 EncodeRelativeBranch(const TypeLine& t, bool call) {
    Word48 w = t.Compute();
    View inside, modifiers;
    BranchParts(t.bare, call ? "CALLR(" : "JUMPR(", inside, modifiers);
    bool relative = false;
    // Must run before the opcode is written, since it finds out whether the target is relative.
    SetRelativeTarget(w, inside, relative);
    SetField(w, 47, 40, relative ? 0x09 : 0x08);
    SetField(w, 37, 33, t.cond);
    SetBit(w, 26, GroupHas(modifiers, "DB"));
    // Searched in the whole line, as ELSE stands in front of the compute and not in the modifier
    // group.
    SetBit(w, 25, HasWord(t.bare, ",ELSE"));
    if (!call) {
        SetBit(w, 38, GroupHas(modifiers, "LA"));
        SetBit(w, 24, GroupHas(modifiers, "CI"));
    } else {
        // Calls are marked by bit 39, as in EncodeJumpOrCall; LA and CI are read for jumps alone.
        SetBit(w, 39, true);
    }
    return w;
}
Word48 EncodeJumpR(const TypeLine& t) {
    return EncodeRelativeBranch(t, false);
}
Word48 EncodeCallR(const TypeLine& t) {
    return EncodeRelativeBranch(t, true);
}

// JUMPR with a compute and a data-register move.
Word48 EncodeJumpRWithMove(const TypeLine& t) {
    Word48 w = t.Compute();
    View inside, modifiers;
    BranchParts(t.bare, "JUMPR(", inside, modifiers);
    bool relative = false;
    SetRelativeTarget(w, inside, relative);
    const View move = LastPiece(t.bare);
    if (!Contains(move, "M(I")) RaiseCompileError(1);
    const Move m = ParseMove(move);
    // The opcode is three bits wide here, because bit 44 is taken by the direction of the move.
    SetField(w, 47, 45, relative ? 0x7 : 0x6);
    SetBit(w, 44, !m.read);
    SetField(w, 43, 41, m.dag.i);
    SetField(w, 40, 38, m.dag.m);
    SetField(w, 37, 33, t.cond);
    // Bits 26..23 hold the data register, where EncodeRelativeBranch keeps DB, ELSE and CI, so
    // this form has no room for those.
    SetField(w, 26, 23, m.reg);
    return w;
}

Word48 EncodeReturn(const TypeLine& t, bool interrupt) {
    Word48 w = t.Compute();
    const View keyword = interrupt ? "RTI(" : "RTS(";
    View group = Contains(t.bare, keyword) ? Between(t.bare, keyword, ")") : View();
    SetField(w, 47, 40, interrupt ? 0x0B : 0x0A);
    SetField(w, 37, 33, t.cond);
    // The group comes without its parentheses, so DB may stand at position 0, where HasWord would
    // miss it; hence Contains.
    SetBit(w, 26, Contains(group, "DB"));
    if (!interrupt) {
        SetBit(w, 25, HasWord(t.bare, ",ELSE"));
        SetBit(w, 24, Contains(group, "LR"));
    }
    return w;
}
Word48 EncodeRts(const TypeLine& t) {
    return EncodeReturn(t, false);
}
Word48 EncodeRti(const TypeLine& t) {
    return EncodeReturn(t, true);
}

// A universal register to or from memory at an absolute address, or at one
// relative to an index register.
Word48 EncodeAddressMove(const TypeLine& t, bool indexed) {
    Word48 w = 0;
    const View bare = t.bare;
    size_t open = bare.find('(');
    size_t eq = bare.find('=');
    if (open == View::npos || eq == View::npos) RaiseCompileError(1);
    // In a store the memory reference is on the left: in "DM(100)=R1" the parenthesis precedes
    // '='.
    bool write = open < eq;
    View reg = write ? bare.substr(eq + 1) : bare.substr(0, eq);
    size_t mem = bare.find("M(");
    // A letter must precede "M(", because bare[mem - 1] is read next to tell DM from PM.
    if (mem == 0 || mem == View::npos) RaiseCompileError(1);
    bool dm = bare[mem - 1] == 'D';
    View inside = Between(bare, "M(", ")");
    if (!indexed) {
        // DM gives 0x10 for a read and 0x11 for a write, PM 0x12 and 0x13.
        SetField(w, 47, 40, (dm ? 0x10 : 0x12) + (write ? 1 : 0));
        SetField(w, 31, 0, HexTextToInt(inside));
    } else {
        size_t comma = inside.find(',');
        if (comma == View::npos) RaiseCompileError(1);
        int i = IndexRegisterNumber_adsp(inside.substr(comma + 1));
        // The index number lies above the write bit. A PM write through I9 gives 0xB1 | 0x12 =
        // 0xB3: the 8 in the numbers of I8..I15 falls on the bit that already tells 0xB0 from
        // 0xA0.
        SetField(w, 47, 40, ((dm ? 0xA0 : 0xB0) + (write ? 1 : 0)) | (i * 2));
        SetField(w, 31, 0, HexTextToInt(inside.substr(0, comma)));
    }
    SetField(w, 39, 32, UniversalRegisterCode_adsp(reg, t.processor));
    return w;
}
Word48 EncodeAbsoluteMove(const TypeLine& t) {
    return EncodeAddressMove(t, false);
}
Word48 EncodeIndexedMove(const TypeLine& t) {
    return EncodeAddressMove(t, true);
}

// An immediate stored through a DAG pair.
Word48 EncodeImmediateStore(const TypeLine& t) {
    Word48 w = 0;
    // Skips the three characters of "DM(" or "PM(". Which memory is used follows from the index
    // register further down, I8 and above meaning PM.
    View inside = t.bare.size() > 3 ? t.bare.substr(3) : View();
    size_t comma = inside.find(',');
    size_t close = inside.find(')');
    if (comma == View::npos || close == View::npos || close < comma) RaiseCompileError(1);
    int i = IndexRegisterNumber_adsp(inside.substr(0, comma));
    int m = ModifyRegisterNumber_adsp(inside.substr(comma + 1, close - comma - 1));
    bool pm = i > 7;
    if (pm) {
        // Both numbers are rebased to 0..7 for their three-bit fields; bit 37 remembers the upper
        // half.
        i -= 8;
        m -= 8;
    }
    size_t eq = t.line.find('=');
    if (eq == View::npos) RaiseCompileError(1);
    std::string value;
    RemoveBlanksInto(t.line.substr(eq + 1), value);
    SetField(w, 47, 44, 0x9);
    SetField(w, 43, 41, i);
    SetField(w, 40, 38, m);
    SetBit(w, 37, pm);
    SetField(w, 31, 0, HexTextToInt(value));
    return w;
}

// An immediate loaded into a universal register.
Word48 EncodeImmediateLoad(const TypeLine& t) {
    Word48 w = 0;
    size_t eq = t.bare.find('=');
    if (eq == View::npos) RaiseCompileError(1);
    SetField(w, 47, 40, 0x0F);
    SetField(w, 39, 32, UniversalRegisterCode_adsp(t.bare.substr(0, eq), t.processor));
    SetField(w, 31, 0, HexTextToInt(t.bare.substr(eq + 1)));
    return w;
}

// BIT SET/CLR/TGL/TST/XOR of a system register.
Word48 EncodeBit(const TypeLine& t) {
    Word48 w = 0;
    const View line = t.line;
    // The operation sits at a fixed place behind "BIT " and is compared with its trailing blank.
    // SET is operation 0, the starting value, so it has no branch of its own.
    View operation = line.size() > 4 ? line.substr(4, 4) : View();
    int op = 0;
    if (operation == "CLR ")
        op = 1;
    else if (operation == "TGL ")
        op = 2;
    else if (operation == "TST ")
        op = 4;
    else if (operation == "XOR ")
        op = 5;
    View rest = line.size() > 8 ? SkipWhite(line.substr(8)) : View();
    size_t blank = rest.find(' ');
    // The register name ends at the first blank and the rest is the mask: "BIT CLR MODE1 1000"
    // gives operation 1, MODE1 and 0x1000. Without a blank the mask text stays empty and counts as
    // 0.
    View reg = rest.substr(0, blank);
    std::string data;
    if (blank != View::npos) RemoveBlanksInto(rest.substr(blank), data);
    SetField(w, 47, 40, 0x14);
    SetField(w, 39, 37, op);
    SetField(w, 35, 32, SystemRegisterBitCode_adsp(reg, t.processor));
    SetField(w, 31, 0, HexTextToInt(data));
    return w;
}

// MODIFY or BITREV of an index register by an immediate.
Word48 EncodeIndexImmediate(const TypeLine& t, bool bitReverse) {
    Word48 w = 0;
    const View bare = t.bare;
    size_t open = bare.find('(');
    if (open == View::npos) RaiseCompileError(1);
    size_t comma = bare.find(',', open);
    if (comma == View::npos) RaiseCompileError(1);
    int i = IndexRegisterNumber_adsp(bare.substr(open + 1, comma - open - 1));
    SetField(w, 47, 40, 0x16);
    SetBit(w, 39, bitReverse);
    SetBit(w, 38, i > 7);
    SetField(w, 34, 32, i & 7);
    // The closing parenthesis is still in the text and ends the number. "MODIFY(I9,-4)" sets bit
    // 38 and stores 1 for the register and FFFFFFFC for the modifier.
    SetField(w, 31, 0, HexTextToInt(bare.substr(comma + 1)));
    return w;
}
Word48 EncodeModifyImmediate(const TypeLine& t) {
    return EncodeIndexImmediate(t, false);
}
Word48 EncodeBitReverse(const TypeLine& t) {
    return EncodeIndexImmediate(t, true);
}

// PUSH/POP of the loop, status and PC stacks and FLUSH CACHE.
Word48 EncodeStacks(const TypeLine& t) {
    Word48 w = 0;
    SetField(w, 47, 40, 0x17);
    // Each operation has its own bit and is tested separately, so one line may combine them: "POP
    // LOOP, PUSH STS" sets bits 38 and 37. The words must be separated by exactly one blank to be
    // found.
    SetBit(w, 39, Contains(t.line, "PUSH LOOP"));
    SetBit(w, 38, Contains(t.line, "POP LOOP"));
    SetBit(w, 37, Contains(t.line, "PUSH STS"));
    SetBit(w, 36, Contains(t.line, "POP STS"));
    SetBit(w, 35, Contains(t.line, "PUSH PCSTK"));
    SetBit(w, 34, Contains(t.line, "POP PCSTK"));
    SetBit(w, 33, Contains(t.line, "FLUSH CACHE"));
    return w;
}

// The all-zero word; a compute field in the incoming word is dropped too.
Word48 EncodeNop(const TypeLine&) {
    return 0;
}

Word48 EncodeIdle(const TypeLine&) {
    Word48 w = 0;
    SetBit(w, 39, true);
    return w;
}

struct TypeRow {
    // Must be unique in the table, since the lookup expects one row per type.
    int type;
    bool readsBare; // the encoder reads the line without its blanks
    // Returns the complete new word; bits of the incoming one survive only if the encoder copies
    // them.
    Word48 (*encode)(const TypeLine&);
};

// clang-format off
const TypeRow kTypeRows[] = {
    {1,   false, EncodeJump},
    {2,   false, EncodeCall},
    {3,   false, EncodeCountedDo},
    {4,   false, EncodeDoUntil},
    {10,  false, EncodeShiftImmediate},
    {11,  true,  EncodeDualMove},
    {12,  false, EncodeCompute},
    {13,  true,  EncodeDagMove},
    {14,  true,  EncodeImmediateModifyMove},
    {15,  false, EncodeRegisterMove},
    {16,  true,  EncodeModify},
    {17,  true,  EncodeJumpR},
    {18,  true,  EncodeCallR},
    {19,  true,  EncodeJumpRWithMove},
    {20,  true,  EncodeRts},
    {21,  true,  EncodeRti},
    {50,  true,  EncodeAbsoluteMove},
    {51,  true,  EncodeIndexedMove},
    {52,  true,  EncodeImmediateStore},
    {53,  true,  EncodeImmediateLoad},
    {100, false, EncodeBit},
    {101, true,  EncodeModifyImmediate},
    {102, true,  EncodeBitReverse},
    {103, false, EncodeStacks},
    {104, false, EncodeNop},
    {105, false, EncodeIdle},
};
// clang-format on

} // namespace

// Taken from kTypeRows in table order, so a new row appears here without further work. The list is
// built on the first call and lives until the program ends, so the reference may be kept.
const std::vector<int>& InstructionTypes_adsp() {
    static const std::vector<int> kTypes = [] {
        std::vector<int> types;
        for (const TypeRow& row : kTypeRows)
            types.push_back(row.type);
        return types;
    }();
    return kTypes;
}

// Has to run after the compute encoder, whose bits are read from `word` and merged. `word` must
// hold six bytes and is both input and output.
void EncodeInstructionType_adsp(int cond, int type, std::string_view line, uint8_t* word, int processorCode) {
    // Also stops the -1 that EncodeCondition_adsp returns for an unknown condition, before
    // SetField could cut it to 31, which means unconditional.
    if (cond < 0 || cond > 31) RaiseCompileError(1);
    const TypeRow* row = nullptr;
    for (const TypeRow& r : kTypeRows)
        if (r.type == type) row = &r;
    if (!row) RaiseCompileError(1);
    // Reused from line to line to save allocations. TypeLine::bare points into it, so it must not
    // be changed while the encoder runs.
    static thread_local std::string bareText;
    if (row->readsBare) RemoveBlanksInto(line, bareText);
    const TypeLine t{cond, line, row->readsBare ? View(bareText) : View(), Load(word), processorCode};
    // The bytes are written after the encoder has returned, so an encoder that raises an error
    // leaves `word` as it was.
    Store(row->encode(t), word);
}
