/*
 * Moves quoted strings out of program lines into g_StringLiteralTable and resolves the tokens left
 * in their place. ExtractStringLiterals decodes each string through WarnLocaleDependentCharacters
 * and writes a token with its table index; StringLiteralToken later turns that index back into
 * text or a character code. Tokens therefore hold only while the table is neither cleared nor
 * reordered. Warnings take their place in the source from g_CurrentLineText, g_CurrentFileName and
 * g_CurrentLineNumber, so these must describe the current line before a call. The functions at the
 * end are separate checks on operands, DATA numbers and string lengths.
 */
#include "string_literals.h"

#include "asm_text.h"
#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "port.h"
#include "preprocessor.h"
#include "text_utils.h"

std::string StringLiteralToken(const BuildContext& context, const std::string& name, bool wantText,
                               bool warn) {
    if (name.find("@TEXT@") != 0) RaiseCompileError(8);
    const std::string digits = name.substr(6);
    // Nine digits at most keep std::stoul in range: 999999999 fits in 32 bits, so a long number
    // ends in error 8 and not in a std::out_of_range.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
        RaiseCompileError(8);
    const size_t number = std::stoul(digits);
    if (number >= g_StringLiteralTable.size()) RaiseCompileError(8);
    const std::string& value = g_StringLiteralTable[number];
    if (wantText) return value;
    // An empty literal stops here as well, because value[0] below needs a character to read.
    if (value.size() != 1) RaiseCompileError(8);
    if (warn)
        DiagnosticsOf(context).ReportCompileWarning(
            context.languageEnglish ? "Your are using a String as a value! Please use function ASC"
                                    : "Es wird ein String als Zahlenwert benutzt! Benutzten Sie die "
                                      "Funktion ASC",
            g_CurrentLineText, g_CurrentFileName, g_CurrentLineNumber);
    // The cast keeps a character above 127 positive: E9 stays e9 and is not sign-extended to
    // ffffffe9.
    return port::HexZero(static_cast<unsigned char>(value[0]));
}

std::string ExtractStringLiterals(const BuildContext& context, const std::string& line) {
    if (line.find('"') == std::string::npos) return line;

    // Directives keep their strings (#INCLUDE names, #IF texts); only
    // #DEFINE values are taken out like program text.
    std::string compact = TrimLeadingBlanks(RemoveBlanks(line));
    // Only the copy is compacted and upper-cased for this test. What is returned is built from
    // `line`, so the text around the strings keeps its blanks and case.
    if (!compact.empty() && compact[0] == '#') {
        compact = port::ToUpperAscii(compact);
        if (compact.compare(0, 7, "#DEFINE") != 0) return line;
    }

    std::string out;
    out.reserve(line.size());
    size_t pos = 0;
    while (true) {
        size_t open = line.find('"', pos);
        if (open == std::string::npos) break;
        size_t close = line.find('"', open + 1);
        out.append(line, pos, open - pos);
        if (close == std::string::npos) {
            // Unterminated: the rest stays, without its opening quote.
            pos = open + 1;
            break;
        }
        // Decoding comes before the table is touched, so a bad escape adds no entry.
        std::string text = WarnLocaleDependentCharacters(context, line.substr(open + 1, close - open - 1));
        out += "@TEXT@";
        // The size before push_back is the index the new entry gets. With an empty table, PRINT
        // "A";"B" becomes PRINT @TEXT@0;@TEXT@1. Equal strings are not merged; each gets its own
        // entry.
        out += std::to_string(g_StringLiteralTable.size());
        g_StringLiteralTable.push_back(std::move(text));
        pos = close + 1;
    }
    out.append(line, pos, std::string::npos);
    return out;
}

static int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string WarnLocaleDependentCharacters(const BuildContext& context, const std::string& text) {
    // With a signed plain char the test for more than 127 could never be true, hence unsigned
    // char.
    for (unsigned char c : text) {
        if (c > 127) {
            std::string message =
                context.languageEnglish
                    ? "In this string a letter is use, which depends on your systemsettings!"
                    : port::Utf8ToCp1252("In diesem String wird ein Zeichen benutzt, das von "
                                         "den Ländereinstellungen abhängt!");
            DiagnosticsOf(context).ReportCompileWarning(message, g_CurrentLineText, g_CurrentFileName,
                                                        g_CurrentLineNumber);
        }
    }
    if (text.find('\\') == std::string::npos) return text;

    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= text.size()) RaiseCompileError(8);
        char e = text[++i];
        switch (e) {
        case 'N':
        case 'n':
            out += '\n';
            break;
        case 'R':
        case 'r':
            out += '\r';
            break;
        case 'T':
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case 'X':
        case 'x': {
            int value = 0;
            int digits = 0;
            // Takes two hex digits, or one when the text ends there: \x41 gives A, \x412 gives A
            // followed by 2, and \x4 at the end gives code 4. \x4G is error 8, since a second
            // character that is present must be a hex digit too.
            while (digits < 2 && i + 1 < text.size()) {
                int d = HexDigitValue(text[i + 1]);
                if (d < 0) RaiseCompileError(8);
                value = value * 16 + d;
                ++i;
                ++digits;
            }
            if (digits == 0) RaiseCompileError(8);
            out += static_cast<char>(value);
            break;
        }
        default:
            RaiseCompileError(8);
        }
    }
    return out;
}

// Judges the first DM( operand only, up to the first closing parenthesis. A form that is not
// recognised as internal answers 1, as does an operand without its closing parenthesis.
int DmOperandMayBeExternal(const std::string& line) {
    if (line.find("DM(") == std::string::npos) return 0;
    std::string text = port::ToUpperAscii(RemoveBlanks(line));
    size_t start = text.find("DM(");
    if (start == std::string::npos) return 1;
    text.erase(0, start + 3);
    size_t close = text.find(')');
    if (close == std::string::npos) return 1;
    std::string operand = text.substr(0, close);
    // The search starts at position 1, so a leading comma does not make a pair. A pair is internal
    // when I0 occurs anywhere in it: DM(I0,M5) gives 0, DM(I4,M5) gives 1.
    if (operand.find(',', 1) != std::string::npos) return operand.find("I0") != std::string::npos ? 0 : 1;
    // A number is read as hex: 3FFFF gives 0, 40000 gives 1.
    if (!operand.empty() && operand[0] >= '0' && operand[0] <= '9')
        return ParseHexUnsigned(operand) < 0x40000 ? 0 : 1;
    // For a name the sixth character decides; the size test must come first to keep index 5 in
    // range.
    return operand.size() >= 6 && operand[5] == 'L' ? 0 : 1;
}

int IsDataNumberFree(int number, const std::vector<int>& declaredDataNumbers) {
    for (int n : declaredDataNumbers)
        if (n == number) return 0;
    return 1;
}

size_t CutStringConstantLength(const BuildContext& context, size_t length, int capacity, bool warn) {
    // A constant that exactly fills the variable passes without a report; length 10 with capacity
    // 3 goes on to the warning and returns 3.
    if (capacity < 0 || length <= static_cast<size_t>(capacity)) return length;
    if (warn)
        DiagnosticsOf(context).ReportCompileWarning(
            context.languageEnglish
                ? "String constant longer than the string variable: only its first " +
                      std::to_string(capacity) + " characters are assigned."
                : "String-Konstante ist l\xE4nger als die String-Variable: nur die ersten " +
                      std::to_string(capacity) + " Zeichen werden zugewiesen.",
            g_CurrentLineText, g_CurrentFileName, g_CurrentLineNumber);
    return static_cast<size_t>(capacity);
}
