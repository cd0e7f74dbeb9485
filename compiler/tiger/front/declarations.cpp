// The declaration pass: DIM lines become symbols and declaration lines,
// GLOBAL lines DATA structures and FIFOs with their records.
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "port.h"
#include "preprocessor.h"
#include "text_utils.h"

#include <cstdint>

namespace {

// The names of one line: slots 1 to 19 of the original 20-slot table.
constexpr size_t kMaxNamesPerLine = 19;

struct Tables {
    std::vector<std::string>& lines;
    std::vector<int32_t>& numbers;
    std::vector<int32_t>& files;

    // Fills what the error does not know yet from line `index`.
    void Complete(CCompilerexception& e, size_t index) const {
        if (index < lines.size()) e.m_LineText = lines[index];
        if (index < numbers.size()) e.m_LineNumber = numbers[index];
        if (index < files.size()) {
            e.m_FileIndex = files[index];
            if (files[index] >= 0 && static_cast<size_t>(files[index]) < g_SourceFileNames.size())
                e.m_FileName = g_SourceFileNames[static_cast<size_t>(files[index])];
        }
    }
    void Report(int number, size_t index) const {
        CCompilerexception e(number);
        Complete(e, index);
        BuildDiagnostics_tiger().ReportCompileError(e.GetMessageText(BuildInEnglish_tiger()), e.m_LineText,
                                                    e.m_FileName, e.m_LineNumber, number);
    }
    void Empty() const {
        lines.clear();
        numbers.clear();
        files.clear();
    }
};

std::string TextAfter(const std::string& text, const std::string& marker) {
    const size_t at = text.find(marker);
    return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

std::string TextBefore(const std::string& text, const std::string& marker) {
    const size_t at = text.find(marker);
    return at == std::string::npos ? text : text.substr(0, at);
}

std::string CutAtBlank(const std::string& text) {
    return TextBefore(text, " ");
}

// Split at ","; each piece cut before its first blank.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        std::string piece = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (from > 0) piece = TrimLeadingBlanks(" " + piece);
        names.push_back(CutAtBlank(piece));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    if (names.size() > kMaxNamesPerLine) RaiseCompileError(8);
    return names;
}

void Warn(const char* english, const char* german, const Tables& t, size_t index) {
    const int file = index < t.files.size() ? t.files[index] : 0;
    BuildDiagnostics_tiger().ReportCompileWarning(BuildInEnglish_tiger() ? english : german, t.lines[index],
                                                  SourceFileName(file),
                                                  index < t.numbers.size() ? t.numbers[index] : -1);
}

struct Placement {
    std::string scalarMark, arrayMark, closing;
    char scope = 'L';
    bool locate = false;
    std::string address;
};

Placement Marks(const char* scalar, const char* array, const char* closing, char scope) {
    Placement p;
    p.scalarMark = scalar;
    p.arrayMark = array;
    p.closing = closing;
    p.scope = scope;
    return p;
}

void DeclareLine(const Tables& t, std::vector<std::string>& output, size_t index, size_t dimPosition,
                 int libraryMode) {
    std::string d = t.lines[index].size() > dimPosition + 3 ? t.lines[index].substr(dimPosition + 3) : "";
    Placement p;
    if (libraryMode)
        p = Marks("@2", "@2", ".V_ALLIGN(4,S);;\n", 'S');
    else
        p = Marks("@2", "@E", ".V_ALLIGN(4,2);;\n", 'L');
    bool matched = false;
    if (Contains(d, " AT ")) {
        std::string m = TextAfter(d, " AT ");
        while (Contains(m, " AT "))
            m = TextAfter(m, " AT ");
        m = RemoveBlanks(m);
        d = TrimTrailingBlanks(TextBefore(d, " AT "));
        if (libraryMode) {
            if (StartsWith(m, "STACK1"))
                p = Marks("@1", "@1", ".V_ALLIGN(4,T);;\n", 'S');
            else if (StartsWith(m, "STACK2"))
                p = Marks("@2", "@2", ".V_ALLIGN(4,S);;\n", 'S');
            else
                RaiseCompileError(8);
            matched = true;
        } else {
            struct Class {
                const char* word;
                const char* mark;
                const char* closing;
            };
            const Class classes[] = {{"PM_LOCAL", "@0", ".V_ALLIGN(4,0);;\n"},
                                     {"EM_LOCAL", "@1", ".V_ALLIGN(4,1);;\n"},
                                     {"DM_LOCAL", "@2", ".V_ALLIGN(4,2);;\n"},
                                     {"DRAM_EXTERN", "@E", ".V_ALLIGN(4,E);;\n"}};
            for (const Class& c : classes)
                if (StartsWith(m, c.word)) {
                    p.scalarMark = p.arrayMark = c.mark;
                    p.closing = c.closing;
                    matched = true;
                }
            if (StartsWith(m, "REGISTER")) {
                Warn("AT REGISTER is not supported.", "AT REGISTER wird nicht unterst\xFCtzt.", t, index);
                matched = true;
            }
            if (!matched) RaiseCompileError(8);
        }
    }
    if (Contains(d, " LOCATE ")) {
        if (matched) RaiseCompileError(8);
        const std::string a = TextAfter(d, " LOCATE ");
        d = TrimTrailingBlanks(TextBefore(d, " LOCATE "));
        const size_t comma = d.find(',');
        if (comma != std::string::npos && comma > 0) RaiseCompileError(8);
        p.scalarMark = p.arrayMark = "@A";
        p.closing.clear();
        p.scope = 'G';
        p.locate = true;
        const int32_t value = ConstantTextToInteger_tiger(FormatConstant_tiger(a, 3), 3);
        if (value % 4 != 0) RaiseCompileError(8);
        // Element 1 of the array lies at the given address.
        p.address = port::HexZero(static_cast<uint32_t>(value) - 1u);
    }
    if (!Contains(d, " AS ")) RaiseCompileError(8);
    std::string type = TrimLeadingBlanks(" " + TextAfter(d, " AS "));
    if (Contains(type, " ")) {
        if (!RemoveBlanks(TextAfter(type, " ")).empty()) RaiseCompileError(8);
        type = CutAtBlank(type);
    }
    d = TrimLeadingBlanks(" " + TextBefore(d, " AS "));
    if (d.empty()) RaiseCompileError(8);
    const std::vector<std::string> names = SplitNames(d);

    for (const std::string& name : names) {
        const std::string bare = RemoveBlanks(TextBefore(name, "["));
        if (g_ReservedWords.count(bare))
            Warn("Variable has same name as Orvel keyword. Syntax color may not be correct.",
                 "Variable hat gleichen Namen wie Orvel keyword. Syntax color wird nicht korrekt sein.", t,
                 index);
        if (bare.find_first_of(";()+-*/^.&|%$\xA7#") != std::string::npos) t.Report(97, index);
    }

    char letter = 0;
    if (type == "INTEGER" || type == "LONG")
        letter = 'I';
    else if (type == "SHORT")
        letter = 'J';
    else if (type == "FLOAT40" || type == "FLOAT")
        letter = 'F';
    else if (type == "STRING")
        letter = 'S';
    else if (type == "DOUBLE" && g_DoubleLibraryImported_tiger) {
        letter = 'D';
        g_DoubleTypeUsed_tiger = 1;
    } else if (type == "INT64")
        letter = 'H';
    else
        RaiseCompileError(9);
    const std::string prefix = std::string("@") + letter + p.scope;

    for (const std::string& name : names) {
        const size_t open = name.find('[');
        if (open == std::string::npos) {
            if (letter == 'S') RaiseCompileError(12);
            const std::string symbol = prefix + "N" + p.scalarMark + name;
            g_VariableMap_tiger[name] = symbol;
            output.push_back(symbol + ";\n");
            continue;
        }
        const std::string base = name.substr(0, open);
        std::string size = name.substr(open + 1);
        if (Contains(size, "[")) RaiseCompileError(85);
        if (IsNotDecimalConstant(size)) t.Report(84, index);
        const std::string symbol = prefix + "A" + p.arrayMark + base;
        g_VariableMap_tiger[base] = symbol;
        // String copies never write past the declared size.
        if (letter == 'S') g_StringCapacities_tiger[symbol] = port::Atoi32(size.substr(0, size.find(']')));
        if (p.locate) {
            g_GlobalAddressMap_tiger[symbol] = p.address;
        } else {
            output.push_back(prefix + "A" + p.arrayMark + name + ";\n");
            char align = p.arrayMark[1];
            if (libraryMode) align = align == '1' ? 'T' : 'S';
            output.push_back(std::string(".V_ALLIGN(4,") + align + ");;\n");
        }
        if (g_DebugMode_tiger) {
            const size_t close = size.find(']');
            if (close == std::string::npos || close == 0) RaiseCompileError(13);
            size.resize(close);
            if (letter == 'S') size = std::to_string(port::Atoi32(size) + 2);
            g_ArrayDimensions_tiger[symbol] = size;
        }
    }
    if (!p.closing.empty()) output.push_back(p.closing);
}

// One GLOBAL line: DATA structures and FIFOs.
void DeclareGlobalLine(const Tables& t, size_t index) {
    std::string g = t.lines[index].substr(6);
    std::string mark = "@E@";
    int memoryCode = 3;
    if (Contains(g, " AT ")) {
        std::string m = TextAfter(g, " AT ");
        while (Contains(m, " AT "))
            m = TextAfter(m, " AT ");
        m = RemoveBlanks(m);
        if (StartsWith(m, "PM_LOCAL"))
            mark = "@0@", memoryCode = 0;
        else if (StartsWith(m, "EM_LOCAL"))
            mark = "@1@", memoryCode = 1;
        else if (StartsWith(m, "DM_LOCAL"))
            mark = "@2@", memoryCode = 2;
        else if (StartsWith(m, "DRAM_EXTERN"))
            mark = "@E@", memoryCode = 3;
        else
            RaiseCompileError(8);
    }
    const bool fifo = Contains(g, "AS FIFO");
    if (fifo) g = TextBefore(g, "AS FIFO");
    if (!Contains(g, "AS")) RaiseCompileError(8);
    std::string type = TrimLeadingBlanks(" " + TextAfter(g, "AS"));
    if (Contains(type, "AS")) RaiseCompileError(8);
    type = CutAtBlank(type);
    g = TrimLeadingBlanks(" " + TextBefore(g, "AS"));

    for (const std::string& name : SplitNames(g)) {
        const size_t open = name.find('[');
        if (open == std::string::npos) RaiseCompileError(8);
        std::string base = name.substr(0, open);
        const std::string afterOpen = name.substr(open + 1);
        const size_t close = afterOpen.find(']');
        if (close == std::string::npos) RaiseCompileError(13);
        std::string number = afterOpen.substr(0, close);
        const size_t second = afterOpen.find('[');
        if (second == std::string::npos) RaiseCompileError(12);
        std::string dimension = afterOpen.substr(second + 1);
        if (IsNotDecimalConstant(dimension)) t.Report(84, index);
        bool twoDimensions = false;
        std::string secondDimension;
        const size_t third = dimension.find('[');
        if (third != std::string::npos) {
            twoDimensions = true;
            secondDimension = dimension.substr(third + 1);
            if (IsNotDecimalConstant(secondDimension)) t.Report(84, index);
            secondDimension = TextBefore(secondDimension, "]");
            dimension.resize(third);
        }
        if (!Contains(dimension, "]")) RaiseCompileError(13);
        dimension = TextBefore(dimension, "]");
        base = TrimLeadingBlanks(" " + base);
        number = TrimLeadingBlanks(" " + number);
        dimension = TrimLeadingBlanks(" " + dimension);
        const std::string key = base + "[" + number + "]";
        if (!g_GlobalAddressMap_tiger.count("@JGD@2@" + base)) RaiseCompileError(8);
        auto startsWithDigit = [](const std::string& s) {
            return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0]));
        };
        if (!startsWithDigit(number) || !startsWithDigit(dimension)) RaiseCompileError(8);
        const int n = port::Atoi32(number);
        // The image's DATA records hold numbers 1..32767.
        if (n < 1 || n > 32767) RaiseCompileError(8);
        int64_t count = int64_t{port::Atoi32(dimension)} + 1;
        if (twoDimensions) {
            secondDimension = TrimLeadingBlanks(" " + secondDimension);
            if (secondDimension.find_first_of("0123456789") == std::string::npos) RaiseCompileError(8);
            count = (count - 1) * port::Atoi32(secondDimension) + 1;
            if (fifo) RaiseCompileError(8);
        }
        // Room for a string's two words and a FIFO's rounding.
        if (count < 1 || count > INT32_MAX - 8) RaiseCompileError(8);
        int size = static_cast<int>(count);
        std::string prefix;
        int recordType = 0;
        if (type == "INTEGER")
            prefix = "@IG", recordType = 3;
        else if (type == "LONG")
            prefix = "@IG", recordType = 4;
        else if (type == "SHORT")
            RaiseCompileError(54);
        else if (type == "FLOAT")
            prefix = "@FG", recordType = 5;
        else if (type == "STRING") {
            if (fifo) RaiseCompileError(54);
            prefix = "@SG", recordType = 3, size += 2;
        } else if (type == "INT64")
            prefix = "@HG", recordType = 7;
        else
            RaiseCompileError(9);
        std::string symbol;
        if (fifo) {
            symbol = prefix + "B" + mark + key;
        } else if (twoDimensions) {
            symbol = prefix + "T" + mark + key;
            g_DataTableDimensions_tiger[key] = secondDimension;
        } else {
            symbol = prefix + "D" + mark + key;
        }
        g_VariableMap_tiger[key] = symbol;
        if (!IsDataStructNumberFree_tiger(n)) RaiseCompileError(112);
        if (g_DataStructCount_tiger >= kMaxDataStructs_tiger) RaiseCompileError(31);
        ++g_DataStructCount_tiger;
        if (fifo) size = (size + 3) / 4 * 4;
        g_DataStructTable_tiger[g_DataStructCount_tiger] = {n, static_cast<int16_t>(recordType), size,
                                                            static_cast<int16_t>(memoryCode), fifo ? 1 : 0};
    }
}

} // namespace

void DeclareVariable_tiger(std::vector<std::string>& lines, std::vector<int32_t>& lineNumbers,
                           std::vector<int32_t>& fileIndexes, std::vector<std::string>& output, size_t index,
                           size_t dimPosition, int libraryMode) {
    const Tables t{lines, lineNumbers, fileIndexes};
    try {
        DeclareLine(t, output, index, dimPosition, libraryMode);
    } catch (CCompilerexception& e) {
        t.Complete(e, index);
        t.Empty();
        throw;
    }
}

void CompileDeclarations_tiger(std::vector<std::string>& lines, std::vector<int32_t>& lineNumbers,
                               std::vector<int32_t>& fileIndexes, std::vector<std::string>& output,
                               int /*processNumber*/, int /*processorCode*/, int libraryMode) {
    const Tables t{lines, lineNumbers, fileIndexes};
    for (size_t i = 0; i < lines.size(); ++i) {
        g_CurrentLineText = lines[i];
        g_CurrentLineNumber = i < lineNumbers.size() ? lineNumbers[i] : 0;
        g_CurrentFileName = SourceFileName(i < fileIndexes.size() ? fileIndexes[i] : 0);
        ++g_AllocationStamp_tiger;
        if (StartsWith(lines[i], "@DIM")) lines[i].erase(0, 1);
        if (StartsWith(lines[i], "DIM")) {
            try {
                DeclareVariable_tiger(lines, lineNumbers, fileIndexes, output, i, 0, libraryMode);
            } catch (CCompilerexception& e) {
                // The tables are empty now: the pass ends after the report.
                if (BuildDiagnostics_tiger().ReportCompileError(e.GetMessageText(BuildInEnglish_tiger()),
                                                                e.m_LineText, e.m_FileName, e.m_LineNumber,
                                                                e.m_ErrorNumber))
                    throw;
            }
            continue;
        }
        try {
            if (!StartsWith(lines[i], "GLOBAL")) RaiseCompileError(8);
            DeclareGlobalLine(t, i);
        } catch (CCompilerexception& e) {
            t.Complete(e, i);
            t.Empty();
            throw;
        }
    }
}
