// Control entries behind the IDE's online windows: the operating system's
// timing record and a process's local variables.
#include "simulator.h"

#include <cstring>

using namespace tarvo32sim;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The valid mark of a timing record sits in the status word's upper half.
constexpr uint32_t kTimingValid = 0x12010000;

// Takes no lock itself, so callers hold the simulator mutex for as long as they use the pointer.
// The process number indexes the table directly, which is why its range is tested before the
// loaded flag is read.
Process* LoadedProcess(uint16_t device, int16_t process) {
    Device* d = Simulator::Instance().FindDevice(device);
    if (!d || process < 1 || process > kProcessCount || !d->processes[process].loaded) return nullptr;
    return &d->processes[process];
}

// Zero words at offset 8 of 8 locals pass, even with a null pointer. The sum is widened because
// offset 2147483647 plus 1 would overflow 32 bits.
bool LocalRange(const Process& p, int32_t wordOffset, int32_t count, const void* words) {
    return wordOffset >= 0 && count >= 0 && (count == 0 || words) &&
           int64_t(wordOffset) + count <= int64_t(p.locals.size());
}

} // namespace

extern "C" {

int32_t TarvoSim_SetTiming(uint16_t device, int16_t process, const TarvoSimTiming* timing) {
    Lock lock(Simulator::Instance().mutex);
    Device* d = Simulator::Instance().FindDevice(device);
    if (!d || process < 1 || process > 10) return 0;
    DataArray* a = Simulator::Instance().FindData(*d, kTimingDataNumber);
    if (!a || a->Size() < kTimingElements) return 0;
    // Each process has a status word at the element of its own number and nine values from element
    // 15 * process on: 15 for process 1, 150 to 158 for process 10.
    uint32_t* block = &a->words[size_t(15 * process)];
    // Null withdraws the record by clearing its status word; the nine old values stay in the
    // array.
    if (!timing) {
        a->words[size_t(process)] = 0;
        return 1;
    }
    // Only the upper half is replaced: a status word of 0x00000007 becomes 0x12010007.
    a->words[size_t(process)] = kTimingValid | (a->words[size_t(process)] & 0xFFFF);
    uint32_t average = 0;
    // The average goes over bit for bit, since a cast like those of its neighbours would convert
    // the value.
    std::memcpy(&average, &timing->averageLength, 4);
    const uint32_t values[9] = {uint32_t(timing->minLength),
                                uint32_t(timing->maxLength),
                                average,
                                uint32_t(timing->minLatency),
                                uint32_t(timing->maxLatency),
                                0,
                                uint32_t(timing->overDelay),
                                uint32_t(timing->maxLatencyPlusLength),
                                uint32_t(timing->critical)};
    std::memcpy(block, values, sizeof values);
    return 1;
}

int32_t TarvoSim_WriteLocal(uint16_t device, int16_t process, int32_t wordOffset, int32_t count,
                            const int32_t* words) {
    Lock lock(Simulator::Instance().mutex);
    Process* p = LoadedProcess(device, process);
    if (!p || !LocalRange(*p, wordOffset, count, words)) return 0;
    // With a count of 0 the offset may equal the size, where indexing would already be out of
    // range.
    if (count > 0) std::memcpy(&p->locals[size_t(wordOffset)], words, 4 * size_t(count));
    return 1;
}

int32_t TarvoSim_ReadLocal(uint16_t device, int16_t process, int32_t wordOffset, int32_t count,
                           int32_t* words) {
    Lock lock(Simulator::Instance().mutex);
    Process* p = LoadedProcess(device, process);
    if (!p || !LocalRange(*p, wordOffset, count, words)) return 0;
    if (count > 0) std::memcpy(words, &p->locals[size_t(wordOffset)], 4 * size_t(count));
    return 1;
}

} // extern "C"
