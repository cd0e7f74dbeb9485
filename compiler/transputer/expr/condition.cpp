#include "transputer/expr/condition.h"

#include "transputer/expr/expression.h"
#include "transputer/program.h"

#include "compile_error.h"
#include "text_utils.h"

namespace transputer {

namespace {

const char kComparisons[] = "=<>\xA7$#";
const std::string kHigh = "ILN@MATEMP1";
const std::string kLow = "ILN@MATEMP2";

// A new comparison temporary: "ILN@TempVerg"+n or "KLN@TempVerg"+n.
std::string NewComparisonTemporary(const char* prefix) {
    std::string plain;
    const std::string encoded = MakeTempName(g_TempVergCounter, prefix, "@TempVerg", plain);
    g_VariableMap[plain] = encoded;
    return encoded;
}

std::string CompileCompound(const std::string& text, int processorCode) {
    std::string whole = TrimBlanks(text);
    if (whole.empty() || whole[0] != '(') RaiseCompileError(11);
    std::string head, tail;
    for (;;) {
        size_t close = std::string::npos;
        int depth = 1;
        for (size_t i = 1; i < whole.size(); ++i) {
            if (whole[i] == '(') ++depth;
            if (whole[i] == ')' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close == std::string::npos) RaiseCompileError(11);
        head = whole.substr(0, close + 1);
        tail = TrimLeadingBlanks(whole.substr(close + 1));
        if (!tail.empty()) break;
        // One parenthesised group around the whole: unwrap it.
        whole = TrimBlanks(head.substr(1, head.size() - 2));
    }
    const char op = tail[0];
    if (op != '&' && op != '|') RaiseCompileError(38);
    tail.erase(0, 1);
    for (std::string* part : {&head, &tail}) {
        *part = TrimBlanks(std::move(*part));
        if (!part->empty() && (*part)[0] == '(') {
            part->erase(0, 1);
            if (!part->empty() && part->back() == ')') part->pop_back();
        }
    }
    const std::string e = NewComparisonTemporary("ILN");
    std::string code = e + "\n";
    code += CompileCondition(head, processorCode);
    code += "\nstl " + e + "\n";
    code += CompileCondition(tail, processorCode);
    code += "\nldl " + e + "\n";
    code += op == '&' ? "and\n" : "or\n";
    return code;
}

// The two halves of a LONG left and right compared with internal jumps: the
// upper halves as signed words, equal upper halves by the lower halves
// raised by half the word range, which orders them as unsigned words.
std::string CompileLongComparison(const std::string& left, char op, const std::string& right,
                                  int processorCode) {
    std::string plain;
    const std::string t = MakeTempName(g_TempLongCounter, "LLN", "@TempLong", plain);
    g_VariableMap[plain] = t;
    std::string code = t + "O\n" + t + "U\n";
    code += CompileLongExpression(left, processorCode);
    code += "\nldl " + kHigh + "\nstl " + t + "O\nldl " + kLow + "\nstl " + t + "U\n";
    code += CompileLongExpression(right, processorCode);
    const std::string l1 = NewInternalJumpLabel();
    if (op == '=' || op == '\xA7') {
        code += "\nldl " + kHigh + "\nldl " + t + "O\ndiff\neqc 0\ncj " + l1 + "\nldl " + kLow + "\nldl " +
                t + "U\ndiff\neqc 0\n" + l1;
        return code + (op == '=' ? "\nldc 0\nstl " + kHigh + "\n" : "\nnot\nldc 1\nand\n");
    }
    const std::string l2 = NewInternalJumpLabel();
    // 16-bit words on the T2; elsewhere the lower half is a 32-bit word.
    const std::string bias =
        processorCode == 200 ? "\nldc 7FFF\nsum\nldc 1\nsum" : "\nldc 7FFFFFFF\nsum\nldc 1\nsum";
    const bool less = op == '<' || op == '#';
    const std::string leftLow = "\nldl " + t + "U" + bias;
    const std::string rightLow = "\nldl " + kLow + bias;
    code += "\nldl " + t + "O\nldl " + kHigh + "\ndiff\neqc 0\ncj " + l1;
    code += less ? rightLow + leftLow : leftLow + rightLow;
    code += "\ngt\nldc 0\ncj " + l2 + "\nldc 0\n" + l1;
    code += less ? "\nldl " + kHigh + "\nldl " + t + "O" : "\nldl " + t + "O\nldl " + kHigh;
    code += "\ngt\nldc 1\n" + l2;
    const bool inverted = op == '#' || op == '$';
    return code + (inverted ? "\nstl 0\nnot\nldc 1\nand\n" : "\nstl 0\n");
}

// FLOAT "<=" and ">=" as "<" or "=": a NaN operand makes both false, as it
// makes "not >" true. Both operands are kept for the second test, the right
// one computed first for "<=", the left one for ">=", as for the others.
std::string CompileFloatOrEqual(const std::string& left, char op, const std::string& right,
                                int processorCode) {
    const std::string& first = op == '$' ? right : left;
    const std::string& second = op == '$' ? left : right;
    const std::string x = NewComparisonTemporary("KLN"), y = NewComparisonTemporary("KLN");
    // The T5's floating point is integer code: no value waits on the stack.
    const std::string greater = NewComparisonTemporary("ILN");
    const std::string load = "ldlp " + x + "\nfpldnlsn\nldlp " + y + "\nfpldnlsn\n";
    // fpgt: x > y, that is right > left for "<=" and left > right for ">=".
    // The second operand compiled first, as it always was, whatever order a compiler
    // gives the operands of one expression.
    const std::string secondCode = CompileFloatExpression(second, processorCode);
    const std::string firstCode = CompileFloatExpression(first, processorCode);
    return x + "\n" + y + "\n" + greater + "\n" + firstCode + "\nldlp " + x + "\nfpstnlsn\n" + secondCode +
           "\nldlp " + y + "\nfpstnlsn\n" + load + "fpgt\nstl " + greater + "\n" + load + "fpeq\nldl " +
           greater + "\nor\n";
}

// An operand whose trial compilation would leave the INTEGER type as it is
// and change nothing else: a small decimal constant (no LONG even on the
// T2) or a plain INTEGER scalar that is no FIFO.
bool PlainIntegerOperand(const std::string& text) {
    if (text.empty() || text.size() > 24) return false;
    if (IsDigit(text[0])) {
        if (text.size() > 5) return false;
        int value = 0;
        for (const char c : text) {
            if (!IsDigit(c)) return false;
            value = 10 * value + (c - '0');
        }
        return value <= 0x7FFF;
    }
    if (text[0] < 'A' || text[0] > 'Z') return false;
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_')) return false;
    const auto it = g_VariableMap.find(text);
    if (it == g_VariableMap.end()) return false;
    const std::string& encoded = it->second;
    if (encoded.size() < 4 || encoded[0] != 'I' || (encoded[1] != 'L' && encoded[1] != 'G') ||
        encoded[2] != 'N' || encoded.find_first_of("[] ") != std::string::npos)
        return false;
    const auto fifo = g_VariableMap.find(encoded.substr(3));
    return fifo == g_VariableMap.end() || fifo->second.size() <= 2 || fifo->second[2] != 'B';
}

std::string CompileComparison(const std::string& left, const std::string& op, const std::string& right,
                              int processorCode) {
    // Trial compilation for the type; the final one gets the same
    // temporary numbers. Plain INTEGER operands need none.
    const int ints = g_TempIntCounter, longs = g_TempLongCounter, doubles = g_TempDouCounter;
    int type = 3;
    if (!PlainIntegerOperand(left) || !PlainIntegerOperand(right)) {
        struct Trial {
            Trial() { g_TrialCompile = true; }
            ~Trial() { g_TrialCompile = false; }
        } trial;
        CompileExpression(left, processorCode, &type, &kHigh, &kLow);
        CompileExpression(right, processorCode, &type, &kHigh, &kLow);
    }
    g_TempIntCounter = ints;
    g_TempLongCounter = longs;
    g_TempDouCounter = doubles;
    if (op.size() != 1 || !Contains(kComparisons, op)) RaiseCompileError(1);
    const char c = op[0];
    if (type == 4) return CompileLongComparison(left, c, right, processorCode);
    if (type != 3 && type != 5) RaiseCompileError(1);
    if (type == 5 && (c == '$' || c == '#')) return CompileFloatOrEqual(left, c, right, processorCode);
    const bool swapped = c == '<' || c == '#';
    std::string code = swapped ? StoreComparisonOperand(right, left, type, processorCode)
                               : StoreComparisonOperand(left, right, type, processorCode);
    if (c == '=' || c == '\xA7')
        code += type == 3 ? "diff\neqc 0\n" : "fpeq\n";
    else
        code += type == 3 ? "gt\n" : "fpgt\n";
    if (c == '\xA7' || c == '$' || c == '#') code += "not\nldc 1\nand\n";
    return code;
}

} // namespace

std::string CompileCondition(std::string text, int processorCode) {
    int balance = 0;
    for (char c : text)
        balance += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (balance < 0) RaiseCompileError(39);
    if (balance > 0) RaiseCompileError(11);
    const size_t at = text.find_first_of(kComparisons);
    if (at == std::string::npos) RaiseCompileError(37);
    const size_t operand = text.find_first_of(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ(-@", at);
    if (operand == std::string::npos) RaiseCompileError(8);
    const std::string left = TrimBlanks(text.substr(0, at));
    const std::string op = TrimBlanks(text.substr(at, operand - at));
    const std::string right = TrimBlanks(text.substr(operand));
    if (right.find_first_of(kComparisons) == std::string::npos)
        return CompileComparison(left, op, right, processorCode);
    if (right.find_first_of("&|") == std::string::npos) RaiseCompileError(38);
    return CompileCompound(text, processorCode);
}

std::string StoreComparisonOperand(std::string a, std::string b, int type, int processorCode) {
    if (type == 3) {
        const std::string e = NewComparisonTemporary("ILN");
        // `a` compiled first, as it always was, whatever order a compiler gives the
        // operands of one expression.
        const std::string aCode = CompileIntegerExpression(a, processorCode);
        return e + "\n" + CompileIntegerExpression(b, processorCode) + "\nstl " + e + "\n" + aCode +
               "\nldl " + e + "\n";
    }
    if (type == 5) {
        const std::string e = NewComparisonTemporary("KLN");
        const std::string aCode = CompileFloatExpression(a, processorCode);
        return e + "\n" + CompileFloatExpression(b, processorCode) + "\nldlp " + e + "\nfpstnlsn\n" + aCode +
               "\nldlp " + e + "\nfpldnlsn\n";
    }
    return {};
}

} // namespace transputer
