// The routines of the imported libraries as the front end sees them: lent
// to the keyword maps on IMPORT, their use marked while the program is
// compiled, and the used ones copied for the back end afterwards. The
// library file reader supplies the objects (ReadLibraryFile_mibo).
#pragma once

#include "mibo/front/token.h"

#include "common/library_file.h"
#include "mibo/lib/library_record.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a LIB_SUB or LIB_FUNCTION entry carries for the use analysis.
struct LibRoutineUse_mibo {
    int usedInHigh = 0;
    int usedInLow = 0;
    std::vector<std::string> highCalls; // library routines its high-priority code calls
    std::vector<std::string> lowCalls;
    bool operator==(const LibRoutineUse_mibo&) const = default;
};

struct CLibrary_mibo;

class CLibProcedure_mibo : public Ctocken_mibo {
public:
    CLibProcedure_mibo() : CLibProcedure_mibo(std::string()) {}
    explicit CLibProcedure_mibo(std::string name) : Ctocken_mibo(std::move(name), 0x9001, 0) {}
    // One procedure record of the library file.
    void ReadWrite(LibReader* in, LibWriter* out, int format);
    std::string GetName() const { return m_Keyword; }
    // One call statement: its arguments into the callee's stack slots, then
    // the CALL of the variant of the priority being compiled.
    void Generate(std::string line) override;
    // "@CALL@LIBPROC@" + name + "HIGH_" or "LOW_".
    std::string GetCallLabel(int high) const;
    virtual std::unique_ptr<CLibProcedure_mibo> Copy() const {
        return std::make_unique<CLibProcedure_mibo>(*this);
    }
    LibRoutineUse_mibo use;
    LibRoutineRecord_mibo record;
    CLibrary_mibo* library = nullptr; // not stored
};

class CLibFunction_mibo : public Cftocken_mibo {
public:
    CLibFunction_mibo() : CLibFunction_mibo(std::string()) {}
    explicit CLibFunction_mibo(std::string name) : Cftocken_mibo(std::move(name), 0, 0x9001, 3, 0, 0) {}
    // One function record of the library file.
    void ReadWrite(LibReader* in, LibWriter* out, int format);
    std::string GetName() const { return m_Keyword; }
    // "@CALL@LIB@" + name + "HIGH_" or "LOW_".
    std::string GetCallLabel(int high) const;
    // A library function makes no argument records: its call cuts the text itself.
    void ParseArgumentsAt(std::string_view callText, ArgumentList_mibo& arguments,
                          const ParenthesisCloses* closes, size_t origin) override;
    // The call of the variant of the priority, its value left on the stack.
    void Generate(std::string_view callText, ArgumentList_mibo& arguments) override;
    // Never folded, always computed ahead of its expression.
    int StackDepth(ArgumentList_mibo& arguments) override;
    virtual std::unique_ptr<CLibFunction_mibo> Copy() const {
        return std::make_unique<CLibFunction_mibo>(*this);
    }
    LibRoutineUse_mibo use;
    LibRoutineRecord_mibo record;
    CLibrary_mibo* library = nullptr; // not stored
};

// One library file: its header words and its routines in file order.
struct CLibrary_mibo : LibraryFile<CLibrary_mibo, CLibFunction_mibo, CLibProcedure_mibo> {
    CLibrary_mibo();
    template <class Routine> void Adopt(Routine& routine) {
        routine.library = this;
        routine.m_RegistryValue = processorCode;
    }
    std::string path;
};

// Reads a library file (error 43 when it cannot be opened, 71 for a wrong
// version). The library module installs its reader; tests install fakes.
using LibraryReader_mibo = std::function<std::unique_ptr<CLibrary_mibo>(const std::string& path)>;
void SetLibraryReader_mibo(LibraryReader_mibo reader);
std::unique_ptr<CLibrary_mibo> ReadLibraryFile_mibo(const std::string& path);

// Appends a library just read to g_ImportedLibraries_mibo and lends its
// routines (use flags cleared) to the keyword maps; error 70 for a name a map
// already holds (the library is in the list by then, so the clean-up
// withdraws what it entered).
void AdoptImportedLibrary_mibo(std::unique_ptr<CLibrary_mibo> library);

// Marks every function and procedure entry of that name in all imported
// libraries; 1 when a flag changed.
int MarkLibraryRoutineUsed_mibo(const std::string& name, int high);
// Closes the use flags over the call lists.
void PropagateLibraryRoutineUse_mibo();
// Copies the used entries (by library, functions first, file order) into
// g_UsedLibFunctions_mibo / g_UsedLibProcedures_mibo and clears their flags.
void CreateImportedLibraryObjects_mibo();
