// The simulated Tarvo device(s) behind libtarvo32.so. One process-wide
// simulator, locked by one recursive mutex (scripts call back into it); the
// last error code is kept per calling thread.
#pragma once

#include "process_image.h"
#include "tarvo32_sim.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvo32sim {

constexpr int kProcessCount = 15;
constexpr int kParameterCount = 100;
constexpr int16_t kTimingDataNumber = 250;
constexpr int32_t kTimingElements = 165;

inline bool ValidProcess(int process) {
    return process >= 1 && process <= kProcessCount;
}

struct DataArray {
    int16_t type = 3;
    int32_t elementCount = 0; // declared size + 1; elements 1..elementCount-1
    bool fifo = false;
    int16_t memoryClass = 2;
    int owner = 0; // process that declared it; 0 the system
    uint32_t address = 0;
    uint32_t stride = 1; // address units per element (2 in the 21160's external memory)
    std::vector<uint32_t> words;
    std::deque<uint32_t> queue; // FIFO contents, oldest first
    int32_t Size() const { return elementCount - 1; }
    // The element at a device address, or null.
    uint32_t* At(uint32_t at) {
        if (at < address || (at - address) % stride != 0 || (at - address) / stride >= words.size())
            return nullptr;
        return &words[(at - address) / stride];
    }
};

struct MemoryUse {
    int64_t pm = 0, dm = 0, dx = 0;
};

struct ScriptSlot {
    TarvoSimScript script{};
    bool releaseWithProcess = false; // attached directly, not through a registered name
};

struct Process {
    bool loaded = false;
    bool running = false;
    ProcessImage image;
    std::string fileName;
    int32_t delay = 0, loops = 0, runtimeError = 0;
    int32_t stayRunningPolls = 0;
    MemoryUse use;
    uint32_t descriptorAddress = 0, localAddress = 0;
    std::vector<uint32_t> locals;
    std::optional<ScriptSlot> script;
};

struct Device {
    uint16_t number = 0;
    int32_t connectionType = 0;
    std::string address;
    int32_t processorCode = 21062;
    int32_t memory = 0x200000;
    int64_t pmWords = 40000, dmWords = 65536, dxWords = 0x200000;
    bool booted = false;
    bool answers = true;
    int32_t workload = 0;
    int32_t timingErrors = 0;
    std::array<int32_t, kParameterCount + 1> par{};
    std::array<uint32_t, kParameterCount + 1> fparBits{};
    std::array<Process, kProcessCount + 1> processes{};
    std::map<int16_t, DataArray> data;
    std::map<uint32_t, uint32_t> memoryWords;
    uint32_t nextAddress = 0;
    std::map<int16_t, int32_t> adc, dac;
    int32_t digin = 0, digout = 0;
};

// Where a value number of ordinals 402/403/404 points.
struct ValueRef {
    enum Kind { None, TimingErrors, Status, Delay, Loops, RuntimeError, Par, FPar } kind = None;
    int index = 0; // process or parameter number
};
ValueRef ResolveValueNumber(int32_t number);

struct Fault {
    std::string entry; // empty: any entry
    int64_t remaining = 0;
    int32_t code = 0;
    bool useAnswer = false;
    int32_t answer = 0;
};

class Simulator {
public:
    static Simulator& Instance();

    std::recursive_mutex mutex;

    void Reset();
    Device* FindDevice(uint16_t number);
    Device& AddDevice(uint16_t number);
    bool RemoveDevice(uint16_t number);
    std::vector<uint16_t> KnownDevices() const;

    // Boot: clears processes, DATA arrays, parameters and memory.
    void Boot(Device& d, int32_t processorCode);
    // Loads a checked image into its process slot; answers 1, 2 (no memory)
    // or 3 (process 2 moved out of internal memory). Nothing changes on 2.
    int LoadImage(Device& d, const ProcessImage& image, const std::string& fileName);
    void ClearProcess(Device& d, int process);
    bool StartProcess(Device& d, int process); // false: not loaded
    void StopProcess(Device& d, int process);
    // Status poll: counts down a "stay running" fault.
    int32_t PollStatus(Device& d, int process);
    // The value store of ordinals 402/403/404 (an FPAR moves its raw bits;
    // writing a status starts or stops the process). Answers an error code.
    int32_t WriteValue(Device& d, int32_t number, int32_t value) {
        return WriteValue(d, ResolveValueNumber(number), value);
    }
    int32_t WriteValue(Device& d, ValueRef ref, int32_t value);
    // A status read with `poll` counts as a poll of the process.
    int32_t ReadValue(Device& d, int32_t number, int32_t& value, bool poll) {
        return ReadValue(d, ResolveValueNumber(number), value, poll);
    }
    int32_t ReadValue(Device& d, ValueRef ref, int32_t& value, bool poll);
    // The value a system-variable address of the process frame stands for
    // (PAR_n, FPAR_n, PROZESSn_RUNNING, ...); kind None elsewhere.
    ValueRef SystemVariableAt(const Device& d, uint32_t address) const;
    // Word memory as a process writes it.
    void WriteWord(Device& d, uint32_t address, uint32_t value);

    // DATA arrays.
    DataArray* FindData(Device& d, int16_t number);
    // Declares (or re-declares with a new shape) an array; false when memory is short.
    bool DeclareData(Device& d, const DataDeclaration& decl, int owner);
    void RemoveData(Device& d, int16_t number);

    // Word memory as ordinal 699 reads it.
    uint32_t ReadWord(Device& d, uint32_t address);
    uint32_t DescriptorTableBase(const Device& d) const;
    uint32_t DataPointerBase(const Device& d) const;

    MemoryUse Used(const Device& d) const;
    MemoryUse Free(const Device& d) const;

    // Clock and scripts.
    int64_t now = 0;
    int32_t autoAdvance = 0;
    void Advance(int64_t ms);
    void RegisterScript(const std::string& fileName, const TarvoSimScript* script);
    void AttachScript(Device& d, int process, const ScriptSlot& slot);
    // Every later load into the slot (also from memory) runs the script.
    void RegisterProcessScript(uint16_t device, int process, const TarvoSimScript* script);

    // Calls and faults.
    std::vector<Fault> faults;
    std::map<std::string, int64_t> callCounts;
    int64_t totalCalls = 0;
    // Counts a call and answers the injected fault it triggers, if any.
    std::optional<Fault> CountCall(const char* entry);

    int32_t language = 1; // 1 English, 2 German
    std::string bootDirectory;

private:
    Simulator();
    void ReleaseSlot(std::optional<ScriptSlot>& slot);
    uint32_t Allocate(Device& d, uint32_t words);
    std::map<uint16_t, std::unique_ptr<Device>> devices_;
    std::map<std::string, TarvoSimScript> scripts_; // key: upper-case file name
    std::map<std::pair<uint16_t, int>, TarvoSimScript> slotScripts_;
};

inline Simulator& Sim() {
    return Simulator::Instance();
}

// Fenrik's processor type of a processor code.
int16_t ProcessorType(int32_t processorCode);
// Processor code from a boot file name ("Tarvo9.BTL" -> 21062); 0 when the name says nothing.
int32_t ProcessorOfBootFile(const std::string& path);

// Error texts in the library's language (Windows-1252).
std::string ErrorText(int32_t code, int32_t language);

// The calling thread's last error.
int32_t& LastError();

} // namespace tarvo32sim
