// The C entries of libtarvo32.so on top of the simulator.
#include "builtin_scripts.h"
#include "simulator.h"

#include "port.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

using namespace tarvo32sim;

namespace {

// One device call: takes the lock, clears the thread's error, counts the call,
// moves an auto-advancing clock and remembers an injected fault.
class Call {
public:
    explicit Call(const char* entry) : lock_(Sim().mutex) {
        LastError() = 0;
        // Counting and the clock's scripts allocate: memory exhausted there
        // fails this call instead of leaving the C entry.
        try {
            fault_ = Sim().CountCall(entry);
            AdvanceWallClock();
            Sim().Advance(Sim().autoAdvance);
        } catch (...) {
            fault_ = Fault{};
            fault_->code = TARVO_ERR_MEMORY;
        }
    }

    // The device when it exists and answers (booted or not); null with the error set.
    Device* Answering(uint16_t number) {
        if (fault_) return Set(fault_->code), nullptr;
        Device* d = Sim().FindDevice(number);
        if (!d) return Set(TARVO_ERR_LINK_UNKNOWN), nullptr;
        if (!d->answers) return Set(TARVO_ERR_TIMEOUT_TO_LINK), nullptr;
        return d;
    }
    Device* Booted(uint16_t number) {
        Device* d = Answering(number);
        if (d && !d->booted) return Set(TARVO_ERR_NOT_BOOTED), nullptr;
        return d;
    }
    // For calls without a device: false when a fault hits.
    bool Clear() {
        if (fault_) Set(fault_->code);
        return !fault_;
    }
    // The failure answer (an injected one wins); the error is already set.
    template <typename T> T Failed(T failure) const {
        return fault_ && fault_->useAnswer ? static_cast<T>(fault_->answer) : failure;
    }
    template <typename T> T Fail(int32_t code, T failure) {
        Set(code);
        return Failed(failure);
    }

private:
    static void Set(int32_t code) { LastError() = code; }
    std::lock_guard<std::recursive_mutex> lock_;
    std::optional<Fault> fault_;
};

bool ValidDataType(int16_t type) {
    return type >= 2 && type <= 5;
}

// The declared array of a DATA number; null with the error set.
DataArray* FindArray(Device& d, int16_t number) {
    if (number < 1) {
        LastError() = TARVO_ERR_DATA_NUMBER;
        return nullptr;
    }
    DataArray* a = Sim().FindData(d, number);
    if (!a) LastError() = TARVO_ERR_DATA_UNKNOWN;
    return a;
}

// Elements first..first+count-1 lie inside the array (count 0 always does).
bool InRange(const DataArray& a, int32_t first, int32_t count) {
    if (count < 0) return LastError() = TARVO_ERR_ARGUMENT, false;
    if (count == 0) return true;
    if (first < 1 || int64_t(first) + count - 1 > a.Size())
        return LastError() = TARVO_ERR_DATA_TOO_SMALL, false;
    return true;
}

// Checks shared by the DATA transfers; null with the error set.
DataArray* ArrayForTransfer(Device& d, const void* buffer, int16_t type, int16_t number, int32_t first,
                            int32_t count) {
    if (!ValidDataType(type)) return LastError() = TARVO_ERR_DATA_TYPE, nullptr;
    if (count > 0 && !buffer) return LastError() = TARVO_ERR_ARGUMENT, nullptr;
    DataArray* a = FindArray(d, number);
    if (!a || !InRange(*a, first, count)) return nullptr;
    return a;
}

int32_t GetDataCore(const char* entry, void* destination, int16_t type, int16_t number, int32_t first,
                    int32_t count, uint16_t device, bool packed) {
    Call call(entry);
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(255);
    DataArray* a = ArrayForTransfer(*d, destination, type, number, first, count);
    if (!a) return call.Failed<int32_t>(255);
    if (!packed) {
        // Whole words: a block copy, as the bus transfers a ring of scans.
        if (count > 0) std::memcpy(destination, &a->words[static_cast<size_t>(first)], 4 * size_t(count));
        return 0;
    }
    for (int32_t k = 0; k < count; ++k) {
        const uint16_t half = static_cast<uint16_t>(a->words[static_cast<size_t>(first + k)]);
        std::memcpy(static_cast<char*>(destination) + 2 * size_t(k), &half, 2);
    }
    return 0;
}

int32_t SetDataCore(const char* entry, const void* source, int16_t type, int16_t number, int32_t first,
                    int32_t count, uint16_t device) {
    Call call(entry);
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(255);
    DataArray* a = ArrayForTransfer(*d, source, type, number, first, count);
    if (!a) return call.Failed<int32_t>(255);
    if (count > 0) std::memcpy(&a->words[static_cast<size_t>(first)], source, 4 * size_t(count));
    return 0;
}

DataArray* FindFifo(Device& d, int16_t number) {
    DataArray* a = FindArray(d, number);
    if (a && !a->fifo) {
        LastError() = TARVO_ERR_NOT_FIFO;
        return nullptr;
    }
    return a;
}

// The system values of ordinals 402/403/404; false with the error set.
bool SetValueCore(Device& d, int32_t number, int32_t value) {
    LastError() = Sim().WriteValue(d, number, value);
    return LastError() == TARVO_OK;
}

bool GetValueCore(Device& d, int32_t number, int32_t& value) {
    LastError() = Sim().ReadValue(d, number, value, true);
    return LastError() == TARVO_OK;
}

int32_t BitsOfFloat(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

int32_t SaturatingInt(float f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(f);
}

float FloatOfBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// An exception (memory exhausted) never leaves a C entry: the call fails
// with TARVO_ERR_MEMORY instead. For the entries whose work grows with a
// file or with the caller's counts.
template <typename T, typename Body> T Guarded(T failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        LastError() = TARVO_ERR_MEMORY;
        return failure;
    }
}

int32_t BootCore(const char* entry, const char* bootFile, uint16_t device) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        Call call(entry);
        Device* d = call.Answering(device);
        if (!d) return call.Failed<int32_t>(0);
        std::string bytes;
        if (!bootFile || !*bootFile ||
            port::ReadFile(bootFile, bytes, port::kMaxImageBytes) != port::FileError::None || bytes.empty())
            return call.Fail<int32_t>(TARVO_ERR_BOOTFILE, 0);
        Sim().Boot(*d, ProcessorOfBootFile(bootFile));
        return d->memory;
    });
}

// Processor code of a process file's extension ".T<processor><process>"; 0 when it says nothing.
int32_t ProcessorOfExtension(const std::string& ext) {
    if (ext.size() != 4 || (ext[1] != 'T' && ext[1] != 't')) return 0;
    switch (ext[2]) {
    case '2':
        return 200;
    case '4':
        return 400;
    case '5':
        return 450;
    case '8':
        return 800;
    case '9':
        return 21062;
    case 'A':
    case 'a':
        return 21160;
    case 'B':
    case 'b':
        return 0x6000;
    default:
        return 0;
    }
}

int ProcessOfExtension(const std::string& ext) {
    if (ext.size() != 4) return 0;
    const char c = ext[3];
    if (c >= '1' && c <= '9') return c - '0';
    if (c == '0') return 10;
    if (c >= 'A' && c <= 'E') return c - 'A' + 11;
    if (c >= 'a' && c <= 'e') return c - 'a' + 11;
    return 0;
}

int16_t LoadFileCore(const char* entry, const char* processFile, uint16_t device) {
    return Guarded<int16_t>(0, [&]() -> int16_t {
        Call call(entry);
        Device* d = call.Booted(device);
        if (!d) return call.Failed<int16_t>(0);
        std::string bytes;
        const port::FileError read = processFile && *processFile
                                         ? port::ReadFile(processFile, bytes, port::kMaxImageBytes)
                                         : port::FileError::NotFound;
        // Larger than any image can be: refused by its size, before it is read.
        if (read == port::FileError::TooLarge) return call.Fail<int16_t>(TARVO_ERR_IMAGE, 0);
        if (read != port::FileError::None) return call.Fail<int16_t>(TARVO_ERR_PROCESSFILE, 0);
        // A SHARC image holds nothing that tells a 21062 image from a 21160
        // one (the same fields, the same code words): the name is all there is.
        const std::string ext = std::filesystem::path(processFile).extension().string();
        const int32_t named = ProcessorOfExtension(ext);
        // Letter 9 names the 21062 and the 21065L alike.
        const bool fits = named == d->processorCode || (named == 21062 && d->processorCode == 21065);
        if (named != 0 && !fits) return call.Fail<int16_t>(TARVO_ERR_IMAGE_PROCESSOR, 0);
        const Family family = FamilyOfProcessor(d->processorCode);
        ProcessImage image;
        std::string why;
        if (ImageReader reader = ReaderForFamily(family)) {
            if (!reader(bytes, d->processorCode, image, why)) return call.Fail<int16_t>(TARVO_ERR_IMAGE, 0);
            if (family == Family::Sharc21065) {
                image.process = ProcessOfExtension(ext);
                if (image.process == 0) return call.Fail<int16_t>(TARVO_ERR_IMAGE, 0);
            }
        } else {
            // No reader for this family yet: the file is taken whole, its process
            // number from the extension.
            image.family = family;
            image.process = ProcessOfExtension(ext);
            if (bytes.empty() || image.process == 0) return call.Fail<int16_t>(TARVO_ERR_IMAGE, 0);
            image.code.assign(bytes.begin(), bytes.end());
            image.codeWords = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
        }
        const int answer = Sim().LoadImage(*d, image, processFile);
        if (answer == 1 || answer == 3) return 1;
        return call.Failed<int16_t>(0);
    });
}

int16_t StopCore(const char* entry, int16_t process, uint16_t device) {
    Call call(entry);
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int16_t>(255);
    if (!ValidProcess(process)) return call.Fail<int16_t>(TARVO_ERR_PROCESS_NUMBER, 255);
    Sim().StopProcess(*d, process);
    return 0;
}

int16_t StartCore(const char* entry, int16_t process, uint16_t device) {
    Call call(entry);
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int16_t>(255);
    if (!ValidProcess(process)) return call.Fail<int16_t>(TARVO_ERR_PROCESS_NUMBER, 255);
    if (!Sim().StartProcess(*d, process)) return call.Fail<int16_t>(TARVO_ERR_PROCESS_NOT_LOADED, 255);
    return 0;
}

int16_t ClearProcessCore(const char* entry, int16_t process, uint16_t device) {
    Call call(entry);
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int16_t>(255);
    if (!ValidProcess(process)) return call.Fail<int16_t>(TARVO_ERR_PROCESS_NUMBER, 255);
    Sim().ClearProcess(*d, process);
    return 0;
}

template <typename T, typename Read>
int16_t ParameterBlock(const char* entry, int16_t first, int16_t count, T* destination, uint16_t device,
                       Read read) {
    Call call(entry);
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int16_t>(255);
    if (count < 0 || (count > 0 && !destination)) return call.Fail<int16_t>(TARVO_ERR_ARGUMENT, 255);
    if (count > 0 && (first < 1 || first + count - 1 > kParameterCount))
        return call.Fail<int16_t>(TARVO_ERR_VALUE_NUMBER, 255);
    for (int k = 0; k < count; ++k)
        destination[k] = read(*d, first + k);
    return 0;
}

int32_t ParOf(Device& d, int k) {
    return d.par[static_cast<size_t>(k)];
}
float FParOf(Device& d, int k) {
    return FloatOfBits(d.fparBits[static_cast<size_t>(k)]);
}

int16_t WorkloadCore(const char* entry, uint16_t device) {
    Call call(entry);
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int16_t>(0);
    return static_cast<int16_t>(d->workload);
}

// Free memory of a kind: 1 PM, 3 DM, 4 DX.
int32_t FreeMemoryCore(const char* entry, int32_t kind, uint16_t device) {
    Call call(entry);
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(0);
    const MemoryUse free = Sim().Free(*d);
    if (kind == 1) return static_cast<int32_t>(free.pm);
    if (kind == 3) return static_cast<int32_t>(free.dm);
    if (kind == 4) return static_cast<int32_t>(free.dx);
    return call.Fail<int32_t>(TARVO_ERR_ARGUMENT, 0);
}

int16_t KnownDevicesCore(const char* entry, int16_t* numbers, int32_t* count, bool answerCount) {
    Call call(entry);
    if (!call.Clear()) return call.Failed<int16_t>(0);
    if (!count) return call.Fail<int16_t>(TARVO_ERR_ARGUMENT, 0);
    const std::vector<uint16_t> known = Sim().KnownDevices();
    int32_t n = static_cast<int32_t>(known.size());
    if (numbers) {
        n = std::clamp(*count, 0, n);
        for (int32_t k = 0; k < n; ++k)
            numbers[k] = static_cast<int16_t>(known[static_cast<size_t>(k)]);
    }
    *count = n;
    return answerCount ? static_cast<int16_t>(n) : 1;
}

std::string DefaultBootDirectory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DefaultBootDirectory), &info) && info.dli_fname)
        return (std::filesystem::path(info.dli_fname).parent_path() / "btl").string() + "/";
    return "btl/";
}

} // namespace

extern "C" {

// ---- Entries bound by name ----

int32_t Tarvoboot(const char* bootFile, uint16_t device, int32_t, uint8_t) {
    return BootCore("Tarvoboot", bootFile, device);
}

int16_t Orvelload(const char* processFile, uint16_t device, uint8_t) {
    return LoadFileCore("Orvelload", processFile, device);
}

int16_t TarvoTest_Version(uint16_t device, uint8_t) {
    Call call("TarvoTest_Version");
    Device* d = call.Answering(device);
    if (!d) return call.Failed<int16_t>(1);
    if (!d->booted) return call.Fail<int16_t>(TARVO_ERR_NOT_BOOTED, 1);
    return 0;
}

int16_t TarvoProzessorTyp(uint16_t device) {
    Call call("TarvoProzessorTyp");
    Device* d = call.Answering(device);
    if (!d) return call.Failed<int16_t>(0);
    return ProcessorType(d->processorCode);
}

int16_t Tarvo_Auslastung(uint16_t device) {
    return WorkloadCore("Tarvo_Auslastung", device);
}

int32_t Tarvo_Memory(uint16_t device) {
    return FreeMemoryCore("Tarvo_Memory", 4, device);
}

int32_t Tarvo_Memory_all(uint16_t device) {
    Call call("Tarvo_Memory_all");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(0);
    return static_cast<int32_t>(d->dxWords);
}

int32_t Get_ADC(int16_t channel, uint16_t device) {
    Call call("Get_ADC");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(0);
    if (channel < 1) return call.Fail<int32_t>(TARVO_ERR_ARGUMENT, 0);
    auto it = d->adc.find(channel);
    return it == d->adc.end() ? 0 : it->second;
}

int16_t Set_DAC(int16_t channel, int32_t value, uint16_t device) {
    Call call("Set_DAC");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int16_t>(255);
    if (channel < 1) return call.Fail<int16_t>(TARVO_ERR_ARGUMENT, 255);
    d->dac[channel] = value;
    return 0;
}

int16_t Set_Digout(int32_t value, uint16_t device) {
    Call call("Set_Digout");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int16_t>(255);
    d->digout = value;
    return 0;
}

int32_t Get_Digout(uint16_t device) {
    Call call("Get_Digout");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(0);
    return d->digout;
}

int32_t Get_Digin(uint16_t device) {
    Call call("Get_Digin");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(0);
    return d->digin;
}

int16_t Orvel_Start(int16_t process, uint16_t device) {
    return StartCore("Orvel_Start", process, device);
}
int16_t Orvel_Stop(int16_t process, uint16_t device) {
    return StopCore("Orvel_Stop", process, device);
}

int32_t Set_OrvelPar(int16_t index, int32_t value, uint16_t device) {
    Call call("Set_OrvelPar");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(0);
    if (!SetValueCore(*d, 1000 + index, value)) return call.Failed<int32_t>(0);
    return 1;
}

int32_t Set_OrvelFPar(int16_t index, float value, uint16_t device) {
    Call call("Set_OrvelFPar");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(0);
    if (index < 1 || index > kParameterCount) return call.Fail<int32_t>(TARVO_ERR_VALUE_NUMBER, 0);
    SetValueCore(*d, 1100 + index, BitsOfFloat(value));
    return 1;
}

int32_t Get_OrvelPar(int16_t index, uint16_t device) {
    Call call("Get_OrvelPar");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(0);
    int32_t value = 0;
    if (!GetValueCore(*d, 1000 + index, value)) return call.Failed<int32_t>(0);
    return value;
}

float Get_OrvelFPar(int16_t index, uint16_t device) {
    Call call("Get_OrvelFPar");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<float>(0.0f);
    if (index < 1 || index > kParameterCount) return call.Fail<float>(TARVO_ERR_VALUE_NUMBER, 0.0f);
    return FloatOfBits(d->fparBits[static_cast<size_t>(index)]);
}

int32_t Get_Data(void* destination, int16_t type, int16_t number, int32_t first, int32_t count,
                 uint16_t device) {
    return GetDataCore("Get_Data", destination, type, number, first, count, device, false);
}

int32_t Set_Data(const void* source, int16_t type, int16_t number, int32_t first, int32_t count,
                 uint16_t device) {
    return SetDataCore("Set_Data", source, type, number, first, count, device);
}

int32_t Get_Fifo(void* destination, int16_t type, int16_t number, int32_t count, uint16_t device) {
    Call call("Get_Fifo");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(255);
    if (!ValidDataType(type)) return call.Fail<int32_t>(TARVO_ERR_DATA_TYPE, 255);
    if (count < 0 || (count > 0 && !destination)) return call.Fail<int32_t>(TARVO_ERR_ARGUMENT, 255);
    DataArray* a = FindFifo(*d, number);
    if (!a) return call.Failed<int32_t>(255);
    if (size_t(count) > a->queue.size()) return call.Fail<int32_t>(TARVO_ERR_FIFO_TOO_LESS, 255);
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t word = a->queue.front();
        a->queue.pop_front();
        std::memcpy(static_cast<char*>(destination) + 4 * size_t(k), &word, 4);
    }
    return 0;
}

int32_t Set_Fifo(const void* source, int16_t type, int16_t number, int32_t count, uint16_t device) {
    return Guarded<int32_t>(255, [&]() -> int32_t {
        Call call("Set_Fifo");
        Device* d = call.Booted(device);
        if (!d) return call.Failed<int32_t>(255);
        if (!ValidDataType(type)) return call.Fail<int32_t>(TARVO_ERR_DATA_TYPE, 255);
        if (count < 0 || (count > 0 && !source)) return call.Fail<int32_t>(TARVO_ERR_ARGUMENT, 255);
        DataArray* a = FindFifo(*d, number);
        if (!a) return call.Failed<int32_t>(255);
        if (int64_t(count) > int64_t(a->Size()) - int64_t(a->queue.size()))
            return call.Fail<int32_t>(TARVO_ERR_FIFO_TOO_SMALL, 255);
        for (int32_t k = 0; k < count; ++k) {
            uint32_t word;
            std::memcpy(&word, static_cast<const char*>(source) + 4 * size_t(k), 4);
            a->queue.push_back(word);
        }
        return 0;
    });
}

int32_t Get_Data_Length(int16_t number, uint16_t device) {
    Call call("Get_Data_Length");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(-1);
    DataArray* a = FindArray(*d, number);
    if (!a) return call.Failed<int32_t>(-1);
    return a->Size();
}

int32_t Get_Fifo_Count(int16_t number, uint16_t device) {
    Call call("Get_Fifo_Count");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(-1);
    DataArray* a = FindFifo(*d, number);
    if (!a) return call.Failed<int32_t>(-1);
    return static_cast<int32_t>(a->queue.size());
}

int32_t Get_Fifo_Empty(int16_t number, uint16_t device) {
    Call call("Get_Fifo_Empty");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(-1);
    DataArray* a = FindFifo(*d, number);
    if (!a) return call.Failed<int32_t>(-1);
    return a->Size() - static_cast<int32_t>(a->queue.size());
}

int32_t Clear_Fifo(int16_t number, uint16_t device) {
    Call call("Clear_Fifo");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(255);
    DataArray* a = FindFifo(*d, number);
    if (!a) return call.Failed<int32_t>(255);
    a->queue.clear();
    return 0;
}

int32_t TarvoGetErrorCode(void) {
    return LastError();
}

int32_t Tarvo_Version(uint16_t device) {
    Call call("Tarvo_Version");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(0);
    return 1000;
}

int16_t Clear_Process(int16_t process, uint16_t device) {
    return ClearProcessCore("Clear_Process", process, device);
}

int16_t Get_OrvelPar_All(int16_t first, int16_t count, int32_t* destination, uint16_t device) {
    return ParameterBlock("Get_OrvelPar_All", first, count, destination, device, ParOf);
}

int16_t Get_OrvelFPar_All(int16_t first, int16_t count, float* destination, uint16_t device) {
    return ParameterBlock("Get_OrvelFPar_All", first, count, destination, device, FParOf);
}

// ---- Optional entries ----

int32_t Get_Btl_Directory(char* text, int32_t* size) {
    Call call("Get_Btl_Directory");
    if (!call.Clear()) return call.Failed<int32_t>(0);
    if (!text || !size || *size < 1) return call.Fail<int32_t>(TARVO_ERR_ARGUMENT, 0);
    const std::string folder = Sim().bootDirectory.empty() ? DefaultBootDirectory() : Sim().bootDirectory;
    if (folder.size() + 1 > size_t(*size)) {
        text[0] = 0;
        *size = static_cast<int32_t>(folder.size());
        return call.Fail<int32_t>(TARVO_ERR_ARGUMENT, 0);
    }
    std::memcpy(text, folder.c_str(), folder.size() + 1);
    *size = static_cast<int32_t>(folder.size());
    return 1;
}

int16_t Get_Known_Deviceno(int16_t* numbers, int32_t* count) {
    return KnownDevicesCore("Get_Known_Deviceno", numbers, count, false);
}

int32_t Write_Device_DescriptorV2(uint16_t device, int32_t connectionType, const char* address) {
    Call call("Write_Device_DescriptorV2");
    if (!call.Clear()) return call.Failed<int32_t>(0);
    Device& d = Sim().AddDevice(device);
    d.connectionType = connectionType;
    d.address = address ? address : "";
    return 1;
}

int32_t Delete_Device_Descriptor(uint16_t device) {
    Call call("Delete_Device_Descriptor");
    if (!call.Clear()) return call.Failed<int32_t>(0);
    if (!Sim().RemoveDevice(device)) return call.Fail<int32_t>(TARVO_ERR_LINK_UNKNOWN, 0);
    return 1;
}

int32_t Change_Device_DescriptorV2(uint16_t device, uint16_t newDevice, int32_t connectionType,
                                   const char* address) {
    Call call("Change_Device_DescriptorV2");
    if (!call.Clear()) return call.Failed<int32_t>(0);
    Device* d = Sim().FindDevice(device);
    if (!d) return call.Fail<int32_t>(TARVO_ERR_LINK_UNKNOWN, 0);
    if (newDevice != device) {
        if (Sim().FindDevice(newDevice)) return call.Fail<int32_t>(TARVO_ERR_ARGUMENT, 0);
        Device& moved = Sim().AddDevice(newDevice);
        const uint16_t keep = moved.number;
        moved = std::move(*d);
        moved.number = keep;
        for (auto& p : d->processes)
            p.script.reset(); // they run on the new number now
        Sim().RemoveDevice(device);
        d = &moved;
    }
    d->connectionType = connectionType;
    d->address = address ? address : "";
    return 1;
}

int32_t TarvoGetConnectionTyp(int32_t device) {
    Call call("TarvoGetConnectionTyp");
    if (!call.Clear()) return call.Failed<int32_t>(-1);
    Device* d = device >= 0 && device <= 0xFFFF ? Sim().FindDevice(static_cast<uint16_t>(device)) : nullptr;
    if (!d) return call.Fail<int32_t>(TARVO_ERR_LINK_UNKNOWN, -1);
    return d->connectionType;
}

void TarvoGetErrorText(int32_t code, char* text, int32_t size) {
    if (!text || size < 1) return;
    int32_t language;
    {
        std::lock_guard lock(Sim().mutex);
        language = Sim().language;
    }
    const std::string t = ErrorText(code, language);
    const size_t n = std::min(t.size(), size_t(size) - 1);
    std::memcpy(text, t.data(), n);
    text[n] = 0;
}

void TarvoSetLanguage(int32_t language) {
    std::lock_guard lock(Sim().mutex);
    if (language == 1 || language == 2) Sim().language = language;
}

int32_t Get_Memory_dsp(int32_t kind, uint16_t device) {
    return FreeMemoryCore("Get_Memory_dsp", kind, device);
}

int32_t Get_Data_String(char* text, int32_t size, int16_t number, uint16_t device) {
    Call call("Get_Data_String");
    if (text && size > 0) text[0] = 0;
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(-1);
    if (!text || size < 1) return call.Fail<int32_t>(TARVO_ERR_ARGUMENT, -1);
    DataArray* a = FindArray(*d, number);
    if (!a) return call.Failed<int32_t>(-1);
    const int32_t length = std::clamp(static_cast<int32_t>(a->words[0]) - 1, 0, a->Size());
    if (length >= size) return call.Fail<int32_t>(TARVO_ERR_DATA_TOO_SMALL, -1);
    for (int32_t k = 0; k < length; ++k)
        text[k] = static_cast<char>(a->words[size_t(k) + 1]);
    text[length] = 0;
    return length;
}

int32_t Get_Data_String_Length(int16_t number, uint16_t device) {
    Call call("Get_Data_String_Length");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(-1);
    DataArray* a = FindArray(*d, number);
    if (!a) return call.Failed<int32_t>(-1);
    return std::clamp(static_cast<int32_t>(a->words[0]) - 1, 0, a->Size());
}

int32_t Set_Data_String(const char* text, int16_t number, uint16_t device) {
    Call call("Set_Data_String");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(255);
    if (!text) return call.Fail<int32_t>(TARVO_ERR_ARGUMENT, 255);
    DataArray* a = FindArray(*d, number);
    if (!a) return call.Failed<int32_t>(255);
    const size_t length = std::strlen(text);
    if (length > size_t(a->Size())) return call.Fail<int32_t>(TARVO_ERR_DATA_TOO_SMALL, 255);
    a->words[0] = static_cast<uint32_t>(length + 1);
    for (size_t k = 0; k < length; ++k)
        a->words[k + 1] = static_cast<uint8_t>(text[k]);
    return 0;
}

int32_t Ist_Data_Fifo(int16_t number, uint16_t device) {
    Call call("Ist_Data_Fifo");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(-1);
    DataArray* a = FindArray(*d, number);
    if (!a) return call.Failed<int32_t>(-1);
    return a->fifo ? 1 : 0;
}

int32_t Get_Data_packed(void* destination, int16_t type, int16_t number, int32_t first, int32_t count,
                        uint16_t device) {
    return GetDataCore("Get_Data_packed", destination, type, number, first, count, device, true);
}

int32_t GETRETRY(void) {
    return 0;
}

int32_t GetDataTyp(int16_t number, uint16_t device) {
    Call call("GetDataTyp");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int32_t>(-1);
    DataArray* a = FindArray(*d, number);
    if (!a) return call.Failed<int32_t>(-1);
    return a->type;
}

// ---- Entries of the IDE, one per ordinal ----

int16_t TarvoOrd24_GetData(void* destination, int16_t type, int16_t number, int32_t first, int32_t count,
                           uint16_t device) {
    return static_cast<int16_t>(
        GetDataCore("TarvoOrd24_GetData", destination, type, number, first, count, device, false));
}

int16_t TarvoOrd29_SetData(const void* source, int16_t type, int16_t number, int32_t first, int32_t count,
                           uint16_t device) {
    return static_cast<int16_t>(
        SetDataCore("TarvoOrd29_SetData", source, type, number, first, count, device));
}

int32_t TarvoOrd60_Boot(const char* bootFile, uint16_t device, int32_t) {
    return BootCore("TarvoOrd60_Boot", bootFile, device);
}

int32_t TarvoOrd208_Boot(const char* bootFile, uint16_t device, int32_t) {
    return BootCore("TarvoOrd208_Boot", bootFile, device);
}

int16_t TarvoOrd61_LoadProcess(const char* processFile, uint16_t device, int16_t) {
    return LoadFileCore("TarvoOrd61_LoadProcess", processFile, device);
}

int16_t TarvoOrd62_TestBoot(uint16_t device, int16_t) {
    Call call("TarvoOrd62_TestBoot");
    Device* d = call.Answering(device);
    if (!d) return call.Failed<int16_t>(1);
    return d->booted ? 0 : 1;
}

int16_t TarvoOrd67_StartProcess(int16_t process, uint16_t device) {
    return StartCore("TarvoOrd67_StartProcess", process, device);
}

int16_t TarvoOrd68_StopProcess(int16_t process, uint16_t device) {
    return StopCore("TarvoOrd68_StopProcess", process, device);
}

int16_t TarvoOrd129_Workload(uint16_t device) {
    return WorkloadCore("TarvoOrd129_Workload", device);
}

int32_t TarvoOrd130_FreeMemory(uint16_t device) {
    return FreeMemoryCore("TarvoOrd130_FreeMemory", 4, device);
}

int32_t TarvoOrd650_FreeMemoryKind(int32_t kind, uint16_t device) {
    return FreeMemoryCore("TarvoOrd650_FreeMemoryKind", kind, device);
}

int16_t TarvoOrd320_NetConnect(const char*, const char*, const char*, const char*, int32_t) {
    Call call("TarvoOrd320_NetConnect");
    if (!call.Clear()) return call.Failed<int16_t>(0);
    return call.Fail<int16_t>(TARVO_ERR_NET_UNSUPPORTED, 0);
}

int16_t TarvoOrd321_NetDisconnect(void) {
    Call call("TarvoOrd321_NetDisconnect");
    if (!call.Clear()) return call.Failed<int16_t>(0);
    return 1; // nothing is ever connected
}

int16_t TarvoOrd400_StartProcessCode(uint16_t device, int32_t code) {
    const int64_t offset = int64_t(code) - 99;
    const int16_t process = offset > 0 && offset % 2 == 0 && offset / 2 <= kProcessCount
                                ? static_cast<int16_t>(offset / 2)
                                : int16_t(0);
    return StartCore("TarvoOrd400_StartProcessCode", process, device);
}

int16_t TarvoOrd402_SetValue(uint16_t device, int32_t valueNumber, int32_t value) {
    Call call("TarvoOrd402_SetValue");
    Device* d = call.Booted(device);
    if (!d || !SetValueCore(*d, valueNumber, value)) return call.Failed<int16_t>(0);
    MiboCommOnHostWrite(*d, valueNumber, value);
    return 1;
}

int16_t TarvoOrd403_SetFloatValue(uint16_t device, int32_t valueNumber, float value) {
    Call call("TarvoOrd403_SetFloatValue");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int16_t>(0);
    const bool isFloat = ResolveValueNumber(valueNumber).kind == ValueRef::FPar;
    if (!SetValueCore(*d, valueNumber, isFloat ? BitsOfFloat(value) : SaturatingInt(value)))
        return call.Failed<int16_t>(0);
    return 1;
}

int16_t TarvoOrd404_GetValue(uint16_t device, int32_t valueNumber, int32_t* value) {
    Call call("TarvoOrd404_GetValue");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int16_t>(0);
    if (!value) return call.Fail<int16_t>(TARVO_ERR_ARGUMENT, 0);
    MiboCommOnHostRead(*d, valueNumber);
    int32_t v = 0;
    if (!GetValueCore(*d, valueNumber, v)) return call.Failed<int16_t>(0);
    *value = v;
    return 1;
}

int16_t TarvoOrd406_ClearData(int16_t number, uint16_t device) {
    Call call("TarvoOrd406_ClearData");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int16_t>(0);
    if (number < 1) return call.Fail<int16_t>(TARVO_ERR_DATA_NUMBER, 0);
    Sim().RemoveData(*d, number);
    return 1;
}

int16_t TarvoOrd407_QueryDevice(int32_t* processorType, int32_t* memory, int32_t* version, uint16_t device) {
    Call call("TarvoOrd407_QueryDevice");
    Device* d = call.Answering(device);
    if (!d) return call.Failed<int16_t>(0);
    if (!processorType || !memory || !version) return call.Fail<int16_t>(TARVO_ERR_ARGUMENT, 0);
    *processorType = ProcessorType(d->processorCode);
    *memory = d->memory;
    *version = d->booted ? 1000 : 0;
    return 1;
}

int16_t TarvoOrd408_LoadTransputer(int16_t processCode, int32_t memoryNeed, int16_t dataCount,
                                   const void* dataTable, int32_t codeBytes, const void* code,
                                   int32_t fixupCount, const int32_t* fixups, uint16_t device,
                                   int16_t eventSource, int16_t priority, int32_t finishOffset) {
    return Guarded<int16_t>(0, [&]() -> int16_t {
        Call call("TarvoOrd408_LoadTransputer");
        Device* d = call.Booted(device);
        if (!d) return call.Failed<int16_t>(0);
        if (FamilyOfProcessor(d->processorCode) != Family::Transputer)
            return call.Fail<int16_t>(TARVO_ERR_IMAGE_PROCESSOR, 0);
        if (dataCount < 0 || codeBytes < 0 || fixupCount < 0 || (dataCount > 0 && !dataTable) ||
            (codeBytes > 0 && !code) || (fixupCount > 0 && !fixups))
            return call.Fail<int16_t>(TARVO_ERR_ARGUMENT, 0);
        if (codeBytes > kMaxTransputerCodeBytes || dataCount > kMaxDataStructures || fixupCount > codeBytes)
            return call.Fail<int16_t>(TARVO_ERR_IMAGE, 0);
        ProcessImage image;
        image.family = Family::Transputer;
        const int32_t magnitude = processCode < 0 ? -int32_t(processCode) : processCode;
        image.processTwoInternal = processCode < 0;
        image.process = (magnitude - 198) % 2 == 0 ? (magnitude - 198) / 2 : 0;
        image.memoryNeed = memoryNeed;
        image.codeWords = codeBytes;
        image.code.assign(static_cast<const uint8_t*>(code), static_cast<const uint8_t*>(code) + codeBytes);
        const auto* rows = static_cast<const uint8_t*>(dataTable);
        for (int k = 1; k <= dataCount; ++k) {
            const uint8_t* row = rows + 12 * k;
            DataDeclaration decl;
            int16_t type;
            std::memcpy(&decl.number, row, 4);
            std::memcpy(&type, row + 4, 2);
            std::memcpy(&decl.elementCount, row + 8, 4);
            decl.type = type;
            image.data.push_back(decl);
        }
        for (int32_t k = 0; k < fixupCount; ++k)
            image.fixups.emplace_back(fixups[2 * k], fixups[2 * k + 1]);
        image.eventSource = eventSource;
        image.priority = priority;
        image.finish = finishOffset;
        std::string why;
        if (!ValidateTransputerImage(image, why)) return call.Fail<int16_t>(TARVO_ERR_IMAGE, 0);
        const int answer = Sim().LoadImage(*d, image, "");
        return answer == 0 ? call.Failed<int16_t>(0) : static_cast<int16_t>(answer);
    });
}

int16_t TarvoOrd409_LoadSharc(int16_t process, int32_t contextWords, int16_t dataCount, const void* dataTable,
                              int32_t codeWords, const void* code, int32_t fixupCount, const int32_t* fixups,
                              uint16_t device, int16_t timerFlag, int16_t priority, int32_t initHigh,
                              int32_t event, int32_t finish, int32_t saveContext, int32_t restoreContext,
                              int32_t dmLocal, int32_t pmLocal, int32_t dramExtern, int32_t sramExtern,
                              int32_t location) {
    return Guarded<int16_t>(0, [&]() -> int16_t {
        Call call("TarvoOrd409_LoadSharc");
        Device* d = call.Booted(device);
        if (!d) return call.Failed<int16_t>(0);
        const Family family = FamilyOfProcessor(d->processorCode);
        if (family != Family::Sharc && family != Family::Sharc21065)
            return call.Fail<int16_t>(TARVO_ERR_IMAGE_PROCESSOR, 0);
        if (dataCount < 0 || codeWords < 0 || fixupCount < 0 || (dataCount > 0 && !dataTable) ||
            (codeWords > 0 && !code) || (fixupCount > 0 && !fixups))
            return call.Fail<int16_t>(TARVO_ERR_ARGUMENT, 0);
        if (codeWords > kMaxSharcCodeWords || dataCount > kMaxDataStructures || fixupCount > codeWords)
            return call.Fail<int16_t>(TARVO_ERR_IMAGE, 0);
        ProcessImage image;
        image.family = family;
        image.process = process;
        image.contextWords = contextWords;
        image.codeWords = codeWords;
        image.code.assign(static_cast<const uint8_t*>(code),
                          static_cast<const uint8_t*>(code) + 6 * size_t(codeWords));
        // The table pointer points at record 0, which holds no structure.
        const auto* records = static_cast<const uint8_t*>(dataTable);
        for (int k = 1; k <= dataCount; ++k) {
            const uint8_t* record = records + 20 * k;
            DataDeclaration decl;
            std::memcpy(&decl.number, record, 4);
            std::memcpy(&decl.type, record + 4, 2);
            std::memcpy(&decl.elementCount, record + 8, 4);
            std::memcpy(&decl.memoryClass, record + 12, 2);
            std::memcpy(&decl.fifo, record + 16, 4);
            image.data.push_back(decl);
        }
        for (int32_t k = 0; k < fixupCount; ++k)
            image.fixups.emplace_back(fixups[2 * k], fixups[2 * k + 1]);
        image.timerFlag = timerFlag;
        image.priority = priority;
        image.initHigh = initHigh;
        image.event = event;
        image.finish = finish;
        image.saveContext = saveContext;
        image.restoreContext = restoreContext;
        image.dmLocal = dmLocal;
        image.pmLocal = pmLocal;
        image.dramExtern = dramExtern;
        image.sramExtern = sramExtern;
        image.location = location;
        std::string why;
        if (!ValidateSharcImage(image, why)) return call.Fail<int16_t>(TARVO_ERR_IMAGE, 0);
        const int answer = Sim().LoadImage(*d, image, "");
        return answer == 0 ? call.Failed<int16_t>(0) : static_cast<int16_t>(answer);
    });
}

int16_t TarvoOrd410_GetParBlock(int16_t first, int16_t count, int32_t* destination, uint16_t device) {
    return ParameterBlock("TarvoOrd410_GetParBlock", first, count, destination, device, ParOf);
}

int16_t TarvoOrd411_GetFParBlock(int16_t first, int16_t count, float* destination, uint16_t device) {
    return ParameterBlock("TarvoOrd411_GetFParBlock", first, count, destination, device, FParOf);
}

int16_t TarvoOrd555_KnownDevices(int16_t* numbers, int32_t* count) {
    return KnownDevicesCore("TarvoOrd555_KnownDevices", numbers, count, true);
}

int16_t TarvoOrd602_ClearProcess(int16_t process, uint16_t device) {
    return ClearProcessCore("TarvoOrd602_ClearProcess", process, device);
}

int32_t TarvoOrd611_LastError(void) {
    return LastError();
}

void TarvoOrd614_SetLanguage(int32_t language) {
    TarvoSetLanguage(language);
}

int16_t TarvoOrd699_ReadMemory(int32_t address, int32_t count, int32_t* destination, uint16_t device) {
    Call call("TarvoOrd699_ReadMemory");
    Device* d = call.Booted(device);
    if (!d) return call.Failed<int16_t>(255);
    if (count < 1 || count > (1 << 20) || !destination) return call.Fail<int16_t>(TARVO_ERR_ARGUMENT, 255);
    for (int32_t k = 0; k < count; ++k)
        destination[k] =
            static_cast<int32_t>(Sim().ReadWord(*d, static_cast<uint32_t>(address) + uint32_t(k)));
    return 0;
}

} // extern "C"
