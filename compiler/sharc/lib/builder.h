// Make Lib File for the SHARC: the library source read twice, every routine
// compiled into its HIGH and LOW code, then assembled and written.
#pragma once

#include "sharc/front/front.h"

#include <string>
#include <vector>

class CLibRoutine_adsp;

// One LIB_SUB or LIB_FUNCTION block: header first, end line last.
using LibraryRoutineBlocks_adsp = std::vector<CLineSet_adsp>;

// Compiles basePath + ".BAS" into g_CurrentLibrary; returns basePath. The
// state is fresh: the target's reset follows every build. A compile error
// leaves after the libraries the build holds are released.
std::string BuildLibrary_adsp(const BuildContext& context, const std::string& basePath, int processorCode,
                              int boardMemorySize, int optLevel, int converterFlag);
// Assembles g_CurrentLibrary (its final pass has run), writes `file` (empty:
// basePath + ".BIN") and releases the build; returns false, with an error
// that names the file, when it could not be written (an old file of that
// name stays whole).
bool AssembleLibrary_adsp(const BuildContext& context, const std::string& basePath, int processorCode,
                          const std::string& file = {});

// The readings of the preprocessed lines (first: imports, errors 76/77;
// second: imports dropped, structure errors are error 1).
void ReadLibrarySource_adsp(const BuildContext& context, bool firstReading, int processorCode,
                            LibraryRoutineBlocks_adsp& blocks);
void PrepareRoutineBlocks_adsp(const BuildContext& context, LibraryRoutineBlocks_adsp& blocks,
                               int processorCode);

struct LibraryHeader_adsp {
    bool function = false;
    int inlineFlag = 0;
    std::string name;
    int resultType = 0;
    std::string parameterText;
};
// Kind, inline flag, name, result type (with the result's symbol and its
// register R15 / F15) and the parameter text of a routine header.
LibraryHeader_adsp ParseLibraryRoutineHeader_adsp(const std::string& line);
// Symbols, registers and (routine given) parameter objects; returns the
// declaration lines of the parameters that get no register.
std::vector<std::string> DeclareLibraryParameters_adsp(std::string text, int processorCode,
                                                       CLibRoutine_adsp* routine, bool highPass,
                                                       const CLineSet_adsp& block);

// Make Lib File for the SHARC family (the 21065 builds 21062 libraries).
struct BuildContext;
struct BuildResult;
BuildResult BuildSharcLibrary(const BuildContext& context);
