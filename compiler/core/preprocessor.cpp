/*
 * Reads source files into three parallel global tables (text, line number, file index) and
 * rewrites these tables step by step: includes, definitions, conditionals, trace points and the
 * #ERROR and #WARNING lines. Entries at the same position describe one line, so a step has to add
 * to or drop from the three together. Steps that change the number of lines mostly take the tables
 * into a GlobalLinesScope, fill a new set and commit it. Errors travel as CCompilerexception and
 * get their position from FillPosition on the way up. #C_DEFINE has to be applied before the
 * conditionals are evaluated, since a condition may compare its values.
 */
#include "preprocessor.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "listing_file.h"
#include "port.h"
#include "reserved_words.h"
#include "string_literals.h"
#include "target.h"
#include "text_utils.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace {

std::string TrimBoth(std::string text) {
    // Looks for blanks alone; the reader has already turned the tabs of a line into blanks outside
    // assembler and program lines alike.
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

// Three parallel arrays of one line set, owned here while a step rebuilds them.
struct Lines {
    StringArray texts;
    IntArray numbers;
    IntArray files;

    size_t size() const { return texts.size(); }
    void push(std::string&& text, int number, int file) {
        texts.push_back(std::move(text));
        numbers.push_back(number);
        files.push_back(file);
    }
    void reserve(size_t n) {
        texts.reserve(n);
        numbers.reserve(n);
        files.reserve(n);
    }
};

// Swaps instead of copying, so the global tables are empty from here until PutGlobalLines. Code
// running in between must not expect to find the lines there.
Lines TakeGlobalLines() {
    Lines l;
    l.texts.swap(g_SourceLines);
    l.numbers.swap(g_LineNumbers);
    l.files.swap(g_LineFileIndex);
    return l;
}

void PutGlobalLines(Lines& l) {
    g_SourceLines.swap(l.texts);
    g_LineNumbers.swap(l.numbers);
    g_LineFileIndex.swap(l.files);
}

// Puts the lines back into the global tables however the step ends, so an
// error leaves the tables as far as the step got.
struct GlobalLinesScope {
    Lines in = TakeGlobalLines();
    Lines out;
    bool done = false;
    ~GlobalLinesScope() {
        // Without Commit the input set goes back. A step moves texts out of `in` as it proceeds,
        // so after an error the numbers and files are complete, but the texts of lines already
        // handled must not be relied on.
        if (!done) PutGlobalLines(in);
    }
    void Commit() {
        PutGlobalLines(out);
        done = true;
    }
};

void FillPosition(CCompilerexception& e, const std::string& text, int number, int fileIndex) {
    // The first position filled in wins. An exception that climbs through several include levels
    // passes a catch block at each, and this test keeps the innermost line from being replaced by
    // the #INCLUDE lines around it.
    if (e.m_LineNumber != -1 || !e.m_LineText.empty()) return; // the raiser knew better
    e.m_LineText = text;
    e.m_LineNumber = number;
    e.m_FileIndex = fileIndex;
    e.m_FileName = SourceFileName(fileIndex);
}

// Whether some line starts with "#": the directive passes leave a program
// without one as it is, and need not rebuild its tables.
bool AnyDirectiveLine(const StringArray& texts) {
    for (const std::string& text : texts)
        if (!text.empty() && text[0] == '#') return true;
    return false;
}

} // namespace

// An index outside the table gives an empty name rather than an error, so a message can still be
// built for a line without a file. The reference may point into g_SourceFileNames and must not be
// kept across a change of that table.
const std::string& SourceFileName(int fileIndex) {
    static const std::string kNoName;
    if (fileIndex >= 0 && static_cast<size_t>(fileIndex) < g_SourceFileNames.size())
        return g_SourceFileNames[static_cast<size_t>(fileIndex)];
    return kNoName;
}

void ClearLineTables() {
    g_SourceLines.clear();
    g_LineNumbers.clear();
    g_LineFileIndex.clear();
    g_SourceFileNames.clear();
}

void AppendSourceLine(std::string text, int lineNumber, int fileIndex) {
    g_SourceLines.push_back(std::move(text));
    g_LineNumbers.push_back(lineNumber);
    g_LineFileIndex.push_back(fileIndex);
}

// ---------------------------------------------------------------------------
// The source-line reader

namespace {

// Turns the physical lines of one file into stored statements: Line cleans and upper-cases,
// Statement splits at colons and recognises blocks, Store appends. `precalc` and `inAsm` carry
// over from line to line, and since ReadSourceFile makes a new Reader for each file, neither
// reaches into an included file or back out of it.
struct Reader {
    const BuildContext& context;
    Lines& out;
    int fileIndex;
    int traceFlag;
    const LineReaderRules& rules;
    int precalc = 0;
    bool inAsm = false;
    // The line as read, for messages: g_CurrentLineText is set from it only
    // where something may report, not for every line.
    std::string_view rawLine{};

    // Whether the text holds "#", "SUB " or "FUNCTION ": one pass per line.
    // The three characters looked for are found through a table.
    static bool AsksFullPreprocessing(std::string_view text) {
        static constexpr std::array<bool, 256> kStarts = [] {
            std::array<bool, 256> table{};
            table['#'] = table['S'] = table['F'] = true;
            return table;
        }();
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (!kStarts[static_cast<unsigned char>(c)]) continue;
            if (c == '#') return true;
            if (c == 'S' && text.substr(i, 4) == "SUB ") return true;
            if (c == 'F' && text.substr(i, 9) == "FUNCTION ") return true;
        }
        return false;
    }

    void Store(std::string&& text, int number, bool program) {
        // The flag is raised but not lowered here, so the scan stops being made once it is set.
        // Assembler lines come with `program` false: a "#" in them is no directive and must not
        // ask for the full preprocessing.
        if (program && !g_NeedsFullPreprocessing && AsksFullPreprocessing(text)) g_NeedsFullPreprocessing = 1;
        out.push(std::move(text), number, fileIndex);
    }

    static bool IsCommentStatement(const std::string& s) {
        // An empty text counts as a comment, which also makes the look at s[0] valid. A bare "REM"
        // without a blank behind it is not matched.
        return s.empty() || StartsWith(s, "REM ") || s[0] == '*' || s[0] == '\'';
    }

    // The first `c` of the line, outside quoted text when the rules protect it.
    size_t Find(const std::string& line, char c, size_t from = 0) const {
        if (!rules.quotesProtect) return line.find(c, from);
        bool quoted = false;
        // Starts at 0 rather than at `from`, since whether a place is quoted depends on the
        // quotation marks before it. After an unpaired mark the rest of the line counts as quoted.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else if (!quoted && i >= from && line[i] == c)
                return i;
        }
        return std::string::npos;
    }

    // Cuts the comment and the blanks before it, in place.
    void CutComment(std::string& line) const {
        // Under quotesProtect an apostrophe inside quoted text does not open a comment; otherwise
        // CommentStart decides.
        size_t quote = rules.quotesProtect ? Find(line, '\'') : CommentStart(line);
        if (quote == std::string::npos) return;
        line.resize(quote);
        const size_t end = line.find_last_not_of(' ');
        line.resize(end == std::string::npos ? 0 : end + 1);
    }

    bool IsPrecalc(std::string_view line) const {
        if (line == "PRECALC") return true;
        return rules.precalcWithTrailingBlanks && TrimTrailingBlanksView(line) == "PRECALC";
    }

    // UpperCaseKeepingImportName in place; an import line takes the long way.
    static void UpperCaseInPlace(std::string& text) {
        size_t start = 0;
        if (!text.empty() && text[0] == '{') start = text.find_first_not_of(' ', 1);
        // Seven is the length of "IMPORT ", so the comparison below stays inside the text. It
        // upper-cases one character at a time, which finds an import written in any case before
        // the line itself is changed.
        if (start != std::string::npos && text.size() - start >= 7) {
            static constexpr std::string_view kImport = "IMPORT ";
            size_t k = 0;
            while (k < kImport.size() && UpperAscii(text[start + k]) == kImport[k])
                ++k;
            if (k == kImport.size()) {
                text = UpperCaseKeepingImportName(text);
                return;
            }
        }
        UpperCaseAsciiInPlace(text);
    }
    static char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

    // The order of the steps matters. Quoted text is taken out before tabs are replaced and
    // letters upper-cased, so that a literal keeps its tabs and its case. The trace mark is
    // removed first because it counts in the first column alone, and leading blanks go before
    // Statement looks at how the line begins.
    void Line(std::string&& line, int number) {
        if (precalc == 2) {
            precalc = 0;
            out.push("OPT_CALC_OFF", 0, fileIndex);
        }
        if (precalc == 1) precalc = 2;

        bool tracePoint = false;
        // The mark is removed even when tracing is off, so the statement behind it is read the
        // same way in both cases. With tracing on, a TRACE_MODE_POINT follows whatever the line
        // stored, even if that was nothing.
        if (!line.empty() && line[0] == '?') {
            line.erase(0, 1);
            tracePoint = traceFlag != 0;
        }
        CutComment(line);
        // Only the literals' replacement can bring a comment mark back: the
        // statement cuts it again then.
        bool literals = false;
        if (line.find('"') != std::string::npos) {
            g_CurrentLineText.assign(rawLine); // the literals' messages quote it
            line = ExtractStringLiterals(context, line);
            literals = true;
        }
        if (line.find('\t') != std::string::npos) std::replace(line.begin(), line.end(), '\t', ' ');
        if (!line.empty() && line[0] == ' ') {
            size_t blanks = 1;
            while (blanks < line.size() && IsWhiteSpace(line[blanks]))
                ++blanks;
            line.erase(0, blanks);
        }
        // An assembler block keeps its case where the target asks for it.
        std::string upper = rules.keepAssemblerCase && inAsm ? line : std::string();
        std::string& text = upper.empty() ? line : upper;
        // An include's file name stays as written, for its messages.
        if (port::EqualsNoCaseAscii(std::string_view(text).substr(0, 9), "#INCLUDE "))
            text = "#INCLUDE " + text.substr(9);
        else
            UpperCaseInPlace(text);
        // Statement searches for "}END_ASM" in upper case. A closing line written in another case
        // is therefore replaced by its upper-cased copy, or the block would not end.
        if (!upper.empty() && Contains(upper, "}END_ASM")) line = std::move(upper);
        if (!line.empty()) Statement(std::move(line), number, literals);
        if (tracePoint) out.push("TRACE_MODE_POINT", 0, fileIndex);
    }

    void Statement(std::string&& line, int number, bool literals) {
        // Inside a block the lines skip comment tests and colon splitting, because both marks may
        // mean something else to the assembler. Empty lines do not get this far, as Line drops
        // them.
        if (inAsm) {
            if (Contains(line, "}END_ASM")) {
                inAsm = false;
                Store(std::move(line), number, false);
            } else {
                Store(TrimTrailingBlanks(std::move(line)), number, false);
            }
            return;
        }
        if (line.find('{') != std::string::npos && Contains(line, "ASM{")) {
            inAsm = true;
            Store(std::move(line), number, false);
            return;
        }
        if (literals) CutComment(line);
        if (IsCommentStatement(line)) return;

        const bool hash = line.find('#') != std::string::npos;
        // The colon of an include path or of an import line belongs to the name, so such lines
        // stay whole.
        bool split = line.find(':') != std::string::npos && !(hash && Contains(line, "#INCLUDE")) &&
                     !StartsWith(TrimLeadingBlanksView(line), "IMPORT ");
        // The same holds for an import with a braced part, where IMPORT does not open the line.
        if (split && line[0] == '{' && line.find("IMPORT ", 1) != std::string::npos &&
            line.find('}', 1) != std::string::npos)
            split = false;
        if (!split) {
            if (hash && Contains(line, "#INCLUDE")) g_NeedsFullPreprocessing = 1;
            if (IsPrecalc(line)) {
                precalc = 1;
                Store("OPT_CALC_ON", number, true);
            } else {
                Store(std::move(line), number, true);
            }
            return;
        }
        std::string compact = RemoveBlanks(line);
        // In these section labels the colon is part of the label. Blanks are removed for the test,
        // so "INIT :" matches too, and the line is stored as written, including what follows the
        // colon.
        if (StartsWith(compact, "LOWINIT:") || StartsWith(compact, "INIT:") ||
            StartsWith(compact, "EVENT:") || StartsWith(compact, "FINISH:")) {
            Store(std::move(line), number, true);
            return;
        }
        size_t pos = 0;
        // Each statement is stored with the number of the physical line. "A=1::B=2" gives "A=1"
        // and "B=2", with a ":" between them when keepEmptyStatements is set. An empty part after
        // the last colon is dropped under either rule.
        while (true) {
            size_t colon = Find(line, ':', pos);
            std::string part = line.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
            part = colon == std::string::npos ? part : TrimTrailingBlanks(std::move(part));
            part = TrimLeadingBlanks(std::move(part));
            if (!IsCommentStatement(part))
                Store(std::move(part), number, true);
            else if (part.empty() && colon != std::string::npos && rules.keepEmptyStatements)
                Store(":", number, true);
            if (colon == std::string::npos) break;
            pos = colon + 1;
            while (pos < line.size() && line[pos] == ' ')
                ++pos;
        }
    }

    void Finish() {
        // A PRECALC at the end of a file still gets its closing line.
        if (precalc != 0) out.push("OPT_CALC_OFF", 0, fileIndex);
        // Cleared after the closing line has been written, so that a second call would add
        // nothing.
        precalc = 0;
    }
};

// Reads one file into `out`; the path is entered in g_SourceFileNames.
void ReadSourceFile(const BuildContext& context, const std::string& path, int traceFlag, int* systemFileFlag,
                    const LineReaderRules& rules, Lines& out) {
    if (systemFileFlag) *systemFileFlag = 0;
    // The name is entered before the file is read, so its index is the position the name has just
    // taken, and a file that cannot be read has an entry as well.
    g_SourceFileNames.push_back(path);
    const int fileIndex = static_cast<int>(g_SourceFileNames.size() - 1);

    std::string bytes;
    if (!port::ReadFileBytes(path, bytes)) RaiseFileNotFound(path);
    // A UTF-8 byte-order mark in front is no text of the line: the options
    // header behind it is the header.
    if (bytes.starts_with(port::kByteOrderMark)) bytes.erase(0, port::kByteOrderMark.size());

    Reader reader{context, out, fileIndex, traceFlag, rules};
    // One entry per line feed is an estimate that saves regrowth. Colon splitting may need more
    // entries, and comments leave some unused.
    out.reserve(out.size() + static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    size_t pos = 0;
    int number = 0;
    std::string line;
    // The next line feed is kept: a file whose lines end in a lone CR looks
    // for it once, not once per line.
    const char* const data = bytes.data();
    const auto feedFrom = [&](size_t from) {
        const void* at = std::memchr(data + from, '\n', bytes.size() - from);
        return at ? static_cast<size_t>(static_cast<const char*>(at) - data) : bytes.size();
    };
    size_t feed = feedFrom(0);
    // Takes the next physical line and counts it. CR LF, LF and a lone CR
    // (classic Mac files) all end a line; a line of more than 255 characters
    // with its line end is error 51.
    auto next = [&] {
        // `feed` is the position of the next line feed at or after `pos`, or the file size when
        // there is none. It is searched again once `pos` has passed it, which keeps the whole read
        // linear.
        if (feed < pos) feed = feedFrom(pos);
        // A CR is sought no further than the line feed. For "AB\r\nCD" the feed is at 3 and the CR
        // at 2, so the line is "AB" and `pos` goes to 3, then to 4 past the feed of the pair.
        const void* cr = std::memchr(data + pos, '\r', feed - pos);
        const size_t nl = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : feed;
        bool hasNewline = nl < bytes.size();
        size_t end = nl;
        // Built afresh: the last line was moved on, and a construction is
        // cheaper than an assignment into the emptied string.
        line = std::string(data + pos, end - pos);
        reader.rawLine = std::string_view(bytes).substr(pos, end - pos);
        pos = hasNewline ? nl + 1 : bytes.size();
        if (hasNewline && bytes[nl] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
        ++number;
        g_CurrentLineNumber = number;
        if (number == 1) g_CurrentFileName = path; // nothing else sets it while the file is read
        // The line end counts as one character, whether it is CR LF or a single one. The last line
        // of a file may lack it and then has room for one more.
        if (line.size() + (hasNewline ? 1 : 0) > kMaxLineLength) {
            // An overlong line is cut to 250 characters for the message, both here and in the raw
            // view that the catch block below quotes.
            line.resize(250);
            reader.rawLine = reader.rawLine.substr(0, 250);
            g_CurrentLineText.assign(reader.rawLine);
            RaiseCompileError(51);
        }
    };
    try {
        bool first = true;
        while (pos < bytes.size()) {
            next();
            if (first) {
                first = false;
                // The options header: skipped, but its lines are counted.
                bool headerOnly = false;
                // Lines starting with "*" are skipped as a header only from the first line on. The
                // loop leaves the first other line in `line`, which then goes to the reader like
                // the rest. A file made of such lines alone stores nothing.
                while (!line.empty() && line[0] == '*') {
                    if (pos >= bytes.size()) {
                        headerOnly = true;
                        break;
                    }
                    next();
                }
                if (headerOnly) break;
                // Tested on the line as read, because the mark is written as a comment and the
                // reader would cut it. It has to be the first line behind the header, in exactly
                // this spelling.
                if (systemFileFlag && StartsWith(line, "'ORVEL-SYSTEM-FILE")) *systemFileFlag = 1;
            }
            reader.Line(std::move(line), number);
        }
        if (number > 0) g_CurrentLineText.assign(reader.rawLine);
    } catch (CCompilerexception& e) {
        // Taken from the raw view, as `line` has been moved into the reader and changed there.
        g_CurrentLineText.assign(reader.rawLine);
        FillPosition(e, g_CurrentLineText, number, fileIndex);
        // FillPosition leaves an exception alone when it already has a position, so the file name
        // may still be empty here.
        if (e.m_FileName.empty()) e.m_FileName = path;
        throw;
    }
    reader.Finish();
}

Lines ReadFileAsLines(const BuildContext& context, const std::string& path, int traceFlag,
                      int* systemFileFlag, const LineReaderRules& rules) {
    Lines lines;
    ReadSourceFile(context, path, traceFlag, systemFileFlag, rules, lines);
    return lines;
}

} // namespace

size_t LoadProgramLines(const BuildContext& context, const std::string& path, size_t insertAt, int traceFlag,
                        int* systemFileFlag, const LineReaderRules& rules) {
    Lines lines = ReadFileAsLines(context, path, traceFlag, systemFileFlag, rules);
    // Into empty tables the new lines are swapped as a whole. Otherwise they are inserted before
    // position `insertAt`, which is clamped to the end of the table.
    if (g_SourceLines.empty() && g_LineNumbers.empty() && g_LineFileIndex.empty()) {
        const size_t count = lines.size();
        PutGlobalLines(lines);
        return count;
    }
    insertAt = std::min(insertAt, g_SourceLines.size());
    auto at = static_cast<ptrdiff_t>(insertAt);
    g_SourceLines.insert(g_SourceLines.begin() + at, std::make_move_iterator(lines.texts.begin()),
                         std::make_move_iterator(lines.texts.end()));
    g_LineNumbers.insert(g_LineNumbers.begin() + at, lines.numbers.begin(), lines.numbers.end());
    g_LineFileIndex.insert(g_LineFileIndex.begin() + at, lines.files.begin(), lines.files.end());
    // The texts have been moved out, but the array keeps its length, so this is still the number
    // of stored statements. It can differ from the number of lines in the file.
    return lines.size();
}

// ---------------------------------------------------------------------------
// Includes

std::string UpperCaseKeepingImportName(std::string_view line) {
    std::string upper(line);
    UpperCaseAsciiInPlace(upper);
    size_t start = 0;
    if (!upper.empty() && upper[0] == '{') start = upper.find_first_not_of(' ', 1);
    if (start == std::string::npos || upper.compare(start, 7, "IMPORT ") != 0) return upper;
    start += 7;
    const size_t end = upper[0] == '{' ? upper.find('}', start) : std::string::npos;
    // ASCII upper-casing keeps each character in its place, so the name can be copied back from
    // the same offsets of the original. "import Foo.lib" becomes "IMPORT Foo.lib". In the braced
    // form the original case ends at the "}".
    upper.replace(start, end == std::string::npos ? std::string::npos : end - start,
                  line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    return upper;
}

std::string ResolveIncludePath(const BuildContext& context, const std::string& name) {
    // Without an include directory the document's own folder serves.
    std::string dir = context.includeDirectory;
    if (dir.empty()) dir = context.request.documentFolder;
    // The last resort is the folder of the first file entered, which in a build is the main
    // source, not the file that holds the include line.
    if (dir.empty() && !g_SourceFileNames.empty())
        dir = std::filesystem::path(g_SourceFileNames[0]).parent_path().string();
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    // "\" and "/" both mark a name with a path. A path that does not exist is
    // tried below the include directory, then as its bare name there.
    size_t slash = name.find_last_of("\\/");
    if (slash == std::string::npos) {
        auto found = port::ResolvePathNoCase(dir + name);
        return found ? found->string() : dir + name;
    }
    // For "SUB\X.INC" this tries the name as written, then SUB\X.INC below the directory, then
    // X.INC directly in it. The first one found wins, so the order decides between files of the
    // same name.
    for (const std::string& candidate : {name, dir + name, dir + name.substr(slash + 1)})
        if (auto found = port::ResolvePathNoCase(candidate)) return found->string();
    // Nothing was found. The path is returned all the same, and the read that follows raises the
    // error with it.
    return dir + name.substr(slash + 1);
}

std::string ResolveLibraryName(const std::string& libraryDirectory, const std::string& written) {
    const std::string name = TrimTrailingBlanks(written);
    const size_t slash = name.find_last_of("\\/");
    // No separator is added here, so `libraryDirectory` has to bring its own at the end.
    if (slash == std::string::npos) return libraryDirectory + name;
    // A path that exists is returned as written, not in the form ResolvePathNoCase found.
    if (port::ResolvePathNoCase(name)) return name;
    return libraryDirectory + name.substr(slash + 1);
}

namespace {
constexpr int kMaxIncludeDepth = 64;

std::string IncludeName(const std::string& line) {
    // Nine is the length of "#INCLUDE ", which the caller has checked. Blanks are trimmed again
    // inside the quotation marks, so the name in " A.INC " comes out as A.INC.
    std::string name = TrimBoth(ReplaceTabsWithBlanks(line.substr(9)));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = TrimBoth(name.substr(1, name.size() - 2));
    return name;
}

// The expansion of the include lines of one build. Each include file is
// read once, however often it is included.
struct IncludeExpander {
    const BuildContext& context;
    int traceFlag;
    Lines& out;
    size_t bytes = 0;
    // Expand walks over an entry of this map while deeper levels add further files to it. That
    // works because an unordered_map keeps references to its elements valid when it grows; a
    // container that moves its elements would break the loop.
    std::unordered_map<std::string, Lines> files;
    // Keyed by the name as written, so the file system is asked once per spelling. Two spellings
    // that resolve to the same path share one entry in `files`.
    std::unordered_map<std::string, std::string> paths; // include name -> file
    LineReaderRules rules{};

    // A line of `in` goes to the output; `owned` lines may be moved.
    void Put(Lines& in, size_t i, bool owned) {
        // The extra one stands for the line end, as in the count LoadIncludeFiles makes
        // beforehand.
        bytes += in.texts[i].size() + 1;
        // A source whose includes double at every level would fill the memory.
        if (out.size() >= kMaxProgramLines || bytes > kMaxProgramBytes) RaiseCompileError(40);
        // Lines of the program itself are moved. Those of an include file are copied, because the
        // file may be included again from the same entry.
        out.push(owned ? std::move(in.texts[i]) : in.texts[i], in.numbers[i], in.files[i]);
    }

    // Walks one set of lines and puts the content of each include in place of its line, going one
    // level deeper for includes inside it. The included lines keep their own numbers and file
    // index, so later messages point into the included file.
    void Expand(Lines& in, bool owned, int depth) {
        for (size_t i = 0; i < in.size(); ++i) {
            if (!StartsWith(in.texts[i], "#INCLUDE ")) {
                Put(in, i, owned);
                continue;
            }
            try {
                // A file that includes itself would never end.
                if (depth >= kMaxIncludeDepth) RaiseCompileError(8);
                std::string name = IncludeName(in.texts[i]);
                if (name.empty()) RaiseCompileError(43);
                auto known = paths.find(name);
                if (known == paths.end())
                    known = paths.emplace(name, ResolveIncludePath(context, name)).first;
                const std::string& path = known->second;
                auto it = files.find(path);
                if (it == files.end())
                    it = files.emplace(path, ReadFileAsLines(context, path, traceFlag, nullptr, rules)).first;
                Expand(it->second, false, depth + 1);
            } catch (CCompilerexception& e) {
                // Has an effect only when the error came without a position, for instance an empty
                // name or too deep a nesting. An error inside the included file has its own
                // position by now.
                FillPosition(e, in.texts[i], in.numbers[i], in.files[i]);
                throw;
            }
        }
    }
};
} // namespace

void LoadIncludeFiles(const BuildContext& context, int traceFlag, const LineReaderRules& rules) {
    // Without an include line and within the limits the lines stay as they are.
    size_t bytes = 0, count = 0;
    bool plain = true;
    for (const std::string& text : g_SourceLines) {
        bytes += text.size() + 1;
        // A program beyond a limit takes the long way too, so that Put raises error 40 for it. The
        // comparison lets exactly kMaxProgramLines lines pass, the same number Put accepts.
        if (count++ >= kMaxProgramLines || bytes > kMaxProgramBytes || StartsWith(text, "#INCLUDE ")) {
            plain = false;
            break;
        }
    }
    if (plain) return;
    GlobalLinesScope scope;
    scope.out.reserve(scope.in.size());
    IncludeExpander expander{context, traceFlag, scope.out, 0, {}, {}, rules};
    expander.Expand(scope.in, true, 0);
    scope.Commit();
}

// ---------------------------------------------------------------------------
// Definitions

namespace {

bool IsDelimiter(char c) {
    static constexpr std::string_view kDelimiters = " +-*/<>=^(),[]";
    return kDelimiters.find(c) != std::string_view::npos;
}
// A name directly behind ")" or "]" is left alone.
bool MayPrecede(char c) {
    static constexpr std::string_view kBefore = " +-*/<>=^(,[";
    return kBefore.find(c) != std::string_view::npos;
}
// "(" is absent here while "[" is present: with FOO defined, FOO[1] is replaced and FOO(1) is not.
bool MayFollow(char c) {
    static constexpr std::string_view kAfter = " +-*/<>=^),[]";
    return kAfter.find(c) != std::string_view::npos;
}

// Replaces whole words found in `table` (same boundaries as ReplaceWholeWord),
// in one pass over the line whatever the number of names.
bool ReplaceDefinedWords(std::string& text, const StringMap& table) {
    if (table.empty()) return false;
    std::string out;
    bool changed = false;
    // `copied` marks how much of the text has gone to `out`. With N as 10, "A=N+1" copies "A=",
    // adds "10" and leaves "+1" for the end. Inserted values are not scanned again, so a value
    // containing its own name cannot loop.
    size_t i = 0, copied = 0;
    while (i < text.size()) {
        if (IsDelimiter(text[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && !IsDelimiter(text[i]))
            ++i;
        if (start > 0 && !MayPrecede(text[start - 1])) continue;
        if (i < text.size() && !MayFollow(text[i])) continue;
        auto it = table.find(text.substr(start, i - start));
        if (it == table.end()) continue;
        if (!changed) out.reserve(text.size() + it->second.size());
        out.append(text, copied, start - copied);
        out += it->second;
        copied = i;
        changed = true;
    }
    // Without a match the text is untouched and nothing was allocated for `out`.
    if (!changed) return false;
    out.append(text, copied, std::string::npos);
    text.swap(out);
    return true;
}

// A quoted value put into program text becomes a string literal like any
// other; directive lines keep their quotes.
void ReplaceAndExtract(const BuildContext& context, std::string& text, const StringMap& table) {
    // A condition compares quoted texts including their marks, which is why a line starting with
    // "#" must not lose them to the literal table.
    if (ReplaceDefinedWords(text, table) && text.find('"') != std::string::npos && text[0] != '#')
        text = ExtractStringLiterals(context, text);
}

bool IsValidDefineName(const std::string& name) {
    if (name.empty()) return false;
    char c0 = name[0];
    if (!((c0 >= 'A' && c0 <= 'Z') || c0 == '_')) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    // A reserved word is refused as a name, since replacing it would rewrite statements of the
    // language.
    return ReservedWordClass(name) == 0;
}

} // namespace

void ApplyGlobalDefines(const BuildContext& context) {
    const StringArray& names = context.globalDefineNames;
    const StringArray& values = context.globalDefineValues;
    // Names come from the build settings and count in batch mode alone. The loop below stops at
    // the shorter of the two arrays, and a name listed twice keeps its first value.
    if (!context.batchMode || names.empty()) return;
    StringMap table;
    // The program text is upper case by now; so are the values put into it.
    for (size_t k = 0; k < names.size() && k < values.size(); ++k)
        table.emplace(port::ToUpperAscii(names[k]), port::ToUpperAscii(values[k]));
    for (size_t i = 0; i < g_SourceLines.size(); ++i) {
        std::string& line = g_SourceLines[i];
        if (!ReplaceDefinedWords(line, table)) continue;
        // The substituted line obeys the line limit of the source.
        if (line.size() > kMaxLineLength) {
            // Thrown directly rather than through RaiseCompileError, because the position is known
            // here and no catch block around the loop would add it.
            CCompilerexception e(51);
            FillPosition(e, line.substr(0, 250), g_LineNumbers[i], g_LineFileIndex[i]);
            throw e;
        }
        if (line.find('"') != std::string::npos && line[0] != '#')
            line = ExtractStringLiterals(context, line);
    }
}

// One pass from top to bottom: a definition acts on the lines below it until it is replaced or
// undefined. The directive lines of the chosen mode are not passed on; those of the other mode go
// through like ordinary lines and have known names replaced in them.
void ApplyDefineDirectives(const BuildContext& context, int traceFlag, TracedDefinitions* traceData,
                           int processorCode, int mode) {
    if (!AnyDirectiveLine(g_SourceLines)) return;
    const std::string define = mode == 1 ? "#C_DEFINE " : "#DEFINE ";
    const std::string undefine = mode == 1 ? "#C_UNDEFINE " : "#UNDEFINE ";
    StringMap table;
    GlobalLinesScope scope;
    Lines& in = scope.in;
    scope.out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        std::string& text = in.texts[i];
        try {
            if (StartsWith(text, define)) {
                std::string rest = TrimBoth(text.substr(define.size()));
                size_t blank = rest.find(' ');
                if (blank == std::string::npos) RaiseCompileError(57);
                std::string name = rest.substr(0, blank);
                std::string value = TrimBoth(rest.substr(blank + 1));
                if (!IsValidDefineName(name)) RaiseCompileError(97);
                if (value.empty()) RaiseCompileError(57);
                // Names are resolved at the moment of definition. With A as 2, "#DEFINE B A+1"
                // stores "2+1", and a later change of A leaves B as it is. The value is plain text
                // without brackets, so B*3 becomes 2+1*3.
                ReplaceDefinedWords(value, table); // earlier names inside the value
                // A value is no longer than the line it stands for: values that
                // name earlier ones twice would double at every definition.
                if (value.size() > kMaxLineLength) RaiseCompileError(51);
                if (traceFlag && traceData) {
                    traceData->names.push_back(name);
                    traceData->values.push_back(value);
                }
                // Copied for Evaluate before the next line moves the value away; the order of the
                // two must stay.
                if (mode == 1) g_CDefines[name] = value;
                table[name] = std::move(value);
                continue;
            }
            if (StartsWith(text, undefine)) {
                std::string name = TrimBoth(text.substr(undefine.size()));
                if (!IsValidDefineName(name)) RaiseCompileError(97);
                table.erase(name);
                if (mode == 1) g_CDefines.erase(name);
                continue;
            }
            ReplaceAndExtract(context, text, table);
        } catch (CCompilerexception& e) {
            FillPosition(e, text, in.numbers[i], in.files[i]);
            throw;
        }
        scope.out.push(std::move(text), in.numbers[i], in.files[i]);
    }
    (void)processorCode;
    scope.Commit();
}

// ---------------------------------------------------------------------------
// Conditional compilation

namespace {

// The two priority results cannot be decided while preprocessing. For them both branches are kept
// and marked with @TESTPRI lines.
enum class Cond { False, True, PriorityHigh, PriorityLow };

// `on` is the actual state, and the result tells whether the written value agrees with it: OFF
// with `on` false gives true.
bool OnOff(const std::string& value, bool on) {
    if (value == "ON") return on;
    if (value == "OFF") return !on;
    RaiseCompileError(41);
}

Cond Evaluate(const BuildContext& context, const std::string& condition, int code, int memory, int optLevel,
              int makeLib) {
    // Splits at the first "=", so a further one stays in the value.
    size_t eq = condition.find('=');
    if (eq == std::string::npos || eq == 0) RaiseCompileError(41);
    std::string name = TrimBoth(condition.substr(0, eq));
    std::string value = TrimBoth(condition.substr(eq + 1));
    if (value.empty()) RaiseCompileError(41);
    auto is = [](bool b) { return b ? Cond::True : Cond::False; };

    using Table = std::initializer_list<std::pair<const char*, int>>;
    // The value names one entry of the table; the condition holds when the
    // entry's number is the actual one.
    auto match = [&](Table table, int actual) {
        for (const auto& [v, n] : table)
            if (value == v) return is(actual == n);
        // A value that is not in the table is an error rather than a false condition, so a
        // misspelt name does not silently drop a branch.
        RaiseCompileError(41);
    };

    if (name == "PROZESSOR") {
        // TRANSPUTER and ADSP each ask a test function about the code, while the entries below
        // stand for one code each.
        if (value == "TRANSPUTER") return is(IsTransputerCode(code));
        if (value == "ADSP") return is(IsSharcCode(code));
        return match({{"T2", 200},
                      {"T4", 400},
                      {"T5", 450},
                      {"T8", 800},
                      {"T9", 21062},
                      {"T10", 21160},
                      {"T11", 0x6000},
                      {"MIBO50", 0x9001}},
                     code);
    }
    if (name == "MEMORY")
        return match({{"1MB", 100000}, {"4MB", 400000}, {"8MB", 800000}, {"64KB", 0}}, memory);
    if (name == "DEBUG") return is(OnOff(value, context.request.debugMode == 1));
    if (name == "OPTIMIZE") return is(OnOff(value, optLevel >= 1));
    if (name == "16BIT") return is(OnOff(value, context.request.tarvoSorelFlag != 1));
    if (name == "MAKE_LIB") return is(OnOff(value, makeLib != 0));
    if (name == "PRIORITAET") {
        if (value == "HIGH") return Cond::PriorityHigh;
        if (value == "LOW") return Cond::PriorityLow;
        RaiseCompileError(41);
    }
    if (name == "TARVO_SYSTEM")
        return match(
            {{"TARVO_VEDRA", 1000}, {"TARVO_SOREL", 2000}, {"TARVO_NILO16", 3000}, {"TARVO_DORKA", 4000}},
            context.systemModel);
    // A quoted text: the #C_DEFINE pass has put the value of the name in its
    // place, or the name is still a #C_DEFINE name.
    std::string left = name;
    if (left.empty() || left[0] != '"') {
        // Reached when the name was not replaced by a value, for example because its #C_DEFINE
        // stands further down: the map holds what was defined at the end of that pass, not at this
        // line.
        auto it = g_CDefines.find(name);
        if (it == g_CDefines.end()) RaiseCompileError(41);
        left = it->second;
    }
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') RaiseCompileError(41);
    // Both sides still have their quotation marks, so the texts are compared exactly. With VER
    // defined as "A", the line #IF VER="A" arrives as #IF "A"="A" and holds.
    return is(left == value);
}

struct OpenIf {
    Cond cond;
    // Whether the code around the #IF was kept. It is stored because `active` changes inside the
    // block and is worked out again from this value at #ELSE and after an inner #ENDIF.
    bool parentActive;
    bool inElse = false;
    int line, file;
    std::string text;
};

} // namespace

void EvaluateConditionalDirectives(const BuildContext& context, int processorCode, int boardMemorySize,
                                   int optLevel, int makeLib) {
    if (!AnyDirectiveLine(g_SourceLines)) return;
    GlobalLinesScope scope;
    Lines& in = scope.in;
    Lines& out = scope.out;
    out.reserve(in.size());
    std::vector<OpenIf> stack;
    bool active = true;
    auto recompute = [&] {
        const OpenIf& top = stack.back();
        bool branch = top.cond == Cond::True    ? !top.inElse
                      : top.cond == Cond::False ? top.inElse
                                                : true; // a priority block keeps both branches
        // A block inside a dropped branch stays dropped in both halves, whatever its own condition
        // says.
        active = top.parentActive && branch;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        std::string& text = in.texts[i];
        try {
            if (StartsWith(text, "#IF ")) {
                OpenIf entry{Cond::False, active, false, in.numbers[i], in.files[i], text};
                // A condition in a dropped branch is not evaluated, so an unknown name there
                // raises no error. The entry is still pushed, because its #ELSE and #ENDIF have to
                // find their partner.
                if (active) {
                    std::string condition = TrimBoth(text.substr(4));
                    if (condition.size() >= 5 && condition.compare(condition.size() - 5, 5, " THEN") == 0)
                        condition = TrimBoth(condition.substr(0, condition.size() - 5));
                    entry.cond =
                        Evaluate(context, condition, processorCode, boardMemorySize, optLevel, makeLib);
                }
                stack.push_back(entry);
                recompute();
                if (active && (entry.cond == Cond::PriorityHigh || entry.cond == Cond::PriorityLow))
                    out.push(entry.cond == Cond::PriorityHigh ? "@TESTPRI_HIGH" : "@TESTPRI_LOW",
                             in.numbers[i], in.files[i]);
                continue;
            }
            if (StartsWith(text, "#ELSE")) {
                if (stack.empty() || stack.back().inElse) RaiseCompileError(8);
                stack.back().inElse = true;
                recompute();
                const OpenIf& top = stack.back();
                if (top.parentActive && (top.cond == Cond::PriorityHigh || top.cond == Cond::PriorityLow)) {
                    // Closes the first branch and opens the opposite one. #IF PRIORITAET=HIGH, a,
                    // #ELSE, b, #ENDIF becomes @TESTPRI_HIGH, a, @TESTPRI_END, @TESTPRI_LOW, b,
                    // @TESTPRI_END.
                    out.push("@TESTPRI_END", in.numbers[i], in.files[i]);
                    out.push(top.cond == Cond::PriorityHigh ? "@TESTPRI_LOW" : "@TESTPRI_HIGH", in.numbers[i],
                             in.files[i]);
                }
                continue;
            }
            if (StartsWith(text, "#ENDIF")) {
                if (stack.empty()) RaiseCompileError(8);
                // Copied before the pop, since the end marker still depends on it.
                OpenIf top = stack.back();
                stack.pop_back();
                if (top.parentActive && (top.cond == Cond::PriorityHigh || top.cond == Cond::PriorityLow))
                    out.push("@TESTPRI_END", in.numbers[i], in.files[i]);
                if (stack.empty())
                    active = true;
                else
                    recompute();
                continue;
            }
        } catch (CCompilerexception& e) {
            FillPosition(e, text, in.numbers[i], in.files[i]);
            throw;
        }
        if (active) out.push(std::move(text), in.numbers[i], in.files[i]);
    }
    // Raised outside the try block and so without a position. CompletePreprocessorError turns that
    // into line -1 for this number.
    if (!stack.empty()) RaiseCompileError(104);
    scope.Commit();
}

// ---------------------------------------------------------------------------
// Trace points, #ERROR / #WARNING, listing

void ExpandTracePoints() {
    // Only a line followed by a trace point can change.
    bool points = false;
    for (size_t i = 1; i < g_SourceLines.size() && !points; ++i)
        points = g_SourceLines[i] == "TRACE_MODE_POINT";
    if (!points) return;
    GlobalLinesScope scope;
    Lines& in = scope.in;
    Lines& out = scope.out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const std::string& text = in.texts[i];
        // The text behind THEN has to be more than blanks, otherwise the line opens a block IF,
        // which has its own lines and its own trace points.
        size_t then = text.find(" THEN ");
        bool oneLineIf = StartsWith(text, "IF ") && then != std::string::npos && i + 1 < in.size() &&
                         in.texts[i + 1] == "TRACE_MODE_POINT" && !TrimBoth(text.substr(then + 6)).empty();
        if (!oneLineIf) {
            out.push(std::move(in.texts[i]), in.numbers[i], in.files[i]);
            continue;
        }
        // IF c THEN a [ELSE b]  ->  IF c THEN / a / point [/ ELSE / b / point] / ENDIF / point
        const int number = in.numbers[i], file = in.files[i];
        std::string body = TrimBoth(text.substr(then + 6));
        std::string elsePart;
        size_t elseAt = body.find(" ELSE ");
        if (elseAt != std::string::npos) {
            elsePart = TrimBoth(body.substr(elseAt + 6));
            body = TrimBoth(body.substr(0, elseAt));
        }
        // Keeps " THEN" and drops the blank behind it, so the line now reads as the head of a
        // block.
        out.push(text.substr(0, then + 5), number, file);
        out.push(std::move(body), number, file);
        out.push("TRACE_MODE_POINT", 0, file);
        if (!elsePart.empty()) {
            out.push("ELSE", number, file);
            out.push(std::move(elsePart), number, file);
            out.push("TRACE_MODE_POINT", 0, file);
        }
        out.push("ENDIF", number, file);
        // The point that followed the line is written again behind ENDIF with its own number and
        // file, and the index then steps over the original.
        out.push("TRACE_MODE_POINT", in.numbers[i + 1], in.files[i + 1]);
        ++i; // the trace point that followed the line
    }
    scope.Commit();
}

void HandleErrorWarningDirectives(const BuildContext& context, StringArray& lines, IntArray& lineNumbers,
                                  IntArray& fileIndexes) {
    // "#ERROR(" or "#WARNING(" once the blanks are gone, without copying.
    auto directive = [](std::string_view text, std::string_view word) {
        // `k` counts the characters matched so far, and blanks are passed over, so "# ERROR ("
        // matches as well. The first other difference ends the test.
        size_t k = 0;
        for (char c : text) {
            if (c == ' ') continue;
            if (c != word[k]) return false;
            if (++k == word.size()) return true;
        }
        return false;
    };
    bool any = false;
    for (const std::string& line : lines)
        if (!line.empty() && (line[0] == '#' || line[0] == ' ') &&
            (directive(line, "#ERROR(") || directive(line, "#WARNING("))) {
            any = true;
            break;
        }
    if (!any) {
        // As the copy below would leave them: as many numbers as lines.
        if (lineNumbers.size() > lines.size()) lineNumbers.resize(lines.size());
        if (fileIndexes.size() > lines.size()) fileIndexes.resize(lines.size());
        return;
    }
    StringArray texts;
    IntArray numbers, files;
    texts.reserve(lines.size());
    numbers.reserve(lines.size());
    files.reserve(lines.size());
    // The directive lines are left out of the new arrays and the others are moved over. An #ERROR
    // does not end the pass at once, so further messages below it are still reported.
    for (size_t i = 0; i < lines.size(); ++i) {
        bool isError = directive(lines[i], "#ERROR(");
        if (!isError && !directive(lines[i], "#WARNING(")) {
            texts.push_back(std::move(lines[i]));
            numbers.push_back(lineNumbers[i]);
            files.push_back(fileIndexes[i]);
            continue;
        }
        const std::string& text = lines[i];
        // The message runs from the first quotation mark to the last, so marks inside it are kept.
        size_t first = text.find('"'), last = text.rfind('"');
        // The hundredth error of the build ends it.
        int stop = 0;
        if (first != std::string::npos && first != last) {
            std::string message = text.substr(first + 1, last - first - 1);
            std::string file = SourceFileName(fileIndexes[i]);
            if (isError)
                stop = DiagnosticsOf(context).ReportCompileError(message, text, file, lineNumbers[i]) == 1
                           ? 1
                           : 0;
            else
                DiagnosticsOf(context).ReportCompileWarning(message, text, file, lineNumbers[i]);
        }
        // Fewer than two quotation marks is error 8. When the report asks to stop, the exception
        // carries number 1 instead.
        if (first == std::string::npos || first == last || stop) {
            CCompilerexception e(stop ? 1 : 8);
            FillPosition(e, text, lineNumbers[i], fileIndexes[i]);
            throw e;
        }
    }
    lines.swap(texts);
    lineNumbers.swap(numbers);
    fileIndexes.swap(files);
}

void ProcessErrorWarningDirectives(const BuildContext& context) {
    HandleErrorWarningDirectives(context, g_SourceLines, g_LineNumbers, g_LineFileIndex);
}

void WritePreprocessListing(const BuildContext& context, const std::string& path) {
    std::string text;
    size_t total = 0;
    // The 40 is an allowance for number, separators and file name. It sizes the buffer and sets no
    // limit.
    for (const std::string& line : g_SourceLines)
        total += line.size() + 40;
    text.reserve(total);
    char number[32];
    for (size_t i = 0; i < g_SourceLines.size(); ++i) {
        std::snprintf(number, sizeof number, "%6u", static_cast<unsigned>(g_LineNumbers[i]));
        text += number;
        text += ':';
        text += g_SourceLines[i];
        text += " ' ";
        text += SourceFileName(g_LineFileIndex[i]);
        text += '\n';
    }
    WriteListingFile(context, path, text); // a listing that cannot be written is a warning
}
