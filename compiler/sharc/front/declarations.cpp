// Declarations of a process: DIM lines declare locals (encoded symbols and
// declaration lines for the back end's workspace layout), GLOBAL lines the
// DATA structures shared with the PC (the DATA structure table).
#include "sharc/front/front.h"
#include "sharc/front/front_text.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "preprocessor.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/register_pool.h"
#include "string_literals.h"
#include "text_utils.h"

#include <cstdint>

using front::Contains;
using front::StartsWith;

void WarnReservedName_adsp(const std::string& name, const std::string& lineText, const std::string& fileName,
                           int lineNumber) {
    if (!g_ReservedWords.count(name)) return;
    BuildDiagnostics_adsp().ReportCompileWarning(
        BuildInEnglish_adsp()
            ? "Variable has same name as Orvel keyword. Syntax color may not be correct."
            : "Variable hat gleichen Namen wie Orvel keyword. Syntax color wird nicht korrekt sein.",
        lineText, fileName, lineNumber);
}

void CompleteDeclarationError_adsp(CCompilerexception& e, const LineTexts_adsp& lines,
                                   const LineNumbers_adsp& lineNumbers, const LineNumbers_adsp& fileIndexes,
                                   size_t i) {
    if (i < lines.size()) e.m_LineText = lines[i];
    if (i < lineNumbers.size()) e.m_LineNumber = lineNumbers[i];
    if (i < fileIndexes.size()) {
        e.m_FileIndex = fileIndexes[i];
        if (e.m_FileIndex >= 0 && static_cast<size_t>(e.m_FileIndex) < g_SourceFileNames.size())
            e.m_FileName = g_SourceFileNames[static_cast<size_t>(e.m_FileIndex)];
    }
}

namespace {
// The memory-class clause whose word the AT word begins with; none is error 8.
template <class Clause, size_t N>
const Clause& FindClause(const Clause (&clauses)[N], const std::string& word) {
    for (const Clause& c : clauses)
        if (StartsWith(word, c.word)) return c;
    RaiseCompileError(8);
}

void ReportAt(int number, const LineTexts_adsp& lines, const LineNumbers_adsp& lineNumbers,
              const LineNumbers_adsp& fileIndexes, size_t i) {
    const int file = i < fileIndexes.size() ? fileIndexes[i] : 0;
    BuildDiagnostics_adsp().ReportCompileError(
        CCompilerexception(number).GetMessageText(BuildInEnglish_adsp()), lines[i], SourceFileName(file),
        i < lineNumbers.size() ? lineNumbers[i] : 0, number);
}

// Value of the leading decimal digits (0 when none), saturating.
int64_t LeadingValue(const std::string& text) {
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        if (v > INT32_MAX) return INT32_MAX;
    }
    return v;
}

// Records the number of characters a STRING declaration gives (the text up to
// "]"), so that the string copies can keep within it; a size that is not a
// plain decimal number leaves the capacity unknown.
void RecordStringCapacity(const std::string& symbol, const std::string& sizeText) {
    const std::string digits = RemoveBlanks(sizeText.substr(0, sizeText.find(']')));
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        g_StringCapacities_adsp.erase(symbol);
        return;
    }
    g_StringCapacities_adsp[symbol] = static_cast<int>(LeadingValue(digits));
}

// Splits a name list at commas; every name ends at its first blank.
std::vector<std::string> SplitNames(std::string list) {
    std::vector<std::string> names;
    for (size_t comma; (comma = list.find(',')) != std::string::npos;) {
        std::string name = list.substr(0, comma);
        names.push_back(name.substr(0, name.find(' ')));
        list = TrimLeadingBlanks(list.substr(comma + 1));
    }
    names.push_back(list.substr(0, list.find(' ')));
    return names;
}

struct LocalClass {
    std::string scalar = "@LD";
    std::string array = "@ED";
    bool inRegister = false;
};

void LocalDeclarationLine(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers, LineNumbers_adsp& fileIndexes,
                          std::vector<std::string>& output, size_t i, int libraryMode) {
    std::string text = lines[i].substr(std::min<size_t>(3, lines[i].size()));
    LocalClass cls;
    if (libraryMode) cls.array = "@LD";
    if (const size_t at = text.find(" AT "); at != std::string::npos) {
        if (libraryMode) RaiseCompileError(8);
        const std::string word = RemoveBlanks(text.substr(text.rfind(" AT ") + 4));
        text = TrimTrailingBlanks(text.substr(0, at));
        struct Clause {
            const char* word;
            const char* code;
            int* flag;
        };
        static const Clause clauses[] = {{"DM_LOCAL", "@LD", &g_DmLocalUsed},
                                         {"PM_LOCAL", "@LP", &g_PmLocalUsed},
                                         {"DRAM_EXTERN", "@ED", &g_DramExternUsed},
                                         {"SRAM_EXTERN", "@FD", &g_SramExternUsed},
                                         {"REGISTER", nullptr, nullptr}};
        const Clause* found = &FindClause(clauses, word);
        if (found->code) {
            cls.scalar = cls.array = found->code;
            *found->flag = 1;
        } else {
            cls.inRegister = true;
        }
    } else {
        g_DmLocalUsed = 1;
    }

    const size_t as = text.find(" AS ");
    if (as == std::string::npos) RaiseCompileError(8);
    std::string type = TrimLeadingBlanks(text.substr(as + 4));
    if (const size_t blank = type.find(' '); blank != std::string::npos) {
        if (type.find_first_not_of(' ', blank) != std::string::npos) RaiseCompileError(8);
        type.resize(blank);
    }
    std::string list = TrimLeadingBlanks(text.substr(0, as));
    if (list.find(',') == std::string::npos) list = list.substr(0, list.find(' '));
    if (list.empty()) RaiseCompileError(8);
    const std::vector<std::string> names = SplitNames(list);

    for (const std::string& name : names) {
        const std::string plain = RemoveBlanks(name.substr(0, name.find('[')));
        WarnReservedName_adsp(plain, lines[i], SourceFileName(i < fileIndexes.size() ? fileIndexes[i] : 0),
                              i < lineNumbers.size() ? lineNumbers[i] : 0);
        if (plain.find_first_of(";()+-*/^.&|%$\xA7#") != std::string::npos)
            ReportAt(97, lines, lineNumbers, fileIndexes, i);
    }

    const char letter = DeclarationTypeLetter_adsp(type, g_DoubleLibraryImported != 0);
    if (letter == 'D') g_DoubleTypeUsed = 1;

    for (const std::string& name : names) {
        const size_t bracket = name.find('[');
        if (bracket == std::string::npos) {
            if (letter == 'S') RaiseCompileError(12);
            if (letter == 'D' && cls.inRegister) RaiseCompileError(54);
            const std::string symbol = LocalSymbol_adsp(letter, 'N', cls.scalar.substr(1), name);
            g_VariableMap[name] = symbol;
            if (cls.inRegister && letter != 'D') {
                const std::string reg = AllocRRegister_adsp(1);
                g_RegisterVariableRegisters_adsp.push_back(reg);
                MapVariableToRegister_adsp(name, reg);
                ++g_RegisterVariableCount_adsp;
            } else {
                output.push_back(symbol + ";\n");
            }
            continue;
        }
        if (letter == 'D') RaiseCompileError(86);
        if (letter == 'S') {
            const size_t close = name.find(']');
            if (close == std::string::npos || close < 1) RaiseCompileError(13);
        }
        const std::string arrayName = name.substr(0, bracket);
        std::string size = name.substr(bracket + 1);
        if (size.find('[') != std::string::npos) RaiseCompileError(85);
        if (IsNotDecimalConstant(size)) ReportAt(84, lines, lineNumbers, fileIndexes, i);
        const std::string symbol = LocalSymbol_adsp(letter, 'A', cls.array.substr(1), arrayName);
        g_VariableMap[arrayName] = symbol;
        if (letter == 'S') RecordStringCapacity(symbol, size);
        output.push_back(LocalSymbol_adsp(letter, 'A', cls.array.substr(1), name) + ";\n");
        g_DramExternUsed = 1;
        if (g_ExprState_adsp.debugMode) {
            const size_t close = size.find(']');
            if (close == std::string::npos || close < 1) RaiseCompileError(13);
            size.resize(close);
            if (letter == 'S') size = std::to_string(LeadingValue(size) + 2);
            g_ArrayDimensions[symbol] = size;
        }
    }
    if (g_RegisterVariableCount_adsp > 5) RaiseCompileError(55);
}

struct GlobalType {
    const char* word;
    const char* prefix; // type letter and scope
    int code;
};

// One name of a GLOBAL line: DATA[n][size] or DATA[n][size][second].
void DeclareDataStructure(const std::string& name, const std::string& type, const std::string& suffix,
                          int memoryCode, bool fifo, std::vector<std::string>& output, int processorCode,
                          const LineTexts_adsp& lines, const LineNumbers_adsp& lineNumbers,
                          const LineNumbers_adsp& fileIndexes, size_t i) {
    const size_t open = name.find('[');
    if (open == std::string::npos) RaiseCompileError(8);
    std::string base = name.substr(0, open);
    const std::string rest = name.substr(open + 1);
    const size_t close = rest.find(']');
    if (close == std::string::npos) RaiseCompileError(13);
    std::string number = rest.substr(0, close);
    const size_t open2 = rest.find('[');
    if (open2 == std::string::npos) RaiseCompileError(12);
    std::string size = rest.substr(open2 + 1);
    if (IsNotDecimalConstant(size)) ReportAt(84, lines, lineNumbers, fileIndexes, i);
    bool twoDimensions = false;
    std::string second;
    if (const size_t open3 = size.find('['); open3 != std::string::npos) {
        twoDimensions = true;
        second = size.substr(open3 + 1);
        if (IsNotDecimalConstant(second)) ReportAt(84, lines, lineNumbers, fileIndexes, i);
        second = second.substr(0, second.find(']'));
        size.resize(open3);
    }
    const size_t sizeClose = size.find(']');
    if (sizeClose == std::string::npos) RaiseCompileError(13);
    size.resize(sizeClose);
    base = TrimLeadingBlanks(base);
    number = TrimLeadingBlanks(number);
    size = TrimLeadingBlanks(size);
    const std::string source = base + "[" + number + "]";

    if (!g_GlobalAddressMap.count("@JGD@LD@" + base)) RaiseCompileError(8);
    if (size.empty() || !IsDigit(size[0]) || number.empty() || !IsDigit(number[0])) RaiseCompileError(8);
    const int64_t dataNumber = LeadingValue(number);
    // Structure n is reached through entry n of the 254-entry pointer table.
    if (dataNumber < 1 || dataNumber > kMaxDataStructs_adsp) RaiseCompileError(8);
    int64_t count = LeadingValue(size) + 1;
    if (twoDimensions) {
        second = TrimLeadingBlanks(second);
        if (second.find_first_of("0123456789") == std::string::npos) RaiseCompileError(8);
        count = (count - 1) * LeadingValue(second) + 1;
    }
    if (count > INT32_MAX - 2) RaiseCompileError(8);

    std::vector<int> declared;
    declared.reserve(g_DataStructCount);
    for (int k = 1; k <= g_DataStructCount; ++k)
        declared.push_back(g_DataStructTable[k].number);
    if (!IsDataNumberFree(static_cast<int>(dataNumber), declared)) RaiseCompileError(112);
    if (twoDimensions && fifo) RaiseCompileError(8);

    static const GlobalType types[] = {{"INTEGER", "@IG", 3}, {"LONG", "@IG", 4}, {"FLOAT", "@KG", 5}};
    std::string prefix;
    int code = 0;
    const bool isString = type == "STRING";
    for (const GlobalType& t : types)
        if (type == t.word) {
            prefix = t.prefix;
            code = t.code;
        }
    if (isString) {
        if (fifo) RaiseCompileError(54);
        prefix = "@SG";
        code = 3;
    } else if (type == "SHORT") {
        RaiseCompileError(54);
    } else if (prefix.empty()) {
        RaiseCompileError(9);
    }
    prefix += fifo ? 'B' : (twoDimensions ? 'T' : 'D');
    g_VariableMap[source] = prefix + suffix + source;
    if (isString && !twoDimensions) RecordStringCapacity(g_VariableMap[source], size);
    if (twoDimensions) g_DataTableDimensions[source] = second;

    AddDataStructRecord_adsp(static_cast<int>(dataNumber), code,
                             static_cast<int>(isString ? count + 2 : count), memoryCode, fifo ? 1 : 0);
    if (isString) {
        output.push_back("I0 = DM( " + DataPointerAddress_adsp(static_cast<int>(dataNumber), processorCode) +
                         " ) ;\n");
        output.push_back("R0 = 1 ;\n");
        output.push_back("DM( 0, I0) = R0 ;\n");
    }
}

void GlobalDeclarationLine(const LineTexts_adsp& lines, const LineNumbers_adsp& lineNumbers,
                           const LineNumbers_adsp& fileIndexes, size_t i, std::vector<std::string>& output,
                           int processorCode) {
    std::string text = lines[i].substr(std::min<size_t>(6, lines[i].size()));
    std::string suffix = "@ED@";
    int memoryCode = 2;
    bool fifo = false;
    if (const size_t at = text.rfind(" AT "); at != std::string::npos) {
        const std::string word = RemoveBlanks(text.substr(at + 4));
        struct Clause {
            const char* word;
            const char* suffix;
            int code;
        };
        static const Clause clauses[] = {{"DM_LOCAL", "@LD@", 0},
                                         {"PM_LOCAL", "@LP@", 1},
                                         {"DRAM_EXTERN", "@ED@", 2},
                                         {"SRAM_EXTERN", "@FD@", 3}};
        const Clause* found = &FindClause(clauses, word);
        suffix = found->suffix;
        memoryCode = found->code;
    }
    if (const size_t f = text.find("AS FIFO"); f != std::string::npos) {
        fifo = true;
        text.resize(f);
    }
    const size_t as = text.find("AS");
    if (as == std::string::npos) RaiseCompileError(8);
    std::string type = TrimLeadingBlanks(text.substr(as + 2));
    if (type.find("AS") != std::string::npos) RaiseCompileError(8);
    type = type.substr(0, type.find(' '));
    text = TrimLeadingBlanks(text.substr(0, as));
    for (const std::string& name : SplitNames(text))
        DeclareDataStructure(name, type, suffix, memoryCode, fifo, output, processorCode, lines, lineNumbers,
                             fileIndexes, i);
}

} // namespace

void CompileLocalDeclarations_adsp(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                                   LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                                   uint8_t /*processNumber*/, int /*processorCode*/, int lineIndex,
                                   int /*dimPosition*/, int libraryMode) {
    const size_t i = static_cast<size_t>(lineIndex);
    if (lineIndex < 0 || i >= lines.size()) return;
    try {
        LocalDeclarationLine(lines, lineNumbers, fileIndexes, output, i, libraryMode);
    } catch (CCompilerexception& e) {
        CompleteDeclarationError_adsp(e, lines, lineNumbers, fileIndexes, i);
        lines.clear();
        lineNumbers.clear();
        fileIndexes.clear();
        throw;
    }
}

void CompileDeclarations_adsp(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                              LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                              uint8_t processNumber, int processorCode, int libraryMode) {
    g_StringCapacities_adsp.clear();
    size_t i = 0;
    try {
        for (; i < lines.size(); ++i) {
            g_CurrentLineText = lines[i];
            g_CurrentLineNumber = i < lineNumbers.size() ? lineNumbers[i] : 0;
            g_CurrentFileName = SourceFileName(i < fileIndexes.size() ? fileIndexes[i] : 0);
            if (StartsWith(lines[i], "@DIM")) lines[i].erase(0, 1);
            const size_t generated = output.size();
            // Whatever the line generated, the assembler can trace back to it.
            auto recordOrigins = [&] {
                // A failed DIM line may have emptied the lines.
                if (i >= lines.size()) return;
                const AsmLineOrigin_adsp origin{g_CurrentFileName, g_CurrentLineNumber, lines[i], false};
                for (size_t k = generated; k < output.size(); ++k)
                    RecordAsmLineOrigins_adsp(output[k], origin);
            };
            if (StartsWith(lines[i], "DIM")) {
                try {
                    CompileLocalDeclarations_adsp(lines, lineNumbers, fileIndexes, output, processNumber,
                                                  processorCode, static_cast<int>(i), 0, libraryMode);
                } catch (CCompilerexception& e) {
                    if (BuildDiagnostics_adsp().ReportCompileError(e.GetMessageText(BuildInEnglish_adsp()),
                                                                   e.m_LineText, e.m_FileName, e.m_LineNumber,
                                                                   e.m_ErrorNumber) != 0)
                        throw;
                }
                recordOrigins();
                continue;
            }
            if (!StartsWith(lines[i], "GLOBAL")) RaiseCompileError(8);
            GlobalDeclarationLine(lines, lineNumbers, fileIndexes, i, output, processorCode);
            recordOrigins();
        }
    } catch (CCompilerexception& e) {
        CompleteDeclarationError_adsp(e, lines, lineNumbers, fileIndexes, i);
        lines.clear();
        lineNumbers.clear();
        fileIndexes.clear();
        throw;
    }
}

char DeclarationTypeLetter_adsp(const std::string& type, bool doubleAllowed) {
    if (type == "INTEGER" || type == "LONG") return 'I';
    if (type == "SHORT") return 'J';
    if (type == "FLOAT") return 'K';
    if (type == "STRING") return 'S';
    if (type == "DOUBLE" && doubleAllowed) return 'D';
    RaiseCompileError(9);
}
