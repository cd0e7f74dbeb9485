// An open SELECT CASE block of the Mibo statement generators.
#pragma once

#include "control_flow.h"

#include <string>

class CSelectCase_mibo : public CSelectCase {
public:
    CSelectCase_mibo() : CSelectCase_mibo(0, '0') {}
    // Names carry the process as one character, so that the blocks of the
    // four processes never share a label.
    CSelectCase_mibo(int selectNumber, char processDigit);

    // "MA_" + d + "_SELECT" + n + "CASE" + (case count + 1); counts it.
    std::string NewCaseLabel() override;

    std::string m_StartLabel;     // right before the computed jump
    std::string m_MaxIndexSymbol; // the table's largest index, exported at ENDSELECT
    char m_ProcessDigit = '0';
    // Met while code was suppressed: its statements emit nothing.
    bool m_Suppressed = false;
    // The IF and loop blocks open where the case began: a BREAK inside one
    // more of them may not run, so the next CASE still ends the branch.
    size_t m_CaseBlockDepth = 0;
};
