/*
 * Turns a flat list of operand and operator tokens into assembly text that leaves the expression's
 * value in the target. A leading minus is removed first, then powers and after them products are
 * replaced one by one by result tokens, and what remains is either a string concatenation or a
 * left-to-right chain of the lowest level. Single tokens and single operations take shortcuts past
 * these phases. Text is appended in execution order while registers are taken and returned along
 * the way, so moving an emitting call also changes the generated program. Malformed lists end in
 * RaiseCompileError.
 */
#include "sharc/expr/reduce.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include "compile_error.h"
#include "port.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/operand_tests.h"
#include "sharc/expr/register_pool.h"
#include "sharc/stmt/stmt_state.h"

namespace {

using Iter = CAusdruckList_adsp::iterator;

// String literals do not count as operands here, so the callers that accept one test for kLiteral
// themselves.
bool IsOperand(const CAusdruck_adsp& t) {
    return t.GetKind() == CAusdruck_adsp::kConstant || t.GetKind() == CAusdruck_adsp::kOperand;
}

// What EmitElementAddress hands back beside its text: followUp is further text that the caller
// places, and second names a register that LoadOperandToken_adsp frees once that text is out.
struct AddressPair {
    std::string followUp, second;
};

// A DOUBLE constant is stored through a fresh double temporary whose address
// register then stands for it.
std::string LoadThroughTemporary(const CAusdruck_adsp& x, const std::string& reg, int dataType,
                                 int processorCode, std::string& code) {
    CAusdruck_adsp temporary(dataType, processorCode, code);
    AddressPair fresh;
    code += temporary.EmitElementAddress(reg, fresh.followUp, fresh.second);
    code += fresh.followUp;
    code += x.LoadIntoRegister(dataType, reg, "", "");
    return reg;
}

// The returned register belongs to the caller, who has to free it.
std::string Load(const CAusdruck_adsp& x, int dataType, int processorCode, std::string& code) {
    std::string reg = x.GetResultRegister(dataType);
    if (dataType == kTypeDouble_adsp && x.GetKind() == CAusdruck_adsp::kConstant)
        return LoadThroughTemporary(x, reg, dataType, processorCode, code);
    code += x.LoadIntoRegister(dataType, reg, "", "");
    return reg;
}

// The follow-up text stays in the pair instead of being appended, so the caller decides where it
// goes.
std::string Address(const CAusdruck_adsp& x, int dataType, AddressPair& pair, std::string& code) {
    std::string reg = x.GetResultRegister(dataType);
    code += x.EmitElementAddress(reg, pair.followUp, pair.second);
    return reg;
}

bool IsDoubleVar(const CAusdruck_adsp& t) {
    return t.GetKind() == CAusdruck_adsp::kOperand && t.IsDoubleVariable();
}

// ---- string concatenation built in the destination ----

class Concatenation {
public:
    // Pieces sit at the even token positions and the operators between them at the odd ones. The
    // tokens are kept as plain pointers and the code as a reference, so the list and the string
    // must outlive this object.
    Concatenation(CAusdruckList_adsp& tokens, const std::string& target, int processorCode, std::string& code)
        : m_Target(target), m_ProcessorCode(processorCode), m_Code(code) {
        for (auto& t : tokens)
            m_Tokens.push_back(t.get());
    }

    void Emit() {
        std::vector<size_t> occurrences;
        // Looks for the assigned string among its own pieces. For a = b + a the list is b, +, a
        // and occurrences becomes {2}; building from the left would then overwrite characters of a
        // before they are read, so the second method is chosen.
        if (!g_StringAssignTarget.empty()) {
            int type = kTypeString_adsp;
            CAusdruck_adsp destination(g_StringAssignTarget, type, m_ProcessorCode);
            m_Destination = destination.GetName();
            for (size_t i = 0; i < m_Tokens.size(); ++i)
                if (m_Tokens[i]->GetKind() == CAusdruck_adsp::kOperand &&
                    m_Tokens[i]->GetName() == m_Destination)
                    occurrences.push_back(i);
        }
        m_Capacity = StringTargetCapacity_adsp(m_Target);
        // A negative capacity means the target's size is unknown, and then no length is cut.
        // Otherwise the run-time cutting is left out when the declared sizes already prove the
        // fit.
        m_Bounded = m_Capacity >= 0 && MayOverrun();
        if (occurrences.empty())
            FirstMethod();
        else
            SecondMethod(occurrences);
    }

private:
    // True unless the declared sizes of the pieces prove that the joined
    // string fits the target; a piece of unknown size may not fit.
    bool MayOverrun() const {
        // For a capacity of 20, pieces of at most 10, 5 and 5 add up to 20 and need no cutting;
        // one more character would switch it on.
        int64_t total = 0;
        for (size_t piece = 0; piece < m_Tokens.size(); piece += 2) {
            const CAusdruck_adsp& t = *m_Tokens[piece];
            if (t.GetKind() == CAusdruck_adsp::kLiteral) {
                total += static_cast<int64_t>(t.GetText().size());
                continue;
            }
            const int capacity =
                t.GetKind() == CAusdruck_adsp::kOperand ? StringCapacity_adsp(t.GetText()) : -1;
            if (capacity < 0) return true;
            total += capacity;
        }
        return total > m_Capacity;
    }
    // Cuts the piece's length L to the room left from position P on, so that
    // neither the characters nor the end word pass the target's size.
    void Clamp() {
        // P counts from 1, so the room left is capacity + 1 - P. With a capacity of 10 and P = 8
        // the room is 3: a length of 5 becomes 3, the characters fill 8 to 10 and the end word
        // lands at 11. Since P advances by cut lengths, it does not pass capacity + 1 and the room
        // does not turn negative.
        if (!m_Bounded) return;
        std::string x = AllocRRegister_adsp(1);
        m_Code += x + " = " + port::HexZero(static_cast<uint32_t>(m_Capacity) + 1) + " ;\n";
        m_Code += x + " = " + x + " - " + m_P + " ;\n";
        m_Code += "COMP( " + m_L + " , " + x + " ) ;\n";
        m_Code += "IF GT " + m_L + " = " + x + " ;\n";
        FreeRegister_adsp(x);
    }
    std::string Limit() const { return m_Bounded ? m_L : std::string(); }
    // Only '+' may join strings; the last piece has no token after it and passes.
    void Separator(size_t piece) {
        if (piece + 1 < m_Tokens.size() && DiffersFromCharacter(m_Tokens[piece + 1]->GetName(), '+'))
            RaiseCompileError(87);
    }
    // Pieces that are not operands get no address register, and the empty name is passed on in its
    // place.
    std::string PieceAddress(size_t piece) {
        const CAusdruck_adsp& t = *m_Tokens[piece];
        if (t.GetKind() != CAusdruck_adsp::kOperand) return {};
        AddressPair unused;
        return Address(t, kTypeString_adsp, unused, m_Code);
    }
    void Advance() { m_Code += m_P + " = " + m_P + " + " + m_L + " ;\n"; }
    void CopyUp(size_t piece, bool first) {
        Separator(piece);
        // L still holds the previous piece's length here, so P must move before L is overwritten.
        // It also means that P stays at the start of the last piece after a run of copies, and one
        // more Advance is needed before the end word is written.
        if (!first) Advance();
        std::string a = PieceAddress(piece);
        m_Code += m_Tokens[piece]->EmitStringLength(a, m_L);
        if (first) m_Code += m_P + " = 1;\n";
        Clamp();
        m_Code += m_Tokens[piece]->EmitStringCopyForward(m_Target, a, m_P, Limit());
        FreeRegister_adsp(a);
    }
    void TakeLP() {
        m_L = AllocRRegister_adsp(1);
        m_P = AllocRRegister_adsp(1);
    }
    void ReleaseLP() {
        FreeRegister_adsp(m_L);
        FreeRegister_adsp(m_P);
    }
    // Writes the zero end word at position P. On the 21160 the offset may have to be doubled: for
    // an external target at once, with g_TargetMemoryU21160 by a comparison of the target address
    // that the generated code makes itself. The flag changes only the wording and order of the
    // text, since P + P and P shifted left by one are the same offset.
    void Terminator(bool second) {
        std::string m = AllocMRegister_adsp(1);
        std::string t = AllocRRegister_adsp(1);
        bool p21160 = m_ProcessorCode == 21160;
        if (p21160 && g_TargetExternal21160) {
            m_Code += t + " = LSHIFT " + m_P + (second ? " BY 1;\n" : " BY 1 ;\n");
            m_Code += m + " = " + t + " ;\n";
        } else if (p21160 && g_TargetMemoryU21160) {
            std::string c1 = AllocRRegister_adsp(1);
            std::string c2 = AllocRRegister_adsp(1);
            if (second) {
                m_Code += c2 + " = 10800000;\n";
                m_Code += c1 + " = " + m_Target + ";\n";
            } else {
                m_Code += c1 + " = " + m_Target + " ;\n";
                m_Code += c2 + " = 10800000 ;\n";
            }
            m_Code += t + " = " + m_P + " ;\n";
            m_Code += "COMP( " + c1 + " , " + c2 + " ) ;\n";
            m_Code += second ? "IF GE " + t + " = " + t + " + " + m_P + " ;\n"
                             : "IF GE " + t + " = LSHIFT " + m_P + " BY 1 ;\n";
            m_Code += m + " = " + t + " ;\n";
            FreeRegister_adsp(c1);
            FreeRegister_adsp(c2);
        } else {
            m_Code += m + " = " + m_P + " ;\n";
        }
        // The offset already sits in the M register, so t can be reused for the zero.
        m_Code += t + " = 0 ;\n";
        m_Code += "DM( " + m + " , " + m_Target + " ) = " + t + " ;\n";
        FreeRegister_adsp(m);
        FreeRegister_adsp(t);
    }

    void FirstMethod() {
        TakeLP();
        for (size_t piece = 0; piece < m_Tokens.size(); piece += 2)
            CopyUp(piece, piece == 0);
        Advance();
        Terminator(false);
        // For pieces of 3 and 4 characters P runs 1, 4, 8: the end word goes to position 8 and the
        // length 7 into word 0.
        m_Code += m_P + " = " + m_P + " - 1 ;\n";
        m_Code += "DM( 0 , " + m_Target + " ) = " + m_P + " ;\n";
        ReleaseLP();
    }

    // Works from the last occurrence of the destination back to the first, so that its old
    // characters are still in place for the occurrences yet to be copied. Take a = "xy" + a with a
    // holding "abc": P becomes 3, "abc" moves to 3 to 5, the end word goes to 6, k becomes 5, and
    // only then is "xy" written to 1 and 2.
    void SecondMethod(const std::vector<size_t>& occurrences) {
        std::string k = AllocRRegister_adsp(1);
        for (size_t j = occurrences.size(); j-- > 0;) {
            size_t occurrence = occurrences[j];
            bool firstPass = j + 1 == occurrences.size();
            TakeLP();
            m_Code += m_P + " = 1;\n";
            // This round only measures the pieces in front of the occurrence to find where it
            // belongs; nothing is copied yet. Lengths are cut exactly as in CopyUp, or the
            // positions of the two would differ.
            for (size_t piece = 0; piece < occurrence; piece += 2) {
                Separator(piece);
                std::string a = PieceAddress(piece);
                m_Code += m_Tokens[piece]->EmitStringLength(a, m_L);
                Clamp();
                Advance();
                FreeRegister_adsp(a);
            }
            const CAusdruck_adsp& own = *m_Tokens[occurrence];
            if ((own.GetKind() != CAusdruck_adsp::kOperand && own.GetKind() != CAusdruck_adsp::kLiteral) ||
                own.GetName() != m_Destination)
                RaiseCompileError(1);
            Separator(occurrence);
            std::string a = PieceAddress(occurrence);
            m_Code += own.EmitStringLength(a, m_L);
            Clamp();
            // Source and destination overlap, with the destination at or above the source. A
            // forward copy of "abc" from 1 to 3 would overwrite the "c" before reading it.
            m_Code += own.EmitStringCopyBackward(m_Target, a, m_P, Limit());
            FreeRegister_adsp(a);
            // Copies the pieces between this occurrence and the next one, whose own part is
            // already in place; the first pass runs to the end of the list.
            size_t end = firstPass ? m_Tokens.size() : occurrences[j + 1];
            for (size_t piece = occurrence + 2; piece < end; piece += 2)
                CopyUp(piece, false);
            if (firstPass) {
                Advance();
                Terminator(true);
                m_Code += k + " = " + m_P + " - 1 ;\n";
            }
            ReleaseLP();
        }
        // The pieces before the first occurrence come last because they overwrite the start of the
        // old string, which has been moved up by now.
        if (occurrences.front() != 0) {
            TakeLP();
            for (size_t piece = 0; piece < occurrences.front(); piece += 2)
                CopyUp(piece, piece == 0);
            ReleaseLP();
        }
        // The length word is written at the very end, so it describes the old string while the
        // passes above still measure it.
        m_Code += "DM( 0 , " + m_Target + " ) = " + k + " ;\n";
        FreeRegister_adsp(k);
    }

    std::vector<CAusdruck_adsp*> m_Tokens;
    std::string m_Target, m_Destination, m_L, m_P;
    int m_ProcessorCode;
    int m_Capacity = -1;
    bool m_Bounded = false;
    std::string& m_Code;
};

// Reduces OP with its neighbours into a result token (power and product phases).
void ReduceOne(CAusdruckList_adsp& tokens, Iter op, bool productPhase, int processorCode, int& dataType,
               std::string& code) {
    // Relies on RaiseCompileError not returning, since the next line steps to both neighbours.
    if (op == tokens.begin() || std::next(op) == tokens.end()) RaiseCompileError(8);
    Iter left = std::prev(op), right = std::next(op);
    CAusdruck_adsp& A = **left;
    CAusdruck_adsp& B = **right;
    if (productPhase && (A.IsString() || B.IsString())) RaiseCompileError(87);
    auto result = std::make_unique<CAusdruck_adsp>(dataType, processorCode, code);
    if ((IsDoubleVar(A) || IsDoubleVar(B)) && dataType != kTypeDouble_adsp) RaiseCompileError(88);
    std::string a, b;
    code += LoadOperandToken_adsp(A, B, a, b, dataType, processorCode);
    std::string res = result->GetResultRegister(dataType);
    if (dataType == kTypeDouble_adsp) {
        AddressPair pair;
        code += result->EmitElementAddress(res, pair.followUp, pair.second);
        code += pair.followUp;
    }
    code += (*op)->LoadIntoRegister(dataType, res, a, b);
    // In the product phase a detached operand keeps its register; in the power phase both
    // registers are returned regardless.
    if (!productPhase || A.IsNotDetached()) FreeRegister_adsp(a);
    if (!productPhase || B.IsNotDetached()) FreeRegister_adsp(b);
    // A result that does not hold its register is written to its own storage so that the register
    // can be returned. A DOUBLE needs no store here, as res is the address of the result and the
    // operation has written through it.
    if (!result->HoldsRegister()) {
        if (dataType != kTypeDouble_adsp) code += result->EmitStoreFromRegister(dataType, res);
        FreeRegister_adsp(res);
    }
    // The position behind the three tokens is taken before they are erased and then receives the
    // result, so a * b + c becomes T + c. A and B are destroyed by the erase and must not be used
    // after it.
    Iter after = std::next(right);
    tokens.erase(left, after);
    tokens.insert(after, std::move(result));
}

// Returning the leftmost match makes equal ranks group from the left: x ^ y ^ z is (x ^ y) ^ z,
// and a / b * c is (a / b) * c.
Iter FindOperator(CAusdruckList_adsp& tokens, const char* a, const char* b) {
    for (Iter it = tokens.begin(); it != tokens.end(); ++it)
        if ((*it)->GetKind() == CAusdruck_adsp::kOperator && ((*it)->GetName() == a || (*it)->GetName() == b))
            return it;
    return tokens.end();
}

} // namespace

// Emits the loads for both operands and names their registers in ra and rb, which the caller
// frees. DOUBLE variables and strings are represented by an address, other values by the loaded
// register. When both tokens name the same variable, ra and rb can be the same register; a FIFO
// element is excepted, because two reads of a FIFO can give different values.
std::string LoadOperandToken_adsp(CAusdruck_adsp& A, CAusdruck_adsp& B, std::string& ra, std::string& rb,
                                  int& dataType, int processorCode) {
    std::string code;
    AddressPair shared;
    if (A.IsString() && B.IsString()) {
        ra = Address(A, dataType, shared, code);
        rb = Address(B, dataType, shared, code);
        return code;
    }
    bool bDone = false;
    auto loadB = [&]() {
        if (dataType == kTypeDouble_adsp && B.GetKind() == CAusdruck_adsp::kConstant)
            rb = Load(B, dataType, processorCode, code);
        else if (dataType == kTypeDouble_adsp && IsRegisterVariable_adsp(B.GetName()))
            rb = Address(B, dataType, shared, code);
        else
            rb = Load(B, dataType, processorCode, code);
    };
    bool sameVariable = B.GetName() == A.GetName();
    // A local memory variable on the right is addressed before A is loaded, and its follow-up text
    // is held back until A's load has been emitted.
    if (B.IsLocalMemoryVariable() && !sameVariable) {
        rb = Address(B, dataType, shared, code);
        bDone = true;
    } else if (A.IsLocalMemoryVariable()) {
        // With the local memory variable on the left the follow-up waits in the same way, here
        // until B is loaded.
        ra = Address(A, dataType, shared, code);
        if (!IsOperand(B)) RaiseCompileError(8);
        if (sameVariable && !A.IsFifoElement())
            rb = ra;
        else
            loadB();
        code += shared.followUp;
        FreeRegister_adsp(shared.second);
        return code;
    }
    if (!IsOperand(A)) RaiseCompileError(8);
    if (dataType == kTypeDouble_adsp && A.GetKind() == CAusdruck_adsp::kConstant) {
        ra = Load(A, dataType, processorCode, code);
    } else if (!A.IsString() && !A.IsDoubleVariable()) {
        ra = Load(A, dataType, processorCode, code);
    } else {
        AddressPair fresh;
        ra = Address(A, dataType, fresh, code);
        code += fresh.followUp;
    }
    if (bDone) {
        code += shared.followUp;
        FreeRegister_adsp(shared.second);
        return code;
    }
    if (!IsOperand(B)) RaiseCompileError(8);
    if (dataType == kTypeDouble_adsp && B.GetKind() == CAusdruck_adsp::kConstant)
        rb = Load(B, dataType, processorCode, code);
    else if (sameVariable && !A.IsFifoElement())
        rb = ra;
    else
        loadB();
    return code;
}

std::string ReduceExpressionTokens_adsp(CAusdruckList_adsp& tokens, const std::string& target,
                                        std::string code, int processorCode, int& dataType) {
    // A minus before a constant is absorbed into it, so - 3 + x becomes -3 + x. Before anything
    // else it turns into a product with -1; as ^ is reduced ahead of *, - x ^ y still means -1 *
    // (x ^ y).
    if (tokens.size() > 1 && tokens.front()->GetKind() == CAusdruck_adsp::kOperator) {
        if (tokens.front()->GetName() != "-") RaiseCompileError(8);
        Iter second = std::next(tokens.begin());
        if ((*second)->GetKind() == CAusdruck_adsp::kConstant) {
            (*second)->NegateConstant();
            tokens.pop_front();
        } else {
            tokens.pop_front();
            int type = dataType;
            tokens.push_front(std::make_unique<CAusdruck_adsp>("*", type, processorCode));
            auto minusOne = std::make_unique<CAusdruck_adsp>("1", type, processorCode);
            minusOne->NegateConstant();
            tokens.push_front(std::move(minusOne));
        }
    }
    // A DOUBLE expression may mix double variables with constants but not with variables of other
    // types. A lone token is not checked here.
    if (tokens.size() > 2 && dataType == kTypeDouble_adsp)
        for (auto& t : tokens)
            if (t->GetKind() == CAusdruck_adsp::kOperand && !t->IsDoubleVariable()) RaiseCompileError(88);
    // Two tokens cannot form an expression: a negated constant has shrunk to one token by now, and
    // a negated variable has grown to three.
    if (tokens.empty() || tokens.size() == 2) RaiseCompileError(8);
    if (tokens.size() == 1) {
        const CAusdruck_adsp& t = *tokens.front();
        if (!IsOperand(t) && t.GetKind() != CAusdruck_adsp::kLiteral) RaiseCompileError(8);
        code += t.LoadIntoRegister(dataType, target, "", "");
        return code;
    }
    // A single operation writes straight to the target without a result token. Strings are
    // excluded because they have to reach the concatenation below.
    if (tokens.size() == 3 && dataType != kTypeString_adsp) {
        Iter it = tokens.begin();
        CAusdruck_adsp& A = **it++;
        CAusdruck_adsp& OP = **it++;
        CAusdruck_adsp& B = **it;
        if ((IsDoubleVar(A) || IsDoubleVar(B)) && dataType != kTypeDouble_adsp) RaiseCompileError(88);
        std::string a, b;
        code += LoadOperandToken_adsp(A, B, a, b, dataType, processorCode);
        if (OP.GetKind() != CAusdruck_adsp::kOperator) RaiseCompileError(8);
        code += OP.LoadIntoRegister(dataType, target, a, b);
        FreeRegister_adsp(a);
        FreeRegister_adsp(b);
        return code;
    }
    // Each reduction replaces three tokens by one, so both loops end. Running the power loop first
    // is what gives ^ its higher rank.
    for (Iter op; (op = FindOperator(tokens, "^", "^")) != tokens.end();)
        ReduceOne(tokens, op, false, processorCode, dataType, code);
    for (Iter op; (op = FindOperator(tokens, "*", "/")) != tokens.end();)
        ReduceOne(tokens, op, true, processorCode, dataType, code);
    // Reached by expressions such as a * b * c, which the phases above reduced completely; the
    // result only has to be moved to the target.
    if (tokens.size() == 1) {
        const CAusdruck_adsp& t = *tokens.front();
        if (!IsOperand(t)) RaiseCompileError(8);
        if (IsDoubleVar(t) && dataType != kTypeDouble_adsp) RaiseCompileError(88);
        code += t.LoadIntoRegister(dataType, target, "", "");
        return code;
    }
    if (dataType == kTypeString_adsp) {
        Concatenation(tokens, target, processorCode, code).Emit();
        return code;
    }
    // The chain of the lowest level, left to right; a dangling operator is a
    // syntax error rather than something to leave out.
    size_t n = tokens.size();
    if (n < 3 || (n - 3) % 2 != 0) RaiseCompileError(8);
    // k counts the operations after the first. For a + b - c + d there are 7 tokens, so k = 2; for
    // a + b * c the product is already one token and k = 0.
    size_t k = (n - 3) / 2;
    std::vector<CAusdruck_adsp*> t;
    for (auto& token : tokens)
        t.push_back(token.get());
    std::unique_ptr<CAusdruck_adsp> accumulator;
    std::string acc;
    // Intermediate sums go to an accumulator, so the target is written only by the last operation.
    // With k = 0 the first operation is also the last and no accumulator is taken.
    if (k > 0) {
        accumulator = std::make_unique<CAusdruck_adsp>(dataType, processorCode, code);
        acc = accumulator->GetResultRegister(dataType);
        if (dataType == kTypeDouble_adsp) {
            AddressPair pair;
            code += accumulator->EmitElementAddress(acc, pair.followUp, pair.second);
            code += pair.followUp;
        }
    }
    if ((IsDoubleVar(*t[0]) || IsDoubleVar(*t[2])) && dataType != kTypeDouble_adsp) RaiseCompileError(88);
    std::string a, b;
    code += LoadOperandToken_adsp(*t[0], *t[2], a, b, dataType, processorCode);
    if (t[1]->GetKind() != CAusdruck_adsp::kOperator) RaiseCompileError(8);
    code += t[1]->LoadIntoRegister(dataType, k > 0 ? acc : target, a, b);
    FreeRegister_adsp(a);
    FreeRegister_adsp(b);
    // Step i combines the accumulator with the token at 2i + 2 using the operator at 2i + 1, so i
    // = 1 takes tokens 3 and 4. The last step, i = k, writes to the target.
    for (size_t i = 1; i <= k; ++i) {
        CAusdruck_adsp& op = *t[2 * i + 1];
        CAusdruck_adsp& c = *t[2 * i + 2];
        if (!IsOperand(c)) RaiseCompileError(8);
        std::string r = c.GetResultRegister(dataType);
        if (dataType == kTypeDouble_adsp) {
            if (c.GetKind() == CAusdruck_adsp::kConstant) {
                // The returned name is dropped because it is r itself.
                LoadThroughTemporary(c, r, dataType, processorCode, code);
            } else {
                AddressPair pair;
                code += c.EmitElementAddress(r, pair.followUp, pair.second);
                code += pair.followUp;
            }
        } else {
            if (IsDoubleVar(c)) RaiseCompileError(88);
            code += c.LoadIntoRegister(dataType, r, "", "");
        }
        if (op.GetKind() != CAusdruck_adsp::kOperator) RaiseCompileError(8);
        code += op.LoadIntoRegister(dataType, i < k ? acc : target, acc, r);
        FreeRegister_adsp(r);
    }
    if (k > 0) {
        accumulator.reset();
        FreeRegister_adsp(acc);
    }
    return code;
}
