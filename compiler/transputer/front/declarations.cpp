/*
 * Turns GLOBAL and DIM lines into entries of the global symbol tables and into storage and
 * start-up code in `output`. CompileDeclarations sends a DIM line to CompileLocalDeclarations and
 * a GLOBAL line through CompileGlobalLine to DeclareDataStructure, which also takes a row of
 * g_DataTable. Both paths enter the encoded name in g_VariableMap, so this pass has to run before
 * code that looks names up there. g_DebugChecks must be set beforehand, because it decides whether
 * further lengths and dimensions are recorded.
 */
#include "transputer/front/declarations.h"

#include "transputer/asm/operand_text.h"
#include "transputer/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "preprocessor.h"
#include "text_utils.h"

#include <algorithm>
#include <cstdint>

namespace transputer {

namespace {

constexpr size_t kMaxNamesPerLine = 19;

std::string CutAtBlank(const std::string& text) {
    return text.substr(0, text.find(' '));
}

std::string StripLeading(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Completes an error with the position of line `index`, then empties the input.
void CompletePosition(CCompilerexception& e, DeclarationInput& input, size_t index) {
    // An error from a DIM line passes through two handlers. The first call has emptied the arrays,
    // so the second finds no entry and the position set first stays.
    if (index < input.lines.size()) e.m_LineText = input.lines[index];
    if (index < input.lineNumbers.size()) e.m_LineNumber = input.lineNumbers[index];
    if (index < input.fileIndexes.size()) {
        e.m_FileIndex = input.fileIndexes[index];
        if (e.m_FileIndex >= 0 && size_t(e.m_FileIndex) < g_SourceFileNames.size())
            e.m_FileName = g_SourceFileNames[size_t(e.m_FileIndex)];
    }
    input.lines.clear();
    input.lineNumbers.clear();
    input.fileIndexes.clear();
}

// A DATA number or length: a decimal number, or PAR_n as -n.
int32_t NumberOrParameter(const std::string& text) {
    // PAR_7 has its digits behind the underscore and returns -7, so the sign tells a caller
    // whether it holds a literal or a parameter.
    if (text.empty() || !(IsDecimalDigit(text[0]) || text[0] == 'P')) RaiseCompileError(15);
    const size_t underscore = text.find('_');
    const std::string digits =
        IsDecimalDigit(text[0]) || underscore == std::string::npos ? text : text.substr(underscore + 1);
    // More digits than a 32-bit count holds would wrap into another number.
    const size_t end = std::min(digits.find_first_not_of("0123456789"), digits.size());
    // 2147483647 passes, 2147483648 does not: with exactly ten digits a text comparison orders the
    // numbers correctly. Eleven digits are refused even when the leading ones are zeros.
    if (end > 10 || (end == 10 && digits.compare(0, 10, "2147483647") > 0)) RaiseCompileError(8);
    const int32_t value = ReadDecimalPrefix(digits);
    return IsDecimalDigit(text[0]) ? value : -value;
}

DataTableRow& NewDataRow(int processorCode) {
    // The counter goes up first, so from a count of 0 the first row used is 1. A later resize can
    // move the rows: fill the returned row before asking for another.
    ++g_DataStructCount;
    if (processorCode == 200 && g_DataStructCount > 19) RaiseCompileError(32);
    if (g_DataStructCount > 254) RaiseCompileError(31);
    if (g_DataTable.size() <= size_t(g_DataStructCount)) g_DataTable.resize(size_t(g_DataStructCount) + 1);
    return g_DataTable[size_t(g_DataStructCount)];
}

// Cuts the name at its brackets, checks the parts, then enters the structure. DATA_[5][100] yields
// base DATA_, number 5, length 100, hence 101 elements and the key DATA_[5]; DATA_[5][10][20]
// yields 10 * 20 + 1 = 201 elements. The row is taken last, so a declaration refused by the checks
// before it uses none up.
void DeclareDataStructure(const std::string& name, const std::string& typeWord, bool fifo,
                          StringArray& output, int processorCode) {
    const size_t p = name.find('[');
    if (p == std::string::npos) RaiseCompileError(8);
    std::string base = name.substr(0, p);
    const size_t close = name.find(']', p + 1);
    if (close == std::string::npos) RaiseCompileError(13);
    std::string numberText = name.substr(p + 1, close - p - 1);
    const size_t second = name.find('[', p + 1);
    if (second == std::string::npos) RaiseCompileError(12);
    std::string lengthText = name.substr(second + 1);
    std::string secondDimension;
    const size_t third = lengthText.find('[');
    const bool twoDimensional = third != std::string::npos;
    if (twoDimensional) {
        // The T2 has no tables: refused before anything is entered.
        if (processorCode == 200) RaiseCompileError(33);
        // lengthText still holds everything behind the second bracket, such as "10][20]". The
        // second dimension must be copied out before the text is cut to "10]".
        const size_t end = lengthText.find(']', third + 1);
        secondDimension =
            lengthText.substr(third + 1, end == std::string::npos ? std::string::npos : end - third - 1);
        lengthText.resize(third);
    }
    const size_t lengthEnd = lengthText.find(']');
    if (lengthEnd == std::string::npos) RaiseCompileError(13);
    lengthText.resize(lengthEnd);
    base = StripLeading(base);
    numberText = StripLeading(numberText);
    lengthText = StripLeading(lengthText);
    secondDimension = StripLeading(secondDimension);
    const std::string key = base + "[" + numberText + "]";
    if (!g_GlobalAddressMap.count("JGD" + base)) RaiseCompileError(8);
    const int32_t number = NumberOrParameter(numberText);
    // The numbers a process file's DATA rows hold; PAR_1..PAR_100 stand for a parameter.
    if (number == 0 || number < -100 || number > 65535) RaiseCompileError(8);
    const int32_t length = NumberOrParameter(lengthText);
    // A length PAR_3 keeps its marker: elements becomes -3, without the extra element. A literal
    // length 0 gives 1. The 64-bit type lets the range check see values beyond 32 bits before the
    // narrowing cast.
    int64_t elements = 0;
    if (twoDimensional) {
        if (length < 0 || secondDimension.find_first_of("0123456789") == std::string::npos)
            RaiseCompileError(8);
        elements = int64_t{length} * ReadDecimalPrefix(secondDimension) + 1;
        if (elements < 1) RaiseCompileError(8);
    } else {
        elements = length < 0 ? length : int64_t{length} + 1;
    }
    if (elements == 0 || elements < -100 || elements > INT32_MAX) RaiseCompileError(8);
    const int32_t count = static_cast<int32_t>(elements);
    const std::string n = std::to_string(number);
    // A FIFO, or any structure in a debug build, gets a local for its length: the emitted code
    // reads IGADATALAENGE[n] through ILNGLOBALHEAP and stores it, for number 5 in ILNBUFFLAENGE_5.
    if (fifo || g_DebugChecks) {
        const std::string lengthName = "BUFFLAENGE_" + n;
        g_VariableMap[lengthName] = "ILN" + lengthName;
        output.push_back("ILN" + lengthName + "\n");
        output.push_back("\nldl ILNGLOBALHEAP\nldnl IGADATALAENGE[" + n + "]\n");
        output.push_back("\nstl ILN" + lengthName + "\n");
        if (fifo) {
            const std::string pointerName = "BUFFPOINTER_" + n;
            g_VariableMap[pointerName] = "ILN" + pointerName;
            output.push_back("ILN" + pointerName + "\n");
        }
    }
    char letter = 0;
    int16_t type = 0;
    if (Contains(typeWord, "SHORT")) {
        letter = 'J', type = 2;
    } else if (Contains(typeWord, "INTEGER")) {
        if (processorCode == 200) RaiseCompileError(19);
        letter = 'I', type = 3;
    } else if (Contains(typeWord, "FLOAT")) {
        letter = 'K', type = 5;
    } else if (Contains(typeWord, "LONG")) {
        letter = processorCode == 200 ? 'L' : 'I', type = 4;
    } else {
        RaiseCompileError(9);
    }
    // FIFO wins over the table kind. DATA_[5] as LONG becomes IGDDATA_[5] when the processor code
    // is not 200, and IGTDATA_[5] with two dimensions.
    const char kind = fifo ? 'B' : twoDimensional ? 'T' : 'D';
    const std::string encoded = std::string{letter, 'G', kind} + key;
    g_VariableMap[key] = encoded;
    if (twoDimensional && !fifo) g_DataTableDimensions[encoded] = secondDimension;
    DataTableRow& row = NewDataRow(processorCode);
    row.number = number;
    row.type = type;
    row.elementCount = count;
}

void CompileGlobalLine(const std::string& line, StringArray& output, int processorCode) {
    std::string s = line.substr(6);
    const size_t fifoAt = s.find("AS FIFO");
    const bool fifo = fifoAt != std::string::npos;
    // Cut off before the search for the type's AS, so a line with AS FIFO but no type ends in
    // error 8 instead of taking FIFO as the type.
    if (fifo) s.resize(fifoAt);
    const size_t as = s.find("AS");
    if (as == std::string::npos) RaiseCompileError(8);
    const std::string typeWord = CutAtBlank(StripLeading(s.substr(as + 2)));
    for (const std::string& name : SplitDeclarationNames(StripLeading(s.substr(0, as))))
        DeclareDataStructure(name, typeWord, fifo, output, processorCode);
}

// Names whose DIM emits no zero store when they are INTEGER or LONG. ALTERHEAP counts only as
// INTEGER.
bool IsSelfSetLocal(const std::string& name, bool integer) {
    return name == "NWTIME" || name == "GLOBALHEAP" || name == "LOCALHEAP" || name == "ANZAHLSCHLEIFE" ||
           (integer && name == "ALTERHEAP");
}

} // namespace

// Expects text without leading blanks, which both callers strip. "A, B ,C" gives A, B and C.
StringArray SplitDeclarationNames(std::string text) {
    StringArray names;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',')) {
        names.push_back(CutAtBlank(text.substr(0, comma)));
        text = StripLeading(text.substr(comma + 1));
    }
    names.push_back(CutAtBlank(text));
    if (names.size() > kMaxNamesPerLine) RaiseCompileError(8);
    return names;
}

void CompileDeclarations(DeclarationInput& input, StringArray& output, int processorCode) {
    for (size_t i = 0; i < input.lines.size(); ++i) {
        try {
            const std::string& line = input.lines[i];
            if (line.find("DIM") == 0) {
                CompileLocalDeclarations(input, output, processorCode, i, 0);
            } else {
                if (line.find("GLOBAL") != 0) RaiseCompileError(8);
                CompileGlobalLine(line, output, processorCode);
            }
        } catch (CCompilerexception& e) {
            CompletePosition(e, input, i);
            throw;
        }
    }
}

// dimPosition is where the word DIM begins in the line. The function has its own handler, so an
// error gets its position without help from the caller.
void CompileLocalDeclarations(DeclarationInput& input, StringArray& output, int processorCode,
                              size_t lineIndex, size_t dimPosition) {
    try {
        const std::string s = input.lines.at(lineIndex).substr(dimPosition + 3);
        const size_t as = s.find(" AS ");
        if (as == std::string::npos) RaiseCompileError(8);
        const std::string typeWord = CutAtBlank(StripLeading(s.substr(as + 4)));
        const bool isInteger = Contains(typeWord, "INTEGER");
        const bool isShort = !isInteger && Contains(typeWord, "SHORT");
        const bool isFloat = !isInteger && !isShort && Contains(typeWord, "FLOAT");
        const bool isLong = !isInteger && !isShort && !isFloat && Contains(typeWord, "LONG");
        if (!isInteger && !isShort && !isFloat && !isLong) RaiseCompileError(9);
        if (isFloat && processorCode != 800 && processorCode != 450) RaiseCompileError(17);
        // INTEGER and LONG share the letter I, except for a LONG with code 200, which takes two
        // words and gets the letter L.
        const bool t2Long = isLong && processorCode == 200;
        const char letter = isShort ? 'J' : isFloat ? 'K' : t2Long ? 'L' : 'I';
        for (const std::string& name : SplitDeclarationNames(StripLeading(s.substr(0, as)))) {
            const size_t open = name.find('[');
            if (open == std::string::npos) {
                const std::string encoded = std::string{letter, 'L', 'N'} + name;
                g_VariableMap[name] = encoded;
                const bool zero = isShort || isFloat || !IsSelfSetLocal(name, isInteger);
                // A T2 LONG is two words, low half first.
                const StringArray halves = t2Long ? StringArray{"U", "O"} : StringArray{""};
                // With code 200, X as LONG emits LLNXU and LLNXO, each with its own zero store,
                // while g_VariableMap keeps the plain LLNX for both.
                for (const std::string& half : halves) {
                    output.push_back(encoded + half);
                    if (zero) output.push_back("\nldc 0\nstl " + encoded + half);
                }
                continue;
            }
            const std::string base = name.substr(0, open);
            const bool twoDimensional = name.find('[', open + 1) != std::string::npos;
            if (twoDimensional && t2Long) RaiseCompileError(33);
            const std::string encoded = std::string{letter, 'L', twoDimensional ? 'D' : 'A'} + base;
            g_VariableMap[base] = encoded;
            // The output entry carries the sizes, the mapped name does not: M[3][4] as INTEGER is
            // mapped as ILDM and put out as ILDM[3][4]. No code is emitted to clear an array.
            output.push_back(std::string{letter, 'L', twoDimensional ? 'D' : 'A'} + name);
            const size_t close = name.find(']', open + 1);
            if (!twoDimensional) {
                if (g_DebugChecks) {
                    if (close == std::string::npos || close == open + 1) RaiseCompileError(13);
                    g_ArrayDimensions[encoded] = name.substr(open + 1, close - open - 1);
                }
                continue;
            }
            const size_t second = name.find('[', open + 1);
            const size_t secondClose = name.find(']', second + 1);
            if (g_DebugChecks) {
                if (close == std::string::npos || secondClose == std::string::npos) RaiseCompileError(13);
                const int64_t d1 = ReadDecimalPrefix(name.substr(open + 1, close - open - 1));
                const int64_t d2 = ReadDecimalPrefix(name.substr(second + 1, secondClose - second - 1));
                // For M[3][4] this records (3 - 1) * 4 = 8, not the full 12.
                g_ArrayDimensions[encoded] = std::to_string((d1 - 1) * d2);
            }
            // Filled with or without debug checks, and under the source name: M[3][4] stores "4"
            // under M, while g_ArrayDimensions goes by the encoded name.
            const size_t joint = name.find("][");
            if (joint != std::string::npos) {
                const size_t end = name.find(']', joint + 2);
                g_ArraySizes[base] =
                    name.substr(joint + 2, end == std::string::npos ? std::string::npos : end - joint - 2);
            }
        }
    } catch (CCompilerexception& e) {
        CompletePosition(e, input, lineIndex);
        throw;
    }
}

} // namespace transputer
