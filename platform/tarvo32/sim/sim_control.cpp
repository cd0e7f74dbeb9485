// The TarvoSim_ control entries: no call counting, no last error.
#include "simulator.h"

#include <cstring>

using namespace tarvo32sim;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Limits a size to 0 to 67108864 words: -5 gives 0 and 100000000 gives 67108864.
int64_t ClampWords(int32_t words) {
    return std::max<int32_t>(0, std::min<int32_t>(words, 64 * 1024 * 1024));
}

} // namespace

extern "C" {

void TarvoSim_Reset(void) {
    Sim().Reset();
}

int32_t TarvoSim_AddDevice(uint16_t device, int32_t connectionType, int32_t processorCode, int32_t memory) {
    Lock lock(Sim().mutex);
    // Checked before the device is added, so a refused call leaves the simulator unchanged.
    if (FamilyOfProcessor(processorCode) == Family::Unknown || memory < 0) return 0;
    Device& d = Sim().AddDevice(device);
    d.connectionType = connectionType;
    d.processorCode = processorCode;
    d.memory = memory;
    // `memory` keeps the number as given, while the word count derived from it is limited.
    d.dxWords = ClampWords(memory);
    return 1;
}

// Only the processor code changes. Memory sizes and processes already loaded are not touched or
// checked against the new family here.
int32_t TarvoSim_SetProcessor(uint16_t device, int32_t processorCode) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d || FamilyOfProcessor(processorCode) == Family::Unknown) return 0;
    d->processorCode = processorCode;
    return 1;
}

// Sizes out of range are limited, not refused, so -1 is stored as 0 and the call still returns 1.
// The device's `memory` field stays as it was.
int32_t TarvoSim_SetMemory(uint16_t device, int32_t pmWords, int32_t dmWords, int32_t dxWords) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d) return 0;
    d->pmWords = ClampWords(pmWords);
    d->dmWords = ClampWords(dmWords);
    d->dxWords = ClampWords(dxWords);
    return 1;
}

int32_t TarvoSim_SetBooted(uint16_t device, int32_t booted) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d) return 0;
    // Any value but 0 goes through Boot, while 0 only clears the flag and leaves the device's
    // processes to themselves.
    if (booted)
        Sim().Boot(*d, 0);
    else
        d->booted = false;
    return 1;
}

// The percentage is stored as given, so values below 0 or above 100 can be set too.
int32_t TarvoSim_SetWorkload(uint16_t device, int32_t percent) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d) return 0;
    d->workload = percent;
    return 1;
}

int32_t TarvoSim_SetAdc(uint16_t device, int16_t channel, int32_t value) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d) return 0;
    d->adc[channel] = value;
    return 1;
}

int32_t TarvoSim_GetDac(uint16_t device, int16_t channel) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d) return 0;
    // Looked up with find, so a query adds no channel. The result 0 can mean no such device, a
    // channel with no entry or a real 0.
    auto it = d->dac.find(channel);
    return it == d->dac.end() ? 0 : it->second;
}

int32_t TarvoSim_SetDigin(uint16_t device, int32_t value) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d) return 0;
    d->digin = value;
    return 1;
}

void TarvoSim_SetBootDirectory(const char* folder) {
    Lock lock(Sim().mutex);
    // Null is replaced first, since a string must not be assigned from a null pointer.
    Sim().bootDirectory = folder ? folder : "";
}

void TarvoSim_FailCall(const char* entry, int32_t nth, int32_t code, int32_t useAnswer, int32_t answer) {
    Lock lock(Sim().mutex);
    // Calls are counted from 1. A lower number is dropped without notice, as the function returns
    // nothing.
    if (nth < 1) return;
    // Faults add up: a new one does not replace an earlier one for the same entry, and the list is
    // emptied by TarvoSim_ClearFaults.
    Sim().faults.push_back(Fault{entry ? entry : "", nth, code, useAnswer != 0, answer});
}

int32_t TarvoSim_SetAnswering(uint16_t device, int32_t answers) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d) return 0;
    d->answers = answers != 0;
    return 1;
}

// A count of 0 takes the fault back, as do TarvoSim_ClearFaults and a stop through
// TarvoSim_SetRunning. Reads through TarvoSim_GetValue do not use it up.
int32_t TarvoSim_StayRunning(uint16_t device, int16_t process, int32_t polls) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d || !ValidProcess(process) || polls < 0) return 0;
    d->processes[process].stayRunningPolls = polls;
    return 1;
}

// Undoes the three kinds of fault together: planned call failures, devices set not to answer and
// "stay running" counts. Processes are neither stopped nor started here.
void TarvoSim_ClearFaults(void) {
    Lock lock(Sim().mutex);
    Sim().faults.clear();
    for (uint16_t number : Sim().KnownDevices()) {
        // The numbers come from KnownDevices under the same lock, so the pointer is used without a
        // test.
        Device* d = Sim().FindDevice(number);
        d->answers = true;
        for (auto& p : d->processes)
            p.stayRunningPolls = 0;
    }
}

int64_t TarvoSim_CallCount(const char* entry) {
    Lock lock(Sim().mutex);
    // Null asks for the total over all entries. A name with no count gives 0, and find keeps the
    // question from adding it to the table.
    if (!entry) return Sim().totalCalls;
    auto it = Sim().callCounts.find(entry);
    return it == Sim().callCounts.end() ? 0 : it->second;
}

int64_t TarvoSim_Now(void) {
    Lock lock(Sim().mutex);
    return Sim().now;
}

void TarvoSim_AdvanceClock(int64_t ms) {
    Lock lock(Sim().mutex);
    Sim().Advance(ms);
}

void TarvoSim_SetAutoAdvance(int32_t msPerCall) {
    Lock lock(Sim().mutex);
    // A negative step becomes 0, so the automatic advance does not carry a negative time.
    Sim().autoAdvance = std::max(0, msPerCall);
}

int32_t TarvoSim_RegisterScript(const char* processFileName, const TarvoSimScript* script) {
    Lock lock(Sim().mutex);
    if (!processFileName || !*processFileName) return 0;
    Sim().RegisterScript(processFileName, script);
    return 1;
}

// Does not ask whether the device exists, unlike TarvoSim_AttachScript, which needs a process that
// is already loaded.
int32_t TarvoSim_RegisterProcessScript(uint16_t device, int16_t process, const TarvoSimScript* script) {
    Lock lock(Sim().mutex);
    if (!ValidProcess(process)) return 0;
    Sim().RegisterProcessScript(device, process, script);
    return 1;
}

int32_t TarvoSim_AttachScript(uint16_t device, int16_t process, const TarvoSimScript* script) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    // The script must not be null, because it is dereferenced to build the slot below.
    if (!d || !ValidProcess(process) || !script || !d->processes[process].loaded) return 0;
    Sim().AttachScript(*d, process, ScriptSlot{*script, true});
    return 1;
}

int32_t TarvoSim_DeclareData(uint16_t device, int16_t number, int16_t type, int32_t elementCount,
                             int32_t fifo) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d || type < 2 || type > 5) return 0;
    // The memory class is always 2, and any `fifo` but 0 becomes 1. The number and the element
    // count are left for DeclareData to judge.
    return Sim().DeclareData(*d, DataDeclaration{number, type, elementCount, 2, fifo ? 1 : 0}, 0) ? 1 : 0;
}

namespace {

// Elements count from 1 and the number is used directly as index into `words`. In an array of 10,
// three elements from 8 end at 8 + 3 - 1 = 10 and pass, while four do not. With a count of 0
// `first` is not checked, so callers must not index with it.
DataArray* ArrayRange(uint16_t device, int16_t number, int32_t first, int32_t count, const void* words) {
    Device* d = Sim().FindDevice(device);
    DataArray* a = d ? Sim().FindData(*d, number) : nullptr;
    if (!a || count < 0 || (count > 0 && !words)) return nullptr;
    if (count > 0 && (first < 1 || int64_t(first) + count - 1 > a->Size())) return nullptr;
    return a;
}

// Leaves the comparison with the queue to the callers, since putting is limited by the free room
// and taking by what is queued.
DataArray* FifoOf(uint16_t device, int16_t number, int32_t count, const void* words) {
    Device* d = Sim().FindDevice(device);
    DataArray* a = d ? Sim().FindData(*d, number) : nullptr;
    if (!a || !a->fifo || count < 0 || (count > 0 && !words)) return nullptr;
    return a;
}

} // namespace

int32_t TarvoSim_WriteData(uint16_t device, int16_t number, int32_t first, int32_t count,
                           const int32_t* words) {
    Lock lock(Sim().mutex);
    DataArray* a = ArrayRange(device, number, first, count, words);
    if (!a) return 0;
    if (count > 0) std::memcpy(&a->words[size_t(first)], words, 4 * size_t(count));
    return 1;
}

int32_t TarvoSim_ReadData(uint16_t device, int16_t number, int32_t first, int32_t count, int32_t* words) {
    Lock lock(Sim().mutex);
    DataArray* a = ArrayRange(device, number, first, count, words);
    if (!a) return 0;
    if (count > 0) std::memcpy(words, &a->words[size_t(first)], 4 * size_t(count));
    return 1;
}

int32_t TarvoSim_FifoPut(uint16_t device, int16_t number, int32_t count, const int32_t* words) {
    Lock lock(Sim().mutex);
    DataArray* a = FifoOf(device, number, count, words);
    // All or nothing: with 10 elements and 7 queued, 3 words fit, and a call with 4 returns 0
    // without queuing one.
    if (!a || int64_t(count) > int64_t(a->Size()) - int64_t(a->queue.size())) return 0;
    for (int32_t k = 0; k < count; ++k)
        a->queue.push_back(static_cast<uint32_t>(words[k]));
    return 1;
}

int32_t TarvoSim_FifoTake(uint16_t device, int16_t number, int32_t count, int32_t* words) {
    Lock lock(Sim().mutex);
    DataArray* a = FifoOf(device, number, count, words);
    // FifoOf has refused a negative count by now, so the cast keeps the value. If too few words
    // are queued, none is taken.
    if (!a || size_t(count) > a->queue.size()) return 0;
    for (int32_t k = 0; k < count; ++k) {
        words[k] = static_cast<int32_t>(a->queue.front());
        a->queue.pop_front();
    }
    return 1;
}

int32_t TarvoSim_SetValue(uint16_t device, int32_t valueNumber, int32_t value) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    return d && Sim().WriteValue(*d, valueNumber, value) == TARVO_OK ? 1 : 0;
}

int32_t TarvoSim_GetValue(uint16_t device, int32_t valueNumber, int32_t* value) {
    Lock lock(Sim().mutex);
    // A null `value` is caught before the call that would dereference it, because && stops at the
    // first false part.
    Device* d = Sim().FindDevice(device);
    // Not a poll: a "stay running" fault is not counted down.
    return d && value && Sim().ReadValue(*d, valueNumber, *value, false) == TARVO_OK ? 1 : 0;
}

int32_t TarvoSim_WriteMemory(uint16_t device, int32_t address, int32_t value) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d) return 0;
    // The casts keep the bits, so an address above 0x7FFFFFFF is passed as a negative number: -1
    // means 0xFFFFFFFF. The result 1 says only that the device exists.
    Sim().WriteWord(*d, static_cast<uint32_t>(address), static_cast<uint32_t>(value));
    return 1;
}

int32_t TarvoSim_SetRunning(uint16_t device, int16_t process, int32_t running) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    if (!d || !ValidProcess(process)) return 0;
    if (!running) {
        // Cleared along with the stop, so that no "stay running" count is left over for a process
        // that was stopped on purpose.
        d->processes[process].stayRunningPolls = 0;
        Sim().StopProcess(*d, process);
        return 1;
    }
    return Sim().StartProcess(*d, process) ? 1 : 0;
}

int32_t TarvoSim_GetProcessInfo(uint16_t device, int16_t process, TarvoSimProcessInfo* info) {
    Lock lock(Sim().mutex);
    Device* d = Sim().FindDevice(device);
    // A process that is not loaded still gives 1; the caller tells it by the `loaded` field.
    if (!d || !ValidProcess(process) || !info) return 0;
    const Process& p = d->processes[process];
    const ProcessImage& im = p.image;
    *info = TarvoSimProcessInfo{};
    info->loaded = p.loaded;
    info->running = p.running;
    info->codeWords = im.codeWords;
    info->dataCount = static_cast<int32_t>(im.data.size());
    info->fixupCount = static_cast<int32_t>(im.fixups.size());
    info->contextWords = im.contextWords;
    info->timerFlag = im.timerFlag;
    info->priority = im.priority;
    info->location = im.location;
    info->version = im.version;
    info->initHigh = im.initHigh;
    info->event = im.event;
    info->finish = im.finish;
    info->saveContext = im.saveContext;
    info->restoreContext = im.restoreContext;
    info->dmLocal = im.dmLocal;
    info->pmLocal = im.pmLocal;
    info->dramExtern = im.dramExtern;
    info->sramExtern = im.sramExtern;
    // Delay and loops are the process's own values, not those that came with its image.
    info->delay = p.delay;
    info->loops = p.loops;
    info->runtimeError = p.runtimeError;
    // A name too long for the field is cut to leave one byte for the closing zero, which memcpy
    // does not add.
    const size_t n = std::min(p.fileName.size(), sizeof(info->fileName) - 1);
    std::memcpy(info->fileName, p.fileName.data(), n);
    info->fileName[n] = 0;
    return 1;
}

} // extern "C"
