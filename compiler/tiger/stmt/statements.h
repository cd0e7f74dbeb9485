// The statement generators of the control flow, the register directives, the
// process control, the critical sections and process end, the trace mode
// and time stamps, INC and DEC and the converter parameter tests.
#pragma once

#include "tiger/stmt/generator.h"

#include <string>
#include <vector>

class CRegisterBelegung_tiger;
// The allocator in force; the internal error when there is none.
CRegisterBelegung_tiger& LiveAllocator_tiger();
// Which register file holds the cached value of `key`: 1 when it was found
// (compute and firstFile set from it), 0 when no register holds it.
int CachedRegisterFile_tiger(const std::string& key, int* compute, int* firstFile);

// The interrupt-masking loop that opens a critical section, at `label`.
std::string InterruptMaskEntry_tiger(const std::string& label);
// A register holding the integer constant `key` ("@KONST@01" with value
// "1"); its load is appended to code unless a register already held it.
std::string ConstantRegister_tiger(const char* key, const char* value, std::string& code);

// The prototype of a registry row.
template <class T> Ctocken_tiger* MakeStatement_tiger(int processorCode) {
    return new T(processorCode);
}

// A generator whose only own slot is Generate.
#define TIGER_GENERATE_ONLY(Class, Keyword, Count)                                                           \
    class Class : public Ctocken_tiger {                                                                     \
    public:                                                                                                  \
        explicit Class(int processorCode = 0x6000) : Ctocken_tiger(Keyword, processorCode, Count) {}         \
        std::string Generate(std::string line, ArgumentList_tiger& arguments) override;                      \
    }
// A generator with its own EvaluateArguments and Generate.
#define TIGER_OWN_SLOTS(Class, Keyword, Count)                                                               \
    class Class : public Ctocken_tiger {                                                                     \
    public:                                                                                                  \
        explicit Class(int processorCode = 0x6000) : Ctocken_tiger(Keyword, processorCode, Count) {}         \
        std::string EvaluateArguments(std::string line, ArgumentList_tiger& arguments) override;             \
        std::string Generate(std::string line, ArgumentList_tiger& arguments) override;                      \
    }

// ---- jump, label and register directives ----
TIGER_GENERATE_ONLY(CNop_tiger, "NOP", 0);
TIGER_GENERATE_ONLY(CJUMPIFFALSE_tiger, "JUMP_IF_FALSE", 0);
TIGER_GENERATE_ONLY(COPT_CALC_OFF_tiger, "OPT_CALC_OFF", 0);
TIGER_GENERATE_ONLY(COPT_CALC_ON_tiger, "OPT_CALC_ON", 0);
TIGER_OWN_SLOTS(CGoto_tiger, "GOTO", 1);
TIGER_OWN_SLOTS(CLabel_tiger, "LABEL", 1);
TIGER_OWN_SLOTS(CLockRegister_tiger, "LOCKREGISTER", 1);
TIGER_OWN_SLOTS(CFreeRegister_tiger, "FREEREGISTER", 1);
// Registered under LIB_ENDSUB and LIB_ENDFUNCTION alike.
TIGER_OWN_SLOTS(CLibEndSub_tiger, "LIB_ENDSUB", 0);
TIGER_OWN_SLOTS(CReset_Register_Values_tiger, "RESET_REGISTER_VALUES", 0);

// ---- process control ----
class CStart_Process_tiger : public Ctocken_tiger {
public:
    explicit CStart_Process_tiger(int processorCode = 0x6000);
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
};
class CStop_Process_tiger : public Ctocken_tiger {
public:
    explicit CStop_Process_tiger(int processorCode = 0x6000);
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
};
class CStart_Process_Delayed_tiger : public Ctocken_tiger {
public:
    explicit CStart_Process_Delayed_tiger(int processorCode = 0x6000);
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
};
TIGER_GENERATE_ONLY(CRestart_Process_tiger, "RESTART_PROCESS", 0);
TIGER_GENERATE_ONLY(CACTIVATE_PC_tiger, "ACTIVATE_PC", 0);
class CReset_Event_tiger : public Ctocken_tiger {
public:
    explicit CReset_Event_tiger(int processorCode = 0x6000);
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
};

// ---- critical sections and process end ----
TIGER_GENERATE_ONLY(CBEGIN_CRITICALSECTION_tiger, "BEGIN_CRITICAL_SECTION", 0);
TIGER_GENERATE_ONLY(CEND_CRITICALSECTION_tiger, "END_CRITICAL_SECTION", 0);
TIGER_GENERATE_ONLY(CBEGIN_CRITICAL_SECTION_LOW_tiger, "BEGIN_CRITICAL_SECTION_LOW", 0);
TIGER_GENERATE_ONLY(CEND_CRITICAL_SECTION_LOW_tiger, "END_CRITICAL_SECTION_LOW", 0);
TIGER_GENERATE_ONLY(CEnd_tiger, "END", 0);
TIGER_GENERATE_ONLY(CEXIT_tiger, "EXIT", 0);
// END in the EVENT section, EXIT elsewhere.
TIGER_OWN_SLOTS(CEND_EXIT_tiger, "END_EXIT", 0);

// ---- trace mode and time stamps ----
TIGER_GENERATE_ONLY(CTrace_Mode_Pauset_tiger, "TRACE_MODE_PAUSE", 0);
TIGER_GENERATE_ONLY(CTrace_Mode_Resumet_tiger, "TRACE_MODE_RESUME", 0);
class CUser_Timestamp_tiger : public Ctocken_tiger {
public:
    explicit CUser_Timestamp_tiger(int processorCode = 0x6000);
    std::string EvaluateArguments(std::string line, ArgumentList_tiger& arguments) override;
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
    void ReleaseArguments(ArgumentList_tiger& arguments) override { arguments.clear(); }
};

// ---- IF, ELSE, ENDIF ----
TIGER_OWN_SLOTS(CIf_tiger, "IF", 0);
TIGER_OWN_SLOTS(CElse_tiger, "ELSE", 0);
TIGER_OWN_SLOTS(CEndIf_tiger, "ENDIF", 0);

// Parks the allocator in force for a branch and installs a copy of it.
void ParkAllocatorForBranch_tiger();
// Opens an out-of-line block; its code list holds `first` when not empty.
int OpenBranchBlock_tiger(std::string first);
// The code list of block `index`; the internal error when there is none.
std::vector<std::string>& BranchBlock_tiger(int index);
// Makes the innermost block of the block-index stack current again (the
// section's code when there is none).
void ReturnToEnclosingBlock_tiger();

// ---- loops ----
TIGER_GENERATE_ONLY(CDo_tiger, "DO", 0);
TIGER_GENERATE_ONLY(CUntil_tiger, "UNTIL", 0);
TIGER_GENERATE_ONLY(CForTo_tiger, "FOR", 0);
TIGER_GENERATE_ONLY(CNext_tiger, "NEXT", 0);

// ---- SELECT CASE ----
TIGER_OWN_SLOTS(CSelect_tiger, "SELECTCASE", 1);
TIGER_OWN_SLOTS(CCase_tiger, "CASE", 1);
TIGER_OWN_SLOTS(CCcase_tiger, "CCASE", 1);
TIGER_OWN_SLOTS(CCaseElse_tiger, "CASEELSE", 0);
TIGER_OWN_SLOTS(CBreak_tiger, "BREAK", 0);
TIGER_OWN_SLOTS(CEndSelect_tiger, "ENDSELECT", 0);

// ---- INC, DEC ----
// The operation of INC (up) or DEC on the value's register for a variable
// of `type`: "INC"/"DEC" in the compute block, a float addition of the
// constant 1 (loaded unless a register holds it), or the IALU's addition.
std::string StepByOne_tiger(const CParaOpt_tiger& value, int type, bool up);
class CINCT_tiger : public Ctocken_tiger {
public:
    explicit CINCT_tiger(int processorCode = 0x6000);
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
};
class CDECT_tiger : public Ctocken_tiger {
public:
    explicit CDECT_tiger(int processorCode = 0x6000);
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
};

// ---- converter parameter tests ----
TIGER_OWN_SLOTS(CAD_TEST_AD_PARA_ARRAY_tiger, "AD_TEST_AD_PARA_ARRAY", 1);
TIGER_OWN_SLOTS(CAD_TEST_AD_PARA_L_VALUE_tiger, "AD_TEST_AD_PARA_L_VALUE", 1);
TIGER_OWN_SLOTS(CAD_TEST_AD_PARA_NORMAL_tiger, "AD_TEST_AD_PARA_NORMAL", 1);
