// One TigerSHARC statement line in a fixed frame of declarations, through the
// front end: the statement walk, the expression, built-in, statement and bus
// generators and the register allocator, without the back end. Input: byte 0
// chooses the section (bits 0-1: EVENT, INIT, FINISH, LOWINIT), bit 2 a
// low-priority process, bit 3 the external event; then the line (up to the
// first line end). A compile error is the clear answer to a bad line.
#include "fuzz_support.h"

#include "tiger/front/front.h"
#include "tiger/state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "diagnostics.h"

#include <cstdint>

namespace {

// Every type and memory class, local arrays, a string, FIFO and plain DATA.
const char kDeclarations[] = "DIM I, J AS INTEGER\n"
                             "DIM L AS LONG AT EM_LOCAL\n"
                             "DIM F AS FLOAT AT DM_LOCAL\n"
                             "DIM G AS FLOAT AT PM_LOCAL\n"
                             "DIM H AS INT64\n"
                             "DIM E AS FLOAT AT DRAM_EXTERN\n"
                             "DIM K AS LONG AT DRAM_EXTERN\n"
                             "DIM A[10] AS LONG\n"
                             "DIM B[10] AS FLOAT AT EM_LOCAL\n"
                             "DIM C[4] AS INT64\n"
                             "DIM S[20] AS STRING\n"
                             "GLOBAL DATA[1][100] AS LONG AS FIFO\n"
                             "GLOBAL DATA[2][100] AS FLOAT\n"
                             "GLOBAL DATA[3][10] AS LONG\n";

std::string Source(uint8_t choice, std::string_view line) {
    std::string s = kDeclarations;
    const std::string text = std::string(line) + "\n";
    switch (choice & 3) {
    case 0:
        return s + "EVENT:\n" + text;
    case 1:
        return s + "INIT:\n" + text + "EVENT:\n";
    case 2:
        return s + "EVENT:\nFINISH:\n" + text;
    default:
        return s + "LOWINIT:\n" + text + "INIT:\nEVENT:\n";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
    line = line.substr(0, line.find_first_of("\r\n"));

    static const std::filesystem::path dir = fuzz::FreshDir("statement");
    const std::filesystem::path base = dir / "p";
    fuzz::WriteFile(base.string() + ".BAS", Source(choice, line));
    CompileSettings_tiger settings;
    settings.baseName = base.string();
    settings.eventSource = choice & 8 ? 1 : 0;
    g_HighPriorityProcess = choice & 4 ? 0 : 1;
    ResetCompilerState_tiger();
    try {
        CompileSource_tiger(BuildContext{}, settings);
    } catch (const CCompilerexception&) {
    }
    ResetCompilerState_tiger();
    return 0;
}
