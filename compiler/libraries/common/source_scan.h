// The reading of a library source that every family's Make Lib File shares:
// the preprocessed lines cut into routine blocks (header to end line), the
// IMPORT lines handed to the family, #ERROR and #WARNING reported.
#pragma once

#include "compile_error.h"
#include "statement_walk.h"

#include <functional>
#include <string>
#include <vector>

struct LibrarySourceScan {
    bool firstReading = true; // IMPORT lines are read; else they are dropped
    // Structure errors of a reading are error 1 instead of 76 and 77.
    bool structureErrorsInternal = false;
    // name, the line as it came, its number and file
    std::function<void(const std::string&, const std::string&, int, int)> import;
};

// Consumes g_SourceLines and its two tables. Errors 8, 76, 77 carry the
// line's position.
// #ERROR and #WARNING are reported where the context reports.
void ScanLibraryRoutineBlocks(const BuildContext& context, const LibrarySourceScan& scan,
                              std::vector<LineSet>& blocks);
// Splits the blocks' statements at ":" ("@asm@" lines stay whole), runs the
// preprocessor's routine preparation and normalises the body lines.
void PrepareLibraryRoutineBlocks(const BuildContext& context, std::vector<LineSet>& blocks,
                                 int processorCode);

CCompilerexception PositionedLibraryError(const CCompilerexception& e, const std::string& text, int number,
                                          int file);
// The error placed at the routine's header line (the block's first).
CCompilerexception HeaderLibraryError(const CCompilerexception& e, const LineSet& block);
[[noreturn]] void RaiseLibraryErrorAt(int error, const std::string& text, int number, int file);
