// The statement generators of the control flow, the register directives, the
// process control, the critical sections and process end, the trace mode
// and time stamps, INC and DEC and the converter parameter tests.
#pragma once

#include "stmt/generator.h"

#include <string>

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
