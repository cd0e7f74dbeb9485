// The built-in function token base and the nine built-in generators.
#include "mibo/builtins/builtin.h"

#include "mibo/builtins/builtins_state.h"
#include "mibo/emit/emit_state.h"
#include "mibo/expr/expression.h"

#include "arguments.h"
#include "compile_error.h"
#include "constant_types.h"
#include "number_literals.h"
#include "port.h"
#include "token_list_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// "0" and the 32-bit pattern in lower-case hexadecimal.
int32_t ValueOf(const CParaOpt_mibo& record) {
    // Meaningful for a constant record only: the callers test m_IsConstant first, since
    // m_ConstantText is not filled for other parsed arguments.
    return ConstantTextToInteger(record.m_ConstantText, record.m_DataType);
}

} // namespace

CParaOpt_mibo::CParaOpt_mibo() = default;
CParaOpt_mibo::~CParaOpt_mibo() = default;

Cftocken_mibo::Cftocken_mibo(std::string keyword, int argumentCount, int registryValue, int resultType,
                             int argumentType1, int argumentType2)
    : CBasetocken_core(std::move(keyword)), m_ArgumentCount(argumentCount), m_RegistryValue(registryValue),
      m_ResultType(resultType), m_ArgumentType{argumentType1, argumentType2, 0} {}

// Fills the prototype's scratch slots. A slot beyond the texts found keeps what an earlier split
// left there, so readers have to go by the argument count.
int Cftocken_mibo::SplitArgumentList(const std::string& callText) {
    const std::vector<std::string> texts = SplitCallArguments(callText, m_Keyword, m_ArgumentCount);
    for (size_t i = 0; i < texts.size(); ++i) {
        m_ArgumentIsExpression[i] = ArgumentKind(texts[i]);
        m_ArgumentText[i] = texts[i];
    }
    return 1;
}

std::vector<std::string> Cftocken_mibo::ArgumentTexts(std::string_view callText) {
    if (!SplitArgumentList(std::string(callText))) RaiseCompileError(1);
    // The clamp keeps the copied range inside the three slots, whatever count the prototype was
    // made with.
    return {m_ArgumentText, m_ArgumentText + std::clamp(m_ArgumentCount, 0, 3)};
}

CParaOpt_mibo& Cftocken_mibo::Record(ArgumentList_mibo& arguments, size_t index) {
    if (index >= arguments.size() || !arguments[index]) RaiseCompileError(1);
    return *arguments[index];
}

std::vector<std::string> Cftocken_mibo::ArgumentTexts(std::string_view callText,
                                                      const ArgumentList_mibo& arguments) {
    const size_t count = static_cast<size_t>(std::clamp(m_ArgumentCount, 0, 3));
    // It is all or nothing: one record without a position sends the whole call through a new
    // split. Otherwise callText must be the text the records were parsed from, as m_TextAt counts
    // from its start: in "PEEK(A+1)" the argument has position 5 and length 3.
    if (arguments.size() < count) return ArgumentTexts(callText);
    std::vector<std::string> texts;
    for (size_t p = 0; p < count; ++p) {
        const CParaOpt_mibo* record = arguments[p].get();
        if (!record || record->m_TextAt == std::string::npos) return ArgumentTexts(callText);
        // Tokens still there are compiled; only a used-up record's text is read.
        texts.push_back(record->m_Tokens->empty()
                            ? std::string(callText.substr(record->m_TextAt, record->m_TextLength))
                            : std::string());
    }
    return texts;
}

// Without closes the records get no text position, so Generate later splits the call text again.
void Cftocken_mibo::ParseArguments(const std::string& callText, ArgumentList_mibo& arguments) {
    ParseArgumentsAt(callText, arguments, nullptr, 0);
}

void Cftocken_mibo::ParseArgumentsAt(std::string_view callText, ArgumentList_mibo& arguments,
                                     const ParenthesisCloses* closes, size_t origin) {
    // A blank-free text cuts into views that need no normalising again.
    std::vector<std::string_view> views;
    // Owns the strings that views points into when there are no closes, so it must stay unchanged
    // until the loop is done.
    std::vector<std::string> texts;
    if (closes) {
        views = SplitCallArgumentViews(callText, m_Keyword, m_ArgumentCount, closes, origin);
    } else {
        texts = ArgumentTexts(callText);
        views.assign(texts.begin(), texts.end());
    }
    try {
        for (size_t p = 0; p < views.size(); ++p) {
            if (arguments.size() <= p) arguments.resize(p + 1);
            arguments[p] = std::make_unique<CParaOpt_mibo>();
            CParaOpt_mibo& record = *arguments[p];
            // Every Mibo value is an integer: an unset type is one.
            int type = m_ArgumentType[p] ? m_ArgumentType[p] : 3;
            if (closes) {
                // m_TextAt counts from the start of the call, closes from the start of the whole
                // text, hence the origin added below. For "NOT(B)" standing at 10, the argument is
                // at 4 in the call and at 14 for closes.
                record.m_TextAt = static_cast<size_t>(views[p].data() - callText.data());
                record.m_TextLength = views[p].size();
                TokenizeBlankFreeExpression_mibo(*record.m_Tokens, views[p], m_RegistryValue, type, *closes,
                                                 origin + record.m_TextAt);
            } else {
                TokenizeExpression_mibo(*record.m_Tokens, texts[p], m_RegistryValue, type);
            }
            record.m_DataType = type ? type : 3;
            // The flag and the text set here decide later whether the argument goes into an
            // instruction's operand, lets the call be folded, or gets code of its own.
            record.m_IsConstant = token_rules::IsSingleOperandExpression(*record.m_Tokens) ? 1 : 0;
            if (record.m_IsConstant)
                record.m_ConstantText = token_rules::GetSingleConstant(*record.m_Tokens, record.m_DataType);
        }
    } catch (const CCompilerexception&) {
        // A half-filled array would pass for a parsed call; an empty one makes Record raise error
        // 1.
        arguments.clear();
        throw;
    }
}

void Cftocken_mibo::Generate(std::string_view, ArgumentList_mibo&) {}

void Cftocken_mibo::ReleaseArguments(ArgumentList_mibo& arguments) {
    if (arguments.empty()) return;
    // Without the max, a count of -1 would turn into a huge size_t and any filled array would look
    // short.
    if (arguments.size() < static_cast<size_t>(std::max(m_ArgumentCount, 0))) RaiseCompileError(1);
    arguments.clear();
}

// Goes together with FoldConstant: a class that can answer 1 here has to override that too, as the
// base version only raises error 1.
int Cftocken_mibo::AreArgumentsConstant(ArgumentList_mibo&) {
    return 0;
}

std::string Cftocken_mibo::FoldConstant(ArgumentList_mibo&) {
    RaiseCompileError(1);
}

int Cftocken_mibo::StackDepth(ArgumentList_mibo&) {
    return 4;
}

// The call is virtual, so a class that overrides StackDepth alone, as READTIMER does with 1, gets
// the same figure as its peak.
int Cftocken_mibo::StackPeak(ArgumentList_mibo& arguments) {
    return StackDepth(arguments);
}

StackNeed_mibo Cftocken_mibo::ArgumentNeed(CParaOpt_mibo& record) const {
    // The need is counted once and kept in the record, so StackDepth, StackPeak and Generate
    // decide on the same figures. The first count has to come before CompileArgument, which
    // empties the tokens.
    if (record.m_Need.count >= 0) return record.m_Need;
    int type = m_ResultType;
    // The count rewrites the list it runs over; the record keeps its own
    // tokens for the code, so a nested call is parsed once.
    TokenList_mibo tokens;
    tokens.reserve(record.m_Tokens->size());
    for (const auto& t : *record.m_Tokens)
        tokens.push_back(t->CopyForDepth());
    record.m_Need = TokenListStackNeed_mibo(tokens, m_RegistryValue, type);
    return record.m_Need;
}

namespace {

// Either figure is enough: with 3 free registers a count of 2 and a peak of 4 exceed them.
bool Exceeds(const StackNeed_mibo& need, int freeRegisters) {
    return need.count > freeRegisters || need.peak > freeRegisters;
}

} // namespace

void Cftocken_mibo::CompileArgument(ArgumentList_mibo& arguments, size_t index,
                                    const std::string& text) const {
    CParaOpt_mibo* record = index < arguments.size() ? arguments[index].get() : nullptr;
    if (!record || record->m_Tokens->empty()) {
        CompileIntegerExpression_mibo(text, m_RegistryValue);
        return;
    }
    TokenList_mibo& tokens = *record->m_Tokens;
    int type = 3;
    // Calls come first, then parenthesis groups, then operators, because an operand of an operator
    // can itself be a call or a group.
    EmitCallTokens_mibo(tokens, m_RegistryValue, type);
    EmitParenthesisGroups_mibo(tokens, m_RegistryValue, type);
    EmitOperatorTokens_mibo(tokens, m_RegistryValue, type);
    // Empty tokens mark the record as used up. From then on ArgumentTexts hands out its text, and
    // compiling the argument again starts from that text.
    tokens.clear();
    if (type != 3) RaiseCompileError(1);
}

// READTIMER, READ_TIMER

CREADTIMER_mibo::CREADTIMER_mibo(int registryValue, const char* keyword)
    : Cftocken_mibo(keyword, 0, registryValue, 3, 0, 0) {
    m_VolatileFlag = 1;
}

void CREADTIMER_mibo::Generate(std::string_view callText, ArgumentList_mibo& arguments) {
    // The result is dropped: the split runs for the errors it raises on a wrong argument list.
    ArgumentTexts(callText);
    Cftocken_mibo::Generate(callText, arguments);
    Emit_mibo("LDTIMER");
    ReleaseArguments(arguments);
}

int CREADTIMER_mibo::StackDepth(ArgumentList_mibo&) {
    return 1;
}

// SHIFT_LEFT, SHIFT_RIGHT

CShift_Left_mibo::CShift_Left_mibo(int registryValue, const char* keyword, const char* mnemonic)
    : Cftocken_mibo(keyword, 2, registryValue, 3, 3, 3), m_Mnemonic(mnemonic) {
    m_VolatileFlag = 1;
}

// A constant count becomes the operand, and only the value is compiled. Otherwise both ways of
// building the pair end alike, with the value on top and the count below it, which is what the
// bare mnemonic works on. The limit of 3 leaves one register for the count. The value's need is
// taken before any argument is compiled.
void CShift_Left_mibo::Generate(std::string_view callText, ArgumentList_mibo& arguments) {
    const std::vector<std::string> texts = ArgumentTexts(callText, arguments);
    const CParaOpt_mibo& count = Record(arguments, 1);
    if (count.m_IsConstant) {
        CompileArgument(arguments, 0, texts[0]);
        Emit_mibo(m_Mnemonic, count.m_ConstantText);
    } else if (Exceeds(ArgumentNeed(Record(arguments, 0)), 3)) {
        // The value needs the whole ring: computed first and parked while
        // the count is built.
        CompileArgument(arguments, 0, texts[0]);
        const std::string value = SaveStackTopToTemp_mibo(3);
        CompileArgument(arguments, 1, texts[1]);
        LoadIntVariable_mibo(value, 3);
        Emit_mibo(m_Mnemonic);
    } else {
        CompileArgument(arguments, 1, texts[1]);
        CompileArgument(arguments, 0, texts[0]);
        Emit_mibo(m_Mnemonic);
    }
    ReleaseArguments(arguments);
}

int CShift_Left_mibo::AreArgumentsConstant(ArgumentList_mibo& arguments) {
    return Record(arguments, 0).m_IsConstant && Record(arguments, 1).m_IsConstant ? 1 : 0;
}

std::string CShift_Left_mibo::FoldConstant(ArgumentList_mibo& arguments) {
    if (!AreArgumentsConstant(arguments)) RaiseCompileError(1);
    const uint32_t value = static_cast<uint32_t>(ValueOf(*arguments[0]));
    // Only the low five bits count, so 33 shifts by 1; a C++ shift of a 32-bit value by 32 or more
    // would be undefined.
    const uint32_t count = static_cast<uint32_t>(ValueOf(*arguments[1])) & 31u;
    // The third letter tells SHL from SHR. The value is unsigned, so zeros come in from the left:
    // -2 shifted right by 1 gives 7fffffff.
    return port::HexZero(m_Mnemonic[2] == 'L' ? value << count : value >> count);
}

int CShift_Left_mibo::StackDepth(ArgumentList_mibo& arguments) {
    if (AreArgumentsConstant(arguments)) return 1;
    const int value = std::max(ArgumentNeed(Record(arguments, 0)).count, 1);
    if (Record(arguments, 1).m_IsConstant) return value;
    // The value is built above the count.
    const int count = std::max(ArgumentNeed(Record(arguments, 1)).count, 2);
    // A value needing 2 above a count needing 1 gives max(2, 3) = 3. The sum is the same where
    // Generate parks the value; only StackPeak follows that case.
    return std::max(count, value + 1);
}

int CShift_Left_mibo::StackPeak(ArgumentList_mibo& arguments) {
    if (AreArgumentsConstant(arguments)) return 1;
    const StackNeed_mibo value = ArgumentNeed(Record(arguments, 0));
    const int valuePeak = std::max(value.peak, 1);
    if (Record(arguments, 1).m_IsConstant) return valuePeak;
    const int countPeak = std::max(ArgumentNeed(Record(arguments, 1)).peak, 1);
    // A parked value comes back above the count.
    if (Exceeds(value, 3)) return std::max({ParkedPeak_mibo(valuePeak), countPeak, 2});
    return std::max(countPeak, valuePeak + 1);
}

// ABSI, NOT

CUnaryBuiltin_mibo::CUnaryBuiltin_mibo(int registryValue, const char* keyword, const char* mnemonic)
    : Cftocken_mibo(keyword, 1, registryValue, 3, 3, 0), m_Mnemonic(mnemonic) {}

// The instruction takes its operand from the top of the stack and leaves the result there, so the
// call needs no entry beyond those of its argument.
void CUnaryBuiltin_mibo::Generate(std::string_view callText, ArgumentList_mibo& arguments) {
    const std::vector<std::string> texts = ArgumentTexts(callText, arguments);
    CompileArgument(arguments, 0, texts[0]);
    Emit_mibo(m_Mnemonic);
    ReleaseArguments(arguments);
}

int CUnaryBuiltin_mibo::AreArgumentsConstant(ArgumentList_mibo& arguments) {
    return Record(arguments, 0).m_IsConstant;
}

std::string CUnaryBuiltin_mibo::FoldConstant(ArgumentList_mibo& arguments) {
    if (!AreArgumentsConstant(arguments)) RaiseCompileError(1);
    // Apply is the one step ABSI and NOT do differently; its result is written as a 32-bit
    // pattern, so NOT of 0 gives ffffffff.
    return port::HexZero(static_cast<uint32_t>(Apply(ValueOf(*arguments[0]))));
}

int CUnaryBuiltin_mibo::StackDepth(ArgumentList_mibo& arguments) {
    if (Record(arguments, 0).m_IsConstant) return 0;
    return std::max(ArgumentNeed(Record(arguments, 0)).count, 1);
}

int CUnaryBuiltin_mibo::StackPeak(ArgumentList_mibo& arguments) {
    return std::max(ArgumentNeed(Record(arguments, 0)).peak, 1);
}

// The way through double avoids the overflow an integer negation would have at the lowest value; a
// double holds every 32-bit integer exactly.
int32_t CAbsi_mibo::Apply(int32_t value) const {
    // -2147483648 has no positive counterpart: it stays itself.
    return TruncateToInt32(std::fabs(static_cast<double>(value)));
}

// Bitwise, not logical: 5 becomes -6.
int32_t CNot_mibo::Apply(int32_t value) const {
    return static_cast<int32_t>(~static_cast<uint32_t>(value));
}

// PEEK, IN

CPeek_mibo::CPeek_mibo(int registryValue, const char* keyword, const char* mnemonic)
    : Cftocken_mibo(keyword, 1, registryValue, 3, 3, 0), m_Mnemonic(mnemonic) {}

void CPeek_mibo::Generate(std::string_view callText, ArgumentList_mibo& arguments) {
    const std::vector<std::string> texts = ArgumentTexts(callText, arguments);
    const CParaOpt_mibo& address = Record(arguments, 0);
    // A constant that does not fit the operand takes the other branch and is pushed like a
    // computed address. AreArgumentsConstant stays 0 for this class, so even a constant address is
    // read at run time and not folded.
    if (address.m_IsConstant && TakesOperand(address)) {
        Emit_mibo(m_Mnemonic, address.m_ConstantText);
    } else {
        CompileArgument(arguments, 0, texts[0]);
        Emit_mibo(m_Mnemonic);
    }
    ReleaseArguments(arguments);
}

// One entry covers both forms of a constant address, since a pushed address is replaced by the
// value read.
int CPeek_mibo::StackDepth(ArgumentList_mibo& arguments) {
    if (Record(arguments, 0).m_IsConstant) return 1;
    return std::max(ArgumentNeed(Record(arguments, 0)).count, 1);
}

int CPeek_mibo::StackPeak(ArgumentList_mibo& arguments) {
    return std::max(ArgumentNeed(Record(arguments, 0)).peak, 1);
}

bool CIn_mibo::TakesOperand(const CParaOpt_mibo& record) const {
    // The cast turns negative numbers into large ones, so -1 is refused just as 65536 is, while
    // 65535 still fits.
    return static_cast<uint32_t>(ValueOf(record)) < 0x10000u;
}

// GLOBAL_ADR_POINTER

CAddr_mibo::CAddr_mibo(int registryValue) : Cftocken_mibo("GLOBAL_ADR_POINTER", 1, registryValue, 3, 3, 0) {}

// The closes are not used, because nothing is tokenised here. The name goes into m_ConstantText
// with m_IsConstant left unset, so that field does not hold a number for this class.
void CAddr_mibo::ParseArgumentsAt(std::string_view callText, ArgumentList_mibo& arguments,
                                  const ParenthesisCloses*, size_t) {
    const std::vector<std::string> texts = ArgumentTexts(callText);
    // The argument names a variable or element: it is kept as written.
    auto record = std::make_unique<CParaOpt_mibo>();
    record->m_ConstantText = texts[0];
    arguments.clear();
    arguments.push_back(std::move(record));
}

void CAddr_mibo::Generate(std::string_view callText, ArgumentList_mibo& arguments) {
    // Run for its errors only; the name comes from the record.
    ArgumentTexts(callText);
    EmitVariableAddress_mibo(Record(arguments, 0).m_ConstantText, m_RegistryValue);
    ReleaseArguments(arguments);
}

// Looks the need up by the variable's name, so it has to be asked before Generate releases the
// record.
int CAddr_mibo::StackDepth(ArgumentList_mibo& arguments) {
    return VariableAddressStackDepth_mibo(Record(arguments, 0).m_ConstantText, m_RegistryValue);
}

int CAddr_mibo::StackPeak(ArgumentList_mibo& arguments) {
    return VariableAddressStackNeed_mibo(Record(arguments, 0).m_ConstantText, m_RegistryValue).peak;
}

// Each key repeats the keyword its class passes to the base, which uses it to cut the call text,
// so the two must stay equal. The code becomes m_RegistryValue and goes along into every argument
// compiled.
void RegisterBuiltinFunctions_mibo(int code) {
    g_FunctionMap_mibo.Own("PEEK", std::make_unique<CPeek_mibo>(code));
    g_FunctionMap_mibo.Own("IN", std::make_unique<CIn_mibo>(code));
    g_FunctionMap_mibo.Own("ABSI", std::make_unique<CAbsi_mibo>(code));
    g_FunctionMap_mibo.Own("NOT", std::make_unique<CNot_mibo>(code));
    g_FunctionMap_mibo.Own("SHIFT_LEFT", std::make_unique<CShift_Left_mibo>(code));
    g_FunctionMap_mibo.Own("SHIFT_RIGHT", std::make_unique<CShift_Right_mibo>(code));
    g_FunctionMap_mibo.Own("READTIMER", std::make_unique<CREADTIMER_mibo>(code));
    g_FunctionMap_mibo.Own("READ_TIMER", std::make_unique<CREAD_TIMER_mibo>(code));
    g_FunctionMap_mibo.Own("GLOBAL_ADR_POINTER", std::make_unique<CAddr_mibo>(code));
}
