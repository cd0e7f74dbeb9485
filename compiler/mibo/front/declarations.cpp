// The declaration pass: DIM and GLOBAL lines become encoded names in the
// variable map, one declaration line each in the output and, for DATA
// arrays, a DATA record.
#include "mibo/front/front.h"
#include "mibo/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "mibo/expr/symbols.h"
#include "preprocessor.h"
#include "text_utils.h"

#include <cstdint>
#include <set>

namespace {

struct DeclaredTypeRow {
    const char* word;
    char letter;
    int globalCode; // 0: not allowed in a GLOBAL line (the error number is in globalError)
    int globalError;
};
constexpr DeclaredTypeRow kTypes[] = {
    {"INTEGER", 'I', 3, 0}, {"LONG", 'I', 4, 0},   {"SHORT", 'J', 0, 54}, {"FLOAT", 'F', 5, 0},
    {"STRING", 'S', 3, 0},  {"DOUBLE", 'D', 0, 9}, {"INT64", 'H', 7, 0},
};

const DeclaredTypeRow& TypeOf(const std::string& word) {
    for (const DeclaredTypeRow& row : kTypes)
        if (word == row.word) return row;
    RaiseCompileError(9);
}

// The decimal value of the leading digits; -1 when it exceeds 32 bits signed.
int64_t ValueOf(const std::string& text) {
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return -1;
    }
    return value;
}

std::string CutAtBlank(const std::string& text) {
    const size_t blank = text.find(' ');
    return blank == std::string::npos ? text : text.substr(0, blank);
}

// The names part split at commas; each item cut at its first blank.
std::vector<std::string> SplitItems(std::string text) {
    std::vector<std::string> items;
    text = TrimLeadingBlanks(std::move(text));
    for (size_t comma; (comma = text.find(',')) != std::string::npos;) {
        items.push_back(CutAtBlank(text.substr(0, comma)));
        text = TrimLeadingBlanks(text.substr(comma + 1));
    }
    items.push_back(CutAtBlank(text));
    return items;
}

struct Pass {
    CDiagnostics& diagnostics;
    bool english;
    std::vector<std::string>& lines;
    std::vector<int32_t>& numbers;
    std::vector<int32_t>& files;
    std::vector<std::string>& output;
    char processCharacter;
    int libraryMode;
    std::set<std::string> declared; // keys this pass entered

    void Locate(CCompilerexception& e, size_t i) const {
        e.m_LineText = lines[i];
        e.m_LineNumber = numbers[i];
        e.m_FileIndex = files[i];
        e.m_FileName = SourceFileName(files[i]);
    }

    // Errors 84 and 97: reported at the line, and the item is declared anyway.
    void ReportAndGoOn(int number, size_t i) const {
        CCompilerexception e(number);
        Locate(e, i);
        diagnostics.ReportCompileError(e.GetMessageText(english), e.m_LineText, e.m_FileName, e.m_LineNumber,
                                       number);
    }

    void Enter(const std::string& key, const std::string& encoded, size_t i, bool dim) {
        // A name declared again (two routines' locals of one name) is one
        // variable, of the last declaration's kind.
        if (declared.insert(key).second && dim && g_VariableMap_mibo.count(key) != 0) {
            diagnostics.ReportCompileWarning(english
                                                 ? "Variable hides the system variable of the same name."
                                                 : "Variable verdeckt die Systemvariable gleichen Namens.",
                                             lines[i], SourceFileName(files[i]), numbers[i]);
        }
        g_VariableMap_mibo[key] = encoded;
    }

    void Global(const std::string& text, size_t i) {
        std::string memory = "@E@";
        int16_t memoryCode = 3;
        if (const size_t at = text.rfind(" AT "); at != std::string::npos) {
            const std::string where = RemoveBlanks(text.substr(at + 4));
            if (StartsWith(where, "DM_LOCAL")) {
                memory = "@2@";
                memoryCode = 2;
            } else if (!StartsWith(where, "DRAM_EXTERN")) {
                RaiseCompileError(8);
            }
        }
        if (Contains(text, "AS FIFO")) RaiseCompileError(8);
        const size_t as = text.find("AS");
        if (as == std::string::npos) RaiseCompileError(8);
        const std::string typeText = TrimLeadingBlanks(text.substr(as + 2));
        if (Contains(typeText, "AS")) RaiseCompileError(8);
        const std::string typeWord = CutAtBlank(typeText);
        for (const std::string& item : SplitItems(text.substr(0, as))) {
            const size_t open = item.find('[');
            if (open == std::string::npos) RaiseCompileError(8);
            const std::string name = TrimLeadingBlanks(item.substr(0, open));
            const size_t close = item.find(']', open);
            if (close == std::string::npos) RaiseCompileError(13);
            const std::string number = TrimLeadingBlanks(item.substr(open + 1, close - open - 1));
            std::string size = item.substr(open + 1);
            const size_t second = size.find('[');
            if (second == std::string::npos) RaiseCompileError(12);
            size = size.substr(second + 1);
            if (IsNotDecimalConstant(size)) ReportAndGoOn(84, i);
            std::string size2;
            const bool twoDimensional = Contains(size, "[");
            if (twoDimensional) {
                const size_t third = size.find('[');
                size2 = size.substr(third + 1);
                if (IsNotDecimalConstant(size2)) ReportAndGoOn(84, i);
                if (const size_t end = size2.find(']'); end != std::string::npos) size2.resize(end);
                size.resize(third);
            }
            const size_t sizeEnd = size.find(']');
            if (sizeEnd == std::string::npos) RaiseCompileError(13);
            size = TrimLeadingBlanks(size.substr(0, sizeEnd));
            const std::string key = name + "[" + number + "]";
            if (size.empty() || size[0] < '0' || size[0] > '9') RaiseCompileError(8);
            if (number.empty() || number[0] < '0' || number[0] > '9') RaiseCompileError(8);
            const int64_t n = ValueOf(number);
            if (n < 1 || n > 16) RaiseCompileError(8);
            int64_t count = ValueOf(size);
            if (count < 0) RaiseCompileError(84);
            count += 1;
            if (twoDimensional) {
                size2 = TrimLeadingBlanks(size2);
                if (size2.find_first_of("0123456789") == std::string::npos) RaiseCompileError(8);
                const int64_t second2 = ValueOf(size2);
                if (second2 < 0) RaiseCompileError(84);
                count = (count - 1) * second2 + 1;
            }
            // The count is a 32-bit field of the DATA record.
            if (count > INT32_MAX) RaiseCompileError(84);
            const DeclaredTypeRow& type = TypeOf(typeWord);
            if (type.globalCode == 0) RaiseCompileError(type.globalError);
            const std::string encoded =
                std::string("@") + type.letter + "G" + (twoDimensional ? "T" : "D") + memory + key;
            Enter(key, encoded, i, false);
            output.push_back(encoded + "\n");
            if (!IsDataNumberFree_mibo(static_cast<int32_t>(n))) RaiseCompileError(112);
            if (g_DataStructCount_mibo + 1 > kMaxDataStructs_mibo) RaiseCompileError(31);
            ++g_DataStructCount_mibo;
            DataStructRecord_mibo& record = g_DataStructTable_mibo[g_DataStructCount_mibo];
            record.number = static_cast<int32_t>(n);
            record.type = static_cast<int16_t>(type.globalCode);
            record.count = static_cast<int32_t>(count);
            record.memoryCode = memoryCode;
            record.fifo = 0;
        }
    }

    void Dim(std::string text, size_t i) {
        std::string single = "@2", array = libraryMode ? "@2" : "@E";
        if (const size_t at = text.find(" AT "); at != std::string::npos) {
            if (libraryMode) RaiseCompileError(8);
            std::string where = text.substr(at + 4);
            text = TrimTrailingBlanks(text.substr(0, at));
            for (size_t next; (next = where.find(" AT ")) != std::string::npos;)
                where = where.substr(next + 4);
            where = RemoveBlanks(where);
            if (StartsWith(where, "DM_LOCAL"))
                single = array = "@2";
            else if (StartsWith(where, "DRAM_EXTERN"))
                single = array = "@E";
            else
                RaiseCompileError(8);
        }
        const std::string tail = std::string("_") + processCharacter + "_";
        single += tail;
        array += tail;
        const size_t as = text.find(" AS ");
        if (as == std::string::npos) RaiseCompileError(8);
        std::string typeWord = TrimLeadingBlanks(text.substr(as + 4));
        if (const size_t blank = typeWord.find(' '); blank != std::string::npos) {
            if (!RemoveBlanks(typeWord.substr(blank + 1)).empty()) RaiseCompileError(8);
            typeWord.resize(blank);
        }
        const std::string names = TrimLeadingBlanks(text.substr(0, as));
        if (names.empty()) RaiseCompileError(8);
        const std::vector<std::string> items = SplitItems(names);
        for (const std::string& item : items) {
            const std::string name = RemoveBlanks(item.substr(0, item.find('[')));
            if (g_ReservedWords.count(name) != 0)
                diagnostics.ReportCompileWarning(
                    english ? "Variable has same name as Orvel keyword. Syntax color may not be correct."
                            : "Variable hat gleichen Namen wie Orvel keyword. Syntax color wird nicht "
                              "korrekt sein.",
                    lines[i], SourceFileName(files[i]), numbers[i]);
            if (name.find_first_of(";()+-*/^.&|%$\xA7#") != std::string::npos) ReportAndGoOn(97, i);
        }
        const DeclaredTypeRow& type = TypeOf(typeWord);
        const std::string prefix = std::string("@") + type.letter + (libraryMode ? "S" : "L");
        for (const std::string& item : items) {
            const size_t open = item.find('[');
            if (open == std::string::npos) {
                if (type.letter == 'S') RaiseCompileError(12);
                const std::string encoded = prefix + "N" + single + item;
                Enter(item, encoded, i, true);
                output.push_back(encoded + "\n");
                continue;
            }
            const std::string name = item.substr(0, open);
            const std::string size = item.substr(open + 1);
            if (Contains(size, "[")) RaiseCompileError(85);
            // Without its "]" the size would reach the assembly text as it is.
            const size_t close = size.find(']');
            if (close == std::string::npos || close == 0) {
                if (close == 0) ReportAndGoOn(84, i);
                RaiseCompileError(13);
            }
            if (IsNotDecimalConstant(size))
                ReportAndGoOn(84, i);
            else if (ValueOf(size) < 0)
                RaiseCompileError(84);
            const std::string encoded = prefix + "A" + array + name;
            Enter(name, encoded, i, true);
            output.push_back(prefix + "A" + array + item + "\n");
        }
    }

    void EmptyTables() {
        lines.clear();
        numbers.clear();
        files.clear();
    }
};

} // namespace

void CompileDeclarations_mibo(const BuildContext& context, std::vector<std::string>& lines,
                              std::vector<int32_t>& lineNumbers, std::vector<int32_t>& fileIndexes,
                              std::vector<std::string>& output, int processNumber, int libraryMode) {
    lineNumbers.resize(lines.size(), 0);
    fileIndexes.resize(lines.size(), 0);
    Pass pass{DiagnosticsOf(context),
              context.languageEnglish != 0,
              lines,
              lineNumbers,
              fileIndexes,
              output,
              static_cast<char>('0' + (processNumber & 0xFF)),
              libraryMode,
              {}};
    for (size_t i = 0; i < lines.size(); ++i) {
        g_CurrentLineText = lines[i];
        g_CurrentLineNumber = lineNumbers[i];
        g_CurrentFileName = SourceFileName(fileIndexes[i]);
        if (StartsWith(lines[i], "@DIM")) lines[i].erase(0, 1);
        const std::string line = lines[i];
        try {
            if (StartsWith(line, "DIM")) {
                try {
                    pass.Dim(line.substr(3), i);
                } catch (CCompilerexception& e) {
                    pass.Locate(e, i);
                    pass.EmptyTables();
                    if (pass.diagnostics.ReportCompileError(e.GetMessageText(pass.english), e.m_LineText,
                                                            e.m_FileName, e.m_LineNumber, e.m_ErrorNumber))
                        throw;
                    return;
                }
            } else if (StartsWith(line, "GLOBAL")) {
                pass.Global(line.substr(6), i);
            } else {
                RaiseCompileError(8);
            }
        } catch (CCompilerexception& e) {
            if (!lines.empty()) {
                if (e.m_LineNumber == -1) pass.Locate(e, i);
                pass.EmptyTables();
            }
            throw;
        }
    }
}
