// The code of one expression token into a destination register: operands
// loaded or moved, STRING copies and string literal stores.
#include "tiger/expr/const_tables.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/emit_helpers.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/operator_code.h"
#include "tiger/expr/store_targets.h"
#include "tiger/expr/strings.h"
#include "tiger/expr/token.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "text_utils.h"

#include <cstdlib>

namespace {

// The declared size of the STRING assignment's target, -1 when none: a
// STRING variable's, or a STRING DATA structure's element count less its
// length and end words.
int TargetCapacity() {
    const std::string& target = g_StringAssignTarget_tiger;
    if (target.empty()) return -1;
    const int capacity = StringCapacity_tiger(target);
    if (capacity >= 0) return capacity;
    const size_t open = target.find('['), close = target.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return -1;
    const auto symbol = g_VariableMap_tiger.find(target.substr(0, close + 1));
    if (symbol == g_VariableMap_tiger.end() || symbol->second.size() < 4 || symbol->second[1] != 'S' ||
        symbol->second[3] != 'D')
        return -1;
    const int number = std::atoi(target.substr(open + 1, close - open - 1).c_str());
    for (int i = 1; i <= g_DataStructCount_tiger; ++i)
        if (g_DataStructTable_tiger[static_cast<size_t>(i)].number == number)
            return g_DataStructTable_tiger[static_cast<size_t>(i)].size - 3;
    return -1;
}

std::string Move(const std::string& destination, const std::string& source) {
    return destination == source ? std::string() : destination + " = " + source + ";;\n";
}

// Length word, characters and terminator of a STRING operand copied into
// the string whose address is in `destination`.
std::string EmitStringCopy(const CAusdruck_tiger& token, const std::string& destination, int computeBlock,
                           int firstFile) {
    if (token.GetDataType() != 10) RaiseCompileError(54);
    if (token.GetKind() == CAusdruck_tiger::kConstant) RaiseCompileError(8);
    const std::string& text = token.m_Text;
    if (IsRegisterVariable_tiger(text)) RaiseCompileError(1);
    if (text.size() < 6) RaiseCompileError(1);
    const std::string loop = NewInternalJumpLabel();
    const std::string end = NewInternalJumpLabel();
    auto& a = LiveAllocator_tiger();
    const std::string s = AllocateRegister_tiger(computeBlock, firstFile, 3);
    const std::string d = AllocateRegister_tiger(computeBlock, firstFile, 3);
    const std::string n = AllocateRegister_tiger(computeBlock, firstFile, 3);
    const std::string w = AllocateRegister_tiger(1, PickRegisterFile_tiger(1), 3);
    std::string code = d + " = " + destination + ";;\n";
    const char scope = text[2];
    if (scope == 'L' || scope == 'S') {
        const std::string base =
            scope == 'L' ? FrameBaseRegister_tiger(text[5]) : StackPointerRegister_tiger(text[5]);
        code += s + " = " + base + ";;\n" + s + " = " + s + " + " + text + " + 1;;\n";
    } else if (scope == 'G') {
        const size_t open = text.find('[');
        const size_t close = open == std::string::npos ? open : text.find(']', open);
        if (close == std::string::npos) RaiseCompileError(8);
        const long index = std::strtol(text.substr(open + 1, close - open - 1).c_str(), nullptr, 10);
        code += s + " = [ j31 + " + HexConstant_tiger(0x10022c + index).substr(1) + "];;\n" + s + " = " + s +
                " + 1;;\n";
    } else {
        RaiseCompileError(1);
    }
    const std::string j = firstFile ? "J" : "K";
    // A source that may be longer than the target's declared size is cut
    // there: the length written is the one copied, the end word a 0.
    const int capacity = TargetCapacity();
    const int sourceCapacity = StringCapacity_tiger(text);
    const bool bounded = capacity >= 0 && (sourceCapacity < 0 || sourceCapacity > capacity);
    code += d + " = " + d + " +  1;;\n";
    code += n + " = [" + s + " += 1];;\n";
    if (bounded) {
        const std::string limit = HexConstant_tiger(capacity);
        code += "comp( " + n + " , " + limit + " );;\nIF N" + j + "LE; do, " + n + " = " + limit + ";;\n";
    }
    code += "[" + d + " += 1] = " + n + " ;;\n";
    code += "comp( " + n + " , 0 );;\n";
    code += "IF " + j + "LE,jump " + end + "(NP);;\n";
    code += loop + ":\n";
    code += w + " = [" + s + " += 1];;\n";
    code += "[" + d + " += 1] = " + w + " ;;\n";
    code += n + " = " + n + " - 1;;\n";
    code += "IF N" + j + "LE,jump " + loop + "(NP);;\n";
    code += end + ":\n";
    code += bounded ? w + " = 0;;\n" : w + " = [" + s + " += 1];;\n";
    code += "[" + d + " += 1] = " + w + " ;;\n";
    a.ReleaseRegister(s);
    a.ForgetRegisterValue(s);
    a.ReleaseRegister(d);
    a.ReleaseRegister(n);
    a.ReleaseRegister(w);
    return code;
}

// A string literal written into the string whose address is in `destination`.
std::string EmitLiteralStore(const CAusdruck_tiger& token, const std::string& destination) {
    if (token.m_HasValueRegister) RaiseCompileError(1);
    std::string text = token.m_Text;
    // A constant longer than the target's declared size is cut at that size.
    text.resize(CutStringConstantLength(ReportingContext_tiger(), text.size(), TargetCapacity(),
                                        g_WarningsEnabled_tiger));
    auto& a = LiveAllocator_tiger();
    std::string code;
    if (g_BuildingLibrary_tiger) {
        const std::string b = AllocateRegister_tiger(1, PickRegisterFile_tiger(1), 3);
        const auto store = [&](long long value) {
            code +=
                b + " = " + HexConstant_tiger(value) + ";;\n" + "[" + destination + " += 1] = " + b + ";;\n";
        };
        code += destination + " = " + destination + " + 1;;\n";
        store(static_cast<long long>(text.size()));
        for (const char c : text)
            store(static_cast<signed char>(c));
        code += b + " = 0;;\n[" + destination + " += 1] = " + b + ";;\n";
        a.ReleaseRegister(b);
        return code;
    }
    std::string name, base;
    int file = 1;
    code += EmitConstTableDefinition_tiger(text, name);
    code += EmitConstTableElementLoad_tiger(base, file);
    size_t count = text.size() + 2;
    const std::string s = AllocateRegister_tiger(0, file, 3);
    code += destination + " = " + destination + " + 1;;\n" + s + " = " + base + " + " + name + ";;\n";
    // Four words at a time, then a pair, then a single word.
    struct Step {
        size_t words;
        int type;
        const char *load, *store;
    };
    for (const Step step : {Step{4, 100, "Q", "Q"}, Step{2, 8, "L", "L"}, Step{1, 3, "", ""}}) {
        if (count < step.words) continue;
        const std::string r = AllocateRegister_tiger(1, PickRegisterFile_tiger(1), step.type);
        const std::string by = std::to_string(step.words);
        do {
            count -= step.words;
            code += r + " = " + step.load + "[" + s + " += " + by + "];;\n" + step.store + "[" + destination +
                    " += " + by + "]=" + r + ";;\n";
        } while (step.words == 4 && count >= 4);
        a.ReleaseRegister(r);
    }
    a.ReleaseRegister(s);
    a.ReleaseRegister(base);
    return code;
}

} // namespace

std::string CAusdruck_tiger::EmitTokenCode(int dataType, const std::string& destination, int computeBlock,
                                           int firstFile, const std::string& left, const std::string& right,
                                           CAusdruck_tiger* rightToken) {
    if (m_HoldsRegister) return Move(destination, m_Text);
    switch (m_Kind) {
    case kConstant:
    case kValue:
        if (dataType == 10) return EmitStringCopy(*this, destination, computeBlock, firstFile);
        if (m_HasValueRegister) return Move(destination, m_ValueRegister);
        {
            std::string load;
            std::string code = EmitOperandLoad(computeBlock, firstFile, load, dataType, destination);
            code += load;
            return code;
        }
    case kOperator:
        return EmitOperatorCode_tiger(*this, dataType, destination, computeBlock, firstFile, left, right,
                                      rightToken);
    case kCall:
        if (!m_HasValueRegister) RaiseCompileError(1);
        return Move(destination, m_ValueRegister);
    case kText:
        return EmitLiteralStore(*this, destination);
    default:
        return {};
    }
}
