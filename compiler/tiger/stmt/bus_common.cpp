// What the bus and copy statements share: the argument records, the
// register helpers, the pass line and the out-of-line blocks.
#include "stmt/bus.h"

#include "expr/data_types.h"
#include "front/front_state.h"
#include "regs/regs_state.h"

#include "compile_error.h"
#include "number_literals.h"

#include <cstdio>

int g_UnpackedTempDeclared = 0;

BusServices_tiger& TigerBusServices() {
    // The expression stage's element addresses and expression compiler join
    // here as they are built; until then a call is an internal error.
    static BusServices_tiger services{
        [](const std::string&, const std::string&, int, int*, int*, int*, int*) -> std::string {
            RaiseCompileError(1);
        },
        [](const std::string&, std::string&, int, int, int, int) -> std::string { RaiseCompileError(1); }};
    return services;
}

namespace {

CRegisterBelegung_tiger& Allocator() {
    if (!g_TigerRegisterAllocator) RaiseCompileError(1);
    return *g_TigerRegisterAllocator;
}

} // namespace

RegisterQuad_tiger SplitQuad_tiger(const std::string& quad) {
    RegisterQuad_tiger q;
    q.quad = quad;
    SplitRegisterGroup(quad, &q.word[0], &q.word[1], &q.word[2], &q.word[3]);
    SplitRegisterQuad(quad, &q.low, &q.high);
    return q;
}

std::string AllocRegisterIn_tiger(int compute, int firstFile, int type) {
    std::string reg;
    Allocator().AllocRegister(&reg, compute, firstFile, type, nullptr, nullptr);
    return reg;
}

std::string AllocComputeRegister_tiger(int type) {
    return AllocRegisterIn_tiger(1, PickRegisterFile_tiger(1), type);
}

void ReleaseRegisters_tiger(std::initializer_list<const std::string*> registers) {
    for (const std::string* reg : registers)
        if (!reg->empty()) Allocator().ReleaseRegister(*reg);
}

std::string PassLine_tiger(const std::string& reg) {
    return reg + " = PASS " + StripRegisterPrefix(reg) + ";;\n";
}

std::string HexOffset_tiger(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text[0] >= 'A' ? std::string("0") + text : std::string(text);
}

std::vector<std::string>& OpenOutOfLineBlock_tiger() {
    ++g_LastBlockIndex_tiger;
    const size_t index = static_cast<size_t>(g_LastBlockIndex_tiger);
    if (g_BlockLabelLists_tiger.size() <= index) g_BlockLabelLists_tiger.resize(index + 1);
    g_BlockLabelLists_tiger[index] = std::make_unique<std::vector<std::string>>();
    return *g_BlockLabelLists_tiger[index];
}

std::string ElementAddressOrError_tiger(const std::string& element, const std::string& target,
                                        int processorCode, int* known, int* alignment, int* external) {
    int ok = 1, k = 0, a = 0, e = 1;
    std::string code = g_BusServices_tiger.elementAddress(element, target, processorCode, &ok, &k, &a, &e);
    if (!ok) RaiseCompileError(8);
    if (known) *known = k;
    // Only the low two bits count, and none while the index is not a constant.
    if (alignment) *alignment = k ? (a & 3) : 0;
    if (external) *external = e;
    return code;
}

std::string CBusStatement_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    SplitArguments(line);
    for (int i = 0; i < m_ArgumentCount; ++i) {
        if (arguments.size() <= static_cast<size_t>(i)) arguments.resize(static_cast<size_t>(i) + 1);
        auto record = std::make_unique<CParaOpt_tiger>();
        record->m_ConstantText = ArgumentText(i + 1);
        record->m_IsConstant = IsNumericConstant(record->m_ConstantText);
        arguments[static_cast<size_t>(i)] = std::move(record);
    }
    return "";
}

void CBusStatement_tiger::SplitArguments(const std::string& line) {
    if (!ParseArguments(line)) RaiseCompileError(1);
}

const std::string& CBusStatement_tiger::ArgumentText(int n) const {
    if (n >= 1 && n <= 3) return m_ArgumentText[n - 1];
    const size_t more = static_cast<size_t>(n - 4);
    if (n < 1 || more >= m_MoreArgumentText.size()) RaiseCompileError(1);
    return m_MoreArgumentText[more];
}

void CBusStatement_tiger::Finish(ArgumentList_tiger& arguments) {
    Allocator().InvalidateCachedValues();
    ReleaseArguments(arguments);
}
