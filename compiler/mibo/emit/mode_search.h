// The look-ahead of the stack-mode optimiser: for each candidate state of
// the entry deciding its mode, the weighted count of later loads that state
// lets go within the window, and how far any line of the search reached.
#pragma once

#include "mibo/emit/instruction_list.h"

SearchResult_mibo SearchModes_mibo(CAnweisung_mibo& next, const CandidateStates_mibo& starts, int window,
                                   const SearchQuestion_mibo& question);

// The same from the candidates of the deciding entry as they stand, whose
// default mode is `defaultMode`: the search starts from their states with the
// computed values forgotten (ClearComputed), from equal ones once (the default
// mode's, else the lowest code's), as from the copies OptimiseOldest gives a
// search of the tests.
SearchResult_mibo SearchCandidateModes_mibo(CAnweisung_mibo& next, const CandidateStates_mibo& candidates,
                                            int defaultMode, int window, const SearchQuestion_mibo& question);

// Forgets the answers kept from earlier searches (of earlier builds too), as
// for a program never built before; their memory stays. For benchmarks that
// build one program over and over, where every answer would be known.
void ForgetModeSearchAnswers_mibo();
