/*
 * Keeps a line set's three arrays in step, entry by entry, and passes a statement's compile fault
 * to the diagnostics of its build.
 */
#include "statement_walk.h"

#include "build_settings.h"

#include "diagnostics.h"

void LineSet::Append(std::string text, int32_t number, int32_t file) {
    texts.push_back(std::move(text));
    numbers.push_back(number);
    files.push_back(file);
}

void LineSet::Prepend(std::string text, int32_t number, int32_t file) {
    texts.insert(texts.begin(), std::move(text));
    numbers.insert(numbers.begin(), number);
    files.insert(files.begin(), file);
}

void LineSet::Clear() {
    texts.clear();
    numbers.clear();
    files.clear();
}

bool ReportStatementFault(const BuildContext& context, const CCompilerexception& e,
                          const std::string& lineText, const std::string& fileName, int lineNumber) {
    // Only an answer of exactly 1 means the limit; GenerateStatement then rethrows the fault
    // instead of returning an empty text for the line.
    return DiagnosticsOf(context).ReportCompileError(e.GetMessageText(context.languageEnglish != 0), lineText,
                                                     fileName, lineNumber, e.m_ErrorNumber) == 1;
}
