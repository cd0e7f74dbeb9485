// The statement generators of the Mibo language, one class per keyword of the
// statement map. A class not yet built emits nothing.
#pragma once

#include "mibo/front/token.h"

class Cgleicht_mibo : public Ctocken_mibo {
public:
    // Ctocken_mibo receives all three values unchanged. The generators that compile an expression
    // read m_RegistryValue back as the processor code, and ParseArguments returns at once when
    // m_ExpectedArguments is 0, leaving m_Argument as it was.
    Cgleicht_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CINCT_mibo : public Ctocken_mibo {
public:
    CINCT_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CDECT_mibo : public Ctocken_mibo {
public:
    CDECT_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

// The target is "MA" plus the argument, so GOTO X becomes JMP MAX. CLabel_mibo builds its label
// with the same prefix, and the two must change together or jumps lose their targets.
class CGoto_mibo : public Ctocken_mibo {
public:
    CGoto_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    // The argument is parsed before the suppression test, so a malformed GOTO raises its error in
    // a dead branch too. Only a GOTO that emits its jump enters g_GotoUses_mibo, with its file,
    // line text and line number.
    void Generate(std::string line) override;
};

// Ignores suppression: a GOTO in live code may name a label that stands in a dead branch, and its
// jump still needs that target.
class CLabel_mibo : public Ctocken_mibo {
public:
    CLabel_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

// Emits a single NOP and, like GOTO, checks its arguments before it tests for suppression.
class CNop_mibo : public Ctocken_mibo {
public:
    CNop_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

// The pair of lines that the reader puts around the line after a PRECALC;
// they emit nothing.
class COptCalc_mibo : public Ctocken_mibo {
public:
    COptCalc_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string) override {}
};

// An entry left on g_IfConstantStack_mibo makes OpenBlocks_mibo report an open IF block, even when
// core's own stacks hold none.
class CIf_mibo : public Ctocken_mibo {
public:
    CIf_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CEndIf_mibo : public Ctocken_mibo {
public:
    CEndIf_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CElse_mibo : public Ctocken_mibo {
public:
    CElse_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CDo_mibo : public Ctocken_mibo {
public:
    CDo_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CUntil_mibo : public Ctocken_mibo {
public:
    CUntil_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

// Stores 0FFFFFFFF in @IGN@2@PROZESS_RUNNING and then jumps to MAINTENDE. The store has to come
// first, since nothing behind the unconditional jump would run.
class CEnd_mibo : public Ctocken_mibo {
public:
    CEnd_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    // Error 95 for g_StackLocalsMode_mibo is tested before suppression, so an END in a dead branch
    // raises it as well.
    void Generate(std::string line) override;
};

class CForTo_mibo : public Ctocken_mibo {
public:
    CForTo_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CNext_mibo : public Ctocken_mibo {
public:
    CNext_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CSelect_mibo : public Ctocken_mibo {
public:
    CSelect_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CCase_mibo : public Ctocken_mibo {
public:
    CCase_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CCaseElse_mibo : public Ctocken_mibo {
public:
    CCaseElse_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CBreak_mibo : public Ctocken_mibo {
public:
    CBreak_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CEndSelect_mibo : public Ctocken_mibo {
public:
    CEndSelect_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CCcase_mibo : public Ctocken_mibo {
public:
    CCcase_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CAD_TEST_AD_PARA_ARRAY_mibo : public Ctocken_mibo {
public:
    CAD_TEST_AD_PARA_ARRAY_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CAD_TEST_AD_PARA_L_VALUE_mibo : public Ctocken_mibo {
public:
    CAD_TEST_AD_PARA_L_VALUE_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CAD_TEST_AD_PARA_NORMAL_mibo : public Ctocken_mibo {
public:
    CAD_TEST_AD_PARA_NORMAL_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

// A literal count picks the shortest form: 0 emits nothing, 1 emits NOP, and 2 or more emits WAIT
// with the count as its immediate. A negative literal is error 6. Any other expression is computed
// onto the stack, where a WAIT without operand takes it.
class CNops_mibo : public Ctocken_mibo {
public:
    CNops_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    // Suppression is tested before the arguments are parsed, so a malformed count in a dead branch
    // raises nothing; SLEEP, POKE and OUT keep the same order.
    void Generate(std::string line) override;
};

// Waits five cycles per unit: a literal is multiplied while compiling, so SLEEP 100 waits 500
// cycles, while a computed time is multiplied by LDC 5 and PROD in the emitted code. Unlike NOPS,
// a literal 0 still emits its WAIT.
class CSleep_mibo : public Ctocken_mibo {
public:
    CSleep_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    // The product is formed in 64 bits so that the limit test sees the true value: 858993459 gives
    // 4294967295 and passes, 858993460 gives 4294967300 and is error 6.
    void Generate(std::string line) override;
};

// The value, the second argument, is computed before the address, because STI expects the address
// on top or as an immediate. The limit of 2^32 lets every literal address be an immediate; -1
// becomes 0FFFFFFFF by the cast to unsigned.
class CPoke_mibo : public Ctocken_mibo {
public:
    CPoke_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    // An address expression whose stack peak exceeds 3 would not leave room for a waiting value.
    // It is therefore computed first, parked in a temporary and loaded again once the value is on
    // the stack.
    void Generate(std::string line) override;
};

// Shares POKE's order of value and target, but only ports below 65536 become immediates: 65535
// goes into the OUT itself, while 65536 or a negative literal is put on the stack first.
class COut_mibo : public Ctocken_mibo {
public:
    COut_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

// Stores the text between the quotes plus a carriage return, so "abc" becomes abc and the return.
// BackEndRecord strips that return again before it hands the password on. A later password
// statement replaces an earlier one.
class CPassword_mibo : public Ctocken_mibo {
public:
    CPassword_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    // The length test is needed beside the quote tests: a lone quote is both first and last
    // character, and cutting two characters from it would underflow. Such text is error 8.
    void Generate(std::string line) override;
};

// Emits the RET that ends a library routine; the line's text is ignored.
class CLib_Endsub_mibo : public Ctocken_mibo {
public:
    CLib_Endsub_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

// Leaves the value of its argument on the stack for the code that follows, and adds no instruction
// beyond those of the expression.
class CLib_LoadVar_Intern_mibo : public Ctocken_mibo {
public:
    CLib_LoadVar_Intern_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

// Classes outside the statement table: no source line reaches them.
class CLoop_mibo : public Ctocken_mibo {
public:
    CLoop_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CEndLoop_mibo : public Ctocken_mibo {
public:
    CEndLoop_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CInitNext_mibo : public Ctocken_mibo {
public:
    CInitNext_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CWriteNext_mibo : public Ctocken_mibo {
public:
    CWriteNext_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};

class CWriteThis_mibo : public Ctocken_mibo {
public:
    CWriteThis_mibo(std::string keyword, int registryValue, int arguments)
        : Ctocken_mibo(std::move(keyword), registryValue, arguments) {}
    void Generate(std::string line) override;
};
