// TigerSHARC library objects: a library of LIB_FUNCTIONs and LIB_SUBs with
// the HIGH and LOW code of every routine, read from and written to the .LIB
// file. The routines are also the generators of their own calls.
#pragma once

#include "common/library_file.h"
#include "common/library_parameter.h"
#include "control_flow.h"
#include "tiger/stmt/generator.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CLibrary_tiger;
class LibReader;
class LibWriter;

constexpr int32_t kLibraryVersion_tiger = 3000000;
constexpr int32_t kLibraryFormat_tiger = 3;
constexpr int32_t kLibraryProcessor_tiger = 0x6000;

// dataType 3 SHORT/INTEGER/LONG, 7 FLOAT, 8 INT64, 6 DOUBLE, 10 STRING.
class CLibParameter_tiger : public LibParameterRecord {
public:
    CLibParameter_tiger() = default;
    CLibParameter_tiger(std::string name, int position, int dataType, int byValue, int isArray,
                        int memoryClassGiven, int memoryClass, int blockOffset)
        : LibParameterRecord(std::move(name), position, dataType, byValue, isArray, memoryClassGiven,
                             memoryClass),
          blockOffset(blockOffset) {}
    void ReadWrite(LibReader* in, LibWriter* out, int /*format*/) { ReadWriteRecord(in, out, true); }

    int32_t blockOffset = 0; // not stored
};

// One priority (HIGH or LOW) of a routine.
struct CLibRoutineSet_tiger {
    std::vector<std::string> calleeNames;
    std::vector<int32_t> callPositions;
    std::vector<std::string> callTargets;
    std::vector<std::string> codeLines; // not stored
    std::vector<std::unique_ptr<CLibParameter_tiger>> parameters;
    std::vector<std::string> usedRegisters;
    std::string resultRegister; // functions only
    std::vector<uint32_t> machineCode;
    std::vector<std::unique_ptr<CCallauswerten_tiger>> runtimeCallFixups;
    int32_t ownStack1Words = 0, ownStack2Words = 0;
    int32_t treeStack1Words = 0, treeStack2Words = 0;
    int32_t callDepth = 0;
    // Per program section (0 while a library is built); not stored.
    std::array<int32_t, 5> calledInSection{};
    // Words the save frame keeps on stack 2; not stored.
    int32_t savedStack2Words = 0;
};

// What both routine kinds hold besides their generator base.
class CLibObject_tiger {
public:
    CLibObject_tiger() = default;
    virtual ~CLibObject_tiger() = default;

    virtual std::string GetName() const = 0;
    virtual bool IsFunction() const = 0;
    CLibRoutineSet_tiger& Set(bool isHigh) { return isHigh ? high : low; }
    const CLibRoutineSet_tiger& Set(bool isHigh) const { return isHigh ? high : low; }
    // "@CALL@LIB@" (functions) or "@CALL@LIBPROC@" + name + "HIGH_"/"LOW_" +
    // the section word (none for section 0).
    std::string GetCallLabel(int section, int isHigh) const;

    CLibRoutineSet_tiger high, low;
    CLibrary_tiger* library = nullptr; // not stored
    std::string trailerText;
    int32_t inlineFlag = 0;
    std::array<int32_t, 4> reservedWords{};
    std::array<int32_t, 5> reservedFlags{0, 1, 1, 1, 1};

protected:
    // What the per-section copy takes over (both kinds).
    void CopyForSection(const CLibObject_tiger& other);
    void ReadWriteHead(LibReader* in, LibWriter* out);
    void ReadWriteTail(LibReader* in, LibWriter* out, std::string& name, int format);
};

class CLibProcedure_tiger : public Ctocken_tiger, public CLibObject_tiger {
public:
    CLibProcedure_tiger() : Ctocken_tiger("", kLibraryProcessor_tiger, 0) {}
    CLibProcedure_tiger(const std::string& name, int inlineFlag, int processorCode);
    CLibProcedure_tiger(const CLibProcedure_tiger& other);
    CLibProcedure_tiger& operator=(const CLibProcedure_tiger&) = delete;
    void ReadWrite(LibReader* in, LibWriter* out, int format);

    std::string GetName() const override { return m_Keyword; }
    bool IsFunction() const override { return false; }

    std::string EvaluateArguments(std::string line, ArgumentList_tiger& arguments) override;
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
    void ReleaseArguments(ArgumentList_tiger& arguments) override;
};

class CLibFunction_tiger : public Cftocken_tiger, public CLibObject_tiger {
public:
    CLibFunction_tiger();
    CLibFunction_tiger(const std::string& name, int inlineFlag, int resultType, int processorCode);
    CLibFunction_tiger(const CLibFunction_tiger& other);
    CLibFunction_tiger& operator=(const CLibFunction_tiger&) = delete;
    void ReadWrite(LibReader* in, LibWriter* out, int format);

    std::string GetName() const override { return m_Keyword; }
    bool IsFunction() const override { return true; }

    void ParseArguments(std::string callText, ArgumentList_tiger& arguments) override;
    std::string LoadArguments(std::string text, ArgumentList_tiger* arguments, int computeBlock,
                              int firstFile) override;
    std::string Generate(std::string callText, std::string destinationRegister, int computeBlock,
                         int firstFile, ArgumentList_tiger& arguments) override;
    void ReleaseArguments(ArgumentList_tiger& arguments) override;
    // A library call is never folded.
    int AreArgumentsConstant(ArgumentList_tiger& arguments) override;
};

// ---- the code of a library call ----

using LibParameters_tiger = std::vector<std::unique_ptr<CLibParameter_tiger>>;
// Saves the live parameter registers, the result register (when it is not
// the destination) and a reserved CJMP; the restores go to restoreCode, the
// registers they reload to savedRegisters.
std::string EmitLibraryCallSaves_tiger(const LibParameters_tiger& parameters, int* savedCount,
                                       std::string* restoreCode, const std::string* resultRegister,
                                       const std::string* destinationRegister,
                                       std::vector<std::string>* savedRegisters = nullptr);
// Every argument into its register or onto stack 2.
std::string EmitLibraryArguments_tiger(const LibParameters_tiger& parameters,
                                       const std::vector<std::string>& arguments, int processorCode);
std::string EmitLibraryArgument_tiger(const CLibParameter_tiger& parameter, const std::string& argument,
                                      int processorCode, std::vector<std::string>& stackTemporaries,
                                      std::vector<int>& stackTypes, int useOther, const std::string& other);
// Reloads the registers of BYREF variables that went through a transfer temporary.
std::string EmitByRefCopyBack_tiger(const LibParameters_tiger& parameters,
                                    const std::vector<std::string>& arguments);

class CLibrary_tiger : public LibraryFile<CLibrary_tiger, CLibFunction_tiger, CLibProcedure_tiger> {
public:
    CLibrary_tiger();
    template <class Routine> void Adopt(Routine& routine) {
        routine.library = this;
        routine.m_ProcessorCode = processorCode;
    }
};

// The imported libraries of a TigerSHARC build, in import order, and the
// library being built.
std::vector<CLibrary_tiger*>& ImportedLibraries_tiger();
inline auto& g_ImportedLibraries_tiger = ImportedLibraries_tiger();
CLibrary_tiger*& CurrentLibrary_tiger();
inline auto& g_CurrentLibrary_tiger = CurrentLibrary_tiger();

// The file an IMPORT names: the path as written when it has a "\\" and
// exists, else the file of that name in the library directory.
std::string ResolveLibraryPath_tiger(const std::string& name);
// Reads the library file (43 when it cannot be opened, 71 and 103 from the
// reader, 100 for another processor's), appends it to the imported libraries
// and lends its routines to the keyword registries (70 for a name taken).
void ImportLibraryFile_tiger(const std::string& path);

// Deletes the imported libraries, then the library being built; safe to
// run again.
void ReleaseImportedLibraries_tiger();

// The section word of a call label: "" for 0, "LOWINIT", "INIT", "EVENT",
// "FINISH" for 1 to 4.
const char* SectionWord_tiger(int section);
