// The statement walk of one section, and the checks and rewriting of the
// inline assembly lines.
#include "mibo/front/front.h"
#include "mibo/front/front_state.h"

#include "mibo/emit/emit_state.h"
#include "mibo/emit/mnemonics.h"
#include "mibo/expr/expr_state.h"
#include "mibo/stmt/stmt_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "number_literals.h"
#include "port.h"
#include "preprocessor.h"
#include "text_utils.h"

#include "constant_types.h"

#include <cstring>

namespace {

// The constant columns of the co-processor's mnemonic table.
bool LookUpMnemonic(const std::string& mnemonic, MnemonicConstants_mibo& constants) {
    // An unknown mnemonic leaves constants as the caller set them.
    const MnemonicProperties_mibo* properties = FindMnemonic_mibo(mnemonic);
    if (!properties) return false;
    constants.acceptsConstant = properties->acceptsConstant;
    constants.needsConstant = properties->needsConstant;
    return true;
}

MnemonicLookup_mibo g_MnemonicLookup = LookUpMnemonic;

struct RegisterName {
    const char* name;
    const char* text;
};
// The texts are hexadecimal digits without an "H" and go into the line as they stand, past the
// operand rewriting: "STREG STACK_REG" becomes "STREG 200".
constexpr RegisterName kStoreRegisters[] = {
    {"INDEX1_LIMIT_LOW", "0"},
    {"INDEX1_LIMIT_HIGH", "4"},
    {"INDEX2_LIMIT_LOW", "1"},
    {"INDEX2_LIMIT_HIGH", "5"},
    {"INDEXE1_LIMIT_LOW", "8"},
    {"INDEXE1_LIMIT_HIGH", "0C"},
    {"INDEXE2_LIMIT_LOW", "9"},
    {"INDEXE2_LIMIT_HIGH", "0D"},
    {"ALTWAIT_EXTERN_ADDR", "103"},
    {"ALTWAIT_EXTERN_COMP_VALUE", "101"},
    {"ALTWAIT_EXTERN_MASK", "102"},
    {"ALTWAIT_EXTERN_MODE", "100"},
    {"ALTWAIT_TIMER_PTR", "124"},
    {"ALTWAIT_TIMER_TIME", "121"},
    {"ALTWAIT_TIMER_DELAY", "12A"},
    {"ALTWAIT_TIMER_MODE", "120"},
    {"ALTWAIT_COMM_PTR", "114"},
    {"ALTWAIT_COMM_MODE", "110"},
    {"ALTWAIT_COMM_COMP_VALUE", "111"},
    {"ALTWAIT_COMM_VALUE", "11F"},
    {"ALTWAIT_LOW_PTR", "304"},
    {"ALTWAIT_LOW_MODE", "300"},
    {"STACK_REG", "200"},
};
// Any other register name after LDREG goes through the ordinary operand rewriting and ends in
// error 5, unless a variable has that name.
constexpr RegisterName kLoadRegisters[] = {{"ALTWAIT_TIMER_TIME", "121"}, {"ALTWAIT_COMM_VALUE", "11F"}};

template <size_t N> const char* RegisterText(const RegisterName (&table)[N], const std::string& name) {
    for (const RegisterName& r : table)
        if (name == r.name) return r.text;
    return nullptr;
}

constexpr const char* kLabelJumps[] = {"JMP", "CALL", "LOOP", "JE",   "JG", "JGE",
                                       "JNE", "JL",   "JLE",  "JNIN", "JIN"};

std::string TrimLine(std::string text) {
    return TrimTrailingBlanks(TrimLeadingBlanks(" " + std::move(text)));
}

// The first whole-word "THEN" of an IF line (not inside a name like ATHENS).
size_t FindThen(const std::string& line) {
    auto nameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@';
    };
    // A rejected hit moves the search on by one character. In "IF ATHENS=1 THEN X=2" the hit at 4
    // fails on its neighbours A and S, and the one at 12 is returned.
    for (size_t p = line.find("THEN"); p != std::string::npos; p = line.find("THEN", p + 1)) {
        const bool before = p == 0 || !nameChar(line[p - 1]);
        const bool after = p + 4 >= line.size() || !nameChar(line[p + 4]);
        if (before && after) return p;
    }
    return std::string::npos;
}

// After a reported fault the skip flag follows the open constant IFs again.
void RestoreSkipFlag() {
    // Rebuilt from the stack, not from a saved value; one entry of -2 at any depth is enough to
    // set it.
    g_SkipCodeGeneration_mibo = 0;
    for (int entry : g_IfConstantStack_mibo)
        if (entry == -2) g_SkipCodeGeneration_mibo = 1;
}

} // namespace

// A null argument brings back the built-in table, which is how a replaced lookup is undone.
void SetMnemonicLookup_mibo(MnemonicLookup_mibo lookup) {
    g_MnemonicLookup = lookup ? lookup : LookUpMnemonic;
}

// The three counters belong to one line: the caller starts them at 0 and passes them for each
// option. One option per group is allowed, so "(UP)(DOWN)" is error 8 while "(UP)(REL)" passes.
// "(CRIT)" belongs to no group and may be repeated; an unknown option is error 119.
void CheckInlineAsmOption_mibo(const std::string& option, int& highSeen, int& stackModeSeen,
                               int& jumpModeSeen) {
    static constexpr const char* kStackModes[] = {"(NOP)", "(DUP)",  "(DUP2)", "(UP)",
                                                  "(REV)", "(DOWN)", "(UP2)",  "(DOWN2)"};
    int* group = nullptr;
    if (option == "(HIGH)") group = &highSeen;
    if (option == "(REL)" || option == "(ABS)") group = &jumpModeSeen;
    for (const char* mode : kStackModes)
        if (option == mode) group = &stackModeSeen;
    if (option == "(CRIT)") return;
    if (!group) RaiseCompileError(119);
    if (*group) RaiseCompileError(8);
    *group = 1;
}

// Expects trimmed upper-case text, as RewriteInlineAsmLine_mibo passes it, because all comparisons
// are exact. It returns nothing and reports a fault by raising.
void CheckInlineAsmLine_mibo(const std::string& line) {
    // A colon after the first character makes the line a label, which must begin with "MA"; the
    // mnemonic checks do not apply to it.
    const size_t colon = line.find(':');
    if (colon != std::string::npos && colon >= 1) {
        if (!StartsWith(line, "MA")) RaiseCompileError(8);
        return;
    }
    std::string mnemonic, rest;
    const size_t blank = line.find(' ');
    const size_t open = line.find('(');
    if (blank != std::string::npos && blank >= 1) {
        mnemonic = line.substr(0, blank);
        rest = line.substr(blank + 1);
    } else if (open != std::string::npos && open >= 1) {
        mnemonic = line.substr(0, open);
        // The "(" stays in rest, so that the option loop below finds it, as in "CALL(REL)".
        rest = line.substr(open);
    } else {
        mnemonic = line;
    }
    mnemonic = RemoveBlanks(mnemonic);
    // Without the assembler's mnemonic registry every mnemonic may carry a constant.
    MnemonicConstants_mibo constants{true, false};
    if (mnemonic.empty() || (g_MnemonicLookup && !g_MnemonicLookup(mnemonic, constants)))
        RaiseCompileError(8);
    std::string operand = rest;
    int high = 0, stackMode = 0, jumpMode = 0;
    if (const size_t first = rest.find('('); first != std::string::npos) {
        operand = rest.substr(0, first);
        std::string options = RemoveBlanks(rest.substr(first));
        // Each round removes one "(...)" from the front. Text between two options fails on the
        // test of the first character, text after the last one on the test behind the loop.
        while (Contains(options, "(")) {
            const size_t close = options.find(')');
            if (close == std::string::npos || options[0] != '(') RaiseCompileError(8);
            CheckInlineAsmOption_mibo(options.substr(0, close + 1), high, stackMode, jumpMode);
            options = options.substr(close + 1);
        }
        if (!options.empty()) RaiseCompileError(8);
    }
    // With (HIGH) the operand text does not count as a constant: a mnemonic that needs one gets
    // error 115, and one that accepts none raises no 114.
    const bool hasOperand = !high && !RemoveBlanks(operand).empty();
    if (jumpMode && mnemonic != "CALL" && mnemonic != "JMP") RaiseCompileError(8);
    if (constants.needsConstant && !hasOperand) RaiseCompileError(115);
    if (!constants.acceptsConstant && hasOperand) RaiseCompileError(114);
}

// Rewrites a sum term by term, calling itself for both sides of the first sign. loopCount 1 asks
// for a value one higher; negate tells that a "-" stands before this term, which the caller writes
// itself.
std::string RewriteInlineAsmOperand_mibo(std::string operand, int loopCount, int negate) {
    operand = RemoveBlanks(std::move(operand));
    // An empty part is accepted because "-5" splits into nothing, the sign and 5.
    if (operand.empty()) return operand;
    if (const size_t op = operand.find_first_of("+-"); op != std::string::npos) {
        const char sign = operand[op];
        // The adjustment goes down the right side only and so reaches just the last term: in
        // "10-5+3" the 3 becomes 4, which raises the total from 8 to 9.
        const std::string right =
            RewriteInlineAsmOperand_mibo(operand.substr(op + 1), loopCount, sign == '-' ? 1 : 0);
        return RewriteInlineAsmOperand_mibo(operand.substr(0, op), 0, 0) + sign + right;
    }
    if (IsNumericConstant(operand)) {
        const size_t h = operand.find('H');
        const bool hex = h != std::string::npos && h >= 1;
        const std::string text = FormatConstant(operand, 3);
        int64_t value = ConstantTextToInteger(text, 3);
        if (negate) value = -value;
        // Only decimal text is held to the signed 16-bit range, with its sign counted in: "-32768"
        // passes, while "32768" raises error 6. Each term is checked alone, not the sum.
        if (!hex) {
            // Decimal text beyond 32 bits saturates; the check sees its real size.
            const int64_t written = negate ? -static_cast<int64_t>(port::StrToUL32(operand, 10))
                                           : static_cast<int64_t>(port::StrToUL32(operand, 10));
            if (written < -32768 || written > 32767) RaiseCompileError(6);
        }
        if (loopCount != 1) return text;
        // Behind a "-" the written number is what is subtracted: one less.
        const int64_t counted = value + 1;
        // Written without a sign, as the "-" is already in the caller's text. A plain 10 gives 11;
        // in "10-5" value is -5, counted is -4 and 4 is written, so 5 becomes 6. The leading "0"
        // lets hexadecimal text that begins with a letter still start with a digit.
        const uint32_t next = static_cast<uint32_t>(static_cast<int32_t>(negate ? -counted : counted));
        return FormatConstant(port::ToUpperAscii("0" + port::HexDigits(next) + "H"), 3);
    }
    // The map is asked first, so a variable whose name begins with "MA" wins over a label of that
    // name.
    const auto found = g_VariableMap_mibo.find(operand);
    if (found != g_VariableMap_mibo.end()) return found->second;
    if (!StartsWith(operand, "MA")) RaiseCompileError(5);
    return operand;
}

// Returns the line to be emitted: checked first, then with register names, variables and constants
// replaced. Lines without an operand and pure label lines come back trimmed and in upper case,
// otherwise unchanged.
std::string RewriteInlineAsmLine_mibo(const std::string& text) {
    const std::string L = TrimLine(port::ToUpperAscii(text));
    CheckInlineAsmLine_mibo(L);
    std::string w = L, suffix;
    if (const size_t open = w.find('('); open != std::string::npos && open > 0) {
        // The options are set aside, so they are not taken for part of the operand, and are put
        // back unchanged at the end.
        suffix = w.substr(open);
        w.resize(open);
    }
    w = TrimTrailingBlanks(w);
    const size_t colon = w.find(':');
    if (colon != std::string::npos && colon > 0 && StartsWith(w, "MA") && colon + 1 == w.size()) return L;
    const size_t blank = w.find(' ');
    if (blank == std::string::npos) return L;
    // m keeps its trailing blank, so the new operand can be appended directly; n is the bare
    // mnemonic for the comparisons.
    const std::string m = w.substr(0, blank + 1);
    const std::string o = RemoveBlanks(w.substr(blank + 1));
    const std::string n = RemoveBlanks(m);
    if (n == "STREG")
        if (const char* r = RegisterText(kStoreRegisters, o)) return m + r + suffix;
    if (n == "LDREG")
        if (const char* r = RegisterText(kLoadRegisters, o)) return m + r + suffix;
    // A jump to a label is left alone, which also keeps the LOOP adjustment away from label
    // operands.
    if (StartsWith(o, "MA"))
        for (const char* jump : kLabelJumps)
            if (n == jump) return L;
    const std::string r = TrimLeadingBlanks(w.substr(blank + 1));
    if (r.empty()) return L;
    // Only LOOP asks for the raised constant, so "LOOP 10" is emitted with 11.
    return m + RewriteInlineAsmOperand_mibo(r, n == "LOOP" ? 1 : 0, 0) + suffix;
}

void CompileStatementLines_mibo(const BuildContext& context, std::vector<std::string>& lineTexts,
                                std::vector<int32_t>& lineNumbers, std::vector<int32_t>& fileIndexes) {
    StatementLines lines(lineTexts, lineNumbers, fileIndexes);
    bool active = true;
    size_t i = 0;
    auto recover = [] { RestoreSkipFlag(); };
    try {
        for (; i < lines.Size(); ++i) {
            // A copy, so the lines inserted below cannot change what is reported for this one.
            const std::string text = lines.Text(i);
            const int number = lines.Number(i);
            const std::string fileName = SourceFileName(lines.File(i));
            g_CurrentLineText = text;
            g_CurrentLineNumber = number;
            g_CurrentFileName = fileName;
            // While a priority block is inactive, an assembly line falls through to the test of
            // active below and is dropped there.
            if (active && StartsWith(text, "@asm@")) {
                GenerateStatement(
                    context,
                    [&] {
                        // The 5 is the length of "@asm@". The rewriting runs inside the step given
                        // to GenerateStatement, so its errors arise there, like those of a
                        // statement.
                        g_InstructionStack->AddInlineAsmLine(RewriteInlineAsmLine_mibo(text.substr(5)));
                        return std::string();
                    },
                    recover, text, fileName, number);
                continue;
            }
            // Looked at even while lines are being dropped, since otherwise nothing could switch
            // the walk on again. In a high-priority process the lines from @TESTPRI_LOW to
            // @TESTPRI_END are skipped.
            if (StartsWith(text, "@TESTPRI")) {
                if (StartsWith(text, "@TESTPRI_END")) {
                    active = true;
                    continue;
                }
                if (StartsWith(text, "@TESTPRI_HIGH")) {
                    active = g_HighPriorityProcess != 0;
                    continue;
                }
                if (StartsWith(text, "@TESTPRI_LOW")) {
                    active = g_HighPriorityProcess == 0;
                    continue;
                }
            }
            if (StartsWith(text, "TRACE_MODE_POINT") || !active) continue;
            std::string line = text;
            // UNTIL, FOR and IF lines may hold "=" as a comparison or start value, so they are
            // found by their keyword instead.
            const bool assignment = Contains(line, "=") && !StartsWith(line, "UNTIL ") &&
                                    !StartsWith(line, "FOR ") && !StartsWith(line, "IF ");
            if (StartsWith(line, "IF ")) {
                g_IfWithoutThen_mibo = 0;
                const size_t then = FindThen(line);
                if (then == std::string::npos) {
                    // Only noted here; the IF generator still runs for this line.
                    g_IfWithoutThen_mibo = 1;
                } else {
                    std::string dependent = TrimLeadingBlanks(" " + line.substr(then + 4));
                    line.resize(then + 4);
                    if (!dependent.empty()) {
                        // "IF A=1 THEN B=2" becomes the three lines "IF A=1 THEN", "B=2" and
                        // "ENDIF". The loop reads the size anew on each pass and so reaches the
                        // added lines, which carry the IF's number for error messages.
                        lines.Insert(i + 1, std::move(dependent), number, lines.File(i));
                        lines.Insert(i + 2, "ENDIF", number, lines.File(i));
                    }
                }
            }
            std::string keyword = "=";
            if (!assignment) {
                // Without a blank or "(" find gives npos and substr keeps the whole text, so "NOP"
                // works like "SLEEP(5)".
                keyword = line.substr(0, line.find(' '));
                keyword = keyword.substr(0, keyword.find('('));
            }
            Ctocken_mibo* generator = g_StatementMap_mibo.Find(keyword);
            if (!generator) {
                CCompilerexception e(8);
                // A true result ends the walk with the same error; otherwise the line is skipped
                // and the next one is compiled.
                if (DiagnosticsOf(context).ReportCompileError(e.GetMessageText(context.languageEnglish != 0),
                                                              text, fileName, number, 8))
                    RaiseCompileError(8);
                continue;
            }
            GenerateStatement(
                context,
                [&] {
                    // The count of temporaries starts again with each statement.
                    g_IntTempsInUse_mibo = 0;
                    generator->Generate(line);
                    return std::string();
                },
                recover, text, fileName, number);
        }
    } catch (CCompilerexception& e) {
        // The error is given the line where the walk stood; past the last line there is none to
        // name.
        if (i < lines.Size()) {
            e.m_LineText = lines.Text(i);
            e.m_LineNumber = lines.Number(i);
            if (!fileIndexes.empty()) {
                e.m_FileIndex = lines.File(i);
                e.m_FileName = SourceFileName(lines.File(i));
            }
        }
        // Closed before the three vectors it was built on are emptied; the caller gets no
        // half-walked lines back.
        lines.Close();
        lineTexts.clear();
        lineNumbers.clear();
        fileIndexes.clear();
        throw;
    }
}
