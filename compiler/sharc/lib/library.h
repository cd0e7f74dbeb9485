// SHARC library objects: a library of LIB_FUNCTIONs and LIB_SUBs with their
// parameters and the HIGH and LOW code of every routine, read from and
// written to the .LI9 / .LIA files. The routines are also the generators of
// their own calls (library_call.cpp).
#pragma once

#include "common/library_file.h"
#include "common/library_parameter.h"
#include "control_flow.h"
#include "sharc/builtins/cftocken_adsp.h"
#include "sharc/expr/library_callee.h"
#include "sharc/stmt/ctocken.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CLibrary;
class LibReader;
class LibWriter;

constexpr int32_t kLibraryVersion = 3000000;
constexpr int32_t kLibraryFormat = 11;

// dataType 2 SHORT, 3 INTEGER, 4 LONG, 5 FLOAT, 6 DOUBLE, 10 STRING;
// memoryClass 3 DM_LOCAL, 1 PM_LOCAL, 10 DRAM_EXTERN, 20 SRAM_EXTERN.
class CLibParameter : public LibParameterRecord {
public:
    using LibParameterRecord::LibParameterRecord;
    // Formats up to 10 have no memory classes.
    void ReadWrite(LibReader* in, LibWriter* out, int format) { ReadWriteRecord(in, out, format > 10); }
};

// One priority (HIGH or LOW) of a routine. The shared part carries what the
// expression compiler reads: usedRegisters (registers), called, and
// values[0] own workspace words, values[1] tree workspace words.
struct CLibRoutineSet_adsp : CLibPrioritySet_adsp {
    std::vector<std::string> codeLines; // not stored
    std::vector<uint8_t> machineCode;   // six bytes per word, most significant first
    std::vector<std::string> calleeNames;
    std::vector<int32_t> callPositions;
    std::vector<std::string> callTargets;
    std::vector<std::unique_ptr<CCallauswerten>> runtimeCallFixups;
    int32_t callDepth = 0;
    int32_t reservedFlag = 1;

    std::vector<std::string>& usedRegisters() { return registers; }
    int32_t& ownWorkspaceWords() { return values[0]; }
    int32_t& treeWorkspaceWords() { return values[1]; }
};

// What both routine kinds hold besides their generator base.
class CLibRoutine_adsp : public CLibCallee_adsp {
public:
    std::vector<std::unique_ptr<CLibParameter>> parameters;
    CLibrary* library = nullptr;
    std::string trailerText;
    int32_t inlineFlag = 0;
    int32_t returnsByRts = 0;
    CLibRoutineSet_adsp high, low;

    CLibRoutineSet_adsp& Set(bool isHigh) { return isHigh ? high : low; }
    CLibPrioritySet_adsp& PrioritySet(bool isHigh) override { return Set(isHigh); }
    int GetParameterCount() const override { return static_cast<int>(parameters.size()); }
    int GetRtsFlag() const override { return returnsByRts; }
    virtual bool IsFunction() const = 0;
    virtual int ProcessorCode() const = 0;
    virtual void SetProcessorCode(int code) = 0;

protected:
    // The record without the function's result fields: before them the
    // first six items, behind them the rest.
    void ReadWriteHead(LibReader* in, LibWriter* out);
    // What a read record counts fits the chip and its own code (error 103).
    void CheckCounts(const std::string& name) const;
    // Its flags, names, parameter types and registers are ones Make Lib File writes (error 103).
    void CheckFields(const std::string& name) const;
    void ReadWriteTail(LibReader* in, LibWriter* out, std::string& name, int format);
};

class CLibProcedure : public Ctocken_adsp, public CLibRoutine_adsp {
public:
    CLibProcedure() = default;
    CLibProcedure(const std::string& name, int inlineFlag, int processorCode);
    std::string Generate(std::string callText) override;
    void ReadWrite(LibReader* in, LibWriter* out, int format);

    std::string GetName() const override { return m_Keyword; }
    void SetName(const std::string& name) { m_Keyword = name; }
    void SetArgumentCount(int count) override { m_ArgCount = count; }
    bool IsFunction() const override { return false; }
    int ProcessorCode() const override { return m_ProcessorType; }
    void SetProcessorCode(int code) override { m_ProcessorType = code; }
};

class CLibFunction : public Cftocken_adsp, public CLibRoutine_adsp {
public:
    CLibFunction() = default;
    CLibFunction(const std::string& name, int inlineFlag, int resultType, int processorCode);
    std::string Generate(const std::string& callText, const std::string& destinationRegister) override;
    void ReadWrite(LibReader* in, LibWriter* out, int format);

    std::string GetName() const override { return m_Keyword; }
    void SetName(const std::string& name) { m_Keyword = name; }
    void SetArgumentCount(int count) override { m_ArgumentCount = count; }
    bool IsFunction() const override { return true; }
    int ProcessorCode() const override { return m_ProcessorType; }
    void SetProcessorCode(int code) override { m_ProcessorType = code; }

    std::string resultRegister;
};

class CLibrary : public LibraryFile<CLibrary, CLibFunction, CLibProcedure> {
public:
    CLibrary();
    void Adopt(CLibRoutine_adsp& routine);
};

// The letter of a library file for a processor code: '9' for 21062 and
// 21065, 'A' for 21160, 0 otherwise.
char LibraryLetter_adsp(int processorCode);

// Deletes the imported libraries (all but g_CurrentLibrary), then
// g_CurrentLibrary; safe to run again.
void ReleaseImportedLibraries();
