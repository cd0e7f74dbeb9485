// The look-ahead of the stack-mode optimiser: for each candidate state of
// the entry deciding its mode, the weighted count of later loads that state
// lets go within the window, and how far any line of the search reached.
#pragma once

#include "mibo/emit/instruction_list.h"

SearchResult_mibo SearchModes_mibo(CAnweisung_mibo& next, const CandidateStates_mibo& starts, int window,
                                   const SearchQuestion_mibo& question);
