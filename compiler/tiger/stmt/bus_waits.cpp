// BUS_SLEEP, P1_SLEEP and P2_SLEEP: waits through the bus's fixed addresses,
// counts too large for one store handed to an out-of-line chunk loop.
#include "tiger/stmt/device_statements.h"

#include "tiger/builtins/support.h"
#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "port.h"
#include "text_utils.h"

using namespace tiger_gen;

namespace {

const char kQuadStore[] = "Q[j31 + 1F000000] = ";

std::string EvaluateWaitArgument(Ctocken_tiger& g, const std::string& line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return {};
    if (!g.IsAllowedInSelect()) RaiseCompileError(8);
    g.ParseArguments(line);
    arguments.resize(1);
    arguments[0] = std::make_unique<CParaOpt_tiger>();
    CParaOpt_tiger& r = *arguments[0];
    const std::string text = g.m_ArgumentText[0];
    if (IsNumericConstant(text)) {
        r.m_IsConstant = 1;
        r.m_ConstantText = text;
        return {};
    }
    int type = g.m_ArgumentType[0] ? g.m_ArgumentType[0] : 3;
    Step(g_ExpressionPipeline_tiger.compile)(*r.m_Tokens, text, g.m_ProcessorCode, type);
    r.m_DataType = type;
    RefuseNonIntegerValue_tiger(type, false);
    r.m_Compute = 1;
    r.m_FirstFile = Step(g_ExpressionPipeline_tiger.chooseFile)(*r.m_Tokens, g.m_ProcessorCode, 1, type);
    r.m_Register = Alloc(1, r.m_FirstFile, type, &text, &r.m_Reused);
    if (r.m_Reused) return {};
    std::string code = Step(g_ExpressionPipeline_tiger.preload)(*r.m_Tokens, r.m_Register, g.m_ProcessorCode,
                                                                type, 1, r.m_FirstFile);
    Allocator().SetRegisterValue(text, r.m_Register, type);
    return code;
}

// The common beginning: the record, its file F and the argument's code.
struct WaitStart {
    CParaOpt_tiger* record = nullptr;
    int file = 1;
    std::string code;
};
WaitStart BeginWait(Ctocken_tiger& g, ArgumentList_tiger& arguments) {
    if (arguments.empty() || !arguments[0]) RaiseCompileError(1);
    WaitStart w;
    w.record = arguments[0].get();
    if (w.record->m_IsConstant) {
        w.file = PickRegisterFile_tiger(1);
    } else {
        w.code = g.Ctocken_tiger::Generate(g.m_Keyword, arguments);
        w.file = w.record->m_FirstFile;
    }
    return w;
}

int LiteralValue(const CParaOpt_tiger& r) {
    return ParseNumberLiteral(r.m_ConstantText);
}

// A register holding a small constant under a fixed key, loaded when it
// does not hold it yet.
std::string ConstantRegister(int file, const std::string& key, const std::string& value, std::string& code) {
    int reused = 0;
    const std::string r = Alloc(1, file, 3, &key, &reused);
    if (!reused) code += r + " = " + value + ";;\n";
    Allocator().SetRegisterValue(key, r, 3);
    return r;
}

// target = the count less `bias`: folded for a constant, else through the
// register holding `value` under `key`.
void CountLess(const std::string& target, const CParaOpt_tiger& x, int bias, int file, const std::string& key,
               const std::string& value, std::string& code) {
    if (x.m_IsConstant) {
        code += target + " = " + port::HexZero(static_cast<uint32_t>(LiteralValue(x) - bias)) + ";;\n";
        return;
    }
    const std::string r = ConstantRegister(file, key, value, code);
    code += target + " = " + x.m_Register + " - " + r + ";;\n";
    Release(r);
}

std::string FirstOfQuad(const std::string& quad) {
    std::string r0, r1, r2, r3;
    SplitRegisterGroup(quad, &r0, &r1, &r2, &r3);
    return r0;
}

void CheckRange(int v, int low, int high) {
    if (v < low || v > high) RaiseCompileError(6);
}

constexpr int kNoLimit = 0x7fffffff;
constexpr int kMaxCount = 715827879;

// The cycle-counter wait of the low-priority P1_SLEEP and P2_SLEEP, from B = count.
std::string CounterWait(const std::string& a, const std::string& b, const std::string& label, int g,
                        const char* offset, bool passLine, const std::string& c) {
    std::string code = a + " = " + b + " + " + b + ";;\n" + a + " = " + a + " + " + b + ";;\n";
    if (passLine) {
        code += c + " = PASS " + c + ";;\n";
        code += b + " = CCNT0;" + a + " = " + a + " - " + offset + ";;\n";
    } else {
        code += b + " = CCNT0;;\n" + a + " = " + a + " - " + offset + ";;\n";
    }
    code += b + " = " + b + " + " + a + ";;\n" + a + " = CCNT0;;\n" + label + ":\n";
    code += a + " = " + a + " - " + b + ";;\n";
    code += std::string(g ? "if JLT," : "if KLT,") + " jump " + label + "(NP); " + a + " = CCNT0;;\n";
    code += "BTBINV;;\n";
    return code;
}

// The low-priority wait: C read from `address` (P2 first polls it until it
// is set), B = count, then the cycle-counter loop.
std::string LowPriorityWait(Ctocken_tiger& generator, const CParaOpt_tiger& x, bool poll, const char* address,
                            const char* offset, ArgumentList_tiger& arguments, std::string& code) {
    const int g = PickRegisterFile_tiger(0);
    const int c = PickRegisterFile_tiger(1);
    const std::string pollLabel = poll ? NewInternalJumpLabel() : std::string();
    const std::string label = NewInternalJumpLabel();
    const std::string cr = Alloc(1, c, 3), a = Alloc(0, g, 3), b = Alloc(0, g, 3);
    if (poll) code += pollLabel + ":\n";
    code += cr + " = [j31 + " + address + "];;\n";
    if (poll) {
        code += cr + " = PASS " + cr + ";;\n";
        code += std::string(c ? "if NXAEQ," : "if NYAEQ,") + " jump " + pollLabel + "(NP);;\n";
    }
    code += b + " = " +
            (x.m_IsConstant ? port::HexZero(static_cast<uint32_t>(LiteralValue(x))) : x.m_Register) + ";;\n";
    code += CounterWait(a, b, label, g, offset, !poll, cr);
    Release(cr);
    Release(a);
    Release(b);
    generator.ReleaseArguments(arguments);
    return code;
}

// The out-of-line loop of a count too large for one store: `value` holds the
// count, `limit` the largest chunk; `store` is the waiting store.
void AppendChunkLoop(const std::string& value, const std::string& limit, const char* chunk, const char* bias,
                     const std::vector<std::string>& store, const std::string& l1, const std::string& l2,
                     const std::string& l3, const std::string& j, int g) {
    std::vector<std::string> lines = {
        l1 + ": \n",
        j + " = " + value + ";;\n",
        value + " = " + limit + ";;\n",
        limit + " = " + chunk + ";;\n",
        value + " = " + StripRegisterPrefix(value) + " - " + StripRegisterPrefix(limit) + ";" + j + " = " +
            j + " - " + bias + ";;\n",
        l2 + ": \n",
    };
    lines.insert(lines.end(), store.begin(), store.end());
    lines.push_back(j + " = " + j + " - 0FA;;\n");
    lines.push_back("COMP(" + j + " , 0FA);;\n");
    lines.push_back(std::string(g ? "IF NJLE, jump " : "IF NKLE, jump ") + l2 + "(NP);;\n");
    lines.push_back("jump " + l3 + "(NP); " + value + " = " + j + ";;\n");
    AppendOutOfLineBlock_tiger(lines);
}

void SetWaitShape(Ctocken_tiger& g) {
    g.m_ArgumentType[0] = 3;
    g.m_ArgumentMode[0] = 0;
}

} // namespace

void AppendOutOfLineBlock_tiger(const std::vector<std::string>& lines) {
    ++g_LastBlockIndex_tiger;
    const int saved = g_CurrentBlockIndex_tiger;
    g_CurrentBlockIndex_tiger = g_LastBlockIndex_tiger;
    const size_t at = static_cast<size_t>(g_CurrentBlockIndex_tiger);
    if (g_BlockLabelLists_tiger.size() <= at) g_BlockLabelLists_tiger.resize(at + 1);
    g_BlockLabelLists_tiger[at] = std::make_unique<std::vector<std::string>>(lines);
    g_CurrentBlockIndex_tiger = saved;
}

CBus_Sleep_tiger::CBus_Sleep_tiger(int processorCode) : Ctocken_tiger("BUS_SLEEP", processorCode, 1) {
    SetWaitShape(*this);
}
std::string CBus_Sleep_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    return EvaluateWaitArgument(*this, line, arguments);
}
std::string CBus_Sleep_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return {};
    WaitStart w = BeginWait(*this, arguments);
    const CParaOpt_tiger& x = *w.record;
    if (x.m_IsConstant) CheckRange(LiteralValue(x), 6, 255);
    const std::string q = Alloc(1, w.file, 100);
    const std::string q0 = FirstOfQuad(q);
    CountLess(q0, x, 6, w.file, "@KONST@06", "6", w.code);
    w.code += kQuadStore + q + ";;\n";
    Release(q);
    ReleaseArguments(arguments);
    return w.code;
}

CP1_Sleep_tiger::CP1_Sleep_tiger(int processorCode) : Ctocken_tiger("P1_SLEEP", processorCode, 1) {
    SetWaitShape(*this);
}
std::string CP1_Sleep_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    return EvaluateWaitArgument(*this, line, arguments);
}
std::string CP1_Sleep_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return {};
    WaitStart w = BeginWait(*this, arguments);
    const CParaOpt_tiger& x = *w.record;
    if (x.m_IsConstant) CheckRange(LiteralValue(x), 7, kMaxCount);
    std::string& code = w.code;
    if (!g_HighPriorityProcess) return LowPriorityWait(*this, x, false, "10000100", "2C", arguments, code);
    const int f = w.file;
    const std::string q = Alloc(1, f, 100);
    const std::string q0 = FirstOfQuad(q);
    const std::string l1 = NewInternalJumpLabel(), l2 = NewInternalJumpLabel(), l3 = NewInternalJumpLabel();
    CountLess(q0, x, 7, f, "@KONST@0A", "08", code);
    const std::string t = Alloc(1, f, 3);
    code += t + " = 0FD;;\n";
    code += "comp(" + q0 + " , " + t + ");;\n";
    code += std::string(f ? "IF NXALT" : "IF NYALT") + ", jump " + l1 + "(NP);;\n";
    code += l3 + ":\n" + "nop;;\n" + kQuadStore + q + ";;\n";
    const int g = PickRegisterFile_tiger(0);
    const std::string j = Alloc(0, g, 3);
    AppendChunkLoop(q0, t, "09", "03", {std::string(kQuadStore) + q + ";;\n"}, l1, l2, l3, j, g);
    Release(j);
    Release(t);
    Release(q);
    ReleaseArguments(arguments);
    return code;
}

CP2_Sleep_tiger::CP2_Sleep_tiger(int processorCode) : Ctocken_tiger("P2_SLEEP", processorCode, 1) {
    SetWaitShape(*this);
}
std::string CP2_Sleep_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    return EvaluateWaitArgument(*this, line, arguments);
}
std::string CP2_Sleep_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return {};
    WaitStart w = BeginWait(*this, arguments);
    const CParaOpt_tiger& x = *w.record;
    if (x.m_IsConstant) CheckRange(LiteralValue(x), 14, kNoLimit);
    std::string& code = w.code;
    if (!g_HighPriorityProcess) return LowPriorityWait(*this, x, true, "10000A10", "32", arguments, code);
    const int f = w.file;
    const std::string v = Alloc(1, f, 3);
    const std::string l1 = NewInternalJumpLabel(), l2 = NewInternalJumpLabel(), l3 = NewInternalJumpLabel();
    if (x.m_IsConstant) code += v + " = " + port::HexZero(static_cast<uint32_t>(LiteralValue(x))) + ";;\n";
    const std::string r = ConstantRegister(f, "@KONST@0C", "0C", code);
    const std::string t = Alloc(1, f, 3), u = Alloc(1, f, 3);
    code += t + " = 0FD;" + u + " = " + StripRegisterPrefix(u) + " - " + StripRegisterPrefix(u) + ";;\n";
    code += v + " = ( " + StripRegisterPrefix(x.m_IsConstant ? v : x.m_Register) + " - " +
            StripRegisterPrefix(r) + ") / 2;;\n";
    Release(r);
    code += std::string(f ? "X" : "Y") + "comp(" + StripRegisterPrefix(v) + " , " + StripRegisterPrefix(t) +
            ");;\n";
    code += std::string(f ? "IF NXALT" : "IF NYALT") + ", jump " + l1 + "(NP);" + v + " = MAX(" +
            StripRegisterPrefix(v) + " , " + StripRegisterPrefix(u) + ");;\n";
    Release(u);
    code += l3 + ":\n" + kFastBusWait_tiger + "[j31 + 3200FFF0] = " + v + ";;\n";
    const int g = PickRegisterFile_tiger(0);
    const std::string j = Alloc(0, g, 3);
    AppendChunkLoop(v, t, "06", "02", {kFastBusWait_tiger, "[j31 + 3200FFF0] = " + v + ";;\n"}, l1, l2, l3, j,
                    g);
    Release(j);
    Release(t);
    Release(v);
    ReleaseArguments(arguments);
    return code;
}
