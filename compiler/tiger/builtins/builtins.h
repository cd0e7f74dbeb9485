// The TigerSHARC built-in functions: one generator class per keyword, made
// by the registry with the processor code.
#pragma once

#include "tiger/stmt/generator.h"

#include <string>

// The attributes of one keyword: argument type, mode and follows-result per
// argument, result type, IALU capability and whether it reads hardware state.
struct BuiltinAttributes_tiger {
    const char* keyword;
    int argumentCount;
    int type[3];
    int mode[3];
    int followsResult[3];
    int resultType;
    int ialuCapable;
    int volatileFlag;
};
// The row of `keyword`; error 1 for a keyword that is not a built-in.
const BuiltinAttributes_tiger& BuiltinAttributes_tiger_of(const std::string& keyword);

// Base of the 26 classes: sets the attributes of its keyword's row.
class CBuiltin_tiger : public Cftocken_tiger {
public:
    CBuiltin_tiger(const char* keyword, int processorCode);
};

#define TARVO_TIGER_BUILTIN(Class, Base, Keyword, ...)                                                       \
    class Class : public Base {                                                                              \
    public:                                                                                                  \
        explicit Class(int processorCode = 0x6000) : Base(Keyword, processorCode) {}                         \
        __VA_ARGS__                                                                                          \
    };

#define TARVO_TIGER_GENERATE                                                                                 \
    std::string Generate(std::string callText, std::string resultRegister, int computeBlock, int firstFile,  \
                         ArgumentList_tiger& arguments) override;
#define TARVO_TIGER_LOAD                                                                                     \
    std::string LoadArguments(std::string text, ArgumentList_tiger* arguments, int computeBlock,             \
                              int firstFile) override;
#define TARVO_TIGER_FOLD                                                                                     \
    int AreArgumentsConstant(ArgumentList_tiger& arguments) override;                                        \
    std::string FoldConstant(ArgumentList_tiger& arguments) override;

// Built-ins that fold a constant argument (ABS, ABSI, NOT and the maths).
class CFoldingBuiltin_tiger : public CBuiltin_tiger {
public:
    using CBuiltin_tiger::CBuiltin_tiger;
    int AreArgumentsConstant(ArgumentList_tiger& arguments) override;
};

TARVO_TIGER_BUILTIN(CPeek_tiger, CBuiltin_tiger, "PEEK", TARVO_TIGER_LOAD TARVO_TIGER_GENERATE)
class CAbs_tiger : public CFoldingBuiltin_tiger {
public:
    explicit CAbs_tiger(int processorCode = 0x6000) : CFoldingBuiltin_tiger("ABS", processorCode) {}
    TARVO_TIGER_GENERATE
    std::string FoldConstant(ArgumentList_tiger& arguments) override;

protected:
    CAbs_tiger(const char* keyword, int processorCode) : CFoldingBuiltin_tiger(keyword, processorCode) {}
};
TARVO_TIGER_BUILTIN(CAbsf_tiger, CAbs_tiger, "ABSF")
TARVO_TIGER_BUILTIN(CAbsi_tiger, CFoldingBuiltin_tiger, "ABSI",
                    TARVO_TIGER_GENERATE std::string FoldConstant(ArgumentList_tiger& arguments) override;)
TARVO_TIGER_BUILTIN(CNot_tiger, CFoldingBuiltin_tiger, "NOT",
                    TARVO_TIGER_GENERATE std::string FoldConstant(ArgumentList_tiger& arguments) override;)
TARVO_TIGER_BUILTIN(CShift_Left_tiger, CBuiltin_tiger, "SHIFT_LEFT",
                    TARVO_TIGER_LOAD TARVO_TIGER_GENERATE TARVO_TIGER_FOLD)
TARVO_TIGER_BUILTIN(CShift_Right_tiger, CBuiltin_tiger, "SHIFT_RIGHT",
                    TARVO_TIGER_LOAD TARVO_TIGER_GENERATE TARVO_TIGER_FOLD)

class CREADTIMER_tiger : public CBuiltin_tiger {
public:
    explicit CREADTIMER_tiger(int processorCode = 0x6000) : CBuiltin_tiger("READTIMER", processorCode) {}
    TARVO_TIGER_GENERATE

protected:
    CREADTIMER_tiger(const char* keyword, int processorCode) : CBuiltin_tiger(keyword, processorCode) {}
};
TARVO_TIGER_BUILTIN(CREAD_TIMER_tiger, CREADTIMER_tiger, "READ_TIMER")

// FIFO_FULL and FIFO_EMPTY: one loader, the count lines differ.
class CFifoState_tiger : public CBuiltin_tiger {
public:
    using CBuiltin_tiger::CBuiltin_tiger;
    TARVO_TIGER_LOAD
    TARVO_TIGER_GENERATE
};
TARVO_TIGER_BUILTIN(CFIFO_FULL_tiger, CFifoState_tiger, "FIFO_FULL")
TARVO_TIGER_BUILTIN(CFIFO_EMPTY_tiger, CFifoState_tiger, "FIFO_EMPTY")

// The maths: a call of a run-time routine with fixed argument and result pairs.
class CMathBuiltin_tiger : public CFoldingBuiltin_tiger {
public:
    using CFoldingBuiltin_tiger::CFoldingBuiltin_tiger;
    TARVO_TIGER_GENERATE
    std::string FoldConstant(ArgumentList_tiger& arguments) override;
};
TARVO_TIGER_BUILTIN(Csqrt_tiger, CMathBuiltin_tiger, "SQRT")
TARVO_TIGER_BUILTIN(Csin_tiger, CMathBuiltin_tiger, "SIN")
TARVO_TIGER_BUILTIN(Ccos_tiger, CMathBuiltin_tiger, "COS")
TARVO_TIGER_BUILTIN(Clog_tiger, CMathBuiltin_tiger, "LOG")
TARVO_TIGER_BUILTIN(Cln_tiger, CMathBuiltin_tiger, "LN")
TARVO_TIGER_BUILTIN(CExp_tiger, CMathBuiltin_tiger, "EXP")
TARVO_TIGER_BUILTIN(Ctan_tiger, CMathBuiltin_tiger, "TAN")
TARVO_TIGER_BUILTIN(Catan_tiger, CMathBuiltin_tiger, "ARCTAN")
TARVO_TIGER_BUILTIN(Casin_tiger, CMathBuiltin_tiger, "ARCSIN")
TARVO_TIGER_BUILTIN(Cacos_tiger, CMathBuiltin_tiger, "ARCCOS")

TARVO_TIGER_BUILTIN(CASC_tiger, CBuiltin_tiger, "ASC",
                    void ParseArguments(std::string callText, ArgumentList_tiger& arguments) override;
                    TARVO_TIGER_LOAD TARVO_TIGER_GENERATE TARVO_TIGER_FOLD)
TARVO_TIGER_BUILTIN(
    CAddr_tiger, CBuiltin_tiger, "GLOBAL_ADR_POINTER",
    void ParseArguments(std::string, ArgumentList_tiger&)
        override {} TARVO_TIGER_LOAD TARVO_TIGER_GENERATE int AreArgumentsConstant(ArgumentList_tiger&)
            override { return 0; })
TARVO_TIGER_BUILTIN(CLongToFloat_tiger, CBuiltin_tiger, "CAST_LONGTOFLOAT", TARVO_TIGER_GENERATE)
TARVO_TIGER_BUILTIN(CFloatToLong_tiger, CBuiltin_tiger, "CAST_FLOATTOLONG", TARVO_TIGER_GENERATE)
TARVO_TIGER_BUILTIN(CNWtime_tiger, CBuiltin_tiger, "NWTIME", TARVO_TIGER_GENERATE)

template <class T> Cftocken_tiger* MakeBuiltin_tiger(int processorCode) {
    return new T(processorCode);
}

// Services of the expression compiler the built-ins call: a whole
// expression into a new register, and the address of a variable, array
// element or DATA element. Tests put stand-ins in.
struct BuiltinServices_tiger {
    // code out, expression, processor code, compute block, first file, keep file -> register
    std::function<std::string(std::string&, const std::string&, int, int, int, int)> expressionToRegister;
    // reference, address register, processor code -> code
    std::function<std::string(const std::string&, const std::string&, int)> elementAddress;
};
BuiltinServices_tiger& TigerBuiltinServices();
