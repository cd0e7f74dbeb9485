// The built-in function base: the attribute table, splitting a call into
// its argument texts, compiling, loading and releasing the argument records.
#include "tiger/builtins/builtins.h"
#include "tiger/builtins/support.h"

#include "tiger/expr/elements.h"
#include "tiger/expr/front_ends.h"
#include "tiger/expr/reduction.h"

#include "arguments.h"
#include "compile_error.h"

#include <cstring>

using namespace tiger_gen;

namespace {

// keyword, count, types, modes, follows-result, result, IALU, volatile
const BuiltinAttributes_tiger kBuiltins[] = {
    {"PEEK", 1, {3}, {2}, {0}, 3, 1, 1},
    {"ABS", 1, {7}, {0}, {1}, 7, 0, 0},
    {"ABSI", 1, {3}, {0}, {1}, 3, 1, 0},
    {"ABSF", 1, {7}, {0}, {1}, 7, 0, 0},
    {"NOT", 1, {3}, {1}, {1}, 3, 1, 0},
    {"SHIFT_LEFT", 2, {3, 3}, {0, 0}, {1, 1}, 3, 0, 0},
    {"SHIFT_RIGHT", 2, {3, 3}, {0, 0}, {1, 1}, 3, 0, 0},
    {"READTIMER", 0, {}, {}, {}, 3, 1, 1},
    {"READ_TIMER", 0, {}, {}, {}, 3, 1, 1},
    {"SQRT", 1, {7}, {0}, {1}, 7, 0, 0},
    {"SIN", 1, {7}, {0}, {1}, 7, 0, 0},
    {"COS", 1, {7}, {0}, {1}, 7, 0, 0},
    {"FIFO_FULL", 1, {3}, {2}, {0}, 3, 1, 1},
    {"FIFO_EMPTY", 1, {3}, {2}, {0}, 3, 1, 1},
    {"LOG", 1, {7}, {0}, {1}, 7, 0, 0},
    {"LN", 1, {7}, {0}, {1}, 7, 0, 0},
    {"EXP", 1, {7}, {0}, {1}, 7, 0, 0},
    {"TAN", 1, {7}, {0}, {1}, 7, 0, 0},
    {"ARCTAN", 1, {7}, {0}, {1}, 7, 0, 0},
    {"ASC", 1, {10}, {2}, {1}, 3, 0, 0},
    {"GLOBAL_ADR_POINTER", 1, {3}, {1}, {1}, 3, 1, 0},
    {"ARCSIN", 1, {7}, {0}, {1}, 7, 0, 0},
    {"ARCCOS", 1, {7}, {0}, {1}, 7, 0, 0},
    {"CAST_LONGTOFLOAT", 1, {3}, {0}, {1}, 7, 0, 0},
    {"CAST_FLOATTOLONG", 1, {7}, {0}, {1}, 3, 0, 0},
    {"NWTIME", 0, {}, {}, {}, 3, 1, 0},
};

// The record of argument `i`; error 1 when the call has fewer.
CParaOpt_tiger& RecordAt(ArgumentList_tiger* arguments, size_t i) {
    if (!arguments || arguments->size() <= i || !(*arguments)[i]) RaiseCompileError(1);
    return *(*arguments)[i];
}

} // namespace

// Exact, case-sensitive match. The reference points into the static table, so it stays valid for
// the whole run.
const BuiltinAttributes_tiger& BuiltinAttributes_tiger_of(const std::string& keyword) {
    for (const BuiltinAttributes_tiger& row : kBuiltins)
        if (keyword == row.keyword) return row;
    RaiseCompileError(1);
}

BuiltinServices_tiger& TigerBuiltinServices() {
    // Built on the first call and shared by every caller. Through the non-const reference a caller
    // can replace either function, and the replacement stays in force until it is set again.
    static BuiltinServices_tiger services{
        [](std::string& code, const std::string& text, int processorCode, int compute, int file,
           int keepFile) {
            std::string r;
            CompileExpressionToRegister_tiger(code, text, r, processorCode, compute, file, keepFile);
            return r;
        },
        [](const std::string& reference, const std::string& reg, int processorCode) {
            return EmitArrayElementAddress_tiger(reference, reg, processorCode, nullptr, nullptr, nullptr,
                                                 nullptr);
        }};
    return services;
}

CBuiltin_tiger::CBuiltin_tiger(const char* keyword, int processorCode)
    : Cftocken_tiger(keyword, processorCode, 0, {}, 3) {
    const BuiltinAttributes_tiger& row = BuiltinAttributes_tiger_of(keyword);
    m_ArgumentCount = row.argumentCount;
    m_ResultType = row.resultType;
    m_IaluCapable = row.ialuCapable;
    m_VolatileFlag = row.volatileFlag;
    // All three slots are copied whatever the argument count. Entries a row leaves out are zero:
    // PEEK's {3} gives the types 3, 0, 0.
    for (int i = 0; i < 3; ++i) {
        m_ArgumentTypes[static_cast<size_t>(i)] = row.type[i];
        m_ArgumentMode[i] = row.mode[i];
        m_ArgumentFollowsResult[i] = row.followsResult[i];
    }
}

int CFoldingBuiltin_tiger::AreArgumentsConstant(ArgumentList_tiger& arguments) {
    // Testing the first argument is enough: the keywords built on this class (ABS, ABSF, ABSI, NOT
    // and the maths) take exactly one.
    return !arguments.empty() && arguments[0] && arguments[0]->m_IsConstant ? 1 : 0;
}

// The texts live in members that the next split on this object overwrites, so the methods that
// compile or load several arguments work from their own copies.
int Cftocken_tiger::SplitArgumentList(const std::string& callText) {
    const std::vector<std::string> texts = SplitCallArguments(callText, m_Keyword, m_ArgumentCount);
    for (size_t i = 0; i < texts.size(); ++i) {
        m_ArgumentIsExpression[i] = ArgumentKind(texts[i]);
        m_ArgumentText[i] = texts[i];
    }
    return 1;
}

void Cftocken_tiger::ParseArguments(std::string callText, ArgumentList_tiger& arguments) {
    SplitArgumentList(callText);
    // A nested call of the same keyword overwrites the texts.
    const std::string texts[3] = {m_ArgumentText[0], m_ArgumentText[1], m_ArgumentText[2]};
    try {
        for (int i = 0; i < m_ArgumentCount; ++i) {
            const size_t at = static_cast<size_t>(i);
            if (arguments.size() <= at) arguments.resize(at + 1);
            arguments[at] = std::make_unique<CParaOpt_tiger>();
            CParaOpt_tiger& r = *arguments[at];
            int type = m_ArgumentTypes[at];
            Step(g_ExpressionPipeline_tiger.compile)(*r.m_Tokens, texts[i], m_ProcessorCode, type);
            // A type of 0 is stored as 3, the same default Generate applies to the expected type,
            // so the two compare equal.
            if (type == 0) type = 3;
            r.m_DataType = type;
            r.m_IsConstant = IsSingleOperandExpression_tiger(*r.m_Tokens, m_ProcessorCode) ? 1 : 0;
            if (r.m_IsConstant)
                r.m_ConstantText = GetSingleConstant_tiger(*r.m_Tokens, m_ProcessorCode, type);
        }
    } catch (const CCompilerexception&) {
        // An error in a later argument also drops the records already built for the earlier ones.
        ReleaseArgumentRecords_tiger(arguments);
        throw;
    }
}

std::string Cftocken_tiger::LoadArguments(std::string text, ArgumentList_tiger* arguments, int computeBlock,
                                          int firstFile) {
    SplitArgumentList(text);
    const std::string texts[3] = {m_ArgumentText[0], m_ArgumentText[1], m_ArgumentText[2]};
    std::string code;
    for (int i = 0; i < m_ArgumentCount; ++i) {
        CParaOpt_tiger& r = RecordAt(arguments, static_cast<size_t>(i));
        int type = r.m_DataType;
        const int e = Step(g_ExpressionPipeline_tiger.chooseBlock)(*r.m_Tokens, m_ProcessorCode, type);
        const int mode = m_ArgumentMode[i];
        int block = 1;
        bool givenFile = false;
        // An argument that does not follow the result is placed by its mode and by e, the choice
        // made from its tokens: mode 0 takes block 1, mode 2 takes it only when e is 8, and mode 1
        // unless e is 4. PEEK has mode 2, so its argument goes to block 0 unless e is 8.
        if (!m_ArgumentFollowsResult[i]) {
            block = mode == 0 ? 1 : mode == 2 ? (e == 8 ? 1 : 0) : (e == 4 ? 0 : 1);
        } else if (computeBlock) {
            givenFile = true;
        } else if (mode != 0 && e != 8) {
            // With a result in block 0, an argument of mode 0 or with e at 8 still takes block 1,
            // and its file is then chosen afresh because firstFile refers to block 0. ABS, with
            // mode 0, is such a case.
            block = 0;
            givenFile = true;
        }
        int file = givenFile ? firstFile
                             : Step(g_ExpressionPipeline_tiger.chooseFile)(*r.m_Tokens, m_ProcessorCode,
                                                                           block, type);
        // Switches file, even from a given one, when only the other measures 4 or more. With 2 in
        // file 0 and 6 in file 1 it takes file 1; with both below 4 it stays.
        if (FreeMeasure(block, file, type) < 4 && FreeMeasure(block, 1 - file, type) >= 4) file = 1 - file;
        r.m_Compute = block;
        r.m_FirstFile = file;
        Allocator().AllocRegister(&r.m_Register, block, file, type, texts[i].c_str(), &r.m_Reused);
        if (r.m_Reused) continue;
        code += Step(g_ExpressionPipeline_tiger.preload)(*r.m_Tokens, r.m_Register, m_ProcessorCode, type,
                                                         block, file);
        Allocator().SetRegisterValue(texts[i], r.m_Register, type);
    }
    return code;
}

// Needs the records LoadArguments filled. It returns only the code that completes the arguments;
// the result register is not written here.
std::string Cftocken_tiger::Generate(std::string, std::string, int, int, ArgumentList_tiger& arguments) {
    std::string code;
    for (int i = 0; i < m_ArgumentCount; ++i) {
        CParaOpt_tiger& r = RecordAt(&arguments, static_cast<size_t>(i));
        if (!r.m_Reused) code += EmitLoadPhases(r, m_ProcessorCode);
        const int expected =
            m_ArgumentTypes[static_cast<size_t>(i)] ? m_ArgumentTypes[static_cast<size_t>(i)] : 3;
        if (r.m_DataType != expected) {
            // The built-ins compute in 32 bits: an INT64 argument is refused.
            if (r.m_DataType == 8) RaiseCompileError(54);
            // The one conversion is from type 7 to type 3: NOT accepts a record of type 7, but
            // SQRT with a record of type 3 is error 1.
            if (expected != 3 || r.m_DataType != 7) RaiseCompileError(1);
            const std::string old = r.m_Register;
            std::string fresh;
            // With fewer than two free registers the old one is released first, so that Alloc may
            // hand it out again as the target. The name is cleared before Alloc runs, so the
            // record does not name a released register if that fails.
            if (Allocator().CountFreeRegisters(r.m_Compute, r.m_FirstFile) < 2) {
                Release(old);
                r.m_Register.clear();
                fresh = Alloc(r.m_Compute, r.m_FirstFile, 3);
            } else {
                fresh = Alloc(r.m_Compute, r.m_FirstFile, 3);
                Release(old);
            }
            // (T) truncates toward zero: 2.7 becomes 2 and -2.7 becomes -2.
            code += fresh + " = FIX " + StripRegisterPrefix(old) + "(T);;\n";
            r.m_Register = fresh;
            r.m_DataType = 3;
        }
        // The tokens are freed once the code is out, so a record cannot be loaded again after
        // this.
        FreeTokenList_tiger(*r.m_Tokens);
    }
    return code;
}

// Default for keywords that do not fold. A class that returns 1 here must override FoldConstant as
// well, since the base version always raises error 1.
int Cftocken_tiger::AreArgumentsConstant(ArgumentList_tiger&) {
    return 0;
}

std::string Cftocken_tiger::FoldConstant(ArgumentList_tiger&) {
    RaiseCompileError(1);
}
