// SHIFT_LEFT and SHIFT_RIGHT: the shifter's LSHIFT, by an immediate count
// or by a count register; both fold constant arguments.
#include "port.h"
#include "tiger/builtins/builtins.h"
#include "tiger/builtins/support.h"

#include "tiger/expr/data_types.h"

#include "compile_error.h"
#include "number_literals.h"

#include <cstdint>

using namespace tiger_gen;

namespace {

CParaOpt_tiger& Record(ArgumentList_tiger& arguments, size_t i) {
    if (arguments.size() <= i || !arguments[i]) RaiseCompileError(1);
    return *arguments[i];
}

uint32_t ShiftValue(const CParaOpt_tiger& v) {
    return static_cast<uint32_t>(ConstantTextToInteger_tiger(v.m_ConstantText, v.m_DataType));
}
int32_t ShiftCount(const CParaOpt_tiger& c) {
    return static_cast<int32_t>(ConstantTextToInteger_tiger(c.m_ConstantText, c.m_DataType));
}

// What LSHIFT of a 32-bit word does with a count: its low six bits as a
// signed number, to the left when positive, to the right when negative; the
// fold gives the same as the code that shifts at run time.
uint32_t Lshift(uint32_t v, int32_t count) {
    const int n = static_cast<int>(static_cast<uint32_t>(count) & 63u);
    const int by = n >= 32 ? n - 64 : n;
    if (by >= 0) return v << by;
    return by == -32 ? 0u : v >> -by;
}

// The value of a constant count as the shift reads it.
int32_t ConstantCount(const CParaOpt_tiger& c) {
    if (c.m_DataType == 7) return TruncateToInt32(ParseConstantText_tiger(c.m_ConstantText));
    return ParseNumberLiteral(c.m_ConstantText + "H");
}

// A type-7 value becomes an integer in a new register of its file.
std::string FixToInteger(CParaOpt_tiger& r, bool releaseFirst) {
    if (r.m_DataType == 3) return {};
    if (r.m_DataType == 8) RaiseCompileError(54);
    if (r.m_DataType != 7) RaiseCompileError(1);
    const std::string old = r.m_Register;
    if (releaseFirst) Release(old);
    const std::string fresh = Alloc(r.m_Compute, r.m_FirstFile, 3);
    if (!releaseFirst) Release(old);
    r.m_Register = fresh;
    r.m_DataType = 3;
    return fresh + " = FIX " + StripRegisterPrefix(old) + "(T);;\n";
}

// The shifts' own placement: both arguments follow the caller's block.
std::string LoadShiftArguments(Cftocken_tiger& f, const std::string& text, ArgumentList_tiger* arguments,
                               int computeBlock, int firstFile, bool left) {
    f.SplitArgumentList(text);
    const std::string texts[2] = {f.m_ArgumentText[0], f.m_ArgumentText[1]};
    if (!arguments) RaiseCompileError(1);
    std::string code;
    for (size_t i = 0; i < 2; ++i) {
        CParaOpt_tiger& r = Record(*arguments, i);
        int type = r.m_DataType;
        if (left && i == 1 && r.m_IsConstant) {
            const int32_t n = ParseNumberLiteral(r.m_ConstantText + "H");
            if (n >= -31 && n <= 31) return code;
        }
        int file = firstFile;
        int measure = FreeMeasure(computeBlock, file, type);
        const bool pair = type == 6 || type == 7 || type == 8;
        if (left && !pair && Allocator().CountFreePairs(computeBlock, file) < 3) measure = 0;
        if (measure <= 4 && FreeMeasure(computeBlock, 1 - file, type) > 4) file = 1 - file;
        r.m_Compute = computeBlock;
        r.m_FirstFile = file;
        Allocator().AllocRegister(&r.m_Register, computeBlock, file, type, texts[i].c_str(), &r.m_Reused);
        if (r.m_Reused) continue;
        code += Step(g_ExpressionPipeline_tiger.preload)(*r.m_Tokens, r.m_Register, f.m_ProcessorCode, type,
                                                         computeBlock, file);
        Allocator().SetRegisterValue(texts[i], r.m_Register, type);
    }
    return code;
}

int BothConstant(ArgumentList_tiger& arguments) {
    return arguments.size() >= 2 && arguments[0] && arguments[1] && arguments[0]->m_IsConstant &&
                   arguments[1]->m_IsConstant
               ? 1
               : 0;
}

} // namespace

int CShift_Left_tiger::AreArgumentsConstant(ArgumentList_tiger& arguments) {
    return BothConstant(arguments);
}
int CShift_Right_tiger::AreArgumentsConstant(ArgumentList_tiger& arguments) {
    return BothConstant(arguments);
}

std::string CShift_Left_tiger::FoldConstant(ArgumentList_tiger& arguments) {
    if (!AreArgumentsConstant(arguments)) RaiseCompileError(1);
    return port::HexZero(Lshift(ShiftValue(*arguments[0]), ShiftCount(*arguments[1])));
}
std::string CShift_Right_tiger::FoldConstant(ArgumentList_tiger& arguments) {
    if (!AreArgumentsConstant(arguments)) RaiseCompileError(1);
    return port::HexZero(Lshift(ShiftValue(*arguments[0]), port::WrapNeg(ShiftCount(*arguments[1]))));
}

std::string CShift_Left_tiger::LoadArguments(std::string text, ArgumentList_tiger* arguments,
                                             int computeBlock, int firstFile) {
    return LoadShiftArguments(*this, text, arguments, computeBlock, firstFile, true);
}
std::string CShift_Right_tiger::LoadArguments(std::string text, ArgumentList_tiger* arguments,
                                              int computeBlock, int firstFile) {
    return LoadShiftArguments(*this, text, arguments, computeBlock, firstFile, false);
}

std::string CShift_Left_tiger::Generate(std::string callText, std::string result, int computeBlock,
                                        int firstFile, ArgumentList_tiger& arguments) {
    CParaOpt_tiger& v = Record(arguments, 0);
    CParaOpt_tiger& c = Record(arguments, 1);
    std::string code;
    if (v.m_IsConstant && c.m_IsConstant) {
        code = result + " = " + port::HexZero(Lshift(ShiftValue(v), ShiftCount(c))) + ";;\n";
        ReleaseArguments(arguments);
        return code;
    }
    const int f = computeBlock ? firstFile
                               : (!v.m_IsConstant && v.m_Compute ? v.m_FirstFile : PickRegisterFile_tiger(1));
    const std::string r = computeBlock ? result : Alloc(1, f, 3);
    auto source = [&](std::string& s) {
        if (v.m_Compute == 1 && v.m_FirstFile == f) return false;
        s = Alloc(1, f, 3);
        code += s + " = " + v.m_Register + ";;\n";
        return true;
    };
    std::string s;
    bool sAllocated = false;
    const int32_t n = c.m_IsConstant ? ConstantCount(c) : 0;
    if (c.m_IsConstant && n >= -31 && n <= 31) {
        if (!v.m_Reused) code += EmitLoadPhases(v, m_ProcessorCode);
        code += FixToInteger(v, false);
        FreeTokenList_tiger(*v.m_Tokens);
        sAllocated = source(s);
        if (!sAllocated) s = v.m_Register;
        const std::string count =
            c.m_DataType == 7 ? port::HexZero(static_cast<uint32_t>(n)) : c.m_ConstantText;
        code += r + " = LSHIFT " + StripRegisterPrefix(s) + " BY " + count + ";;\n";
    } else {
        code += Cftocken_tiger::Generate(callText, result, computeBlock, firstFile, arguments);
        sAllocated = source(s);
        if (!sAllocated) s = v.m_Register;
        if (c.m_Compute == 1 && c.m_FirstFile == f) {
            code += r + " = LSHIFT " + StripRegisterPrefix(s) + " BY " + StripRegisterPrefix(c.m_Register) +
                    ";;\n";
        } else {
            const std::string t = Alloc(1, f, 3);
            code += t + " = " + c.m_Register + ";;\n" + r + " = LSHIFT " + StripRegisterPrefix(s) + " BY " +
                    StripRegisterPrefix(t) + ";;\n";
            Release(t);
        }
    }
    if (sAllocated) Release(s);
    if (!computeBlock) {
        code += result + " = " + r + ";;\n";
        Release(r);
    }
    ReleaseArguments(arguments);
    return code;
}

std::string CShift_Right_tiger::Generate(std::string, std::string result, int computeBlock, int firstFile,
                                         ArgumentList_tiger& arguments) {
    CParaOpt_tiger& v = Record(arguments, 0);
    CParaOpt_tiger& c = Record(arguments, 1);
    std::string code;
    for (CParaOpt_tiger* r : {&v, &c}) {
        if (r == &c && c.m_IsConstant) {
            FreeTokenList_tiger(*c.m_Tokens);
            continue;
        }
        if (!r->m_Reused) code += EmitLoadPhases(*r, m_ProcessorCode);
        if (r->m_DataType != 3)
            code += FixToInteger(*r, Allocator().CountFreeRegisters(r->m_Compute, r->m_FirstFile) < 2);
        FreeTokenList_tiger(*r->m_Tokens);
    }
    int f = 0;
    std::string s;
    if (v.m_Compute == 1) {
        f = v.m_FirstFile;
        s = v.m_Register;
    } else {
        f = PickRegisterFile_tiger(1);
        s = Alloc(1, f, 3);
        code += s + " = " + v.m_Register + ";;\n";
    }
    const bool own = computeBlock == 1 && f == firstFile;
    const std::string r = own ? result : Alloc(1, f, 3);
    if (c.m_IsConstant) {
        code += r + " = LSHIFT " + StripRegisterPrefix(s) + " BY " +
                port::HexZero(0u - static_cast<uint32_t>(ConstantCount(c))) + ";;\n";
    } else {
        const std::string t = Alloc(1, f, 3);
        if (c.m_Compute == 1 && c.m_FirstFile == f)
            code += t + " = - " + c.m_Register + ";;\n";
        else
            code += t + " = " + c.m_Register + ";;\n" + t + " = - " + t + ";;\n";
        code += r + " = LSHIFT " + StripRegisterPrefix(s) + " BY " + StripRegisterPrefix(t) + ";;\n";
        Release(t);
    }
    if (v.m_Compute == 0) Release(s);
    if (!own) {
        code += result + " = " + r + ";;\n";
        Release(r);
    }
    ReleaseArguments(arguments);
    return code;
}
