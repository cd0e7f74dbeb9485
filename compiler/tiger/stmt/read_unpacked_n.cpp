// READ_FAST_BUS_UNPACKED1, 2, 4 and 8: N destinations and a count, all the
// code from the unpacked read emitter.
#include "tiger/stmt/bus.h"

#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "arguments.h"
#include "compile_error.h"

namespace {

// Gives each destination count its own keyword and passes N destination texts and the count to the
// shared unpacked read emitter. The statement has N + 1 arguments, the count being the last.
// Counts other than 1, 2 and 4 get the keyword for 8.
const char* Keyword(int destinations) {
    switch (destinations) {
    case 1:
        return "READ_FAST_BUS_UNPACKED1";
    case 2:
        return "READ_FAST_BUS_UNPACKED2";
    case 4:
        return "READ_FAST_BUS_UNPACKED4";
    default:
        return "READ_FAST_BUS_UNPACKED8";
    }
}

} // namespace

CRead_Fast_Bus_unpackedN_tiger::CRead_Fast_Bus_unpackedN_tiger(int destinations, int processorCode)
    : CBusStatement_tiger(Keyword(destinations), processorCode, destinations + 1),
      m_Destinations(destinations) {}

void CRead_Fast_Bus_unpackedN_tiger::SplitArguments(const std::string& line) {
    // One or two destinations make at most three arguments, which the base class splits; 4 and 8
    // destinations need the splitter without that limit.
    if (m_ArgumentCount <= 3) {
        CBusStatement_tiger::SplitArguments(line);
        return;
    }
    SplitAllArguments(line);
}

std::string CRead_Fast_Bus_unpackedN_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    if (arguments.size() < static_cast<size_t>(m_ArgumentCount)) RaiseCompileError(1);
    // Destinations are numbered from 1 for the emitter, so the vector has one extra slot and index
    // 0 stays empty.
    std::vector<std::string> destinations(static_cast<size_t>(m_Destinations) + 1);
    for (int i = 1; i <= m_Destinations; ++i)
        destinations[static_cast<size_t>(i)] = arguments[static_cast<size_t>(i - 1)]->m_ConstantText;
    const std::string count = arguments[static_cast<size_t>(m_Destinations)]->m_ConstantText;
    std::string text = EmitUnpackedBusRead_tiger(destinations, m_Destinations, count, m_ProcessorCode);
    Finish(arguments);
    return text;
}
