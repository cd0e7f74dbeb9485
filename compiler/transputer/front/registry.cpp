/*
 * Keeps the makers of the generator classes, builds one generator per keyword from the row tables,
 * and feeds the lines of a section to those generators. RegisterStatementKeywords has to run
 * before CompileStatementLines, which takes its keyword table from the registered map on entry.
 * The compile loop also selects lines by process priority, splits single-line IFs and gives errors
 * their source position.
 */
#include "transputer/front/registry.h"

#include "transputer/asm/keyword_table.h"
#include "transputer/builtins/builtins.h"
#include "transputer/front/source_checks.h"

#include "build_settings.h"
#include "compile_error.h"
#include "preprocessor.h"

#include <deque>
#include <unordered_map>

namespace transputer {

namespace {

#include "transputer/front/registry_rows.inc"

std::unique_ptr<Ctocken> MakeLeer(const StatementRow&, int processorCode) {
    return std::make_unique<CLeer>(processorCode);
}

// The table is built on first use, so it can be filled even while other static objects are still
// being initialised.
std::unordered_map<std::string, StatementMaker>& StatementMakers() {
    static std::unordered_map<std::string, StatementMaker> makers = {{"CLeer", &MakeLeer}};
    return makers;
}

std::unordered_map<std::string, FunctionMaker>& FunctionMakers() {
    static std::unordered_map<std::string, FunctionMaker> makers = BuiltinFunctionMakers();
    return makers;
}

struct PendingLine {
    std::string text;
    int number = 0;
    int file = 0;
};

} // namespace

const std::vector<StatementRow>& StatementRows() {
    return kStatements;
}
const std::vector<FunctionRow>& FunctionRows() {
    return kFunctions;
}

void SetStatementMaker(const std::string& className, StatementMaker maker) {
    StatementMakers()[className] = maker;
}
void ClearGeneratorMakers() {
    // Assigning the whole table also drops the makers added through SetStatementMaker.
    StatementMakers() = {{"CLeer", &MakeLeer}};
    FunctionMakers() = BuiltinFunctionMakers();
}

void RegisterStatementKeywords(int processorCode) {
    for (const StatementRow& row : kStatements) {
        auto maker = StatementMakers().find(row.className);
        // Storing under an existing keyword destroys the earlier generator, so a repeated call
        // replaces generators with ones for the new processor code. Nothing is erased here: a
        // keyword whose maker has gone keeps its old entry.
        if (maker != StatementMakers().end())
            g_StatementGenerators[row.keyword] = maker->second(row, processorCode);
    }
    for (const FunctionRow& row : kFunctions) {
        auto maker = FunctionMakers().find(row.className);
        if (maker != FunctionMakers().end()) g_FunctionMap[row.keyword] = maker->second(row, processorCode);
    }
}

// The input texts are moved out one by one and the arrays are replaced at the end by the lines as
// compiled, including those split off from an IF. Priority markers and skipped lines stay in the
// arrays but add no output entry, so output can be shorter than texts.
void CompileStatementLines(StringArray& texts, IntArray& lineNumbers, IntArray& fileIndexes,
                           StringArray& output) {
    // A single-line IF adds two lines behind its own; they are taken from
    // this queue, so the section is never shifted in place.
    std::deque<PendingLine> pending;
    StringArray doneTexts;
    IntArray doneNumbers, doneFiles;
    doneTexts.reserve(texts.size());
    bool active = true;
    size_t next = 0;
    // The keywords by hash; no statement registers another.
    const KeywordTable<Ctocken> generators(g_StatementGenerators);
    for (;;) {
        PendingLine line;
        // Pending lines go first, so that the parts of a split IF directly follow it.
        if (!pending.empty()) {
            line = std::move(pending.front());
            pending.pop_front();
        } else if (next < texts.size()) {
            // Missing position entries count as 0, so the two position arrays may be shorter than
            // the texts.
            line = {std::move(texts[next]), next < lineNumbers.size() ? lineNumbers[next] : 0,
                    next < fileIndexes.size() ? fileIndexes[next] : 0};
            ++next;
        } else {
            break;
        }
        try {
            std::string& text = line.text;
            if (active && text.starts_with("@asm@")) {
                CheckAssemblerLine(text.substr(5));
                output.push_back(text.substr(5));
                NoteSourceLine(output.back(), true, line.number, line.file, text);
            } else if (text.starts_with("@TESTPRI_END")) {
                // The markers are recognised even while lines are being skipped; otherwise a
                // skipped part could never end.
                active = true;
            } else if (text.starts_with("@TESTPRI_HIGH")) {
                active = g_HighPriorityProcess != 0;
            } else if (text.starts_with("@TESTPRI_LOW")) {
                active = g_HighPriorityProcess == 0;
            } else if (active) {
                // An empty statement (a leading colon, two in a row) is not one.
                if (text.find_first_not_of(' ') == std::string::npos) RaiseCompileError(8);
                // An equals sign marks an assignment, which has the keyword "=". UNTIL, FOR and IF
                // may hold one in their condition or range and are therefore excluded.
                size_t e = text.find('=');
                if (text.starts_with("UNTIL ") || text.starts_with("FOR ")) e = std::string::npos;
                if (text.starts_with("IF ")) {
                    e = std::string::npos;
                    const size_t then = text.find("THEN");
                    if (then == std::string::npos) RaiseCompileError(8);
                    std::string rest = text.substr(then + 4);
                    text.resize(then + 4);
                    const size_t first = rest.find_first_not_of(' ');
                    // With nothing after THEN this is a block IF, whose ENDIF must come from the
                    // source.
                    if (first != std::string::npos) {
                        // ENDIF is pushed first so that the statement comes out before it. Pushing
                        // at the front also nests: "IF A THEN IF B THEN X" leaves X, ENDIF, ENDIF
                        // in the queue after the second IF.
                        pending.push_front({"ENDIF", line.number, line.file});
                        pending.push_front({rest.substr(first), line.number, line.file});
                    }
                }
                std::string keyword = "=";
                if (e == std::string::npos) {
                    // Cuts at the first blank and then at a parenthesis, so "WAIT(5)" and "WAIT
                    // (5)" both give WAIT.
                    keyword = text.substr(0, text.find(' '));
                    keyword = keyword.substr(0, keyword.find('('));
                }
                Ctocken* const generator = generators.Find(keyword);
                if (!generator) RaiseCompileError(8);
                // Warnings of the statement are placed at its line.
                g_CurrentLineText = text;
                g_CurrentLineNumber = line.number;
                if (line.file >= 0 && size_t(line.file) < g_SourceFileNames.size())
                    g_CurrentFileName = g_SourceFileNames[size_t(line.file)];
                output.push_back(generator->Generate(text));
                // The user's labels: GOTO jumps to them, LABEL defines them.
                if (keyword == "GOTO" || keyword == "LABEL")
                    NoteSourceLine(output.back(), false, line.number, line.file, text);
            }
        } catch (CCompilerexception& error) {
            // For a split IF this is the part being compiled: the text up to THEN, or the
            // statement behind it.
            error.m_LineText = line.text;
            error.m_LineNumber = line.number;
            // Without file indexes from the caller, the file fields of the error are left as they
            // were.
            if (!fileIndexes.empty()) {
                error.m_FileIndex = line.file;
                if (line.file >= 0 && size_t(line.file) < g_SourceFileNames.size())
                    error.m_FileName = g_SourceFileNames[size_t(line.file)];
            }
            // Some texts have already been moved out, so the arrays are emptied rather than left
            // half used.
            texts.clear();
            lineNumbers.clear();
            fileIndexes.clear();
            output.clear();
            // Rethrows the same object, which was caught by reference, so the position set above
            // travels with it.
            throw;
        }
        doneTexts.push_back(std::move(line.text));
        doneNumbers.push_back(line.number);
        doneFiles.push_back(line.file);
    }
    texts = std::move(doneTexts);
    lineNumbers = std::move(doneNumbers);
    fileIndexes = std::move(doneFiles);
}

} // namespace transputer
