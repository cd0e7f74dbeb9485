// The bus and memory-copy statements (MEMCPY, READ_FAST_BUS and its
// unpacked forms, WRITE_FAST_BUS and its packed form): their generator
// classes, the code emitters behind them and the pieces of text they share.
#pragma once

#include "tiger/stmt/generator.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// ---- services of the expression stage the bus statements call ----
struct BusServices_tiger {
    // element, target register, processor code, out ok, out alignment known,
    // out alignment, out in external memory (may be null) -> address code
    std::function<std::string(const std::string&, const std::string&, int, int*, int*, int*, int*)>
        elementAddress;
    // expression, out register, processor code, compute block, first file,
    // file forced -> code
    std::function<std::string(const std::string&, std::string&, int, int, int, int)> expressionToRegister;
};
// Defaults to the expression stage's functions; tests may put stand-ins in.
BusServices_tiger& TigerBusServices();
inline auto& g_BusServices_tiger = TigerBusServices();

// 0 until the first unpacked read of the build (or of a library pass) has
// declared its temporary.
struct TigerBusState {
    int unpackedTempDeclared = 0;
    bool operator==(const TigerBusState&) const = default;
};
extern TigerBusState g_BusState_tiger;
inline auto& g_UnpackedTempDeclared = g_BusState_tiger.unpackedTempDeclared;

// ---- shared pieces ----
inline constexpr const char* kFastBusWindow_tiger = "33000000";
inline constexpr const char* kBusWaitLine_tiger = "IF FLAG3_IN, jump 0(NP);;\n";

// A data quad with its two pairs and four single registers, lowest first.
struct RegisterQuad_tiger {
    std::string quad, low, high, word[4];
};
RegisterQuad_tiger SplitQuad_tiger(const std::string& quad);
// Allocates a compute-block register of `type` in the file PickRegisterFile_tiger names.
std::string AllocComputeRegister_tiger(int type);
// Allocates a register of `type` in the given block and file.
std::string AllocRegisterIn_tiger(int compute, int firstFile, int type);
void ReleaseRegisters_tiger(std::initializer_list<const std::string*> registers);
// register " = PASS " bare register ";;\n"
std::string PassLine_tiger(const std::string& reg);
// An offset as the generated text writes it: "1", "0A", "1E".
std::string HexOffset_tiger(int value);
// Opens a new out-of-line block; its lines go behind the section's code.
std::vector<std::string>& OpenOutOfLineBlock_tiger();
// Files the out-of-line block at `entry` that reads the rest of a transfer
// of `count` words from the bus without storing it (quads, then single
// words) and jumps to `exit`; `readAhead` words were read already.
void FileDrainBlock_tiger(const std::string& entry, const std::string& count, const std::string& exit,
                          int readAhead);
// `expression` into an integer ALU register of the given file that the
// generated code may change: a register locked to a variable is copied first.
std::string CompileChangeableRegister_tiger(const std::string& expression, std::string& reg,
                                            int processorCode, int firstFile);
// The address code of `element` into `target`; error 8 when it cannot be addressed.
std::string ElementAddressOrError_tiger(const std::string& element, const std::string& target,
                                        int processorCode, int* known, int* alignment, int* external);

// ---- range checks (Debug Mode) ----
std::string EmitMemcpyRangeChecks_tiger(const std::string& element, const std::string& addressRegister,
                                        const std::string& countRegister, int mustBeZero, int unused,
                                        int processorCode);
std::string EmitFastBusRangeChecks_tiger(const std::vector<std::string>& elements,
                                         const std::vector<std::string>& addressRegisters,
                                         const std::string& countRegister, const std::string& label,
                                         int processorCode, int mode);

// ---- MEMCPY emitters ----
std::string EmitMemcpyDirectCopy_tiger(int leadingAlignment, const std::string& count,
                                       const std::string& firstQuad, const std::string& secondQuad,
                                       int otherKnown, int otherAlignment, const std::string& source,
                                       const std::string& destination, const std::string& endLabel,
                                       const std::string& lastWordLabel, int countIsConstant, int wordCount);
std::string EmitMemcpyPassCopy_tiger(int leadingAlignment, const std::string& count,
                                     const std::string& firstQuad, const std::string& secondQuad,
                                     int otherKnown, int otherAlignment, const std::string& source,
                                     const std::string& destination, const std::string& endLabel,
                                     const std::string& lastWordLabel, int countIsConstant, int wordCount);

// ---- READ_FAST_BUS emitters ----
std::string EmitFastBusReadLoop_tiger(const std::string& count, const std::string& firstQuad,
                                      const std::string& secondQuad, int alignmentKnown, int alignment,
                                      const std::string& destination, const std::string& endLabel,
                                      const std::string& lastWordLabel, const std::string& bus);
std::string EmitFastBusReadConstant_tiger(const std::string& destination, const std::string& element,
                                          const std::string& countExpression, int wordCount,
                                          int processorCode, const std::string& bus);

// ---- unpacked reads ----
std::string EmitUnpackedBusReadLoop_tiger(const std::string& countText, int alignmentKnown, int offset,
                                          const std::string& destination, int processorCode,
                                          const std::string& bus);
// destinations[1..n] are the destination texts; element 0 is not read.
std::string EmitUnpackedBusRead_tiger(const std::vector<std::string>& destinations, int n,
                                      const std::string& countText, int processorCode);

// ---- fast writes ----
std::string EmitFastBusWriteBlocks_tiger(int offset, const std::string& count, const std::string& firstQuad,
                                         const std::string& secondQuad, const std::string& source,
                                         const std::string& endLabel, const std::string& restLabel,
                                         int countIsConstant, int wordCount, const std::string& bus);
std::string EmitPackedBusWrite_tiger(const std::string& countText, int countIsConstant, int alignmentKnown,
                                     int offset, const std::string& source, int processorCode, int plain,
                                     const std::string& bus);
// The packing step and the zero line, shared with the straight-line shapes.
std::string PackStep_tiger(const std::string& pair, const std::string& target, const std::string& zero,
                           int plain);
std::string ZeroLine_tiger(const std::string& zero);

// ---- the generator classes ----
// The argument evaluation every bus statement shares: one record per
// argument with its text and whether it is a plain number; nothing compiled.
class CBusStatement_tiger : public Ctocken_tiger {
public:
    // Mode 2 and the integer kind for the first three arguments, which the
    // base class keeps; the bus statements' own operations do not read them.
    CBusStatement_tiger(std::string keyword, int processorCode, int argumentCount)
        : Ctocken_tiger(std::move(keyword), processorCode, argumentCount) {
        for (int i = 0; i < 3 && i < argumentCount; ++i) {
            m_ArgumentMode[i] = 2;
            m_ArgumentType[i] = 3;
        }
    }
    std::string EvaluateArguments(std::string line, ArgumentList_tiger& arguments) override;
    // Splits the line into the argument texts.
    virtual void SplitArguments(const std::string& line);
    // Argument n (from 1) as split.
    const std::string& ArgumentText(int n) const;

protected:
    // Splits with the core's rules for any number of arguments.
    void SplitAllArguments(const std::string& line, const char* defaultLast = nullptr);
    // Arguments behind the third.
    std::vector<std::string> m_MoreArgumentText;
    // The closing steps: cached values forgotten, the records released.
    void Finish(ArgumentList_tiger& arguments);
};

class CMove_tiger : public CBusStatement_tiger {
public:
    explicit CMove_tiger(int processorCode = 0x6000);
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
};

class CRead_NewBus_tiger : public CBusStatement_tiger {
public:
    explicit CRead_NewBus_tiger(int processorCode = 0x6000);
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
};

class CRead_Fast_Bus_unpacked_tiger : public CBusStatement_tiger {
public:
    explicit CRead_Fast_Bus_unpacked_tiger(int processorCode = 0x6000);
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
};

// READ_FAST_BUS_UNPACKED1, 2, 4 and 8: `destinations` destinations and a count.
class CRead_Fast_Bus_unpackedN_tiger : public CBusStatement_tiger {
public:
    CRead_Fast_Bus_unpackedN_tiger(int destinations, int processorCode);
    void SplitArguments(const std::string& line) override;
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
    int m_Destinations;
};
class CRead_Fast_Bus_unpacked1_tiger : public CRead_Fast_Bus_unpackedN_tiger {
public:
    explicit CRead_Fast_Bus_unpacked1_tiger(int processorCode = 0x6000)
        : CRead_Fast_Bus_unpackedN_tiger(1, processorCode) {}
};
class CRead_Fast_Bus_unpacked2_tiger : public CRead_Fast_Bus_unpackedN_tiger {
public:
    explicit CRead_Fast_Bus_unpacked2_tiger(int processorCode = 0x6000)
        : CRead_Fast_Bus_unpackedN_tiger(2, processorCode) {}
};
class CRead_Fast_Bus_unpacked4_tiger : public CRead_Fast_Bus_unpackedN_tiger {
public:
    explicit CRead_Fast_Bus_unpacked4_tiger(int processorCode = 0x6000)
        : CRead_Fast_Bus_unpackedN_tiger(4, processorCode) {}
};
class CRead_Fast_Bus_unpacked8_tiger : public CRead_Fast_Bus_unpackedN_tiger {
public:
    explicit CRead_Fast_Bus_unpacked8_tiger(int processorCode = 0x6000)
        : CRead_Fast_Bus_unpackedN_tiger(8, processorCode) {}
};

class CWrite_NewBus_tiger : public CBusStatement_tiger {
public:
    explicit CWrite_NewBus_tiger(int processorCode = 0x6000);
    void SplitArguments(const std::string& line) override { SplitAllArguments(line, "32300000H"); }
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
};

class CWrite_NewBus_packed_tiger : public CBusStatement_tiger {
public:
    explicit CWrite_NewBus_packed_tiger(int processorCode = 0x6000);
    void SplitArguments(const std::string& line) override { SplitAllArguments(line); }
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;
};
