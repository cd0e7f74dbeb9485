// The TigerSHARC front end: the compile driver, the line distribution into
// the declaration and section line sets, the declaration pass and the
// statement walk.
#pragma once

#include "build_request.h"
#include "statement_walk.h"

#include <cstdint>
#include <string>
#include <vector>

// One line set: parallel texts, source line numbers and file indexes.
using SectionLineSet_tiger = LineSet;

struct SectionLineSets_tiger {
    SectionLineSet_tiger declarations, lowInit, init, event, finish;
    void Clear();
};

// The sixteen values the build commands pass, as one record.
struct CompileSettings_tiger {
    std::string baseName;   // the source path without extension
    std::string sourcePath; // the file to read; empty: baseName + ".BAS" in any letter case
    uint8_t processNumber = 1;
    int eventSourceNone = 0; // no effect
    int loopsSet = 0;        // no effect
    int eventSource = 0;     // 0 timer, 1 external, 2 none
    int processorCode = 0x6000;
    int reserved = 0; // no effect
    int boardMemorySize = 1000000;
    int fastStop = 0; // no effect
    int sorelFlag = 0;
    int optLevel = 1;
    int timingAnalyser = 0;
    int level = 1; // no effect
    TraceSettings* traceSettings = nullptr;
    int eventTimeoutCheck = 1;
    int makeBinCaption = 0;
};

// Turns the source into the process text in g_AsmLines_tiger; leaves the section
// allocators, the stack figures and the symbol maps for the back end.
// Throws the compile error that ended the build.
std::string CompileSource_tiger(const BuildContext& context, const CompileSettings_tiger& settings);

// Stage 4: takes every line out of the preprocessor's tables into the sets.
void DistributeSourceLines_tiger(SectionLineSets_tiger& sets, int processorCode);
// Stage 5: splits lines at ":" ("@asm@" lines of the sections stay whole).
void SplitStatementColons_tiger(SectionLineSets_tiger& sets);

// The declaration pass over DIM, "@DIM" and GLOBAL lines.
void CompileDeclarations_tiger(std::vector<std::string>& lines, std::vector<int32_t>& lineNumbers,
                               std::vector<int32_t>& fileIndexes, std::vector<std::string>& output,
                               int processNumber, int processorCode, int libraryMode);
void DeclareVariable_tiger(std::vector<std::string>& lines, std::vector<int32_t>& lineNumbers,
                           std::vector<int32_t>& fileIndexes, std::vector<std::string>& output, size_t index,
                           size_t dimPosition, int libraryMode);

// The statement walk of one section.
void CompileStatementLines_tiger(std::vector<std::string>& lines, std::vector<int32_t>& lineNumbers,
                                 std::vector<int32_t>& fileIndexes, std::vector<std::string>& output,
                                 int traceOn);

// The ".ASM" listing: every element of g_AsmLines_tiger as it is, in order.
bool WriteAsmListing_tiger(const std::string& path);
