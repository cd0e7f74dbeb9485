#include "compile_error.h"

#include "ide_globals.h"

[[noreturn]] void RaiseCompileError(int number) { throw CCompilerexception(number); }

std::string CCompilerexception::GetMessageText() const {
    return CompileErrorText(m_ErrorNumber, g_LanguageEnglish != 0);
}
