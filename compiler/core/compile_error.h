// Compile errors: one exception class carrying a number into the bilingual
// message table. Nothing else is thrown across a module boundary.
#pragma once

#include <string>

class CCompilerexception {
public:
    explicit CCompilerexception(int number) : m_ErrorNumber(number) {}

    int m_ErrorNumber = 1;
    int m_LineNumber = -1; // -1 while not known
    int m_FileIndex = 0;
    std::string m_FileName;
    std::string m_LineText;
    // Said after the table's text, on a line of its own (empty: nothing).
    std::string m_Detail;
    // Said in place of the table's text where that would mislead (empty: the table's).
    std::string m_Text;
    // Error 43's file (empty: none) and what stands at its path when it is no
    // file a build reads: the message says them in the language it is
    // reported in. m_Detail has the file's line in the raising build's.
    std::string m_MissingFile;
    int m_MissingFileWhat = 0;

    // The text of m_ErrorNumber in English or German (Windows-1252 bytes). A
    // number without a text gives "Compile error n".
    std::string GetMessageText(bool english) const;
    // The same in BuildInEnglish()'s language, for the callers that do not
    // pass their build's context yet.
    std::string GetMessageText() const;
};

// The error of a damaged file (103, "Invalid File.") names the file, in
// front of what is wrong with it; other errors stay as they are.
void NameDamagedFile(CCompilerexception& e, const std::string& path);

// Throws a CCompilerexception with `number` and no position; never returns.
[[noreturn]] void RaiseCompileError(int number);
// Error 43 for a file that a source names (IMPORT, #INCLUDE): the message
// says which file was looked for, and what stands there when it is no file
// a build reads (a folder, a named pipe, a device, a file above 64 MB).
[[noreturn]] void RaiseFileNotFound(const std::string& path);

// The table itself: German or English text of an error number ("" when unknown
// or when the number has no text).
const char* CompileErrorText(int number, bool english);
