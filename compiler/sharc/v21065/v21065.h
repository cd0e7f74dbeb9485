// The ADSP-21065L build: its own front end (registry, frame, declarations,
// statement dispatch) around the SHARC generators, and a back end that writes
// a boot image instead of a process file.
#pragma once

#include "sharc/front/front.h"
#include "sharc/image/back_end.h"
#include "target.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TraceSettings;

// One Make Bin File front end run for processor code 21065: fills g_AsmLines
// and returns basePath (timingAnalyser and priorityLevel are not read). A
// compile error is passed on after the clean-up of a failed build.
std::string CompileSource_21065(const BuildContext& context, const FrontArgs_adsp& args);

// Fills g_StatementMap (43 keywords) and g_FunctionMap (18 keywords).
void RegisterStatementKeywords_21065(int processorCode);

// The 125 fixed elements that begin every 21065 process.
const std::vector<std::string>& ProcessFrame_21065();

// Declaration pass: DIM lines only; a faulty DIM line is reported and ends
// the pass; any other line is error 8.
void CompileDeclarations_21065(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                               LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                               uint8_t processNumber, int processorCode, int modeFlag);
// One DIM line: DM_LOCAL, PM_LOCAL or REGISTER variables of INTEGER, LONG,
// SHORT, FLOAT or STRING.
void CompileLocalDeclarations_21065(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                                    LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                                    int lineIndex, int keywordPosition);

// Walks the lines of one section (the lines may grow by expanded single-line
// IFs). Faulty lines are reported; the hundredth error ends the walk.
void CompileStatementLines_21065(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                                 LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                                 uint8_t processNumber, int traceSwitch, int section);

// The boot kernel: 256 instructions, three 16-bit values each (least
// significant first). Entry 246 receives the word count before every use.
constexpr int kBootKernelValues_21065 = 768;
constexpr int kBootKernelCountEntry_21065 = 246;
// The kernel as every build starts with it (the count entry still empty).
std::array<uint16_t, kBootKernelValues_21065> FreshBootKernel_21065();

// Per-build state of the 21065 back end; the front end's is the SHARC one.
struct State_21065 {
    std::array<uint16_t, kBootKernelValues_21065> bootKernel = FreshBootKernel_21065();
    bool operator==(const State_21065&) const = default;
};
extern State_21065 g_State_21065;
inline auto& g_BootKernel_21065 = g_State_21065.bootKernel;
// Largest process: entry 246 holds words + 2 in 16 bits.
constexpr int kMaxBootWords_21065 = 0xFFFF - 2;
// The boot image of code words already in image byte order: the kernel (only
// above 255 words) and the words.
std::vector<uint8_t> BootImageBytes_21065(const std::vector<uint8_t>& code);

// Assembles g_AsmLines into the boot image, writes it when writeFile is 1
// and loads the process into `deviceNumber` when it is above 0 (args.variant
// is the boot image's). A compile error carries line 0.
std::string RunBackEnd_21065(const BuildContext& context, BackEndArgs_adsp args);

// Registers the 21065 Make Bin File with the compiler registry.
void RegisterSharc21065Compiler();
// Make Bin File for the 21065 (the SHARC Compile road refuses the processor).
BuildResult Build21065(const BuildContext& context);
