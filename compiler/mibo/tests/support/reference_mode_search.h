// The stack-mode optimiser's look-ahead search as it was first written: a
// plain depth-first search over every mode of every entry in the window,
// with states copied and compared as texts. The tests hold the list's own
// search against it.
#pragma once

#include "mibo/emit/instruction_list.h"

// Always finds out the reach.
SearchResult_mibo ReferenceModeSearch_mibo(CAnweisung_mibo& next, const CandidateStates_mibo& starts,
                                           int window, const SearchQuestion_mibo& question = {});

// Installs the reference search in every instruction list while alive.
class ReferenceModeSearchScope_mibo {
public:
    ReferenceModeSearchScope_mibo() {
        CAnweisungStack_mibo::SetModeSearchForTests(&ReferenceModeSearch_mibo);
    }
    ~ReferenceModeSearchScope_mibo() { CAnweisungStack_mibo::SetModeSearchForTests(nullptr); }
    ReferenceModeSearchScope_mibo(const ReferenceModeSearchScope_mibo&) = delete;
    ReferenceModeSearchScope_mibo& operator=(const ReferenceModeSearchScope_mibo&) = delete;
};
