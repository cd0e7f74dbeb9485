#include "front_state.h"

#include "compile_error.h"
#include "encoded_symbols.h"
#include "port.h"

std::vector<std::string> g_AsmLines;
std::vector<std::string>* g_SectionOutputLines = nullptr;

int g_ProcessNumber = 0;
int g_CurrentSection = 0;
int g_InInitPart = 0;
int g_InitCodeStart = -1;
int g_HasLowInit = 0;
int g_LowInitLine = 0;
int g_InitLine = 0;
int g_EventLine = 0;
int g_FinishLine = 0;
int g_StackSize = 0;
int g_StackSizeGiven = 0;
int g_DoubleLibraryImported = 0;
int g_DoubleTypeUsed = 0;
int g_System16Bit = 0;
int g_Process2Internal = 0;
int g_CallNestingDepth = 0;
int g_ContextAndStackWords_adsp = 0;
int g_ImportSeen_adsp = 0;

int g_DmLocalUsed = 0;
int g_PmLocalUsed = 0;
int g_DramExternUsed = 0;
int g_SramExternUsed = 0;
int g_RegisterVariableCount_adsp = 0;
std::vector<std::string> g_RegisterVariableRegisters_adsp;
std::vector<std::string> g_InitBoundRegisters_adsp;

int g_TraceEnabled = 0;
int g_TraceDataNumber = 239;
int g_TraceDmLocal = 0;
int g_TraceThisLoop = 0;

SymbolMap_adsp g_VariableMap;
SymbolMap_adsp g_GlobalAddressMap;
SymbolMap_adsp g_LocalAddressMap;
SymbolMap_adsp g_LabelAddressMap;
SymbolMap_adsp g_ArraySizes;
SymbolMap_adsp g_ArrayDimensions;
SymbolMap_adsp g_DataTableDimensions;
SymbolMap_adsp g_TraceVariableMap;

uint8_t g_DataStructCount = 0;
DataStructRecord_adsp g_DataStructTable[kMaxDataStructs_adsp + 1];

std::unordered_map<std::string, Ctocken_adsp*> g_StatementMap;
std::unordered_map<std::string, Cftocken_adsp*> g_FunctionMap;
std::vector<CLibrary*> g_ImportedLibraries;
LibraryImportHooks_adsp g_LibraryImportHooks_adsp;

void DeleteImportedLibrary_adsp(CLibrary* library) {
    if (library && g_LibraryImportHooks_adsp.release) g_LibraryImportHooks_adsp.release(library);
}

std::vector<std::unique_ptr<std::vector<std::string>>> g_BlockLabelLists;
int g_CurrentBlockIndex = -1;
int g_LastBlockIndex = -1;
int g_InsideBranchBlock = 0;

int g_JumpIfFalseFlag = 0;
int g_IfWithoutThen = 0;

std::string LocalSymbol_adsp(char typeLetter, char kindLetter, const std::string& classPair,
                             const std::string& name) {
    return LocalSymbol(typeLetter, kindLetter, classPair, name);
}

std::string GlobalSymbol_adsp(char typeLetter, char kindLetter, const std::string& classPair,
                              const std::string& name) {
    return GlobalSymbol(typeLetter, kindLetter, classPair, name);
}

bool IsEncodedSymbol_adsp(const std::string& text) {
    return IsEncodedSymbol(text);
}

void AddDataStructRecord_adsp(int number, int type, int elementCount, int memoryClass, int fifo) {
    if (g_DataStructCount >= kMaxDataStructs_adsp) RaiseCompileError(31);
    ++g_DataStructCount;
    DataStructRecord_adsp& r = g_DataStructTable[g_DataStructCount];
    r.number = number;
    r.type = static_cast<int16_t>(type);
    r.elementCount = elementCount;
    r.memoryClass = static_cast<int16_t>(memoryClass);
    r.fifo = fifo;
}

std::string DataPointerAddress_adsp(int number, int processorCode) {
    const uint32_t base = processorCode == 21160 ? 0x50130u : 0x30130u;
    std::string hex = port::HexZero(base + static_cast<uint32_t>(number));
    // HexZero writes a leading "0"; the pointer-table address has none.
    return hex.size() > 1 ? hex.substr(1) : hex;
}

std::unordered_map<std::string, AsmLineOrigin_adsp> g_AsmLineOrigins_adsp;

namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void EnterOrigin(std::string& key, const AsmLineOrigin_adsp& origin) {
    if (key.empty()) return;
    auto [it, fresh] = g_AsmLineOrigins_adsp.try_emplace(key, origin);
    if (!fresh && origin.inlineAsm && !it->second.inlineAsm) it->second = origin;
    key.clear();
}

} // namespace

std::string AsmOriginKey_adsp(const std::string& instruction) {
    std::string key;
    key.reserve(instruction.size());
    for (char c : instruction) {
        if (c == ';') break;
        if (!IsBlank(c)) key += UpperAscii(c);
    }
    return key;
}

void RecordAsmLineOrigins_adsp(const std::string& code, const AsmLineOrigin_adsp& origin) {
    std::string key;
    bool comment = false;
    for (char c : code) {
        if (comment) {
            comment = c != '}';
        } else if (c == '{') {
            comment = true;
        } else if (c == ';' || c == '\n') {
            EnterOrigin(key, origin);
        } else if (!IsBlank(c)) {
            key += UpperAscii(c);
        }
    }
    EnterOrigin(key, origin);
}

const AsmLineOrigin_adsp* FindAsmLineOrigin_adsp(const std::string& instruction) {
    auto it = g_AsmLineOrigins_adsp.find(AsmOriginKey_adsp(instruction));
    return it == g_AsmLineOrigins_adsp.end() ? nullptr : &it->second;
}

void ResetFrontState_adsp() {
    g_AsmLines.clear();
    g_AsmLineOrigins_adsp.clear();
    g_SectionOutputLines = nullptr;
    g_ProcessNumber = 0;
    g_CurrentSection = 0;
    g_InInitPart = 0;
    g_InitCodeStart = -1;
    g_HasLowInit = 0;
    g_LowInitLine = g_InitLine = g_EventLine = g_FinishLine = 0;
    g_StackSize = g_StackSizeGiven = 0;
    g_DoubleLibraryImported = g_DoubleTypeUsed = 0;
    g_System16Bit = 0;
    g_Process2Internal = 0;
    g_CallNestingDepth = 0;
    g_ContextAndStackWords_adsp = 0;
    g_ImportSeen_adsp = 0;
    g_DmLocalUsed = g_PmLocalUsed = g_DramExternUsed = g_SramExternUsed = 0;
    g_RegisterVariableCount_adsp = 0;
    g_RegisterVariableRegisters_adsp.clear();
    g_InitBoundRegisters_adsp.clear();
    g_TraceEnabled = 0;
    g_TraceThisLoop = 0;
    g_VariableMap.clear();
    g_GlobalAddressMap.clear();
    g_LocalAddressMap.clear();
    g_LabelAddressMap.clear();
    g_ArraySizes.clear();
    g_ArrayDimensions.clear();
    g_DataTableDimensions.clear();
    g_DataStructCount = 0;
    g_BlockLabelLists.clear();
    g_CurrentBlockIndex = -1;
    g_LastBlockIndex = -1;
    g_InsideBranchBlock = 0;
    g_JumpIfFalseFlag = 0;
    g_IfWithoutThen = 0;
    // The registries and the imported libraries are released by the driver
    // and by ReleaseImportedLibraries; whatever is left here is only unlinked.
    g_StatementMap.clear();
    g_FunctionMap.clear();
    g_ImportedLibraries.clear();
    // The last traced build's settings are no default for the next one.
    g_TraceDataNumber = 239;
    g_TraceDmLocal = 0;
}
