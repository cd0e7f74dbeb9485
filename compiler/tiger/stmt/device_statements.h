// The statements that touch memory, FIFOs, timers and the bus directly:
// POKE, POKE_FAST_BUS, FIFO_CLEAR, the delays and the bus and port waits.
#pragma once

#include "tiger/stmt/statements.h"

#include <string>

#define TARVO_TIGER_STATEMENT(Class, Keyword, Count)                                                         \
    class Class : public Ctocken_tiger {                                                                     \
    public:                                                                                                  \
        explicit Class(int processorCode = 0x6000);                                                          \
        std::string EvaluateArguments(std::string line, ArgumentList_tiger& arguments) override;             \
        std::string Generate(std::string line, ArgumentList_tiger& arguments) override;                      \
    };

// POKE address, value; POKE_FAST_BUS waits on FLAG3_IN before the store.
TARVO_TIGER_STATEMENT(CPoket_tiger, "POKE", 2)
TARVO_TIGER_STATEMENT(CPoke_Fast_Bust_tiger, "POKE_FAST_BUS", 2)
TARVO_TIGER_STATEMENT(CFIFOCLEAR_tiger, "FIFO_CLEAR", 1)
TARVO_TIGER_STATEMENT(CNops_tiger, "NOPS", 1)
TARVO_TIGER_STATEMENT(CSleepfast_tiger, "SLEEPFAST", 1)
TARVO_TIGER_STATEMENT(CSleep_tiger, "SLEEP", 1)
TARVO_TIGER_STATEMENT(CCPU_Sleep_tiger, "CPU_SLEEP", 1)
TARVO_TIGER_STATEMENT(CBus_Sleep_tiger, "BUS_SLEEP", 1)
TARVO_TIGER_STATEMENT(CP1_Sleep_tiger, "P1_SLEEP", 1)
TARVO_TIGER_STATEMENT(CP2_Sleep_tiger, "P2_SLEEP", 1)

// The wait on FLAG3_IN before a fast-bus access.
inline constexpr char kFastBusWait_tiger[] = "IF FLAG3_IN, jump 0(NP);;\n";

// Appends `lines` as a new block of g_BlockLabelLists_tiger, which the frame
// puts after the section's code.
void AppendOutOfLineBlock_tiger(const std::vector<std::string>& lines);
