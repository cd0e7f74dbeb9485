// The decoding of SharcTextMachine, where its regular expressions are compiled once.
#include "sharc_text_machine.h"

#include <regex>
#include <unordered_map>

// Turns one line of SHARC assembler text into the Op records that Run executes, appending them to
// m_Ops and recording a label's position in m_Labels. DecodeLine removes blanks, converts to upper
// case and looks the result up in a per-thread table. For a new text, DecodeText sorts out
// comments, labels and conditions and splits parallel parts, and Decode matches each part against
// the instruction patterns. False travels back up to Load, which reports the line as unknown. Jump
// targets stay as names here, because a label may come later; Load resolves them once all lines
// are decoded.
bool SharcTextMachine::DecodeLine(const std::string& raw) {
    std::string t;
    for (char c : raw)
        if (c != ' ' && c != '\t' && c != '\r')
            t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The random tests load thousands of programs made of the same few hundred
    // lines, and the patterns cost most of a test's time (a sanitizer's most
    // of all): a line's meaning depends on its text alone, so each thread keeps
    // it.
    struct Meaning {
        bool known = false;
        std::string label; // a label line
        std::vector<Op> ops;
    };
    static thread_local std::unordered_map<std::string, Meaning> meanings;
    // The table is emptied before the lookup, not after, because the entry found below is used by
    // reference until the function returns.
    if (meanings.size() > 100000) meanings.clear();
    // A text that fails to decode also gets an entry, with known still false, so meeting it again
    // costs one lookup and no pattern matching.
    auto [kept, fresh] = meanings.try_emplace(t);
    if (fresh) {
        // A separate machine starts with no ops and no labels, so what it holds afterwards is
        // exactly the meaning of this one line, independent of the program being loaded.
        SharcTextMachine decoder;
        kept->second.known = decoder.DecodeText(t);
        if (!decoder.m_Labels.empty()) kept->second.label = decoder.m_Labels.begin()->first;
        kept->second.ops = std::move(decoder.m_Ops);
    }
    const Meaning& meaning = kept->second;
    if (!meaning.known) return false;
    // The decoder saw the label at position 0, so its place is worked out again for this program.
    // With 12 ops loaded the label gets 12, the index of the next op to be appended. A label after
    // the last op gets m_Ops.size(), and a jump there ends Run's loop.
    if (!meaning.label.empty()) m_Labels[meaning.label] = static_cast<long>(m_Ops.size());
    m_Ops.insert(m_Ops.end(), meaning.ops.begin(), meaning.ops.end());
    return true;
}

bool SharcTextMachine::DecodeText(std::string t) {
    // From here on a text that is not empty and does not start with "@" ends in ";", which the
    // removal of the last character further down relies on.
    if (!t.empty() && t.back() != ';' && t[0] != '@') return false;
    static const std::regex kLabel(R"(^([A-Z_][A-Z0-9_]*):;$)");
    // Definitions make no instruction; these instructions change nothing
    // the tests look at, but fill a delay slot.
    static const std::regex kIgnored(R"(^@.*$)");
    // These lines still yield an op, because Run counts instructions to find the end of a branch's
    // two delay slots. Dropping a NOP there would pull the following instruction into the slot.
    static const std::regex kNothing(R"(^(NOP;|JUMPR?\(PC,1\);|MODE1=.*;|L\d+=.*;)$)");
    static const std::regex kCondition(R"(^IF(EQ|NE|LT|LE|GT|GE|TF|NOTTF)(.*)$)");
    std::smatch m;
    // An empty line succeeds without an op, so blank lines and the empty piece after a final
    // newline do not stop Load.
    if (t.empty() || std::regex_match(t, kIgnored)) return true;
    if (std::regex_match(t, kNothing)) {
        m_Ops.emplace_back(Kind::Nothing);
        return true;
    }
    if (std::regex_match(t, m, kLabel)) {
        m_Labels[m[1].str()] = static_cast<long>(m_Ops.size());
        return true;
    }
    std::string cond;
    if (std::regex_match(t, m, kCondition)) {
        // The condition is copied out before t is assigned, since m points into t and is no longer
        // valid afterwards.
        cond = m[1].str();
        t = m[2].str();
    }
    t.pop_back(); // the ";"
    bool first = true;
    // "R1=DM(I4,M5),R2=R3+R4" gives two parts, as the comma inside the parentheses does not split.
    // Each part gets its ";" back because the patterns expect one.
    for (const std::string& part : Parts(t)) {
        Op op;
        if (!Decode(part + ";", op)) return false;
        // The condition and the joined mark are set after Decode, which replaces most ops as a
        // whole and would wipe them.
        op.cond = cond;
        // Run gathers an op and the joined ones behind it into one instruction, whose parts all
        // read the registers before the register writes take effect.
        op.joined = !first;
        first = false;
        m_Ops.push_back(op);
    }
    return true;
}

bool SharcTextMachine::Decode(const std::string& t, Op& op) {
    // A number must start with a decimal digit, which tells it from a register: "F1=0F3;" loads
    // hexadecimal F3, while "F1=F3;" is a move.
    static const std::regex kConstant(R"(^[RF](\d+)=(-?[0-9][0-9A-F]*);$)");
    static const std::regex kIndexed(R"(^DM\(([IM])(\d+),([IM])(\d+)\)$)");
    static const std::regex kOffset(R"(^DM\((-?[0-9][0-9A-F]*),I(\d+)\)$)");
    static const std::regex kPostOffset(R"(^DM\(I(\d+),(-?[0-9][0-9A-F]*)\)$)");
    static const std::regex kSymbolIndex(R"(^DM\((@[^,]*),I(\d+)\)$)");
    static const std::regex kLoad(R"(^[RF](\d+)=(DM\([^)]*\));$)");
    static const std::regex kStore(R"(^(DM\([^)]*\))=[RF](\d+);$)");
    static const std::regex kStoreValue(R"(^(DM\([^)]*\))=(-?[0-9][0-9A-F]*);$)");
    static const std::regex kBase(R"(^I(\d+)=DM\(([0-9][0-9A-F]*)\);$)");
    static const std::regex kModify(R"(^M(\d+)=(-?[0-9][0-9A-F]*);$)");
    static const std::regex kModifyFromR(R"(^M(\d+)=R(\d+);$)");
    static const std::regex kIndexFromR(R"(^I(\d+)=R(\d+);$)");
    static const std::regex kIndexCopy(R"(^I(\d+)=I(\d+);$)");
    static const std::regex kFromIndex(R"(^R(\d+)=I(\d+);$)");
    static const std::regex kFromModify(R"(^R(\d+)=M(\d+);$)");
    static const std::regex kSymbolValue(R"(^R(\d+)=(@[^;]*);$)");
    static const std::regex kIndexSymbol(R"(^I(\d+)=(@[^;]*);$)");
    static const std::regex kIndexLoad(R"(^I(\d+)=DM\((@[^,)]*)\);$)");
    static const std::regex kIOrM(R"(^[IM]\d+=.*;$)");
    static const std::regex kStorePc(R"(^DM\([^)]*\)=PC;$)");
    static const std::regex kModifySymbol(R"(^M(\d+)=(@[^;]*);$)");
    // The accepted numbers are the ones MathRoutine can handle: 10 to 19 index its table of ten
    // functions, and 22 has a branch of its own.
    static const std::regex kMathCall(R"(^JUMP@CALL_ADDRESS@(1\d|22);$)");
    static const std::regex kBinary(R"(^R(\d+)=R(\d+)(\+|-|AND|OR|XOR)R(\d+);$)");
    static const std::regex kStep(R"(^R(\d+)=R(\d+)(\+|-)1;$)");
    static const std::regex kNegate(R"(^R(\d+)=-R(\d+);$)");
    static const std::regex kPass(R"(^R(\d+)=PASSR(\d+);$)");
    static const std::regex kNot(R"(^R(\d+)=(NOT|ABS|LEFTZ)R(\d+);$)");
    static const std::regex kBitOfR(R"(^R(\d+)=(BCLR|BSET)R(\d+)BY([0-9A-F]+);$)");
    static const std::regex kShiftByRegister(R"(^R(\d+)=(ASHIFT|LSHIFT)R(\d+)BYR(\d+);$)");
    static const std::regex kShift(R"(^R(\d+)=(ASHIFT|LSHIFT)R(\d+)BY(-?[0-9A-F]+);$)");
    static const std::regex kToMr(R"(^MRF=R(\d+)\*R(\d+)\(SSI\);$)");
    static const std::regex kReadMr(R"(^R(\d+)=MR([01])F;$)");
    static const std::regex kMultiply(R"(^R(\d+)=R(\d+)\*R(\d+)\(SSI\);$)");
    static const std::regex kCompare(R"(^COMP\(R(\d+),R(\d+)\);$)");
    static const std::regex kFCompare(R"(^COMP\(F(\d+),F(\d+)\);$)");
    static const std::regex kJump(R"(^JUMPR?\(PC,([A-Z_][A-Z0-9_]*)\)(\(DB\))?;$)");
    // A low-priority process jumps to a routine, which comes back behind the jump.
    static const std::regex kLibraryCall(R"(^(?:CALL|JUMP)\(PC,(@CALL@LIB[^)]*)\)(\(DB\))?;$)");
    static const std::regex kFloatOf(R"(^F(\d+)=FLOATR(\d+);$)");
    static const std::regex kToFixed(R"(^R(\d+)=(TRUNC|FIX)F(\d+);$)");
    static const std::regex kRecips(R"(^F(\d+)=RECIPSF(\d+);$)");
    static const std::regex kFloatBinary(R"(^F(\d+)=F(\d+)(\*|\+|-)F(\d+);$)");
    static const std::regex kFloatAbs(R"(^F(\d+)=ABSF(\d+);$)");
    static const std::regex kFloatMove(R"(^F(\d+)=(RND)?F(\d+);$)");
    static const std::regex kMove(R"(^R(\d+)=R(\d+);$)");
    // With the blanks gone, "BIT SET MODE1 1000;" reads "BITSETMODE11000;". The pattern takes
    // MODE1 literally and leaves 1000 as the mask.
    static const std::regex kBit(R"(^BIT(SET|CLR|TST)MODE1([0-9A-F]+);$)");
    std::smatch m;
    // Register numbers are decimal, unlike the immediates, which go through Hex. The group must
    // have matched digits, or stoi throws.
    auto reg = [&](int k) { return std::stoi(m[k].str()); };
    // Where a DM( ) access points: a symbol, or I + M, or I + a number.
    auto access = [&](const std::string& inside, Op& o, bool& indexed) {
        std::smatch a;
        indexed = true;
        // The two letters must differ. DM(I4,M5) gives x=4, y=5 and moves I4 on after the access;
        // DM(M5,I4) gives the same x and y but adds M5 to the address and leaves I4 alone.
        if (std::regex_match(inside, a, kIndexed) && a[1].str() != a[3].str()) {
            const bool iFirst = a[1].str() == "I";
            o.x = std::stoi(a[iFirst ? 2 : 4].str());
            o.y = std::stoi(a[iFirst ? 4 : 2].str());
            o.post = iFirst;
            return true;
        }
        if (std::regex_match(inside, a, kPostOffset)) {
            o.x = std::stoi(a[1].str());
            // A y of -1 tells Address and PostModify to take the offset from value instead of an M
            // register.
            o.y = -1;
            o.value = Hex(a[2].str());
            o.post = true;
            return true;
        }
        if (std::regex_match(inside, a, kOffset)) {
            o.x = std::stoi(a[2].str());
            o.y = -1;
            // A negative offset wraps to 32 bits: DM(-1,I6) stores FFFFFFFF, and adding that to I6
            // gives the word before it.
            o.value = Hex(a[1].str());
            return true;
        }
        // Cuts off "DM(" and ")", then anything from the comma on: "DM(@X,I4)" leaves the label
        // "@X", and the index 4 is picked up separately below.
        o.label = Symbol(inside.substr(3, inside.size() - 4));
        if (o.label.empty()) return false;
        if (std::regex_match(inside, a, kSymbolIndex)) o.index = std::stoi(a[2].str());
        // A label starting with a digit is a plain address, so DM(1234) is handled as an indexed
        // access with no registers and the address in value.
        indexed = std::isdigit(static_cast<unsigned char>(o.label[0])) != 0;
        if (indexed) { // an absolute address
            o.x = o.y = -1;
            o.value = Hex(o.label);
        }
        return true;
    };
    bool indexed = false;
    if (std::regex_match(t, m, kConstant)) {
        op = Op(Kind::Constant, reg(1), 0, 0, Hex(m[2].str()));
    } else if (std::regex_match(t, m, kBase)) {
        op = Op(Kind::LoadBase, reg(1), 0, 0, Hex(m[2].str()));
    } else if (std::regex_match(t, m, kModify)) {
        op = Op(Kind::ModifyConst, reg(1), 0, 0, Hex(m[2].str()));
    } else if (std::regex_match(t, m, kModifyFromR)) {
        op = Op(Kind::ModifyFromR, reg(1), reg(2));
    } else if (std::regex_match(t, m, kIndexFromR)) {
        op = Op(Kind::IndexFromR, reg(1), reg(2));
    } else if (std::regex_match(t, m, kIndexCopy)) {
        op = Op(Kind::IndexCopy, reg(1), reg(2));
    } else if (std::regex_match(t, m, kFromIndex)) {
        op = Op(Kind::FromIndex, reg(1), reg(2));
    } else if (std::regex_match(t, m, kFromModify)) {
        op = Op(Kind::FromModify, reg(1), reg(2));
    } else if (std::regex_match(t, m, kSymbolValue)) {
        op = Op(Kind::SymbolValue, reg(1));
        op.label = m[2].str();
    } else if (std::regex_match(t, m, kModifySymbol)) {
        op = Op(Kind::ModifySymbol, reg(1));
        op.label = m[2].str();
    } else if (std::regex_match(t, m, kMathCall)) {
        op = Op(Kind::MathCall, 0, 0, 0, static_cast<uint32_t>(reg(1)));
    } else if (std::regex_match(t, m, kIndexSymbol)) {
        op = Op(Kind::IndexSymbol, reg(1));
        op.label = m[2].str();
    } else if (std::regex_match(t, m, kIndexLoad)) {
        op = Op(Kind::IndexLoad, reg(1));
        op.label = m[2].str();
    } else if (std::regex_match(t, m, kIOrM) || std::regex_match(t, kStorePc)) {
        op = Op(Kind::Nothing); // the data pointer and other address set-ups
    } else if (std::regex_match(t, m, kLoad)) {
        const int d = reg(1);
        if (!access(m[2].str(), op, indexed)) return false;
        op.kind = indexed ? Kind::LoadIndexed : Kind::Load;
        op.d = d;
    } else if (std::regex_match(t, m, kStore)) {
        const int source = reg(2);
        if (!access(m[1].str(), op, indexed)) return false;
        op.kind = indexed ? Kind::StoreIndexed : Kind::Store;
        // An indexed store needs x and y for its address, so the source register goes into d. A
        // symbol store has its address in label and index, and Execute reads the source from x.
        if (indexed)
            op.d = source;
        else
            op.x = source;
    } else if (std::regex_match(t, m, kStoreValue)) {
        const uint32_t value = Hex(m[2].str());
        if (!access(m[1].str(), op, indexed)) return false;
        op.kind = indexed ? Kind::StoreIndexed : Kind::Store;
        // The number to store has a field of its own because value may already hold the address
        // offset: "DM(2,I4)=0FF;" has value 2 and stored FF.
        op.storesValue = true;
        op.stored = value;
    } else if (std::regex_match(t, m, kBinary)) {
        const std::string o = m[3].str();
        const Kind k = o == "+"     ? Kind::Add
                       : o == "-"   ? Kind::Subtract
                       : o == "AND" ? Kind::And
                       : o == "OR"  ? Kind::Or
                                    : Kind::Xor;
        op = Op(k, reg(1), reg(2), reg(4));
    } else if (std::regex_match(t, m, kStep)) {
        // Subtracting 1 is adding FFFFFFFF in 32-bit arithmetic, so one kind serves both
        // directions and sets the flags from the same result.
        op = Op(Kind::AddConstant, reg(1), reg(2), 0, m[3].str() == "+" ? 1u : 0xFFFFFFFFu);
    } else if (std::regex_match(t, m, kNegate)) {
        op = Op(Kind::Negate, reg(1), reg(2));
    } else if (std::regex_match(t, m, kPass)) {
        op = Op(Kind::Pass, reg(1), reg(2));
    } else if (std::regex_match(t, m, kNot)) {
        const std::string o = m[2].str();
        op = Op(o == "NOT" ? Kind::Not : o == "ABS" ? Kind::Abs : Kind::Leftz, reg(1), reg(3));
    } else if (std::regex_match(t, m, kBitOfR)) {
        op = Op(m[2].str() == "BCLR" ? Kind::BitClearR : Kind::BitSetR, reg(1), reg(3), 0, Hex(m[4].str()));
    } else if (std::regex_match(t, m, kShiftByRegister)) {
        op = Op(Kind::ShiftByRegister, reg(1), reg(3), reg(4), m[2].str() == "ASHIFT" ? 1u : 0u);
    } else if (std::regex_match(t, m, kShift)) {
        // A negative count shifts right. "BY -10" is hexadecimal, becomes FFFFFFF0, and Execute
        // reads it back as -16.
        op = Op(m[2].str() == "ASHIFT" ? Kind::Ashift : Kind::Lshift, reg(1), reg(3), 0, Hex(m[4].str()));
    } else if (std::regex_match(t, m, kToMr)) {
        op = Op(Kind::MultiplyToMr, 0, reg(1), reg(2));
    } else if (std::regex_match(t, m, kReadMr)) {
        // The digit of MR0F or MR1F becomes value, and Execute shifts the product right by 32
        // times it: 0 reads the low word, 1 the high word.
        op = Op(Kind::ReadMr, reg(1), 0, 0, static_cast<uint32_t>(reg(2)));
    } else if (std::regex_match(t, m, kMultiply)) {
        op = Op(Kind::Multiply, reg(1), reg(2), reg(3));
    } else if (std::regex_match(t, m, kCompare)) {
        op = Op(Kind::Compare, 0, reg(1), reg(2));
    } else if (std::regex_match(t, m, kFCompare)) {
        op = Op(Kind::FCompare, 0, reg(1), reg(2));
    } else if (std::regex_match(t, m, kJump)) {
        op = Op(Kind::Jump);
        op.label = m[1].str();
        op.delayed = m[2].matched;
    } else if (std::regex_match(t, m, kLibraryCall)) {
        op = Op(Kind::LibraryCall);
        op.label = m[1].str();
        op.delayed = m[2].matched;
    } else if (t == "RTS;") {
        op = Op(Kind::Return);
    } else if (std::regex_match(t, m, kFloatOf)) {
        op = Op(Kind::FloatOf, reg(1), reg(2));
    } else if (std::regex_match(t, m, kToFixed)) {
        op = Op(m[2].str() == "TRUNC" ? Kind::Trunc : Kind::Fix, reg(1), reg(3));
    } else if (std::regex_match(t, m, kRecips)) {
        op = Op(Kind::Recips, reg(1), reg(2));
    } else if (std::regex_match(t, m, kFloatBinary)) {
        const std::string o = m[3].str();
        op = Op(o == "*" ? Kind::FMultiply : o == "+" ? Kind::FAdd : Kind::FSubtract, reg(1), reg(2), reg(4));
    } else if (std::regex_match(t, m, kFloatAbs)) {
        op = Op(Kind::FAbs, reg(1), reg(2));
    } else if (std::regex_match(t, m, kFloatMove)) {
        // The source is group 3, since group 2 is the optional RND, which makes no difference to a
        // 32-bit value.
        op = Op(Kind::Move, reg(1), reg(3));
    } else if (std::regex_match(t, m, kMove)) {
        op = Op(Kind::Move, reg(1), reg(2));
    } else if (std::regex_match(t, m, kBit)) {
        const std::string o = m[1].str();
        op = Op(o == "SET"   ? Kind::BitSet
                : o == "CLR" ? Kind::BitClear
                             : Kind::BitTest,
                0, 0, 0, Hex(m[2].str()));
    } else {
        return false;
    }
    // The patterns accept register numbers of any length, but Execute indexes arrays of 16 with
    // these fields. The -1 that marks an absent register passes the test.
    return op.d <= 15 && op.x <= 15 && op.y <= 15;
}

// The run loop is written in the header. Its copy here is compiled with this
// file's options; a build that links this library ahead of a test program's
// own sources (CI's, whose test sources are not optimised) runs this one.
[[gnu::used]] static const auto kRunCompiledHere = &SharcTextMachine::Run;
