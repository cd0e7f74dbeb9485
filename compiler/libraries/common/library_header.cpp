/*
 * Takes a library routine's header apart from left to right. The start reader yields the name and
 * the text behind the parenthesis; the parameter readers then work on one text held by the caller,
 * and the head and type steps shorten it in place as they consume it. Malformed input leaves
 * through RaiseCompileError, while a name that matches a keyword only warns.
 */
#include "common/library_header.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "file/lib_stream.h"
#include "preprocessor.h"
#include "text_utils.h"

// "LIB_FUNCTION _INLINE Foo(BYREF a AS LONG) AS LONG" gives function true, inlineFlag 1, name
// "Foo" and rest "BYREF a AS LONG) AS LONG".
LibraryHeaderStart ReadLibraryHeaderStart(const std::string& line) {
    LibraryHeaderStart h;
    std::string text;
    if (StartsWith(line, "LIB_SUB ")) {
        text = line.substr(8);
    } else if (StartsWith(line, "LIB_FUNCTION ")) {
        text = line.substr(13);
        h.function = true;
    } else {
        RaiseCompileError(1);
    }
    text = TrimLeadingBlanks(text);
    if (StartsWith(text, "_INLINE ")) {
        h.inlineFlag = 1;
        text = TrimLeadingBlanks(text.substr(8));
    }
    const size_t open = text.find('(');
    // A header without "(" names no routine.
    if (open == std::string::npos) RaiseCompileError(8);
    h.name = RemoveBlanks(text.substr(0, open));
    // Only a name that a library file can hold back: the import refuses any other.
    if (!IsLibraryName(h.name)) RaiseCompileError(97);
    h.rest = TrimLeadingBlanks(text.substr(open + 1));
    return h;
}

// The search needs the ")" in front of " AS ", because parameters carry an " AS " of their own:
// "BYREF a AS LONG) AS FLOAT" returns "FLOAT" and leaves "BYREF a AS LONG)".
std::string CutLibraryResultType(std::string& rest) {
    std::string word;
    const size_t as = rest.find(") AS ");
    if (as != std::string::npos) {
        word = rest.substr(as + 5);
        rest.resize(as + 1);
    } else {
        // Reached when more than one blank separates ")" from "AS"; the search then starts behind
        // the ")" and skips the extra blanks.
        const size_t close = rest.find(") ");
        if (close == std::string::npos) RaiseCompileError(75);
        const std::string after = rest.substr(close + 1);
        const size_t w = after.find(" AS ");
        if (w == std::string::npos) RaiseCompileError(75);
        word = after.substr(w + 4);
        rest.resize(close + 1);
    }
    return RemoveBlanks(word);
}

std::string ReadLibraryParameterHead(std::string& text, int& byValue) {
    if (StartsWith(text, "BYREF "))
        byValue = 0;
    else if (StartsWith(text, "BYVAL "))
        byValue = 1;
    else
        RaiseCompileError(74);
    // Both keywords take six characters with their blank, so one cut serves either.
    text = TrimLeadingBlanks(text.substr(6));
    const size_t as = text.find(" AS ");
    if (as == std::string::npos) RaiseCompileError(83);
    std::string name = text.substr(0, as);
    text = TrimLeadingBlanks(text.substr(as + 4));
    return name;
}

std::string ReadLibraryParameterName(const std::string& written, int byValue, int& isArray) {
    if (TrimTrailingBlanks(TrimLeadingBlanks(written)).find(' ') != std::string::npos) RaiseCompileError(8);
    std::string name = RemoveBlanks(written);
    isArray = 0;
    const size_t bracket = name.find('[');
    if (bracket != std::string::npos) {
        // Checked before the BYVAL rule, so "a[5]" is error 8 however it is passed; "a[]" goes on
        // and becomes "a".
        if (bracket + 1 >= name.size() || name[bracket + 1] != ']') RaiseCompileError(8);
        if (byValue) RaiseCompileError(78);
        isArray = 1;
        name.resize(bracket);
    }
    return name;
}

// The result refers to the static table, so a pointer to it stays valid after the call. What
// follows the type word, such as a comma or an " AT " clause, remains in the text.
const LibraryTypeWord& ReadLibraryParameterType(std::string& text, int byValue) {
    static constexpr LibraryTypeWord kWords[] = {{"SHORT", 3, 'J'}, {"INTEGER", 3, 'I'}, {"LONG", 3, 'I'},
                                                 {"FLOAT", 7, 'F'}, {"INT64", 8, 'H'},   {"STRING", 10, 'S'},
                                                 {"DOUBLE", 6, 'D'}};
    for (const LibraryTypeWord& w : kWords)
        if (StartsWith(text, w.word)) {
            text = text.substr(std::string_view(w.word).size());
            // DOUBLE is in the table only to be refused here with its own error; without the entry
            // it would end as error 9.
            if (w.code == 6) RaiseCompileError(1);
            if (byValue && w.code == 10) RaiseCompileError(60);
            return w;
        }
    RaiseCompileError(9);
}

int ReadLibraryParameterMemoryClass(const std::string& text, int isArray, int& classGiven) {
    classGiven = 0;
    const size_t at = text.find(" AT ");
    const size_t comma = text.find(',');
    // An " AT " behind the comma belongs to a later parameter: in "LONG, BYREF b[] AS LONG AT
    // DM_LOCAL" the comma at 4 comes first, so this parameter gets 0.
    if (at == std::string::npos || (comma != std::string::npos && comma != 0 && comma < at)) return 0;
    if (!isArray) RaiseCompileError(8);
    const std::string cls = TrimLeadingBlanks(text.substr(at + 4));
    struct Class {
        const char* word;
        int code;
    };
    static const Class classes[] = {
        {"DM_LOCAL", 3}, {"PM_LOCAL", 1}, {"DRAM_EXTERN", 10}, {"SRAM_EXTERN", 20}};
    for (const Class& c : classes)
        if (StartsWith(cls, c.word)) {
            classGiven = 1;
            return c.code;
        }
    RaiseCompileError(8);
}

void WarnReservedLibraryParameter(const BuildContext& context, const std::string& name,
                                  const LineSet& block) {
    if (!g_ReservedWords.count(name)) return;
    DiagnosticsOf(context).ReportCompileWarning(
        context.languageEnglish ? "Variable has same name as Orvel keyword. Syntax color may not be correct."
                                : "Variable hat gleichen Namen wie Orvel keyword. Syntax color wird nicht "
                                  "korrekt sein.",
        block.texts.empty() ? std::string() : block.texts[0],
        SourceFileName(block.files.empty() ? 0 : block.files[0]),
        block.numbers.empty() ? 0 : block.numbers[0]);
}

// The text must start at BYREF or BYVAL. Afterwards it begins right behind the type word, so the
// caller has to step over any " AT " clause and the comma before reading the next parameter.
LibraryParameter ReadLibraryParameter(const BuildContext& context, std::string& text, const LineSet& block) {
    LibraryParameter p;
    const std::string written = ReadLibraryParameterHead(text, p.byValue);
    p.name = ReadLibraryParameterName(written, p.byValue, p.isArray);
    WarnReservedLibraryParameter(context, p.name, block);
    // Must come before the type word is cut off: with "LONG" gone the comma would stand at
    // position 0, which the comma test disregards, and a later parameter's " AT " would be taken
    // for this one.
    p.memoryClass = ReadLibraryParameterMemoryClass(text, p.isArray, p.classGiven);
    p.type = &ReadLibraryParameterType(text, p.byValue);
    return p;
}

// Lines are split in one pass and keep their order in both sets. The first and last lines stay
// whatever they hold, so a block of two lines or fewer gives no declarations.
LineSet TakeLibraryDeclarationLines(LineSet& block) {
    LineSet declarations;
    LineSet kept;
    const size_t n = block.texts.size();
    for (size_t i = 0; i < n; ++i) {
        const bool declaration =
            i > 0 && i + 1 < n && (StartsWith(block.texts[i], "DIM ") || StartsWith(block.texts[i], "@DIM "));
        (declaration ? declarations : kept)
            .Append(std::move(block.texts[i]), block.numbers[i], block.files[i]);
    }
    // The loop has moved the texts out of the block, so it must be replaced by the kept lines
    // before anyone reads it again.
    block = std::move(kept);
    return declarations;
}
