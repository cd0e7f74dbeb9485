/*
 * Translates the text of an arithmetic expression into stack code for the transputer.
 * CompileExpression replaces array indices and calls of built-ins by temporaries, cuts the text
 * into tokens, settles the signs, and works off parenthesised groups from the inside out;
 * ReduceExpressionTokens then applies operator precedence to each group and to the remaining list.
 * One type value is passed by pointer through all steps and may change on the way, so a caller has
 * to look at it again afterwards. INTEGER and FLOAT results stay on the register stacks, while a
 * LONG result goes into two named words.
 */
#include "transputer/expr/expression.h"

#include "transputer/expr/element_access.h"
#include "transputer/front/registry.h"
#include "transputer/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "preprocessor.h"
#include "text_utils.h"

#include <cctype>
#include <vector>

namespace transputer {

// Set while CompileComparison compiles its operands just to learn their type. The same text is
// compiled again afterwards, so the warning below is held back during the trial and is not
// reported twice.
bool g_TrialCompile = false;

namespace {

// Brackets are missing here on purpose: after the index rewrite "A[@TempIndex1]" has to stay one
// token.
const char kDelimiters[] = "+-*/()&|^%";
// The comparison code loads LONG results from these two names, so they must match the ones used
// there.
const std::string kResultHigh = "ILN@MATEMP1";
const std::string kResultLow = "ILN@MATEMP2";

// A temporary of `type`: its plain name, encoded name and declaration lines.
struct Temporary {
    std::string plain;
    std::string encoded;
    std::string declaration;
};

// INTEGER and FLOAT temporaries have one declaration line, a LONG has two, with O for the upper
// and U for the lower half. The caller chooses which error an unsuitable type raises.
Temporary NewTemporary(int type, int wrongTypeError) {
    Temporary t;
    switch (type) {
    case 2:
    case 3:
        t.encoded = NewTempIntVariable(g_VariableMap);
        t.declaration = t.encoded + "\n";
        break;
    case 5:
        t.encoded = NewTempDoubleVariable(g_VariableMap);
        t.declaration = t.encoded + "\n";
        break;
    case 4:
        // The number comes from a global counter, which CompileComparison resets after its trial,
        // so that the final compilation arrives at the same names.
        t.plain = "@TempLong" + std::to_string(++g_TempLongCounter);
        t.encoded = "LLN" + t.plain;
        g_VariableMap[t.plain] = t.encoded;
        t.declaration = t.encoded + "O\n" + t.encoded + "U\n";
        return t;
    default:
        RaiseCompileError(wrongTypeError);
    }
    // The plain name is the encoded one without its three-letter prefix; tokens are built from it.
    t.plain = t.encoded.substr(3);
    return t;
}

bool IsOperator(const std::unique_ptr<CAusdruck>& token, const char* text) {
    return token->GetKind() == kOperator && token->GetText() == text;
}

bool IsOperand(const std::unique_ptr<CAusdruck>& token) {
    return token->GetKind() == kConstant || token->GetKind() == kVariable;
}

// Refuses an operator or parenthesis standing where a value is needed, so that malformed input
// ends in error 8 and not in wrong code.
std::string Operand(const std::unique_ptr<CAusdruck>& token, int type) {
    if (!IsOperand(token)) RaiseCompileError(8);
    return token->EmitArithmetic(type);
}

std::string Operator(const std::unique_ptr<CAusdruck>& token, int type) {
    if (token->GetKind() != kOperator) RaiseCompileError(8);
    return token->EmitArithmetic(type);
}

// LONG code: the emitters judge the tokens they get.
std::string LongArithmetic(const std::unique_ptr<CAusdruck>& op, std::string high, std::string low,
                           const std::unique_ptr<CAusdruck>& left, const std::unique_ptr<CAusdruck>& right) {
    // A LONG does not pass over the stack: the operator gets both operand tokens and the names of
    // the two result words.
    return op->EmitLongArithmetic(high, low, left.get(), right.get());
}

// `code` and `more`, without the copy of `code` that "code + more" makes.
std::string Appended(std::string code, const std::string& more) {
    code += more;
    return code;
}

// Reduces every operator of `level` (leftmost first) into a temporary.
void ReduceLevel(TokenList& tokens, std::string& code, int processorCode, int* type,
                 std::initializer_list<const char*> level) {
    // Each operator and its neighbours shrink to one token holding the temporary, which then
    // serves as the left operand of the next. So A*B/C is computed as (A*B)/C, and 2^3^2 as 8^2 =
    // 64.
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        bool match = false;
        for (const char* op : level)
            match = match || IsOperator(*it, op);
        if (!match) continue;
        auto right = std::next(it);
        if (right == tokens.end() || it == tokens.begin()) RaiseCompileError(8);
        auto left = std::prev(it);
        const Temporary temp = NewTemporary(*type, 9);
        code += temp.declaration;
        if (*type == 4) {
            code += LongArithmetic(*it, temp.encoded + "O", temp.encoded + "U", *left, *right);
        } else {
            // The left operand is loaded first and so lies below the right one when the operator
            // runs; subtraction and division depend on this order.
            code += Operand(*left, *type);
            code += Operand(*right, *type);
            code += Operator(*it, *type);
            // A FLOAT is stored through an address in Areg, an INTEGER directly with stl. Emptying
            // the stack here leaves it free for the operators still to come.
            code += *type == 5 ? "\nldlp " + temp.encoded + "\nfpstnlsn\n" : "\nstl " + temp.encoded + "\n";
        }
        auto next = tokens.erase(left, std::next(right));
        // `it` now stands on the new token, so the loop's step leads to the operator after it.
        it = tokens.insert(next, std::make_unique<CAusdruck>(temp.plain, type, processorCode));
    }
}

// The call text from the start of `rest` to the ")" closing its first "(".
std::string CallText(const std::string& rest) {
    // Counts depth so that parentheses in the arguments do not end the call: "MAX(A,(B+C))*2"
    // yields "MAX(A,(B+C))". Without any closing parenthesis the error is 11, with too few it is
    // 8.
    if (rest.find(')') == std::string::npos) RaiseCompileError(11);
    int depth = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == ')') {
            if (depth == 1) return rest.substr(0, i + 1);
            if (depth == 0) RaiseCompileError(8);
            --depth;
        } else if (rest[i] == '(') {
            ++depth;
        }
    }
    RaiseCompileError(8);
}

// An expression of one operand, judged as the whole road judges it.
std::string SingleOperand(std::string text, int processorCode, int* type, const std::string* high,
                          const std::string* low) {
    CAusdruck token(std::move(text), type, processorCode);
    // On the T2 a lone 8000 is no INTEGER: nothing negates it.
    if (processorCode == 200 && token.GetKind() == kConstant && token.GetText() == "8000") *type = 4;
    // Tested after the token is built, since building it can change the type. Callers that pass no
    // result names, such as CompileFloatExpression, end here when the operand is LONG.
    if (*type == 4 && (!high || !low)) RaiseCompileError(30);
    if (token.GetKind() != kConstant && token.GetKind() != kVariable) RaiseCompileError(8);
    if (*type == 4) return token.EmitLoadStore(*high, *low);
    return token.EmitArithmetic(*type);
}

} // namespace

// "@" belongs to the names of temporaries, which can also appear in the text.
static bool IsOperandCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@';
}

// Two operands with only blanks between them ("B C") lack their operator.
void RefuseAdjacentOperands(const std::string& text) {
    // Has to see the text before its blanks are removed, as "B C" would otherwise become the valid
    // name "BC". In "A + B" one neighbour of each blank is an operator, so it passes.
    for (size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1)) {
        const size_t before = text.find_last_not_of(' ', i);
        const size_t after = text.find_first_not_of(' ', i);
        if (before == std::string::npos || after == std::string::npos) continue;
        const char b = text[before];
        if ((IsOperandCharacter(b) || b == ']' || b == ')' || b == '.') && IsOperandCharacter(text[after]))
            RaiseCompileError(8);
    }
}

// Expects a list without parentheses. `high` and `low` matter for LONG alone; for other types the
// value is left on the stack for the caller to store.
std::string ReduceExpressionTokens(TokenList& tokens, std::string code, int processorCode, int* type,
                                   const std::string& high, const std::string& low) {
    // A leading minus: folded into a constant, else a product with -1.
    if (tokens.size() > 1 && tokens.front()->GetKind() == kOperator) {
        if (tokens.front()->GetText() != "-") RaiseCompileError(8);
        tokens.pop_front();
        if (tokens.front()->GetKind() == kConstant) {
            tokens.front()->NegateConstant();
        } else {
            // The product goes through the normal levels, so "-A^2" becomes -1*A^2 and the power
            // is taken before the sign.
            tokens.push_front(std::make_unique<CAusdruck>("*", type, processorCode));
            auto minusOne = std::make_unique<CAusdruck>("1", type, processorCode);
            minusOne->NegateConstant();
            tokens.push_front(std::move(minusOne));
        }
    }
    // After the sign is settled, an expression has one token or at least three; two mean that an
    // operand or operator is lacking.
    if (tokens.empty() || tokens.size() == 2) RaiseCompileError(8);
    const bool isLong = *type == 4;
    if (tokens.size() == 1 && isLong) {
        if (!IsOperand(tokens.front())) RaiseCompileError(8);
        return Appended(std::move(code), tokens.front()->EmitLoadStore(high, low));
    }
    if (tokens.size() == 1) return Appended(std::move(code), Operand(tokens.front(), *type));
    // Two operands and one operator need neither levels nor a temporary, whichever operator it is.
    if (tokens.size() == 3) {
        auto it = tokens.begin();
        if (isLong)
            return Appended(std::move(code),
                            LongArithmetic(*std::next(it), high, low, *it, *std::next(it, 2)));
        code += Operand(*it, *type);
        code += Operand(*std::next(it, 2), *type);
        return Appended(std::move(code), Operator(*std::next(it), *type));
    }
    // Order gives precedence: powers first, then products and quotients. The operators left after
    // these two passes share one rank and are applied from left to right, so A+B&C is (A+B)&C.
    ReduceLevel(tokens, code, processorCode, type, {"^"});
    ReduceLevel(tokens, code, processorCode, type, {"*", "/"});
    auto it = tokens.begin();
    if (tokens.size() == 1 && isLong) {
        if (!IsOperand(*it)) RaiseCompileError(8);
        return Appended(std::move(code), (*it)->EmitLoadStore(high, low));
    }
    // The levels may have reduced everything to one temporary, whose value was stored away and has
    // to be loaded again.
    if (tokens.size() == 1) return Appended(std::move(code), Operand(*it, *type));
    auto op = std::next(it);
    auto right = std::next(op);
    if (right == tokens.end()) RaiseCompileError(8);
    if (isLong) {
        code += LongArithmetic(*op, high, low, *it, *right);
    } else {
        code += Operand(*it, *type);
        code += Operand(*right, *type);
        code += Operator(*op, *type);
    }
    // The running result stays on the stack and becomes the left operand when the next one is
    // loaded: A+B-C loads A and B, adds, loads C and subtracts.
    for (it = std::next(right); it != tokens.end(); it = std::next(it, 2)) {
        auto operand = std::next(it);
        if (operand == tokens.end()) RaiseCompileError(8);
        if (isLong) {
            // The same two words are source and target, so the running LONG result is updated in
            // place.
            code += (*it)->EmitLongOperation(high, low, high, low, operand->get());
            continue;
        }
        code += Operand(*operand, *type);
        code += Operator(*it, *type);
    }
    return code;
}

std::string CompileExpression(std::string text, int processorCode, int* type, const std::string* high,
                              const std::string* low) {
    // Most operands come without blanks: no copies for those.
    if (!text.empty() && (text.front() == ' ' || text.back() == ' '))
        text = TrimTrailingBlanks(TrimLeadingBlanks(std::move(text)));
    RefuseAdjacentOperands(text);
    if (text.find(' ') != std::string::npos) text = RemoveBlanks(std::move(text));
    // Most operands are one constant or one scalar: the token list, the
    // groups and the levels below have nothing to do for them.
    if (!text.empty() && text.find_first_of("+-*/()&|^%[") == std::string::npos)
        return SingleOperand(std::move(text), processorCode, type, high, low);
    // Kept from before the index rewrite, to tell below whether a call makes up the whole
    // expression. A call whose arguments were rewritten no longer equals it and takes the way
    // through a temporary.
    const std::string whole = text;
    std::string code;
    // DATA indices go first, because the local array rewrite copies DATA accesses through and
    // relies on their indices being done.
    if (Contains(text, "DATA[")) text = CompileDataElementIndex(std::move(text), code, processorCode, 0);
    if (Contains(text, "[")) text = ExpandArrayAccesses(std::move(text), code, processorCode);
    TokenList tokens;
    // Every token receives the pointer to the shared type, so building one operand can change the
    // type for the whole expression.
    auto add = [&](const std::string& t) {
        tokens.push_back(std::make_unique<CAusdruck>(t, type, processorCode));
    };

    // A view that moves along the text: copying the rest per token costs the
    // square of a long line.
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t p = rest.find_first_of(kDelimiters);
        if (p == std::string_view::npos) {
            add(std::string(rest));
            break;
        }
        // The sign of an exponent belongs to its constant (1E-5).
        if (p > 0 && p == rest.find_first_of("+-") && rest[p - 1] == 'E' &&
            std::isdigit(static_cast<unsigned char>(rest[0]))) {
            // In "1E-5+A" the first delimiter is the minus at 2; the search resumes behind it and
            // finds the plus at 4, which gives the constant "1E-5". The text has to begin with a
            // digit, so a variable E in "E-5" is still subtracted from.
            p = rest.find_first_of(kDelimiters, p + 1);
            if (p == std::string_view::npos) {
                add(std::string(rest));
                break;
            }
        }
        const std::string t(rest.substr(0, p));
        const char delimiter = rest[p];
        if (delimiter == '(') {
            const auto builtin = g_FunctionMap.find(t);
            if (builtin != g_FunctionMap.end()) {
                const std::string call = CallText(std::string(rest));
                const int r = builtin->second->m_ResultType;
                // An INTEGER call standing alone needs no temporary, as its value is already where
                // the caller expects it.
                if (call == whole && r == 3 && *type == 3) return code + builtin->second->Generate(call);
                if (r != 3 && r != 4 && r != 5) RaiseCompileError(1);
                // One FLOAT call makes the whole expression FLOAT. This has to be known before any
                // operator code is emitted, which is why the operators are not reduced until all
                // tokens exist.
                if (r == 5) *type = 5;
                const Temporary temp = NewTemporary(r, 1);
                code += temp.declaration;
                code += builtin->second->Generate(call);
                if (r == 3) code += "\nstl ILN" + temp.plain + "\n";
                // Stores the lower half first: the call leaves it in Areg with the upper half
                // beneath, and the first stl brings that one up.
                if (r == 4) code += "\nstl LLN" + temp.plain + "U\n" + "\nstl LLN" + temp.plain + "O\n";
                if (r == 5) code += "\nldlp KLN" + temp.plain + "\nfpstnlsn\n";
                add(temp.plain);
                rest = TrimLeadingBlanksView(rest.substr(call.size()));
                continue;
            }
        }
        // There is no text between two neighbouring delimiters, as in ")*", and an empty token
        // would count as an operand.
        if (!t.empty()) add(t);
        add(std::string(1, delimiter));
        rest = TrimLeadingBlanksView(rest.substr(p + 1));
    }
    if (tokens.empty()) RaiseCompileError(8);
    // On the T2 8000 is an INTEGER only as -32768: a unary minus (at the
    // start, after "(" or after an operator) takes it.
    if (processorCode == 200) {
        // Must run before the signs are merged below, which removes the minus tokens it looks at.
        // The text 8000 is hexadecimal for 32768: in A-32768 the minus has an operand before it,
        // so the expression becomes LONG, while in A*-32768 it is a sign and the type stays.
        for (auto it = tokens.begin(); it != tokens.end(); ++it) {
            if ((*it)->GetKind() != kConstant || (*it)->GetText() != "8000") continue;
            const auto before = it == tokens.begin() ? tokens.end() : std::prev(it);
            const bool negated = before != tokens.end() && IsOperator(*before, "-") &&
                                 (before == tokens.begin() || (*std::prev(before))->GetKind() == kOpen ||
                                  (*std::prev(before))->GetKind() == kOperator);
            if (!negated) *type = 4;
        }
    }

    // Without result names a LONG value has nowhere to go.
    if (*type == 4 && (!high || !low)) RaiseCompileError(30);

    // An operator followed by "-": negate a constant, else multiply by -1.
    bool slashWarned = false;
    // Deals with a sign after an operator; a sign at the start or after "(" is left to
    // ReduceExpressionTokens. Longer runs resolve step by step: A---B becomes A - -1 * -B and then
    // A - -1 * -1 * B.
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        auto second = std::next(it);
        if ((*it)->GetKind() != kOperator || second == tokens.end() || (*second)->GetKind() != kOperator)
            continue;
        if ((*second)->GetText() != "-") RaiseCompileError(8);
        auto operand = tokens.erase(second);
        if (operand == tokens.end()) RaiseCompileError(8);
        // A / -B divides by -1 first: the rule surprises, so it is pointed out.
        if (IsOperator(*it, "/") && (*operand)->GetKind() == kVariable && !slashWarned && !g_TrialCompile) {
            slashWarned = true;
            BuildDiagnostics().ReportCompileWarning(
                BuildLanguageEnglish()
                    ? "The operator \"-\" is directly following after the \"/\". Unexpected "
                      "results may be avoided with parentheses."
                    : "Die Operatoren \"/\" und \"-\" folgen direkt aufeinander. Mit Klammern "
                      "k\xf6nnen unerwartete Ergebnisse vermieden werden.",
                g_CurrentLineText, g_CurrentFileName, g_CurrentLineNumber);
        }
        if ((*operand)->GetKind() == kConstant) {
            (*operand)->NegateConstant();
        } else {
            // The factor is inserted before the operand, which may also be a "(", so a whole group
            // can be negated. After a division the left-to-right rule applies: with B = 2, 6/-B
            // becomes 6/-1*2 = -12, the case the warning is about.
            auto minusOne = std::make_unique<CAusdruck>("1", type, processorCode);
            minusOne->NegateConstant();
            tokens.insert(operand, std::move(minusOne));
            tokens.insert(operand, std::make_unique<CAusdruck>("*", type, processorCode));
        }
    }

    // Parenthesised groups, innermost first (in the order of their ")").
    std::vector<TokenList::iterator> opens;
    // `opens` keeps iterators into the token list. They stay valid while other tokens are
    // inserted, erased or spliced out, because the nodes of a list do not move.
    for (auto it = tokens.begin(); it != tokens.end();) {
        if ((*it)->GetKind() == kOpen) {
            opens.push_back(it++);
            continue;
        }
        if ((*it)->GetKind() != kClose) {
            ++it;
            continue;
        }
        if (opens.empty()) RaiseCompileError(8);
        const auto open = opens.back();
        opens.pop_back();
        if (std::next(open) == it) RaiseCompileError(8);
        TokenList group;
        // Takes the tokens between the parentheses out of the list. Inner groups have already been
        // replaced by their temporaries, so the part contains no parentheses.
        group.splice(group.end(), tokens, std::next(open), it);
        if (*type == 2) RaiseCompileError(1);
        const Temporary temp = NewTemporary(*type, 1);
        code += temp.declaration;
        // The temporary takes the place of the group and both parentheses go: A*(B+C) becomes A*T,
        // and the scan continues behind the closing one.
        tokens.insert(open, std::make_unique<CAusdruck>(temp.plain, type, processorCode));
        tokens.erase(open);
        it = tokens.erase(it);
        code = ReduceExpressionTokens(group, std::move(code), processorCode, type, temp.encoded + "O",
                                      temp.encoded + "U");
        // A LONG group needs no store, since its result went straight into the O and U words
        // passed above.
        if (*type == 3)
            code += "\nstl " + temp.encoded + "\n";
        else if (*type == 5)
            code += "\nldlp " + temp.encoded + "\nfpstnlsn\n";
        else if (*type != 4)
            RaiseCompileError(9);
    }
    if (!opens.empty()) RaiseCompileError(11);
    static const std::string none;
    // The empty names stand in for missing ones where the type is not LONG and the reduction does
    // not use them; a LONG without names was refused before.
    return ReduceExpressionTokens(tokens, std::move(code), processorCode, type, high ? *high : none,
                                  low ? *low : none);
}

namespace {

// Starts out as INTEGER, but the operands may turn the expression into FLOAT or LONG; the value is
// then converted so that one word ends up in Areg.
std::string IntegerValue(const std::string& text, int processorCode, bool longAllowed) {
    int type = 3;
    std::string code = longAllowed ? CompileExpression(text, processorCode, &type, &kResultHigh, &kResultLow)
                                   : CompileExpression(text, processorCode, &type, nullptr, nullptr);
    // fpurz sets rounding toward zero for the fpint after it, so 2.7 gives 2 and -2.7 gives -2.
    // The conversion goes through local word 0, whose previous content is lost.
    if (type == 5) code += "\nfpurz\nfpint\nldlp 0\nfpstnli32\nldl 0\n";
    // Keeps the lower word and drops the upper one: with the 16-bit words of the T2, 65537 becomes
    // 1.
    if (type == 4) code += "ldl " + kResultLow + "\n";
    return code;
}

} // namespace

std::string CompileIntegerExpression(const std::string& text, int processorCode) {
    return IntegerValue(text, processorCode, true);
}

// Passes no result names, so a LONG value is refused with error 30 where CompileIntegerExpression
// would cut it down to its lower word.
std::string CompileIntegerArgument(const std::string& text, int processorCode) {
    return IntegerValue(text, processorCode, false);
}

// The result lies in the two fixed words, not on the stack. The next LONG expression overwrites
// them, so a caller that needs two values has to copy the first away, as CompileLongComparison
// does.
std::string CompileLongExpression(const std::string& text, int processorCode) {
    int type = 4;
    return CompileExpression(text, processorCode, &type, &kResultHigh, &kResultLow);
}

// Starting with type 5 has the operands emitted as FLOAT from the first one on; the result stays
// on the floating-point stack.
std::string CompileFloatExpression(const std::string& text, int processorCode) {
    int type = 5;
    return CompileExpression(text, processorCode, &type, nullptr, nullptr);
}

} // namespace transputer
