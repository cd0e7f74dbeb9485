// What the bus and copy statements share: the argument records, the
// register helpers, the pass line and the out-of-line blocks.
#include "tiger/stmt/bus.h"

#include "tiger/builtins/support.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/elements.h"
#include "tiger/expr/front_ends.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "arguments.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

#include <algorithm>

#include <cstdio>

// Turns the line of a bus or copy statement into argument records and supplies the steps its code
// generation builds on. EvaluateArguments splits the line and stores the texts without compiling
// them; the register, address and drain helpers then produce assembler text, and Finish closes the
// statement. The helpers share the live register allocator and the out-of-line block list, so a
// register taken here stays taken until it is released by name. The service table is one static
// object handed out by reference, so replacing an entry affects later calls from every statement.
BusServices_tiger& TigerBusServices() {
    static BusServices_tiger services{
        [](const std::string& element, const std::string& target, int processorCode, int* ok, int* known,
           int* alignment, int* external) {
            return EmitArrayElementAddress_tiger(element, target, processorCode, ok, known, alignment,
                                                 external);
        },
        [](const std::string& expression, std::string& reg, int processorCode, int block, int file,
           int forced) {
            std::string code;
            CompileExpressionToRegister_tiger(code, expression, reg, processorCode, block, file, forced);
            return code;
        }};
    return services;
}

using tiger_gen::Allocator;

// The pairs and words are only other names for parts of the quad. Allocate and release the quad
// alone, as FileDrainBlock_tiger does.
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

// Empty names are skipped, so a caller can list a register that it allocated only on some paths.
void ReleaseRegisters_tiger(std::initializer_list<const std::string*> registers) {
    for (const std::string* reg : registers)
        if (!reg->empty()) Allocator().ReleaseRegister(*reg);
}

std::string PassLine_tiger(const std::string& reg) {
    return reg + " = PASS " + StripRegisterPrefix(reg) + ";;\n";
}

// A leading zero keeps the number from starting with a letter: 10 gives "A" and so "0A", while 30
// gives "1E" and stays as it is.
std::string HexOffset_tiger(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text[0] >= 'A' ? std::string("0") + text : std::string(text);
}

// Leaves g_CurrentBlockIndex_tiger alone; a caller that wants to generate inside the block
// switches it itself. The returned reference survives growth of the list, because the list holds
// pointers to the blocks.
std::vector<std::string>& OpenOutOfLineBlock_tiger() {
    ++g_LastBlockIndex_tiger;
    const size_t index = static_cast<size_t>(g_LastBlockIndex_tiger);
    if (g_BlockLabelLists_tiger.size() <= index) g_BlockLabelLists_tiger.resize(index + 1);
    g_BlockLabelLists_tiger[index] = std::make_unique<std::vector<std::string>>();
    return *g_BlockLabelLists_tiger[index];
}

std::string CompileChangeableRegister_tiger(const std::string& expression, std::string& reg,
                                            int processorCode, int firstFile) {
    std::string code =
        g_BusServices_tiger.expressionToRegister(expression, reg, processorCode, 0, firstFile, 1);
    if (Allocator().IsRegisterBoundToVariable(reg)) {
        // The copy is allocated while the old register is still held, so the two cannot be the
        // same.
        const std::string copy = AllocRegisterIn_tiger(0, firstFile, 3);
        code += copy + " = " + reg + ";;\n";
        Allocator().ReleaseRegister(reg);
        reg = copy;
    }
    // The transfer counts it down (or ORs into it): its cached value goes.
    Allocator().ForgetRegisterValue(reg);
    return code;
}

// With a count of 11 and 4 words read ahead, the emitted code lowers the count to 7, reads one
// quad, then three single words, and leaves at 0. The count register is changed on the way and
// remains the caller's to release.
void FileDrainBlock_tiger(const std::string& entry, const std::string& count, const std::string& exit,
                          int readAhead) {
    const std::string drain = AllocComputeRegister_tiger(100);
    const RegisterQuad_tiger q = SplitQuad_tiger(drain);
    const std::string strobe = AllocComputeRegister_tiger(3);
    // The new block is the current one only while its lines are written; restoring the index lets
    // the statement go on in its own block.
    const int savedIndex = g_CurrentBlockIndex_tiger;
    std::vector<std::string>& block = OpenOutOfLineBlock_tiger();
    g_CurrentBlockIndex_tiger = g_LastBlockIndex_tiger;
    block.push_back(entry + ": \n");
    const std::string quadLoop = NewInternalJumpLabel(), singles = NewInternalJumpLabel();
    if (readAhead) block.push_back(count + " = " + count + "+ -" + std::to_string(readAhead) + ";;\n");
    block.push_back("comp( " + count + ", 4);;\n");
    block.push_back("IF KLT, JUMP " + singles + " (NP);;\n");
    block.push_back(quadLoop + ": \n");
    block.push_back(drain + " = Q[j31 + " + kFastBusWindow_tiger + "];;\n");
    block.push_back("[j31 + 10000010] = " + strobe + ";" + count + " = " + count + " + -4;;\n");
    // Quads only while four words are left: the rest goes word by word, so
    // no word of the next transfer is read.
    block.push_back("comp( " + count + ", 4);;\n");
    block.push_back("IF NKLT, JUMP " + quadLoop + " (NP);;\n");
    block.push_back(singles + ": \n");
    const std::string singleLoop = NewInternalJumpLabel(), done = NewInternalJumpLabel();
    // The single-word loop reads before it tests, so a count that is already 0 has to leave here.
    block.push_back("comp( " + count + ", 1);;\n");
    block.push_back("IF KLT, JUMP " + exit + " (NP);;\n");
    block.push_back(singleLoop + ": \n");
    block.push_back(q.word[0] + " = [j31 + " + kFastBusWindow_tiger + "];;\n");
    block.push_back("[j31 + 10000010] = " + strobe + ";" + count + " = " + count + " + -1;;\n");
    // Tests the flags of the decrement in the line above, so no comp is needed, and no
    // flag-setting instruction may come between them.
    block.push_back("IF NKLE, JUMP " + singleLoop + " (NP);;\n");
    block.push_back(done + ": \n");
    block.push_back("jump " + exit + "(NP);;\n");
    g_CurrentBlockIndex_tiger = savedIndex;
    ReleaseRegisters_tiger({&drain, &strobe});
}

std::string ElementAddressOrError_tiger(const std::string& element, const std::string& target,
                                        int processorCode, int* known, int* alignment, int* external) {
    // These presets hold if the service leaves a result untouched: addressable, alignment unknown,
    // external memory.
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
    // In skipped code the line is not even split, so its arguments raise no error and no records
    // are made.
    if (g_SkipCodeGeneration_tiger) return "";
    SplitArguments(line);
    for (int i = 0; i < m_ArgumentCount; ++i) {
        // The list only grows here; records beyond this statement's argument count are left as
        // they are.
        if (arguments.size() <= static_cast<size_t>(i)) arguments.resize(static_cast<size_t>(i) + 1);
        auto record = std::make_unique<CParaOpt_tiger>();
        record->m_ConstantText = ArgumentText(i + 1);
        record->m_IsConstant = IsNumericConstant(record->m_ConstantText);
        arguments[static_cast<size_t>(i)] = std::move(record);
    }
    return "";
}

void CBusStatement_tiger::SplitAllArguments(const std::string& line, const char* defaultLast) {
    const std::vector<std::string> texts =
        SplitStatementArguments(line, m_Keyword, m_ArgumentCount, 9, defaultLast);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i < 3) {
            m_ArgumentText[i] = texts[i];
            m_ArgumentIsExpression[i] = ArgumentKind(texts[i]);
        }
    }
    // Nine texts leave six here. With three or fewer the range is empty, which also clears what an
    // earlier split left behind.
    m_MoreArgumentText.assign(texts.begin() + std::min<size_t>(3, texts.size()), texts.end());
}

void CBusStatement_tiger::SplitArguments(const std::string& line) {
    if (!ParseArguments(line)) RaiseCompileError(1);
}

const std::string& CBusStatement_tiger::ArgumentText(int n) const {
    if (n >= 1 && n <= 3) return m_ArgumentText[n - 1];
    // Argument 4 is element 0 here. For n below 1 the subtraction wraps to a huge index, but the
    // next line rejects it with error 1.
    const size_t more = static_cast<size_t>(n - 4);
    if (n < 1 || more >= m_MoreArgumentText.size()) RaiseCompileError(1);
    return m_MoreArgumentText[more];
}

// Call this last, once the argument records are no longer needed.
void CBusStatement_tiger::Finish(ArgumentList_tiger& arguments) {
    Allocator().InvalidateCachedValues();
    ReleaseArguments(arguments);
}
