// What generated run-time routine calls need of an imported library routine
// (a LIB_SUB or LIB_FUNCTION). The library objects implement this interface
// beside their generator base, so the expression compiler finds them through
// g_StatementMap and g_FunctionMap.
#pragma once

#include <string>
#include <vector>

struct CLibPrioritySet_adsp {
    std::vector<std::string> registers; // names as ListUsedRegisters_adsp gives them
    int called = 0;
    int values[3] = {0, 0, 0}; // local data words, call-tree words (HIGH), spare
};

class CLibCallee_adsp {
public:
    virtual ~CLibCallee_adsp() = default;
    virtual std::string GetName() const = 0;
    virtual int GetParameterCount() const = 0;
    virtual void SetArgumentCount(int count) = 0;
    virtual CLibPrioritySet_adsp& PrioritySet(bool high) = 0;
    virtual int GetRtsFlag() const = 0;
};

// The imported LIB_SUB / LIB_FUNCTION of that name, or nullptr.
CLibCallee_adsp* FindLibraryProcedure_adsp(const std::string& name);
CLibCallee_adsp* FindLibraryFunction_adsp(const std::string& name);
