// Built-in calls inside an expression: folding a call with constant
// arguments, emitting a call into a register of the wanted block, file and
// type, and spilling its result when the file runs short.
#include "tiger/expr/data_types.h"
#include "tiger/expr/emit_helpers.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/token.h"
#include "tiger/regs/regs_state.h"
#include "tiger/stmt/generator.h"

#include "tiger/builtins/support.h"
#include "tiger/expr/front_ends.h"
#include "tiger/front/front_state.h"

#include "compile_error.h"

#include <cctype>
#include <vector>

using tiger_gen::Alloc;
using tiger_gen::Allocator;

namespace {

// Free pairs for pair types; free registers otherwise, none when fewer than
// three pairs are left.
int FreeWithPairRule(int compute, int firstFile, int type) {
    auto& a = Allocator();
    if (IsPairType(type)) return a.CountFreePairs(compute, firstFile);
    return a.CountFreePairs(compute, firstFile) < 3 ? 0 : a.CountFreeRegisters(compute, firstFile);
}

// The call's result in `from` as the expression's type in `to`: an INTEGER
// widens into an INT64 with its sign, an INT64 gives an INTEGER its low word.
std::string ConvertedResult(const std::string& to, const std::string& from, int result, int dataType) {
    if (result == 3 && (dataType == 5 || dataType == 7))
        return to + " = FLOAT " + StripRegisterPrefix(from) + ";;\n";
    if ((result == 5 || result == 7) && dataType == 3)
        return to + " = FIX " + StripRegisterPrefix(from) + "(T) ;;\n";
    if (result == 3 && dataType == 8)
        return PairLow_tiger(to) + " = " + from + ";;\n" + SignExtendLine_tiger(to);
    if (result == 8 && dataType == 3) return to + " = " + PairLow_tiger(from) + ";;\n";
    // No instruction takes an INT64 to or from a float: refused as for a variable.
    const bool wide = result == 8 || dataType == 8;
    const bool real = result == 5 || result == 7 || dataType == 5 || dataType == 7;
    if (wide && real) RaiseCompileError(54);
    RaiseCompileError(1);
}

// Nesting of the calls being compiled: only the outermost one stages.
int g_CallNesting = 0;
struct Nested {
    Nested() { ++g_CallNesting; }
    ~Nested() { --g_CallNesting; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
};

// The calls of built-ins and routines in a call's text: name, "(" and one
// past the matching ")".
struct CallSpan {
    size_t begin = 0, open = 0, end = 0;
};
std::vector<CallSpan> CallSpans(const std::string& text) {
    std::vector<CallSpan> spans;
    for (size_t open = 1; open < text.size(); ++open) {
        if (text[open] != '(') continue;
        size_t begin = open;
        while (begin > 0 &&
               (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '_'))
            --begin;
        if (begin == open || (begin > 0 && text[begin - 1] == '@') ||
            !g_FunctionMap_tiger.count(text.substr(begin, open - begin)))
            continue;
        size_t end = open;
        for (int depth = 0; end < text.size(); ++end) {
            if (text[end] == '(') ++depth;
            if (text[end] == ')' && --depth == 0) break;
        }
        if (end < text.size()) spans.push_back({begin, open, end + 1});
    }
    return spans;
}

} // namespace

void CAusdruck_tiger::FoldFunctionCall() {
    if (m_Kind != kCall || !m_Function) RaiseCompileError(1);
    if (!m_Arguments) m_Arguments = std::make_unique<ArgumentList_tiger>();
    m_Function->ParseArguments(m_Text, *m_Arguments);
    if (!m_Function->AreArgumentsConstant(*m_Arguments)) return;
    const std::string folded = m_Function->FoldConstant(*m_Arguments);
    m_Function->ReleaseArguments(*m_Arguments);
    m_Arguments.reset();
    m_Kind = kConstant;
    m_ConstantType = m_Function->GetResultType();
    m_Text = folded;
}

std::string CAusdruck_tiger::EmitFunctionCall(int computeBlock, int firstFile, int dataType,
                                              std::string target) {
    if (m_Kind != kCall) return {};
    if (m_HasValueRegister || g_CallNesting > 0 || CallSpans(m_Text).size() < 2) {
        const Nested nested;
        return EmitCallCode(computeBlock, firstFile, dataType, target);
    }
    // Tried as it stands first, so that what builds so stays as it is.
    const TigerExprState expressions = g_ExprState_tiger;
    const CRegisterBelegung_tiger registers(Allocator());
    try {
        const Nested nested;
        return EmitCallCode(computeBlock, firstFile, dataType, target);
    } catch (const CCompilerexception& e) {
        if (e.m_ErrorNumber != 1 || !m_Function) throw;
    }
    if (m_Arguments && !m_Arguments->empty()) m_Function->ReleaseArguments(*m_Arguments);
    Allocator().RestoreState(registers);
    g_ExprState_tiger = expressions;
    m_Arguments.reset();
    m_ArgumentsLoaded = 0;
    m_HasValueRegister = 0;
    m_ValueRegister.clear();
    const Nested nested;
    std::string code = StageNestedCalls(computeBlock, firstFile);
    m_Arguments = std::make_unique<ArgumentList_tiger>();
    m_Function->ParseArguments(m_Text, *m_Arguments);
    return code + EmitCallCode(computeBlock, firstFile, dataType, target);
}

std::string CAusdruck_tiger::StageNestedCalls(int computeBlock, int firstFile) {
    std::string code;
    for (;;) {
        const std::vector<CallSpan> spans = CallSpans(m_Text);
        const CallSpan* innermost = nullptr;
        for (const CallSpan& s : spans) {
            bool holdsCall = false;
            for (const CallSpan& t : spans)
                holdsCall = holdsCall || (t.begin > s.open && t.begin < s.end);
            if (s.begin > 0 && !holdsCall) {
                innermost = &s;
                break;
            }
        }
        if (!innermost) return code;
        const std::string call = m_Text.substr(innermost->begin, innermost->end - innermost->begin);
        const int type =
            g_FunctionMap_tiger.at(m_Text.substr(innermost->begin, innermost->open - innermost->begin))
                ->GetResultType();
        // In a compute block, whatever block the call's own value goes to.
        const std::string reg = Alloc(1, computeBlock ? firstFile : 1, type);
        std::string value;
        CompileExpressionIntoRegister_tiger(value, call, reg, type, m_ProcessorCode);
        code += value;
        const std::string temporary = NewTemporaryOfType_tiger(type, code);
        const std::string base = temporary[2] == 'S' ? g_Stack2Pointer_tiger : "J29";
        code += std::string(type == 7 || type == 8 ? "L" : "") + "[" + base + " + " + temporary +
                "] = " + StripSizePrefix(reg) + ";;\n";
        Allocator().ReleaseRegister(reg);
        // The key the variable map knows the temporary by.
        m_Text.replace(innermost->begin, innermost->end - innermost->begin, temporary.substr(7));
    }
}

std::string CAusdruck_tiger::EmitCallCode(int computeBlock, int firstFile, int dataType,
                                          const std::string& target) {
    auto& alloc = Allocator();
    std::string code;
    if (!m_HasValueRegister) {
        if (!m_Function) RaiseCompileError(1);
        if (!m_Arguments) m_Arguments = std::make_unique<ArgumentList_tiger>();
        const int result = m_Function->GetResultType();
        int f = firstFile;
        if (!m_ArgumentsLoaded) {
            if (target.empty() && FreeWithPairRule(computeBlock, f, dataType) < 5) {
                const int other = IsPairType(dataType) ? alloc.CountFreePairs(computeBlock, 1 - f)
                                                       : alloc.CountFreeRegisters(computeBlock, 1 - f);
                if (other > 4) f = 1 - f;
            }
            code = m_Function->LoadArguments(m_Text, m_Arguments.get(), computeBlock, f);
            m_ArgumentsLoaded = 1;
        }
        // A failing generator leaves the call without arguments.
        auto generate = [&](const std::string& into, int file) {
            try {
                return m_Function->Generate(m_Text, into, computeBlock, file, *m_Arguments);
            } catch (const CCompilerexception&) {
                m_Function->ReleaseArguments(*m_Arguments);
                m_Arguments.reset();
                throw;
            }
        };
        if (!target.empty()) {
            const std::string r = dataType == result ? target : Alloc(computeBlock, firstFile, result);
            alloc.ClaimRegister(target);
            m_HasValueRegister = 1;
            m_ValueRegister = target;
            try {
                code += generate(r, firstFile);
            } catch (const CCompilerexception&) {
                if (r != target) alloc.ReleaseRegister(r);
                throw;
            }
            if (dataType != result) {
                code += ConvertedResult(target, r, result, dataType);
                alloc.ReleaseRegister(r);
            }
        } else if (!m_Function->AreArgumentsConstant(*m_Arguments)) {
            m_ValueRegister = Alloc(computeBlock, f, result);
            m_HasValueRegister = 1;
            code += generate(m_ValueRegister, f);
            if (f != firstFile) {
                const std::string r = Alloc(computeBlock, firstFile, result);
                code += r + " = " + m_ValueRegister + ";;\n";
                alloc.ReleaseRegister(m_ValueRegister);
                m_ValueRegister = r;
            }
            if (dataType != result) {
                const std::string old = m_ValueRegister;
                m_ValueRegister = Alloc(computeBlock, firstFile, dataType);
                code += ConvertedResult(m_ValueRegister, old, result, dataType);
                alloc.ReleaseRegister(old);
            }
        } else {
            const std::string constant = m_Function->FoldConstant(*m_Arguments) + "H";
            if (dataType != result) RaiseCompileError(1);
            int reused = 0;
            m_ValueRegister = Alloc(computeBlock, f, result, &constant, &reused);
            m_HasValueRegister = 1;
            if (!reused) code += generate(m_ValueRegister, f);
            alloc.SetRegisterValue(constant, m_ValueRegister, result);
        }
    }
    if (FreeWithPairRule(computeBlock, firstFile, dataType) < 5) {
        m_Text = NewTemporaryOfType_tiger(dataType, code);
        m_IsTemporary = 1;
        if (m_Arguments) {
            if (!m_Arguments->empty()) m_Function->ReleaseArguments(*m_Arguments);
            m_Arguments.reset();
        }
        m_Kind = kValue;
        code += EmitStoreFromRegister(m_ValueRegister);
        ReleaseRegisters();
    }
    return code;
}

std::string CAusdruck_tiger::EmitStoreFromRegister(std::string reg) {
    if (m_Kind != kValue) RaiseCompileError(1);
    auto& alloc = Allocator();
    if (m_Text == reg || m_HoldsRegister) {
        // The value register is a second claim on the held register.
        std::string code = m_Text == reg ? "" : m_Text + " = " + reg + ";;\n";
        if (m_HoldsRegister) alloc.ClaimRegister(m_Text);
        m_HasValueRegister = 1;
        m_ValueRegister = m_Text;
        return code;
    }
    if (m_Text.size() < 6) RaiseCompileError(1);
    // A stack variable (storage letter S, as library temporaries are) goes
    // through its stack pointer, the others by their memory letter.
    const char type = m_Text[1], storage = m_Text[2], kind = m_Text[3], memory = m_Text[5];
    std::string base;
    if (storage == 'S' && (memory == '1' || memory == '2'))
        base = memory == '1' ? g_Stack1Pointer_tiger : g_Stack2Pointer_tiger;
    else if (kind == 'N' && memory == '0')
        base = "J28";
    else if (kind == 'N' && memory == '1')
        base = "K28";
    else if (kind == 'N' && memory == '2')
        base = "J29";
    else if (kind == 'N' && memory == 'E')
        base = "K29";
    else
        RaiseCompileError(1);
    const std::string prefix = type == 'H' || type == 'F' || type == 'D' ? "L" : "";
    // A register that still holds the temporary's earlier value holds it no more.
    alloc.InvalidateVariable(m_Text);
    alloc.SetRegisterValue(m_Text, reg, GetDataType());
    return prefix + "[" + base + " + " + m_Text + "] = " + reg + " ;;\n";
}

void CAusdruck_tiger::ReleaseRegisters() {
    auto& alloc = Allocator();
    if (m_HasValueRegister) {
        m_HasValueRegister = 0;
        const std::string r = std::move(m_ValueRegister);
        m_ValueRegister.clear();
        alloc.ReleaseRegister(r);
    }
    if (m_HoldsRegister) {
        if (!m_KeepRegister) alloc.ReleaseRegister(m_Text);
        m_Text.clear();
    }
    if (m_HasLoadRegister) {
        m_HasLoadRegister = 0;
        const std::string r = std::move(m_LoadRegister);
        m_LoadRegister.clear();
        alloc.ReleaseRegister(r);
    }
}
