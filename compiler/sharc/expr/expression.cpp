#include "sharc/expr/expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "port.h"
#include "sharc/expr/builtin_call.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/folding.h"
#include "sharc/expr/reduce.h"
#include "sharc/expr/register_pool.h"
#include "sharc/front/front_state.h"
#include "sharc/stmt/stmt_state.h"
#include "text_utils.h"

namespace {

constexpr const char* kOperators = "+-*/()&|^%";

bool IsOperatorChar(char c) {
    return c != '\0' && std::strchr(kOperators, c) != nullptr;
}

// The next "NWTIME" from `from`, found by its rarer "W": an "N" stands at
// every level of a nest of NOT calls.
size_t FindNwtime(const std::string& text, size_t from) {
    for (size_t w = text.find('W', from + 1); w != std::string::npos; w = text.find('W', w + 1))
        if (text.compare(w - 1, 6, "NWTIME") == 0) return w - 1;
    return std::string::npos;
}

std::string RewriteNwtime(const std::string& text) {
    if (FindNwtime(text, 0) == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 8);
    size_t pos = 0;
    for (;;) {
        size_t found = FindNwtime(text, pos);
        if (found == std::string::npos) {
            out.append(text, pos, std::string::npos);
            return out;
        }
        out.append(text, pos, found - pos);
        size_t after = found + 6;
        if (after >= text.size()) {
            out += "NWTIME()";
            return out;
        }
        out += IsOperatorChar(text[after]) ? "NWTIME()" : "NWTIME";
        pos = after;
    }
}

// A built-in or library function call at the start of `text`; appends its
// token and returns the length of the call text, or sets `direct` when the
// call is the whole integer expression.
size_t CompileCall(std::string_view text, const std::string& whole, Cftocken_adsp& function,
                   const std::string& target, int processorCode, int& dataType, std::string& code,
                   CAusdruckList_adsp& tokens, bool& direct) {
    if (text.find(')') == std::string_view::npos) RaiseCompileError(11);
    int depth = 0;
    size_t close = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            if (depth == 0) RaiseCompileError(8);
            if (depth == 1) {
                close = i;
                break;
            }
            --depth;
        }
    }
    if (close == std::string::npos) RaiseCompileError(8);
    std::string call(text.substr(0, close + 1));
    int r = function.GetResultType();
    if ((r == kTypeDouble_adsp) != (dataType == kTypeDouble_adsp)) RaiseCompileError(88);
    if (call == whole && r == kTypeInteger_adsp && dataType == kTypeInteger_adsp) {
        code = function.GenerateCall(call, target);
        direct = true;
        return close + 1;
    }
    if (r == kTypeFloat_adsp) dataType = kTypeFloat_adsp;
    const size_t before = code.size();
    const TempCounters_adsp temps = SaveTempCounters_adsp();
    auto t = std::make_unique<CAusdruck_adsp>(r, processorCode, code);
    std::string reg = t->GetResultRegister(r);
    if (dataType == kTypeDouble_adsp) {
        std::string access, unused;
        code += t->EmitElementAddress(reg, access, unused);
        code += access;
    }
    std::string g = function.GenerateCall(call, reg);
    std::string c;
    if (ExtractLoadedConstant_adsp(g, processorCode, c)) {
        if (!t->HoldsRegister()) FreeRegister_adsp(reg);
        t.reset();
        // A constant needs no temporary: one declared for the result goes,
        // so that a text is a constant however few registers are free.
        if (dataType != kTypeDouble_adsp) {
            code.resize(before);
            RestoreTempCounters_adsp(temps);
        }
        int type = dataType;
        std::unique_ptr<CAusdruck_adsp> constant;
        if (!g.empty() && (g[0] == 'F' || g[0] == 'f')) {
            uint32_t bits = static_cast<uint32_t>(ParseNumberLiteral(c + "H"));
            float v;
            std::memcpy(&v, &bits, sizeof v);
            // The value travels on as text, which has no form for these.
            if (std::isnan(v) || std::isinf(v)) RaiseCompileError(99);
            bool negative = v < 0;
            // 17 digits read back as the same double, so the FLOAT's every
            // bit reaches the folds beside it.
            constant = std::make_unique<CAusdruck_adsp>(port::FormatGcvt(negative ? -v : v, 17), type,
                                                        processorCode);
            if (negative) constant->NegateConstant();
        } else {
            constant = std::make_unique<CAusdruck_adsp>(c + "H", type, processorCode);
        }
        tokens.push_back(std::move(constant));
        return close + 1;
    }
    code += g;
    if (dataType != kTypeDouble_adsp) code += t->EmitStoreFromRegister(dataType, reg);
    if (!t->HoldsRegister()) FreeRegister_adsp(reg);
    tokens.push_back(std::move(t));
    return close + 1;
}

bool IsOperatorToken(const CAusdruckList_adsp::iterator& it, const CAusdruckList_adsp& list) {
    return it != list.end() && (*it)->GetKind() == CAusdruck_adsp::kOperator;
}

void SignPass(CAusdruckList_adsp& tokens, int processorCode, int& dataType, int& slashWarned,
              int& powerWarned) {
    for (;;) {
        WarnMinusAfterOperator_adsp(tokens, slashWarned, powerWarned);
        auto a = tokens.begin();
        for (; a != tokens.end(); ++a) {
            auto b = std::next(a);
            if (b == tokens.end()) break;
            int kind = (*a)->GetKind();
            if ((kind == CAusdruck_adsp::kOperator || kind == CAusdruck_adsp::kOpen) &&
                IsOperatorToken(b, tokens))
                break;
        }
        if (a == tokens.end() || std::next(a) == tokens.end()) return;
        auto b = std::next(a);
        if ((*b)->GetName() != "-") RaiseCompileError(8);
        auto c = std::next(b);
        if (c == tokens.end()) RaiseCompileError(8);
        if ((*c)->GetKind() == CAusdruck_adsp::kConstant) {
            (*c)->NegateConstant();
            tokens.erase(b);
        } else {
            tokens.erase(b);
            int type = dataType;
            auto minusOne = std::make_unique<CAusdruck_adsp>("1", type, processorCode);
            minusOne->NegateConstant();
            tokens.insert(c, std::move(minusOne));
            tokens.insert(c, std::make_unique<CAusdruck_adsp>("*", type, processorCode));
        }
    }
}

// Compiles the innermost parenthesised groups into temporaries.
void CompileGroups(CAusdruckList_adsp& tokens, int processorCode, int& dataType, std::string& code) {
    for (;;) {
        auto open = tokens.end();
        auto it = tokens.begin();
        for (; it != tokens.end(); ++it) {
            int kind = (*it)->GetKind();
            if (kind == CAusdruck_adsp::kOpen) {
                if (dataType == kTypeString_adsp) RaiseCompileError(96);
                open = it;
            } else if (kind == CAusdruck_adsp::kClose) {
                if (open == tokens.end()) RaiseCompileError(8);
                break;
            }
        }
        if (it == tokens.end()) {
            if (open != tokens.end()) RaiseCompileError(11);
            return;
        }
        if (std::next(open) == it) RaiseCompileError(8);
        CAusdruckList_adsp group;
        group.splice(group.end(), tokens, std::next(open), it);
        auto t = std::make_unique<CAusdruck_adsp>(dataType, processorCode, code);
        CAusdruck_adsp* result = t.get();
        tokens.insert(open, std::move(t));
        tokens.erase(open);
        tokens.erase(it);
        std::string reg = result->GetResultRegister(dataType);
        if (dataType == kTypeDouble_adsp) {
            std::string access, unused;
            code += result->EmitElementAddress(reg, access, unused);
            code += access;
        }
        if (dataType != kTypeDouble_adsp && dataType != kTypeString_adsp)
            FoldConstantTokens_adsp(group, processorCode, dataType, 0);
        code = ReduceExpressionTokens_adsp(group, reg, std::move(code), processorCode, dataType);
        if (dataType != kTypeDouble_adsp) code += result->EmitStoreFromRegister(dataType, reg);
        if (!result->HoldsRegister()) FreeRegister_adsp(reg);
    }
}

// Dry runs open: the text compiled inside one is thrown away.
thread_local int t_DryRuns = 0;

// The dry-run bracket: counters and pool come back, warnings stay off inside.
// Runs `body` silenced, on a pushed register pool state: popped again if it
// throws, left pushed for the caller otherwise.
template <class Body> void SilencedOnPushedPool(Body body) {
    PushRegisterPoolState_adsp();
    g_WarningsEnabled = 0;
    ++t_DryRuns;
    try {
        body();
    } catch (...) {
        --t_DryRuns;
        g_WarningsEnabled = 1;
        PopRegisterPoolState_adsp();
        throw;
    }
    --t_DryRuns;
    g_WarningsEnabled = 1;
}

template <class Body> void DryRun(Body body) {
    TempCounters_adsp saved = SaveTempCounters_adsp();
    SilencedOnPushedPool(body);
    PopRegisterPoolState_adsp();
    RestoreTempCounters_adsp(saved);
}

// The type an integer compile's dry run found for a text, and the internal
// labels it took, while the outermost integer compile runs: the type of a
// text does not change within it, and a nested built-in's argument is
// compiled again and again.
struct DryRunResult {
    int processorCode;
    int dataType;
    int labels;
};
thread_local std::map<std::string, DryRunResult> t_DryRunResults;

// The part of the compile state that a dry run's bracket does not bring
// back: the register bindings and the expression stage's flags.
struct SideState {
    std::map<std::string, std::string> variableToRegister, registerToVariable;
    int warningsEnabled = 1, doubleOperandSeen = 0;
    std::string stringTargetRegister;
    int stringTargetCapacity = -1;
    bool operator==(const SideState&) const = default;

    static SideState Now() {
        const RegisterPool_adsp& pool = g_RegisterPool_adsp;
        return {pool.variableToRegister,
                pool.registerToVariable,
                g_WarningsEnabled,
                g_DoubleOperandSeen,
                g_ExprState_adsp.stringTargetRegister,
                g_ExprState_adsp.stringTargetCapacity};
    }
    // The state as it is now, compared in place: the maps are not copied.
    bool IsNow() const {
        const RegisterPool_adsp& pool = g_RegisterPool_adsp;
        return variableToRegister == pool.variableToRegister &&
               registerToVariable == pool.registerToVariable && warningsEnabled == g_WarningsEnabled &&
               doubleOperandSeen == g_DoubleOperandSeen &&
               stringTargetRegister == g_ExprState_adsp.stringTargetRegister &&
               stringTargetCapacity == g_ExprState_adsp.stringTargetCapacity;
    }
    void Restore() const& {
        RestoreFlags();
        g_RegisterPool_adsp.variableToRegister = variableToRegister;
        g_RegisterPool_adsp.registerToVariable = registerToVariable;
    }
    // A state restored once gives the pool its maps.
    void Restore() && {
        RestoreFlags();
        g_RegisterPool_adsp.variableToRegister = std::move(variableToRegister);
        g_RegisterPool_adsp.registerToVariable = std::move(registerToVariable);
    }

private:
    void RestoreFlags() const {
        g_WarningsEnabled = warningsEnabled, g_DoubleOperandSeen = doubleOperandSeen;
        g_ExprState_adsp.stringTargetRegister = stringTargetRegister;
        g_ExprState_adsp.stringTargetCapacity = stringTargetCapacity;
    }
};

// What a compile reads and leaves beside its text: the temporaries, the
// register pool's tables (not its stacks, which a compile leaves as it found
// them) and the expression stage's flags.
struct CompileState {
    TempCounters_adsp temps;
    RegisterFlags_adsp inUse{}, used{}, pinned{};
    SideState side;
    bool operator==(const CompileState&) const = default;

    static CompileState Now() {
        const RegisterPool_adsp& pool = g_RegisterPool_adsp;
        return {SaveTempCounters_adsp(), pool.inUse, pool.used, pool.pinned, SideState::Now()};
    }
    bool IsNow() const {
        const RegisterPool_adsp& pool = g_RegisterPool_adsp;
        return temps == SaveTempCounters_adsp() && inUse == pool.inUse && used == pool.used &&
               pinned == pool.pinned && side.IsNow();
    }
    void Restore() const& {
        RestoreFlags();
        side.Restore();
    }
    void Restore() && {
        RestoreFlags();
        std::move(side).Restore();
    }

private:
    void RestoreFlags() const {
        RestoreTempCounters_adsp(temps);
        RegisterPool_adsp& pool = g_RegisterPool_adsp;
        pool.inUse = inUse, pool.used = used, pool.pinned = pinned;
    }
};

// An integer compile made inside a dry run, where its text is thrown away:
// compiled again from the same state, a text takes the same path, so only
// what it leaves behind counts. The labels' numbers in `code` are those of the
// first compile; only the number it took matters there.
struct DryCompile {
    std::string target;
    int processorCode;
    CompileState before, after;
    int labels;
    std::string code;
};
thread_local std::map<std::string, std::vector<DryCompile>> t_DryCompiles;

thread_local int t_IntegerCompiles = 0;
struct IntegerCompileScope {
    IntegerCompileScope() { ++t_IntegerCompiles; }
    ~IntegerCompileScope() {
        if (--t_IntegerCompiles != 0) return;
        t_DryRunResults.clear();
        t_DryCompiles.clear();
    }
};

// What the FLOAT compile of a built-in's argument, made to see whether it is
// a constant, found and took, while the outermost compile runs: a text's
// answer does not change within it, and each level of a nest asks again for
// every level below. Kept only where the compile left nothing else behind.
struct FloatProbe {
    int processorCode;
    int result;
    std::string constant;
    int labels;
    RegisterFlags_adsp used; // the registers the compile touched
};
thread_local std::map<std::string, FloatProbe, std::less<>> t_FloatProbes;
thread_local int t_DriverCompiles = 0;
struct DriverScope {
    DriverScope() { ++t_DriverCompiles; }
    ~DriverScope() {
        if (--t_DriverCompiles == 0) t_FloatProbes.clear();
    }
};

// The dry run's type: remembered, or found by the dry run.
int DryRunType(const std::string& expression, const std::string& target, int processorCode) {
    auto known = t_DryRunResults.find(expression);
    if (known != t_DryRunResults.end() && known->second.processorCode == processorCode) {
        g_InternalLabelCounter += known->second.labels; // as the dry run would take them
        return known->second.dataType;
    }
    int dataType = kTypeInteger_adsp;
    const int labels = g_InternalLabelCounter;
    DryRun([&] { CompileExpression_adsp(expression, target, processorCode, dataType); });
    t_DryRunResults[expression] = {processorCode, dataType, g_InternalLabelCounter - labels};
    return dataType;
}

} // namespace

std::string CompileExpression_adsp(const std::string& expression, const std::string& target,
                                   int processorCode, int& dataType) {
    DriverScope scope;
    std::string whole = RemoveBlanks(TrimTrailingBlanks(TrimLeadingBlanks(expression)));
    std::string text = RewriteNwtime(whole);
    std::string code;
    code.reserve(256);
    CAusdruckList_adsp tokens;
    size_t pos = 0;
    auto append = [&](const std::string& t) {
        tokens.push_back(std::make_unique<CAusdruck_adsp>(t, dataType, processorCode));
    };
    while (pos < text.size()) {
        size_t p = text.find_first_of(kOperators, pos);
        if (p == std::string::npos) {
            append(text.substr(pos));
            break;
        }
        // The first operator a sign: perhaps an exponent's ("1.5E-3").
        const size_t s = p;
        if ((text[s] == '+' || text[s] == '-') && s > pos && text[s - 1] == 'E' && text[pos] >= '0' &&
            text[pos] <= '9') {
            size_t later = text.find_first_of(kOperators, s + 1);
            if (later == std::string::npos) {
                append(text.substr(pos));
                break;
            }
            if (s + 1 >= text.size() || text[s + 1] < '0' || text[s + 1] > '9') RaiseCompileError(8);
            p = later;
        }
        std::string operand = text.substr(pos, p - pos);
        if (operand.find('[') != std::string::npos) {
            size_t i = pos + operand.find('[') + 1;
            int depth = 1;
            for (;;) {
                while (i < text.size() && depth > 0) {
                    if (text[i] == ']')
                        --depth;
                    else if (text[i] == '[')
                        ++depth;
                    ++i;
                }
                if (depth == 0 && i < text.size() && text[i] == '[') {
                    depth = 1;
                    ++i;
                    continue;
                }
                break;
            }
            if (depth > 0) RaiseCompileError(8);
            operand = text.substr(pos, i - pos);
            p = i;
            if (p >= text.size()) {
                append(operand);
                break;
            }
        }
        if (text[p] == '(') {
            if (Cftocken_adsp* fn = g_FunctionMap.Find(operand)) {
                bool direct = false;
                size_t used = CompileCall(std::string_view(text).substr(pos), whole, *fn, target,
                                          processorCode, dataType, code, tokens, direct);
                if (direct) return code;
                pos += used;
                continue;
            }
        }
        if (!operand.empty()) append(operand);
        append(std::string(1, text[p]));
        pos = p + 1;
    }
    if (tokens.empty()) RaiseCompileError(8);
    int slashWarned = 0, powerWarned = 0;
    SignPass(tokens, processorCode, dataType, slashWarned, powerWarned);
    FoldLeadingMinus_adsp(tokens, processorCode, dataType);
    FoldMinusConstant_adsp(tokens, processorCode, dataType);
    if (dataType != kTypeDouble_adsp && dataType != kTypeString_adsp)
        FoldConstantTokens_adsp(tokens, processorCode, dataType, 1);
    CompileGroups(tokens, processorCode, dataType, code);
    if (dataType != kTypeDouble_adsp && dataType != kTypeString_adsp)
        FoldConstantTokens_adsp(tokens, processorCode, dataType, 0);
    return ReduceExpressionTokens_adsp(tokens, target, std::move(code), processorCode, dataType);
}

namespace {

// The integer compile of a text whose dry run found `dataType`.
std::string CompileAsInteger(const std::string& expression, const std::string& target, int processorCode,
                             int dataType) {
    if (dataType == kTypeFloat_adsp || dataType == kTypeDouble_adsp) {
        if (target.empty() || target[0] != 'R') RaiseCompileError(8);
        std::string f = "F" + target.substr(1);
        std::string code = CompileExpression_adsp(expression, f, processorCode, dataType);
        code += f + " = RND " + f + " ;\n";
        code += target + " = TRUNC " + f + " ;\n";
        return code;
    }
    dataType = kTypeInteger_adsp;
    return CompileExpression_adsp(expression, target, processorCode, dataType);
}

} // namespace

namespace {

// The integer compiles that were their own dry runs, of texts of numbers,
// variables, "+", "-", "*" and parentheses: such a compile reads its text,
// its target, the variables' symbols, the assignment's target memory and
// the compile state, and leaves only the state and its code. The same text
// compiled from the same state takes the same path again: the programs
// repeat their statements. Kept for the build; a compile that declared a
// temporary, took a label or said anything is not kept.
struct PlainCompile {
    CompileState before, after;
    std::string code;
};
thread_local std::unordered_map<std::string, std::vector<PlainCompile>, TextHash, std::equal_to<>>
    t_PlainCompiles;
constexpr size_t kPlainCompilesPerKey = 4;

// The key of a plain text's compile ("" when the text is not plain): the
// text, the target, the symbols of its variables and what else it reads.
bool PlainCompileKey(const std::string& expression, const std::string& target, int processorCode,
                     std::string& key) {
    key.clear();
    if (!g_StringAssignTarget.empty() || expression.size() > 200 ||
        expression.find("NWTIME") != std::string::npos)
        return false;
    const char flags[] = {'\0', g_TargetExternal21160 ? 'E' : '-', g_TargetMemoryU21160 ? 'U' : '-',
                          g_ExprState_adsp.debugMode ? 'D' : '-', '\0'};
    key.append(expression).append(flags, 1).append(target).append(flags, sizeof flags);
    key.append(reinterpret_cast<const char*>(&processorCode), sizeof processorCode);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    for (size_t k = 0; k < expression.size();) {
        const char c = expression[k];
        if (c == ' ' || c == '+' || c == '-' || c == '*' || c == '(' || c == ')') {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < expression.size() &&
               (digit(expression[end]) || letter(expression[end]) || expression[end] == '_'))
            ++end;
        if (end == k) return false;
        const std::string name = expression.substr(k, end - k);
        if (digit(c)) {
            if (!std::all_of(name.begin(), name.end(), digit)) return false;
        } else {
            if (!letter(c) || g_FunctionMap.Find(name)) return false;
            const auto it = g_VariableMap.find(name);
            if (it == g_VariableMap.end() || it->second.empty() || StartsWith(it->second, "@JG"))
                return false;
            key.push_back('\0');
            key += it->second;
        }
        k = end;
    }
    return true;
}

// The outermost integer compile of a text that can give no warning: its dry
// run is the compile itself where it found an integer, took no label and left
// nothing behind, since the compile then starts from the dry run's state.
// `dataType` is the dry run's type, or -1 where none was made here.
bool CompiledByDryRun(const std::string& expression, const std::string& target, int processorCode,
                      std::string& code, int& dataType) {
    dataType = -1;
    if (t_DryRuns != 0 || t_DryRunResults.contains(expression) ||
        expression.find_first_of("/^") != std::string::npos || expression.find("@TEXT@") != std::string::npos)
        return false;
    thread_local std::string key;
    const bool plain = PlainCompileKey(expression, target, processorCode, key);
    if (plain) {
        if (const auto known = t_PlainCompiles.find(std::string_view(key)); known != t_PlainCompiles.end()) {
            for (const PlainCompile& m : known->second) {
                if (!m.before.IsNow()) continue;
                m.after.Restore();
                dataType = kTypeInteger_adsp;
                if (t_IntegerCompiles > 1) t_DryRunResults[expression] = {processorCode, dataType, 0};
                code = m.code;
                return true;
            }
        }
    }
    CompileState whole;
    if (plain) whole = CompileState::Now();
    const size_t variables = g_VariableMap.size();
    const size_t messages = BuildDiagnostics_adsp().Messages().size();
    const bool exhausted = g_RegisterPoolExhausted_adsp;
    const SideState before = SideState::Now();
    const int labels = g_InternalLabelCounter;
    dataType = kTypeInteger_adsp;
    // DryRun's bracket, opened here: where the dry run is the compile, the
    // pool and the temporaries keep what it left, without a copy of either.
    const TempCounters_adsp temps = SaveTempCounters_adsp();
    SilencedOnPushedPool([&] { code = CompileExpression_adsp(expression, target, processorCode, dataType); });
    const DryRunResult result{processorCode, dataType, g_InternalLabelCounter - labels};
    const bool compiled = dataType != kTypeFloat_adsp && dataType != kTypeDouble_adsp &&
                          g_InternalLabelCounter == labels && before.IsNow();
    // Where this is the outermost integer compile, its end clears the entry unread.
    if (!compiled || t_IntegerCompiles > 1) t_DryRunResults[expression] = result;
    if (!compiled) {
        PopRegisterPoolState_adsp();
        RestoreTempCounters_adsp(temps);
        return false;
    }
    g_WarningsEnabled = before.warningsEnabled;
    g_RegisterInUseStack_adsp.pop_back();
    g_RegisterUsedStack_adsp.pop_back();
    g_RegisterPinnedStack_adsp.pop_back();
    const TempCounters_adsp& now = g_ExprState_adsp.temps;
    if (plain && g_VariableMap.size() == variables && BuildDiagnostics_adsp().Messages().size() == messages &&
        g_RegisterPoolExhausted_adsp == exhausted && now.intDeclared == temps.intDeclared &&
        now.floatDeclared == temps.floatDeclared && now.doubleDeclared == temps.doubleDeclared) {
        std::vector<PlainCompile>& made = t_PlainCompiles[key];
        if (made.size() < kPlainCompilesPerKey) made.push_back({std::move(whole), CompileState::Now(), code});
    }
    return true;
}

std::string CompileIntegerOnce(const std::string& expression, const std::string& target, int processorCode) {
    IntegerCompileScope scope;
    int dataType;
    if (std::string code; CompiledByDryRun(expression, target, processorCode, code, dataType)) return code;
    if (dataType < 0) dataType = DryRunType(expression, target, processorCode);
    if (t_DryRuns == 0) return CompileAsInteger(expression, target, processorCode, dataType);
    // The dry run of a nested built-in compiles each argument below it again:
    // once per text and state, each level costs one level.
    auto known = t_DryCompiles.find(expression);
    if (known == t_DryCompiles.end()) known = t_DryCompiles.try_emplace(expression).first;
    std::vector<DryCompile>& made = known->second;
    for (const DryCompile& m : made) {
        if (m.processorCode != processorCode || m.target != target || !m.before.IsNow()) continue;
        m.after.Restore();
        g_InternalLabelCounter += m.labels;
        return m.code;
    }
    CompileState before = CompileState::Now();
    const int labels = g_InternalLabelCounter;
    const int warnings = BuildDiagnostics_adsp().WarningCount();
    std::string code = CompileAsInteger(expression, target, processorCode, dataType);
    // A warning is said again by every compile that meets it.
    if (BuildDiagnostics_adsp().WarningCount() == warnings)
        made.push_back({target, processorCode, std::move(before), CompileState::Now(),
                        g_InternalLabelCounter - labels, code});
    return code;
}

} // namespace

int CheckIntegerExpression_adsp(const std::string& expression, int processorCode) {
    int dataType = kTypeInteger_adsp;
    g_RegisterPoolExhausted_adsp = false;
    try {
        DryRun([&] {
            std::string reg = AllocRRegister_adsp(1);
            CompileExpression_adsp(expression, reg, processorCode, dataType);
        });
    } catch (CCompilerexception& e) {
        // A text the registers do not hold is compiled with spills where it is used.
        if (e.m_ErrorNumber != 1 || !g_RegisterPoolExhausted_adsp) throw;
    }
    return 1;
}

namespace {

// A condition's type probe compiles each operand into R0 only for its type:
// the IFs of a program compare the same few numbers and variables again and
// again. For a number or a plain variable the compile reads nothing but its
// text, the variable's symbol and the compile state, so what it left from
// one state is left again from that state. Kept for the build.
struct OperandProbe {
    std::string symbol; // the variable's symbol, "" for a number
    int processorCode;
    int typeIn, typeOut;
    int labels;
    CompileState before, after;
};
thread_local std::map<std::string, std::vector<OperandProbe>, std::less<>> t_OperandProbes;
constexpr size_t kProbesPerOperand = 4;

// A number of decimal digits, or a variable's name (its symbol into
// `symbol`) that names no built-in and no data reference.
bool IsPlainOperand(const std::string& text, std::string& symbol) {
    symbol.clear();
    if (text.empty()) return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto nameChar = [&](char c) { return (c >= 'A' && c <= 'Z') || digit(c) || c == '_'; };
    if (digit(text[0])) return std::all_of(text.begin(), text.end(), digit);
    if (text[0] < 'A' || text[0] > 'Z' || !std::all_of(text.begin(), text.end(), nameChar)) return false;
    if (text.find("NWTIME") != std::string::npos || g_FunctionMap.Find(text)) return false;
    const auto it = g_VariableMap.find(text);
    if (it == g_VariableMap.end() || StartsWith(it->second, "@JG")) return false;
    symbol = it->second;
    return !symbol.empty();
}

} // namespace

void ProbeOperandType_adsp(const std::string& operand, int processorCode, int& dataType) {
    std::string symbol;
    if (!IsPlainOperand(operand, symbol)) {
        CompileExpression_adsp(operand, "R0", processorCode, dataType);
        return;
    }
    if (const auto known = t_OperandProbes.find(operand); known != t_OperandProbes.end()) {
        for (const OperandProbe& p : known->second) {
            if (p.processorCode != processorCode || p.typeIn != dataType || p.symbol != symbol ||
                !p.before.IsNow())
                continue;
            p.after.Restore();
            g_InternalLabelCounter += p.labels;
            dataType = p.typeOut;
            return;
        }
    }
    CompileState before = CompileState::Now();
    const int typeIn = dataType;
    const int labels = g_InternalLabelCounter;
    const size_t messages = BuildDiagnostics_adsp().Messages().size();
    const bool exhausted = g_RegisterPoolExhausted_adsp;
    CompileExpression_adsp(operand, "R0", processorCode, dataType);
    // A warning is said again by every compile that meets it.
    if (BuildDiagnostics_adsp().Messages().size() != messages || g_RegisterPoolExhausted_adsp != exhausted)
        return;
    std::vector<OperandProbe>& made = t_OperandProbes[operand];
    if (made.size() < kProbesPerOperand)
        made.push_back({std::move(symbol), processorCode, typeIn, dataType, g_InternalLabelCounter - labels,
                        std::move(before), CompileState::Now()});
}

void ForgetRememberedCompiles_adsp() {
    t_OperandProbes.clear();
    t_PlainCompiles.clear();
}

namespace {

std::string CompileFloatOnce(const std::string& expression, const std::string& target, int processorCode) {
    int dataType = kTypeFloat_adsp;
    const int seen = g_DoubleOperandSeen;
    g_DoubleOperandSeen = 0;
    std::string code = CompileExpression_adsp(expression, target, processorCode, dataType);
    // A DOUBLE arrives rounded to single by DOUBLE_TO_FLOAT, subnormals
    // included; RND would flush those to zero.
    if (g_DoubleOperandSeen != 1) code += target + " = RND " + target + " ;\n";
    g_DoubleOperandSeen = seen | g_DoubleOperandSeen;
    return code;
}

// ---- spilling a line whose registers run out ----

// "The expression is too complex": what is left when no part can be spilled.
constexpr int kErrorTooComplex = 2;

// What a compile that fails changes beside its text, put back before the
// line is compiled again.
struct SpillState {
    RegisterPool_adsp pool = g_RegisterPool_adsp;
    TempCounters_adsp temps = SaveTempCounters_adsp();
    int labels = g_InternalLabelCounter, doubleSeen = g_DoubleOperandSeen, nesting = g_CallNestingDepth;
    std::string stringTarget = g_ExprState_adsp.stringTargetRegister;
    int stringCapacity = g_ExprState_adsp.stringTargetCapacity;
    void Restore() const {
        g_RegisterPool_adsp = pool;
        RestoreTempCounters_adsp(temps);
        g_InternalLabelCounter = labels, g_DoubleOperandSeen = doubleSeen, g_CallNestingDepth = nesting;
        g_ExprState_adsp.stringTargetRegister = stringTarget;
        g_ExprState_adsp.stringTargetCapacity = stringCapacity;
    }
};

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '.';
}

// The end of the bracket group opening at `open`, and of the index groups
// right behind it; npos when it does not close.
size_t GroupEnd(const std::string& text, size_t open) {
    for (;;) {
        int depth = 0;
        size_t i = open;
        for (; i < text.size(); ++i) {
            if (text[i] == '(' || text[i] == '[') ++depth;
            if ((text[i] == ')' || text[i] == ']') && --depth == 0) break;
        }
        if (i >= text.size()) return std::string::npos;
        if (text[open] != '[' || i + 1 >= text.size() || text[i + 1] != '[') return i + 1;
        open = i + 1;
    }
}

// The first call of a built-in or element with an index that holds no other
// one, short of the whole text: [begin, end).
bool InnermostUnit(const std::string& text, size_t& begin, size_t& end) {
    struct Unit {
        size_t begin, end;
    };
    std::vector<Unit> units;
    for (size_t p = 0; p < text.size(); ++p) {
        if (text[p] != '(' && text[p] != '[') continue;
        size_t q = p;
        while (q > 0 && IsNameChar(text[q - 1]))
            --q;
        if (q == p) continue; // a group, or the second index of an element
        const std::string name = text.substr(q, p - q);
        if (text[p] == '(' && !g_FunctionMap.Find(name)) continue;
        const size_t e = GroupEnd(text, p);
        if (e == std::string::npos) return false;
        if (q == 0 && e == text.size()) continue;
        units.push_back({q, e});
    }
    for (const Unit& u : units) {
        bool holds = false;
        for (const Unit& v : units)
            holds = holds || (v.begin > u.begin && v.end <= u.end);
        if (holds) continue;
        begin = u.begin, end = u.end;
        return true;
    }
    return false;
}

// The first parenthesised group that holds no other, short of the whole
// text: [begin, end). Only plain groups are left once no call or element is.
bool InnermostGroup(const std::string& text, size_t& begin, size_t& end) {
    size_t open = std::string::npos;
    for (size_t p = 0; p < text.size(); ++p) {
        if (text[p] == '(') open = p;
        if (text[p] != ')' || open == std::string::npos) continue;
        if ((open > 0 && IsNameChar(text[open - 1])) || (open == 0 && p + 1 == text.size())) return false;
        begin = open, end = p + 1;
        return true;
    }
    return false;
}

// The type a part of a text of scalar variables and numbers computes in:
// INTEGER when each is one in an integer compile, FLOAT when one is or the
// compile is a FLOAT one, 0 for any other text (a DOUBLE, a STRING, a name
// the map does not hold, a call, whose arguments have types of their own).
// The groups of a text that is one element stand in its indices, which are
// INTEGER.
int TypeOfOperands(const std::string& text, int compileType) {
    const size_t bracket = text.find('[');
    if (bracket != std::string::npos)
        return bracket > 0 && IsNameChar(text[0]) && GroupEnd(text, bracket) == text.size()
                   ? kTypeInteger_adsp
                   : 0;
    int type = compileType == kTypeFloat_adsp ? kTypeFloat_adsp : kTypeInteger_adsp;
    for (size_t p = 0; p < text.size();) {
        if (!IsNameChar(text[p])) {
            ++p;
            continue;
        }
        size_t q = p;
        while (q < text.size() && IsNameChar(text[q]))
            ++q;
        const std::string word = text.substr(p, q - p);
        p = q;
        if (p < text.size() && text[p] == '(') return 0;
        if (std::isdigit(static_cast<unsigned char>(word[0]))) {
            const bool hex = word.back() == 'H' || word.back() == 'B';
            if (word.find('.') != std::string::npos || (!hex && word.find('E') != std::string::npos))
                type = kTypeFloat_adsp;
            continue;
        }
        if (g_VariableMap.find(word) == g_VariableMap.end()) return 0;
        const int t = GetVariableDataType_adsp(word);
        if (t == kTypeFloat_adsp)
            type = kTypeFloat_adsp;
        else if (t != kTypeShort_adsp && t != kTypeInteger_adsp && t != kTypeLong_adsp)
            return 0;
    }
    return type;
}

thread_local bool t_Spilling = false;

// Whether the process still leaves the registers its context save needs
// (an R, two M, an I of each generator) untouched.
bool LeavesContextRegisters() {
    auto untouched = [](int first, int last) {
        int n = 0;
        for (int slot = first; slot <= last; ++slot)
            n += g_RegisterUsed_adsp[static_cast<size_t>(slot)] == 0;
        return n;
    };
    return untouched(0, 15) >= 1 && untouched(32, 39) >= 2 && untouched(16, 23) >= 1 &&
           untouched(24, 31) >= 1;
}

// Set while a line that its spills alone do not fit is compiled again: the
// arguments of its calls and the indices of its elements then spill inside
// them, each in the type its own compile computes in.
thread_local bool t_SpillingArguments = false;

template <class Flag> struct FlagScope {
    Flag& flag;
    const Flag saved;
    FlagScope(Flag& f, Flag value) : flag(f), saved(f) { flag = value; }
    ~FlagScope() { flag = saved; }
};

// A DOUBLE call or group into the temporary that `index` points at. A call
// that does not fit as an expression of its own, where the driver would
// give its value a temporary of its own beside this one, goes straight
// into this one.
std::string CompileDoubleUnit(const std::string& unit, const std::string& index, int processorCode) {
    const SpillState before;
    const bool exhausted = g_RegisterPoolExhausted_adsp;
    try {
        return CompileDoubleExpression_adsp(unit, index, processorCode);
    } catch (CCompilerexception& e) {
        if (e.m_ErrorNumber != 1 || !g_RegisterPoolExhausted_adsp) throw;
        const size_t open = unit.find('(');
        Cftocken_adsp* function =
            open == std::string::npos ? nullptr : g_FunctionMap.Find(unit.substr(0, open));
        if (!function || GroupEnd(unit, open) != unit.size()) throw;
        before.Restore();
        g_RegisterPoolExhausted_adsp = exhausted;
        return function->GenerateCall(unit, index);
    }
}

// The spills of a text that `compile` found too long: the innermost call or
// element goes to a memory temporary first, as a long sum keeps its terms,
// then the innermost group, computed in the type of the whole text
// (`compileType` for a FLOAT compile), until the rest fits. False when
// nothing is left to spill.
template <class Compile>
bool CompileWithTemporaries(const std::string& expression, int processorCode, int compileType,
                            Compile compile, std::string& out) {
    FlagScope<bool> spilling(t_Spilling, true);
    std::string text = RemoveBlanks(expression), code;
    for (;;) {
        size_t begin = 0, end = 0;
        // A DOUBLE text's calls are DOUBLE ones.
        int type = compileType == kTypeDouble_adsp ? kTypeDouble_adsp : kTypeInteger_adsp;
        if (!InnermostUnit(text, begin, end)) {
            if (!InnermostGroup(text, begin, end)) return false;
            type = TypeOfOperands(text, compileType);
        }
        const std::string unit = text.substr(begin, end - begin);
        if (type == kTypeInteger_adsp)
            DryRun([&] { CompileExpression_adsp(unit, "R0", processorCode, type); });
        std::string temporary;
        if (type == kTypeFloat_adsp) {
            const std::string reg = AllocFRegister_adsp(1);
            code += CompileFloatOnce(unit, reg, processorCode);
            temporary = NewFloatTemporary_adsp(code);
            code += "DM(" + temporary + ",I0) = " + reg + ";\n";
            FreeRegister_adsp(reg);
        } else if (type == kTypeInteger_adsp) {
            const std::string reg = AllocRRegister_adsp(1);
            code += CompileIntegerOnce(unit, reg, processorCode);
            temporary = NewIntTemporary_adsp(code);
            code += "DM(" + temporary + ",I0) = " + reg + ";\n";
            FreeRegister_adsp(reg);
        } else if (type == kTypeDouble_adsp) {
            // Its address in the workspace is where the value goes.
            temporary = NewDoubleTemporary_adsp(code);
            const std::string address = AllocRRegister_adsp(1), offset = AllocRRegister_adsp(1);
            const std::string index = AllocIRegister_adsp(1);
            code += address + " = I0;\n" + offset + " = " + temporary + " ;\n";
            code += address + " = " + address + " + " + offset + " ;\n" + index + " = " + address + " ;\n";
            FreeRegister_adsp(address);
            FreeRegister_adsp(offset);
            code += CompileDoubleUnit(unit, index, processorCode);
            FreeRegister_adsp(index);
        } else {
            return false;
        }
        const std::string name = temporary.substr(7);
        g_VariableMap[name] = temporary;
        text.replace(begin, end - begin, name);
        const SpillState again;
        const bool roomBefore = LeavesContextRegisters();
        g_RegisterPoolExhausted_adsp = false;
        try {
            std::string rest = compile(text);
            // A part that takes the last registers the context save works
            // with goes to a temporary too.
            if (LeavesContextRegisters() || !roomBefore) {
                out = code + rest;
                return true;
            }
        } catch (CCompilerexception& e) {
            if (e.m_ErrorNumber != 1 || !g_RegisterPoolExhausted_adsp) throw;
        }
        again.Restore();
    }
}

bool OutOfRegisters(const CCompilerexception& e) {
    return e.m_ErrorNumber == 1 && g_RegisterPoolExhausted_adsp;
}

// `compile` of the text, computing in `compileType`; where the registers run
// out on the way, with parts of it in memory temporaries. A line that fits
// is compiled as before, and so is one that its own spills make fit.
template <class Compile>
std::string WithSpills(const std::string& expression, int processorCode, int compileType, Compile compile) {
    const bool inner = t_Spilling || t_DriverCompiles > 0;
    if (inner && !t_SpillingArguments) return compile(expression);
    const SpillState state;
    const bool exhausted = g_RegisterPoolExhausted_adsp;
    g_RegisterPoolExhausted_adsp = false;
    try {
        std::string code = compile(expression);
        if (inner) g_RegisterPoolExhausted_adsp = exhausted;
        return code;
    } catch (CCompilerexception& e) {
        if (!OutOfRegisters(e)) throw;
    }
    std::string code;
    if (inner) {
        // The caller spills its own parts where this one has none left.
        state.Restore();
        if (!CompileWithTemporaries(expression, processorCode, compileType, compile, code)) {
            g_RegisterPoolExhausted_adsp = true;
            RaiseCompileError(1);
        }
        g_RegisterPoolExhausted_adsp = exhausted;
        return code;
    }
    try {
        state.Restore();
        if (CompileWithTemporaries(expression, processorCode, compileType, compile, code)) return code;
    } catch (CCompilerexception& e) {
        if (!OutOfRegisters(e)) throw; // a call or element that did not fit alone
    }
    FlagScope<bool> arguments(t_SpillingArguments, true);
    state.Restore();
    g_RegisterPoolExhausted_adsp = false;
    try {
        return compile(expression);
    } catch (CCompilerexception& e) {
        if (!OutOfRegisters(e)) throw;
    }
    state.Restore();
    try {
        if (CompileWithTemporaries(expression, processorCode, compileType, compile, code)) return code;
    } catch (CCompilerexception& e) {
        // A part that does not fit even alone: the line is too complex, as
        // one whose parts all spill and still does not fit.
        if (!OutOfRegisters(e)) throw;
    }
    RaiseCompileError(kErrorTooComplex);
}

} // namespace

int SpilledExpressionType_adsp(const std::string& expression, int processorCode, int dataType) {
    DryRun([&] {
        WithSpills(expression, processorCode, dataType, [&](const std::string& text) {
            int type = dataType;
            std::string code = CompileExpression_adsp(text, "R0", processorCode, type);
            dataType = type;
            return code;
        });
    });
    return dataType;
}

std::string CompileIntegerExpression_adsp(const std::string& expression, const std::string& target,
                                          int processorCode) {
    return WithSpills(expression, processorCode, kTypeInteger_adsp, [&](const std::string& text) {
        return CompileIntegerOnce(text, target, processorCode);
    });
}

std::string CompileFloatExpression_adsp(const std::string& expression, const std::string& target,
                                        int processorCode) {
    return WithSpills(expression, processorCode, kTypeFloat_adsp,
                      [&](const std::string& text) { return CompileFloatOnce(text, target, processorCode); });
}

std::string CompileStringExpression_adsp(const std::string& expression, const std::string& target,
                                         int processorCode) {
    int dataType = kTypeString_adsp;
    // The string an assignment writes has a declared size; the copies into
    // `target` keep within it.
    int capacity = -1;
    if (!g_StringAssignTarget.empty()) {
        auto it = g_VariableMap.find(g_StringAssignTarget);
        if (it != g_VariableMap.end()) capacity = StringCapacity_adsp(it->second);
    }
    StringTargetScope_adsp scope(target, capacity);
    return CompileExpression_adsp(expression, target, processorCode, dataType);
}

std::string CompileDoubleExpression_adsp(const std::string& expression, const std::string& target,
                                         int processorCode) {
    const SpillState before;
    try {
        return WithSpills(expression, processorCode, kTypeDouble_adsp, [&](const std::string& text) {
            int dataType = kTypeDouble_adsp;
            return CompileExpression_adsp(text, target, processorCode, dataType);
        });
    } catch (CCompilerexception& e) {
        // A line that is one call and fits nowhere else: the call's value
        // goes straight to the target, without the temporary of its own
        // the driver gives it.
        if (e.m_ErrorNumber != kErrorTooComplex) throw;
        const std::string text = RemoveBlanks(expression);
        const size_t open = text.find('(');
        Cftocken_adsp* function =
            open == std::string::npos ? nullptr : g_FunctionMap.Find(text.substr(0, open));
        if (!function || GroupEnd(text, open) != text.size()) throw;
        const CCompilerexception tooComplex = e;
        before.Restore();
        try {
            return function->GenerateCall(text, target);
        } catch (CCompilerexception& call) {
            if (call.m_ErrorNumber == 1) throw tooComplex;
            throw;
        }
    }
}

int ExtractLoadedConstant_adsp(const std::string& code, int, std::string& constant) {
    // A constant's load holds one ";", or two with its RND: a longer text,
    // such as a nested built-in's code, is no constant and is not read on.
    size_t semicolons = 0;
    for (size_t at = code.find(';'); at != std::string::npos; at = code.find(';', at + 1))
        if (++semicolons > 2) return 0;
    std::string t = port::ToUpperAscii(RemoveBlanks(code));
    if (t.empty()) return 0;
    std::string value, rest;
    size_t eq = t.find('=');
    if (eq == std::string::npos || eq == 0) return 0;
    if (t[0] == 'R') {
        std::string after = t.substr(eq + 1);
        size_t semi = after.find(';');
        if (semi == std::string::npos || semi == 0) return 0;
        value = after.substr(0, semi);
        rest = after.substr(semi + 1);
    } else if (t[0] == 'F') {
        std::string reg = t.substr(0, eq);
        std::string pattern = "\n" + reg + "=RND" + reg + ";";
        std::string after = t.substr(eq + 1);
        size_t semi = after.find(';');
        if (semi == std::string::npos || semi == 0) return 0;
        value = after.substr(0, semi);
        rest = after.substr(semi + 1);
        if (rest.rfind(pattern, 0) == 0) rest.erase(0, pattern.size());
    } else {
        return 0;
    }
    if (rest.find(';') != std::string::npos || !(rest.empty() || rest == "\n")) return 0;
    if (value.empty()) return 0;
    std::string digits = value[0] == '-' ? value.substr(1) : value;
    if (digits.empty() || digits[0] < '0' || digits[0] > '9' ||
        digits.find_first_of("GHIJKLMNOPQRSTUVWXYZ+-*/^!$%&()=@") != std::string::npos)
        return 0;
    constant = value;
    return 1;
}

// What the constant test's compile of a float argument left: its code and
// the states it started from and ended in.
struct FloatArgument_adsp::Compile {
    std::string target, code;
    CompileState before, after;
    int labels = 0;
    bool repeatable = false; // it gave no warning, which a second compile gives again
};

namespace {

int ProbeFloatExpression(const std::string& expression, int processorCode, const std::string& target,
                         std::string& constant, FloatArgument_adsp::Compile& keep, int& takenLabels,
                         RegisterFlags_adsp& takenRegisters) {
    const bool remembered = t_DriverCompiles > 0;
    if (remembered) {
        auto known = t_FloatProbes.find(expression);
        if (known != t_FloatProbes.end() && known->second.processorCode == processorCode) {
            g_InternalLabelCounter += known->second.labels;
            for (size_t slot = 0; slot < known->second.used.size(); ++slot)
                g_RegisterPool_adsp.used[slot] |= known->second.used[slot];
            constant = known->second.constant;
            takenLabels = known->second.labels;
            takenRegisters = known->second.used;
            return known->second.result;
        }
    }
    const CompileState before = CompileState::Now();
    const int labels = g_InternalLabelCounter;
    const int warnings = BuildDiagnostics_adsp().WarningCount();
    TempCounters_adsp saved = SaveTempCounters_adsp();
    std::string code = CompileFloatExpression_adsp(expression, target, processorCode);
    int result = ExtractLoadedConstant_adsp(code, processorCode, constant);
    const bool quiet = BuildDiagnostics_adsp().WarningCount() == warnings;
    keep.target = target;
    keep.before = before;
    keep.after = CompileState::Now();
    keep.labels = g_InternalLabelCounter - labels;
    keep.repeatable = quiet;
    keep.code = std::move(code);
    RestoreTempCounters_adsp(saved);
    CompileState after = CompileState::Now();
    const RegisterFlags_adsp used = after.used;
    after.used = before.used;
    RegisterFlags_adsp touched{};
    for (size_t slot = 0; slot < used.size(); ++slot)
        touched[slot] = used[slot] && !before.used[slot];
    takenLabels = g_InternalLabelCounter - labels;
    takenRegisters = touched;
    if (remembered && quiet && after == before) {
        t_FloatProbes[expression] = {processorCode, result, constant, g_InternalLabelCounter - labels,
                                     touched};
    }
    return result;
}

} // namespace

FloatArgument_adsp::FloatArgument_adsp(const std::string& expression, const std::string& target,
                                       int processorCode)
    : m_Compile(std::make_unique<Compile>()), m_Expression(expression), m_ProcessorCode(processorCode) {
    m_Result =
        ProbeFloatExpression(expression, processorCode, target, m_Constant, *m_Compile, m_Labels, m_Touched);
    if (m_Compile->target.empty()) m_Compile.reset(); // answered from memory: nothing compiled
}

FloatArgument_adsp::~FloatArgument_adsp() = default;

struct CompileSnapshot_adsp::State {
    CompileState compile;
    int labels = 0;
};

CompileSnapshot_adsp::CompileSnapshot_adsp()
    : m_State(std::make_unique<State>(State{CompileState::Now(), g_InternalLabelCounter})) {}

CompileSnapshot_adsp::~CompileSnapshot_adsp() = default;

void CompileSnapshot_adsp::Restore() const {
    m_State->compile.Restore();
    g_InternalLabelCounter = m_State->labels;
}

void FloatArgument_adsp::KeepOnlyTheTest(const CompileSnapshot_adsp& start) const {
    start.Restore();
    g_InternalLabelCounter += m_Labels;
    for (size_t slot = 0; slot < m_Touched.size(); ++slot)
        g_RegisterPool_adsp.used[slot] |= m_Touched[slot];
}

int FloatArgument_adsp::Constant(std::string& constant) const {
    if (m_Result) constant = m_Constant;
    return m_Result;
}

std::string FloatArgument_adsp::Code(const std::string& target) {
    // Inside a dry run the text goes, and only the labels taken count. The
    // used flags, which the constant test's compile has set, steer no
    // compile (only the context save, which reads them all at the end).
    CompileState now = CompileState::Now();
    const RegisterFlags_adsp used = now.used;
    now.used = m_Compile ? m_Compile->before.used : used;
    const bool reusable = m_Compile && m_Compile->repeatable && m_Compile->target == target &&
                          (m_Compile->labels == 0 || t_DryRuns > 0) && now == m_Compile->before;
    if (!reusable) return CompileFloatExpression_adsp(m_Expression, target, m_ProcessorCode);
    for (size_t slot = 0; slot < used.size(); ++slot)
        m_Compile->after.used[slot] |= used[slot];
    m_Compile->after.Restore();
    g_InternalLabelCounter += m_Compile->labels;
    return std::move(m_Compile->code);
}

IntegerArgument_adsp::State IntegerArgument_adsp::Now() {
    State s;
    s.temps = SaveTempCounters_adsp();
    s.labels = g_InternalLabelCounter;
    s.inUse = g_RegisterPool_adsp.inUse;
    s.pinned = g_RegisterPool_adsp.pinned;
    s.bound = g_RegisterPool_adsp.variableToRegister;
    return s;
}

IntegerArgument_adsp::IntegerArgument_adsp(const std::string& expression, const std::string& target,
                                           int processorCode)
    : m_Expression(expression), m_Target(target), m_ProcessorCode(processorCode) {
    m_Before = Now();
    m_Code = CompileIntegerExpression_adsp(expression, target, processorCode);
    m_After = Now();
    RestoreTempCounters_adsp(m_Before.temps);
}

int IntegerArgument_adsp::Constant(std::string& constant) const {
    return ExtractLoadedConstant_adsp(m_Code, m_ProcessorCode, constant);
}

std::string IntegerArgument_adsp::Code() {
    State now = Now();
    // Inside a dry run the text goes, and only the labels taken count.
    const bool dry = t_DryRuns > 0;
    if (dry) now.labels = m_Before.labels;
    State unchangedByCompile = m_After;
    unchangedByCompile.temps = m_Before.temps;
    unchangedByCompile.labels = m_Before.labels;
    if (now != m_Before || unchangedByCompile != m_Before)
        return CompileIntegerExpression_adsp(m_Expression, m_Target, m_ProcessorCode);
    RestoreTempCounters_adsp(m_After.temps);
    g_InternalLabelCounter += m_After.labels - m_Before.labels;
    return std::move(m_Code);
}

void WarnMinusAfterOperator_adsp(const CAusdruckList_adsp& tokens, int& slashWarned, int& powerWarned) {
    if (!g_WarningsEnabled) return;
    auto isOp = [](const CAusdruck_adsp& t) { return t.GetKind() == CAusdruck_adsp::kOperator; };
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        if (!isOp(**it)) continue;
        for (;;) {
            auto next = std::next(it);
            if (next == tokens.end()) return;
            std::string name = (*it)->GetName();
            if (name != "/" && name != "^") break;
            bool slash = name == "/";
            if (!isOp(**next)) break;
            auto after = std::next(next);
            if (after == tokens.end()) return;
            if ((*next)->GetName() != "-") {
                it = next;
                continue;
            }
            if ((*after)->GetKind() == CAusdruck_adsp::kOperand || (*after)->GetName() == "-") {
                int& flag = slash ? slashWarned : powerWarned;
                if (!flag) {
                    flag = 1;
                    const char* op = slash ? "/" : "^";
                    std::string message =
                        BuildInEnglish_adsp()
                            ? std::string("The operator \"-\" is directly following after the \"") + op +
                                  "\". Unexpected results may be avoided with parentheses."
                            : std::string("Die Operatoren \"") + op +
                                  "\" und \"-\" folgen direkt aufeinander. Mit Klammern k\xF6nnen "
                                  "unerwartete "
                                  "Ergebnisse vermieden werden.";
                    BuildDiagnostics_adsp().ReportCompileWarning(message, g_CurrentLineText,
                                                                 g_CurrentFileName, g_CurrentLineNumber);
                }
                it = next;
                break;
            }
            it = after;
        }
    }
}
