// The string piece emitters of a string assignment built in place: length,
// forward copy and backward copy (for the target's own occurrences).
#include "compile_error.h"
#include "port.h"
#include "sharc/expr/ausdruck.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_internal.h"
#include "sharc/expr/register_pool.h"
#include "sharc/stmt/stmt_state.h"
#include "text_utils.h"

namespace {

struct StringClasses {
    bool p21160, targetE, targetU, sourceE, sourceU;
};

StringClasses ClassesOf(const CAusdruck_adsp& token) {
    StringClasses c{};
    c.p21160 = token.GetProcessorCode() == 21160;
    if (!c.p21160) return c;
    c.targetE = g_TargetExternal21160 != 0;
    c.targetU = !c.targetE && g_TargetMemoryU21160 != 0;
    if (token.GetKind() == CAusdruck_adsp::kOperand) {
        c.sourceE = token.IsExternalDataOn21160();
        c.sourceU = !c.sourceE && token.GetText().size() > 5 && token.GetText()[5] == 'U';
    }
    return c;
}

// Registers and labels of a counted word-by-word string copy.
struct CopyLoop {
    std::string n, w, md, d, loop, done, ms, b;
    std::string code;
};

// Takes the loop's registers; on the 21160 a second step register for the
// source and, where a memory class is only known at run time, the address
// bound that tells it. The order of the takes fixes the register names.
CopyLoop BeginCopyLoop(const StringClasses& c, bool boundFirst) {
    CopyLoop l;
    l.n = AllocRRegister_adsp(1);
    l.w = AllocRRegister_adsp(1);
    l.md = AllocMRegister_adsp(1);
    l.d = AllocIRegister_adsp(1);
    l.loop = NewInternalJumpLabel();
    l.done = NewInternalJumpLabel();
    l.ms = l.md;
    if (c.p21160) {
        if (!boundFirst) l.ms = AllocMRegister_adsp(1);
        if (c.targetU || c.sourceU) {
            l.b = AllocRRegister_adsp(1);
            l.code += l.b + " = 10800000;\n";
        }
        if (boundFirst) l.ms = AllocMRegister_adsp(1);
    }
    return l;
}

// Sets the target and source steps: one word a character, two in external
// memory, negative for a backward copy.
void EmitCopySteps(CopyLoop& l, const StringClasses& c, const std::string& target, const std::string& source,
                   bool backward) {
    const char* one = backward ? "-1" : "1";
    const char* two = backward ? "-2" : "2";
    const char* change = backward ? " - 1" : " + 1";
    auto step = [&](const std::string& reg, bool external, bool runtime, const std::string& address) {
        if (external) {
            l.code += reg + " = " + two + ";\n";
        } else if (runtime) {
            l.code += l.w + " = " + address + ";\n";
            l.code += l.n + " = " + one + ";\n";
            l.code += "COMP( " + l.w + " , " + l.b + " ) ;\n";
            l.code += "IF GE " + l.n + " = " + l.n + change + " ;\n";
            l.code += reg + " = " + l.n + " ;\n";
        } else {
            l.code += reg + " = " + one + ";\n";
        }
    };
    step(l.md, c.targetE, c.targetU, target);
    if (c.p21160) step(l.ms, c.sourceE, c.sourceU, source);
}

// The copy loop itself, then the release of its registers.
std::string EndCopyLoop(CopyLoop& l, const std::string& source) {
    l.code += l.loop + ":;\n";
    l.code += l.w + " =  DM( " + source + " , " + l.ms + " ) ;\n";
    l.code += "DM( " + l.d + " , " + l.md + " )  = " + l.w + " ;\n";
    l.code += l.n + " = " + l.n + " - 1 ;\n";
    l.code += "IF NE JUMPR(PC , " + l.loop + " ) ;\n";
    l.code += l.done + ":;\n";
    FreeRegister_adsp(l.b);
    if (l.ms != l.md) FreeRegister_adsp(l.ms);
    FreeRegister_adsp(l.d);
    FreeRegister_adsp(l.md);
    FreeRegister_adsp(l.w);
    FreeRegister_adsp(l.n);
    return std::move(l.code);
}

} // namespace

std::string CAusdruck_adsp::EmitStringLength(const std::string& source,
                                             const std::string& lengthRegister) const {
    if (m_Kind == kOperand) {
        if (GetDataType() != kTypeString_adsp) RaiseCompileError(8);
        return lengthRegister + " =  DM( 0 , " + source + " ) ;\n";
    }
    if (m_Kind == kLiteral)
        return lengthRegister + " =  " + port::HexZero(static_cast<uint32_t>(m_Text.size())) + " ;\n";
    RaiseCompileError(8);
}

std::string CAusdruck_adsp::EmitStringCopyForward(const std::string& target, const std::string& source,
                                                  const std::string& position,
                                                  const std::string& limit) const {
    if (m_Kind == kLiteral) {
        StringClasses c = ClassesOf(*this);
        std::string w = AllocRRegister_adsp(1);
        std::string md = AllocMRegister_adsp(1);
        std::string d = AllocIRegister_adsp(1);
        std::string code;
        if (c.targetE) {
            code += md + " = 2;\n";
        } else if (c.targetU) {
            std::string x = AllocRRegister_adsp(1);
            std::string b = AllocRRegister_adsp(1);
            code += b + " = 10800000;\n";
            code += x + " = " + target + ";\n";
            code += w + " = 1;\n";
            code += "COMP( " + x + " , " + b + " ) ;\n";
            code += "IF GE " + w + " = " + w + " + 1 ;\n";
            code += md + " = " + w + " ;\n";
            FreeRegister_adsp(x);
            FreeRegister_adsp(b);
        } else {
            code += md + " = 1;\n";
        }
        code += w + " = " + target + " ;\n";
        if (c.targetE) {
            std::string x = AllocRRegister_adsp(1);
            code += x + " = LSHIFT " + position + " BY 1 ;\n";
            code += w + " = " + w + " + " + x + " ;\n";
            FreeRegister_adsp(x);
        } else if (c.targetU) {
            std::string x = AllocRRegister_adsp(1);
            std::string b = AllocRRegister_adsp(1);
            code += b + " = 10800000;\n";
            code += x + " = " + target + ";\n";
            code += w + " = " + w + " + " + position + " ;\n";
            code += "COMP( " + x + " , " + b + " ) ;\n";
            code += "IF GE " + w + " = " + w + " + " + position + " ;\n";
            FreeRegister_adsp(x);
            FreeRegister_adsp(b);
        } else {
            code += w + " = " + w + " + " + position + " ;\n";
        }
        code += d + " = " + w + " ;\n";
        if (limit.empty()) {
            for (unsigned char ch : m_Text)
                code += "DM( " + d + " , " + md + " ) = " + port::HexZero(ch) + ";\n";
        } else {
            // Counts the characters down and stops where the target is full.
            std::string done = NewInternalJumpLabel();
            code += w + " = " + limit + " ;\n";
            for (unsigned char ch : m_Text) {
                code += w + " = " + w + " - 1 ;\n";
                code += "IF LT JUMPR(PC , " + done + " ) ;\n";
                code += "DM( " + d + " , " + md + " ) = " + port::HexZero(ch) + ";\n";
            }
            code += done + ":;\n";
        }
        FreeRegister_adsp(d);
        FreeRegister_adsp(md);
        FreeRegister_adsp(w);
        return code;
    }
    if (m_Kind != kOperand || GetDataType() != kTypeString_adsp) RaiseCompileError(8);
    StringClasses c = ClassesOf(*this);
    CopyLoop l = BeginCopyLoop(c, false);
    EmitCopySteps(l, c, target, source, false);
    const std::string &n = l.n, &w = l.w, &d = l.d, &done = l.done, &b = l.b;
    std::string& code = l.code;
    code += n + " = " + target + " ;\n";
    if (c.targetE) {
        code += n + " = " + n + " + " + position + " ;\n";
    } else if (c.targetU) {
        code += w + " = " + target + ";\n";
        code += "COMP( " + w + " , " + b + " ) ;\n";
        code += "IF GE " + n + " = " + n + " + " + position + " ;\n";
    }
    code += n + " = " + n + " + " + position + " ;\n";
    code += d + " = " + n + " ;\n";
    code += limit.empty() ? n + " =  DM( 0 , " + source + " ) ;\n" : n + " = " + limit + " ;\n";
    code += w + " = 0;\n";
    code += "COMP( " + n + " , " + w + " );\n";
    code += "IF EQ JUMPR(PC , " + done + " ) ;\n";
    code += w + " = " + source + " ;\n";
    code += w + " = " + w + " + 1 ;\n";
    if (c.sourceE) {
        code += w + " = " + w + " + 1 ;\n";
    } else if (c.sourceU) {
        std::string x = AllocRRegister_adsp(1);
        code += x + " = " + source + ";\n";
        code += "COMP( " + x + " , " + b + " ) ;\n";
        code += "IF GE " + w + " = " + w + " + 1 ;\n";
        FreeRegister_adsp(x);
    }
    code += source + " = " + w + " ;\n";
    return EndCopyLoop(l, source);
}

std::string CAusdruck_adsp::EmitStringCopyBackward(const std::string& target, const std::string& source,
                                                   const std::string& position,
                                                   const std::string& limit) const {
    if (m_Kind != kOperand || GetDataType() != kTypeString_adsp) RaiseCompileError(8);
    StringClasses c = ClassesOf(*this);
    CopyLoop l = BeginCopyLoop(c, true);
    EmitCopySteps(l, c, target, source, true);
    const std::string &n = l.n, &w = l.w, &d = l.d, &done = l.done, &b = l.b;
    std::string& code = l.code;
    code += n + " = " + target + " ;\n";
    code += w + " = " + n + " + " + position + " ;\n";
    if (c.targetE) {
        code += w + " = " + w + " + " + position + " ;\n";
        code += w + " = " + w + " - 1 ;\n";
    } else if (c.targetU) {
        code += "COMP( " + n + " , " + b + " ) ;\n";
        code += "IF GE " + w + " = " + w + " + " + position + " ;\n";
        code += "COMP( " + n + " , " + b + " ) ;\n";
        code += "IF GE " + w + " = " + w + " - 1 ;\n";
    }
    code += w + " = " + w + " - 1 ;\n";
    code += limit.empty() ? n + " =  DM( 0 , " + source + " ) ;\n" : n + " = " + limit + " ;\n";
    if (c.targetE) {
        code += w + " = " + n + " + " + w + " ;\n";
    } else if (c.targetU) {
        std::string x = AllocRRegister_adsp(1);
        code += x + " = " + target + ";\n";
        code += "COMP( " + x + " , " + b + " ) ;\n";
        code += "IF GE " + w + " = " + n + " + " + w + " ;\n";
        FreeRegister_adsp(x);
    }
    code += w + " = " + n + " + " + w + " ;\n";
    code += d + " = " + w + " ;\n";
    code += w + " = 0;\n";
    code += "COMP( " + n + " , " + w + " );\n";
    code += "IF LE JUMPR(PC , " + done + " ) ;\n";
    code += w + " = " + source + " ;\n";
    code += w + " = " + n + " + " + w + " ;\n";
    if (c.sourceE) {
        code += w + " = " + n + " + " + w + " ;\n";
    } else if (c.sourceU) {
        code += "COMP( " + w + " , " + b + " ) ;\n";
        code += "IF GE " + w + " = " + n + " + " + w + " ;\n";
    }
    code += source + " = " + w + " ;\n";
    return EndCopyLoop(l, source);
}
