/*
 * Moves each index out of an expression's text into a temporary, so that what remains holds plain
 * names in brackets and can be cut into tokens. CompileExpression first runs the DATA rewrite and
 * then the local array rewrite on the same text; both append index code to a shared string that
 * has to run before the expression's own code. With g_DebugChecks set, run-time tests follow the
 * stores. A failed test records an error word in the process data and overwrites the index
 * temporary, and execution continues with the replaced index.
 */
#include "transputer/expr/element_access.h"

#include "transputer/asm/operand_text.h"
#include "transputer/expr/expression.h"
#include "transputer/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "text_utils.h"

namespace transputer {

namespace {

// Expects the error word to be loaded just before: after the ldl it lies in Breg and the heap
// address in Areg, which is the order stnl takes.
const char kErrorStore[] = "ldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\n";

// The plain name goes back into the expression text, the encoded one into the instructions;
// g_VariableMap leads from the first to the second.
struct IndexTemporary {
    std::string plain;
    std::string encoded;
};

// A new index temporary, declared in `code`.
IndexTemporary NewIndexTemporary(std::string& code) {
    IndexTemporary t;
    t.encoded = MakeTempName(g_TempIndexCounter, "ILN", "@TempIndex", t.plain);
    g_VariableMap[t.plain] = t.encoded;
    // The declaration line is written before any code that stores to the temporary.
    code += t.encoded + "\n";
    return t;
}

// The code of an index into its temporary.
void StoreIndex(const std::string& index, const IndexTemporary& t, std::string& code, int processorCode) {
    code += CompileIntegerExpression(index, processorCode);
    code += "\nstl " + t.encoded + "\n";
}

// Position of the "]" matching the "[" just before `from`; npos when none.
size_t MatchingBracket(const std::string& text, size_t from) {
    // The opening bracket is already consumed, so the depth starts at 1. For "B[1]]" it goes 2, 1,
    // 0 and the result is 4, the outer bracket.
    int depth = 1;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) return i;
    }
    return std::string::npos;
}

std::string Hex(int64_t value) {
    return IntegerLiteralToHex(std::to_string(value));
}

// The two run-time tests of one access: `value` above `bound` stores
// `tooLarge` and runs `fixHigh`; `value` below 1 stores the next error word
// and runs `fixLow`.
void EmitRangeCheck(std::string& code, const std::string& value, const std::string& bound,
                    const char* tooLarge, const char* belowOne, const std::string& fixHigh,
                    const std::string& fixLow, const std::string& l1) {
    // gt compares Breg with Areg, so the value is loaded before the bound; cj jumps on 0, which
    // skips the correction when the value is not above the bound. `bound` is code, not a number,
    // and has to end with a line break.
    code += "ldl " + value + "\n" + bound + "gt\ncj " + l1 + "\n" + fixHigh + "ldc " + tooLarge + "\n" +
            kErrorStore + l1 + "\n";
    const std::string l2 = NewInternalJumpLabel();
    // This test loads the value again, so it sees what `fixHigh` stored if that changed the same
    // variable. The operands are the other way round: 1 > value means below 1.
    code += "ldc 1\nldl " + value + "\n\ngt\ncj " + l2 + "\n" + fixLow + "ldc " + belowOne + "\n" +
            kErrorStore + l2 + "\n";
}

// The bound of a one-dimensional local array: its declared size.
void EmitLocalArrayCheck(std::string& code, const std::string& encoded, const std::string& index) {
    // The size is known at compile time and goes into the code as a constant; an array without a
    // recorded size stops the compilation.
    const auto bound = g_ArrayDimensions.find(encoded);
    if (bound == g_ArrayDimensions.end()) RaiseCompileError(1);
    const std::string s = IntegerLiteralToHex(bound->second);
    // `index` has to be the plain name of an index temporary, not an expression: with the prefix
    // put before it, it becomes the name that StoreIndex wrote to.
    const std::string e = "ILN" + index;
    const std::string l1 = NewInternalJumpLabel();
    // An index above the size becomes the last element, one below 1 the first.
    EmitRangeCheck(code, e, "ldc " + s + "\n", "0C", "0D", "ldc " + s + "\nstl " + e + "\n",
                   "ldc 1\nstl " + e + "\n", l1);
}

// A two-dimensional local array [1..D1][1..D2]: X is 0 when an index is
// below 1, D1 x D2 + 1 when one is above its dimension, else the element's
// position (i - 1) x D2 + j, so that the range test of X against D1 x D2
// decides for the pair. The stored (D1 - 1) x D2 alone would let pairs
// outside pass and refuse some inside.
void EmitLocalTableCheck(std::string& code, const std::string& encoded, const std::string& row,
                         const std::string& column) {
    // The two maps use different keys: the dimensions are found by the encoded name, the width by
    // the name without its three-letter prefix.
    const auto stored = g_ArrayDimensions.find(encoded);
    const auto width = g_ArraySizes.find(encoded.substr(3));
    if (stored == g_ArrayDimensions.end() || width == g_ArraySizes.end()) RaiseCompileError(1);
    const int64_t d2 = ReadDecimalPrefix(width->second);
    if (d2 <= 0) RaiseCompileError(1);
    // Undoes the stored product: for a 3 x 4 array 8 is stored, and 8 / 4 + 1 gives 3. The test
    // for a positive width above keeps this division defined.
    const int64_t d1 = ReadDecimalPrefix(stored->second) / d2 + 1;
    const std::string e1 = "ILN" + row;
    const std::string e2 = "ILN" + column;
    const std::string l1 = NewInternalJumpLabel();
    const std::string x = NewTempIntVariable(g_VariableMap);
    const std::string done = NewInternalJumpLabel();
    code += x + "\nldc 0\nstl " + x + "\n";
    // eqc 0 turns the result round, because cj jumps on 0: if either index is below 1, control
    // goes to `done` with X still 0.
    code += "ldc 1\nldl " + e1 + "\ngt\nldc 1\nldl " + e2 + "\ngt\nor\neqc 0\ncj " + done + "\n";
    // The too-large value is stored before its test, so that the jump to `done` leaves it in
    // place. In a 3 x 4 array the pair (1,5) gives 13 and is refused, although its plain position
    // would be 5.
    code += "ldc " + Hex(d1 * d2 + 1) + "\nstl " + x + "\n";
    code += "ldl " + e1 + "\nldc " + Hex(d1) + "\ngt\nldl " + e2 + "\nldc " + Hex(d2) +
            "\ngt\nor\neqc 0\ncj " + done + "\n";
    // Reached when both indices are within their dimensions: (2,3) in a 3 x 4 array gives (2 - 1)
    // x 4 + 3 = 7, which lies in 1 to 12.
    code += "ldl " + e1 + "\nldc 1\ndiff\nldc " + Hex(d2) + "\nprod\nldl " + e2 + "\nsum\nstl " + x + "\n";
    code += done + "\n";
    // X does not tell which of the two indices was wrong, so both are reset and the access falls
    // on element (1,1).
    const std::string both = "ldc 1\nstl " + e1 + "\nldc 1\nstl " + e2 + "\n";
    EmitRangeCheck(code, x, "ldc " + Hex(d1 * d2) + "\n", "0C", "0D", both, both, l1);
}

} // namespace

// Text moves from `rest` to `output` piece by piece, and the search runs on `rest` alone, so a
// bracket already handled is not found again.
std::string ExpandArrayAccesses(std::string text, std::string& code, int processorCode) {
    std::string output;
    std::string rest = std::move(text);
    bool rewritten = false;
    for (size_t open = rest.find('['); open != std::string::npos; open = rest.find('[')) {
        output += rest.substr(0, open);
        rest.erase(0, open + 1);
        const bool data = output.size() >= 4 && output.compare(output.size() - 4, 4, "DATA") == 0;
        output += "[";
        if (data) {
            // The structure number, then its first element index.
            size_t close = rest.find(']');
            if (close == std::string::npos) RaiseCompileError(8);
            if (close + 1 < rest.size() && rest[close + 1] == '[') close = rest.find(']', close + 1);
            if (close == std::string::npos) RaiseCompileError(8);
            output += rest.substr(0, close + 1);
            rest.erase(0, close + 1);
            continue;
        }
        // The matching bracket is needed here, not the next one, since a local array index may
        // itself contain accesses.
        const size_t close = MatchingBracket(rest, 0);
        if (close == std::string::npos) RaiseCompileError(8);
        const std::string index = rest.substr(0, close);
        if (RemoveBlanks(index).empty()) RaiseCompileError(8);
        // Taken before the index is compiled, so the temporary's declaration stands ahead of the
        // nested code and of the store at its end.
        const IndexTemporary t = NewIndexTemporary(code);
        StoreIndex(index, t, code, processorCode);
        rewritten = true;
        output += t.plain + "]";
        rest.erase(0, close + 1);
    }
    output += rest;
    // The cut drops whatever follows the last access: "A[I]+B" is passed on as "A[@TempIndex1".
    // The checks come after all index stores of this text, as the code string is only appended to.
    if (g_DebugChecks && rewritten) EmitArrayIndexCheck(output.substr(0, output.rfind(']')), code);
    return output;
}

void EmitArrayIndexCheck(std::string text, std::string& code) {
    // What may stand before a name: an operator, a bracket, or the comma
    // between a built-in's arguments.
    static const char kOperators[] = "+-*/()&|^%,";
    // One access per pass, left to right.
    for (size_t open = text.find('['); open != std::string::npos; open = text.find('[')) {
        // Strips the text up to the last operator before the bracket, so that it begins with the
        // array's name: "B+A[" becomes "A[". When no further bracket exists, `open` turns npos and
        // the loop runs the text out of operators.
        for (size_t op = text.find_first_of(kOperators); op < open; op = text.find_first_of(kOperators)) {
            text = TrimLeadingBlanks(text.substr(op + 1));
            open = text.find('[');
        }
        if (open == std::string::npos) return;
        const std::string name = text.substr(0, open);
        auto symbol = g_VariableMap.find(name);
        // A name that is not found is tried once more without its first three characters, the
        // length of the prefix on encoded names.
        if (symbol == g_VariableMap.end() && name.size() > 3) symbol = g_VariableMap.find(name.substr(3));
        if (symbol == g_VariableMap.end()) RaiseCompileError(5);
        const std::string& encoded = symbol->second;
        const bool local = encoded.size() > 2 && encoded[1] == 'L';
        const char kind = encoded.size() > 2 ? encoded[2] : '\0';
        const size_t close = text.find(']', open);
        if (!local || (kind != 'A' && kind != 'D')) {
            // A DATA access or another global: skip all its bracket groups
            // and go on with the accesses after it.
            size_t end = open;
            while (end < text.size() && text[end] == '[') {
                end = text.find(']', end);
                if (end == std::string::npos) return;
                ++end;
            }
            text.erase(0, end);
            continue;
        }
        // The last access has lost its closing bracket to the caller's cut, so a missing one means
        // that the index runs to the end of the text.
        const std::string first =
            text.substr(open + 1, close == std::string::npos ? close : close - open - 1);
        if (kind == 'A') {
            EmitLocalArrayCheck(code, encoded, first);
            if (close == std::string::npos) return;
            text.erase(0, close + 1);
            continue;
        }
        // A table needs its second index directly after the first; a single index is refused with
        // error 12.
        if (close == std::string::npos || text.compare(close, 2, "][") != 0) RaiseCompileError(12);
        const size_t secondClose = text.find(']', close + 2);
        const std::string second =
            text.substr(close + 2, secondClose == std::string::npos ? secondClose : secondClose - close - 2);
        EmitLocalTableCheck(code, encoded, first, second);
        if (secondClose == std::string::npos) return;
        text.erase(0, secondClose + 1);
    }
}

std::string CompileDataElementIndex(std::string text, std::string& code, int processorCode, size_t start) {
    // A key that is not in the map counts as 'D' and so takes one element index. 'B' marks a FIFO,
    // which takes none, and 'T' a table, which takes two.
    auto kindOf = [](const std::string& key) {
        const auto it = g_VariableMap.find(key);
        return it == g_VariableMap.end() || it->second.size() < 3 ? 'D' : it->second[2];
    };
    if (text.compare(0, 5, "DATA[") == 0 && kindOf(text) == 'B') return text;
    size_t at = text.find("DATA[", start);
    if (at == std::string::npos) RaiseCompileError(1);
    for (; at != std::string::npos; at = text.find("DATA[", at)) {
        const size_t keyEnd = text.find(']', at);
        if (keyEnd == std::string::npos) RaiseCompileError(13);
        const std::string key = text.substr(at, keyEnd - at + 1);
        // Cuts the number out of the key: "DATA[12]" has eight characters, and the two from
        // position 5 are "12".
        const std::string number = key.substr(5, key.size() - 6);
        const char kind = kindOf(key);
        at = keyEnd + 1;
        if (kind == 'B') continue;
        // One element index from the "[" at `open`: compiled, stored and
        // replaced by its temporary's name; `at` moves past its "]".
        auto index = [&](size_t open, bool first) {
            const IndexTemporary t = NewIndexTemporary(code);
            if (open >= text.size() || text[open] != '[') RaiseCompileError(26);
            const size_t close = text.find(']', open + 1);
            if (close == std::string::npos) RaiseCompileError(13);
            const std::string inside = text.substr(open + 1, close - open - 1);
            // The closing bracket was found as the next one, which would cut a nested access in
            // half, so an index containing a bracket is refused.
            if (Contains(inside, "[")) RaiseCompileError(23);
            if (first && RemoveBlanks(inside).empty()) RaiseCompileError(8);
            StoreIndex(inside, t, code, processorCode);
            text.replace(open + 1, inside.size(), t.plain);
            // The replacement changes the length of the text, so the position is worked out anew:
            // in "DATA[3][I+1]" the bracket is at 7, and with the 11 characters of "@TempIndex1"
            // the search goes on at 7 + 11 + 2 = 20.
            at = open + t.plain.size() + 2;
            return t.encoded;
        };
        const std::string e1 = index(at, true);
        std::string e2;
        if (kind == 'T') {
            if (text.compare(at - 1, 2, "][") != 0) RaiseCompileError(26);
            e2 = index(at, false);
        }
        if (!g_DebugChecks) continue;
        // The bound is a variable read with ldl at run time, unlike the constant size of a local
        // array.
        const std::string length = "ILNBUFFLAENGE_" + number;
        const std::string l1 = NewInternalJumpLabel();
        if (kind != 'T') {
            // With a current length of 0, index 1 is first set to 0; the second test then finds it
            // below 1, sets it back to 1 and leaves 0B as the error word.
            EmitRangeCheck(code, e1, "ldl " + length + "\n", "0A", "0B",
                           "ldl " + length + "\nstl " + e1 + "\n", "ldc 1\nstl " + e1 + "\n", l1);
            continue;
        }
        // The lookup by key cannot fail here, since `kind` is 'T' only if the key was found in the
        // map.
        const auto width = g_DataTableDimensions.find(g_VariableMap.at(key));
        if (width == g_DataTableDimensions.end()) RaiseCompileError(1);
        const std::string x = NewTempIntVariable(g_VariableMap);
        // The two indices become one position, counted from 1, to compare with the length: with a
        // width of 4, (2,3) gives 7.
        code += x + "\nldl " + e1 + "\nldc 1\ndiff\nldc " + IntegerLiteralToHex(width->second) +
                "\nprod\nldl " + e2 + "\nsum\nstl " + x + "\n";
        const std::string both = "ldc 1\nstl " + e1 + "\nldc 1\nstl " + e2 + "\n";
        EmitRangeCheck(code, x, "ldl " + length + "\n", "0A", "0B", both, both, l1);
    }
    return text;
}

} // namespace transputer
