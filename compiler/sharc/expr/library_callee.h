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

// The frame a library routine call raises above the caller's: the top of the
// process's frames is the word DM(10) of the process structure, reached
// through @PROCESSSTRUKT at the outermost call and through the structure
// pointer at M5 of @PROCESSSTRUKTGL inside another call, where the caller's
// I0 is kept at DM(0) of the new frame.
struct LibraryFrame_adsp {
    std::string words;       // the routine's frame size, hex
    bool advance = true;     // the top moves by `words`; else the frame sits at the top
    std::string plainCall;   // a call that needs no frame: emitted in its place
    std::string delayedCall; // the call placed in the delay slots of the raise
    bool spaced = false;     // the " ) ;" text form of library FUNCTION calls
};
// Raises g_CallNestingDepth and points I0 at the new frame.
void EnterLibraryFrame_adsp(std::string& code, const LibraryFrame_adsp& frame);
// The entry through an argument block that already is the new frame (its
// words raised when the block was opened): raises g_CallNestingDepth, keeps
// the caller's I0 at DM(0) of the block, points I0 at it and enters the
// routine at `label`, with `call` instead of the jump when it is not empty.
void EnterArgumentBlockFrame_adsp(std::string& code, const std::string& block, const std::string& label,
                                  const std::string& call);
// Lowers g_CallNestingDepth, gives the words back where the entry took them
// and restores the caller's I0.
void LeaveLibraryFrame_adsp(std::string& code, const LibraryFrame_adsp& frame);
