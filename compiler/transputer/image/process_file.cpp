// The process file Orvelload reads, and the load through tarvo32.
#include "transputer/image/back_end.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"

#include "tarvo32.h"
#include "tarvo32_client.h"

namespace transputer {

namespace {

// The ordinal must belong to the function whose type is given, as the cast checks nothing. Callers
// name the declaration only inside decltype, which does not evaluate it, and test the pointer
// before calling.
template <class F> F Entry(int ordinal) {
    return reinterpret_cast<F>(tarvo32::OrdinalEntry(ordinal));
}

// Each call looks its entry up when it is made, not when the table is built. An entry that is not
// found answers 0, which the download treats as a failure of the setting or the load.
TransputerDeviceCalls BindTarvo32() {
    TransputerDeviceCalls calls;
    calls.setValue = [](int device, int32_t parameter, int32_t value) -> int {
        auto f = Entry<decltype(&TarvoOrd402_SetValue)>(402);
        return f ? f(static_cast<uint16_t>(device), parameter, value) : 0;
    };
    calls.loadProcess = [](int16_t processCode, int32_t memoryNeed, int16_t dataCount, const void* dataTable,
                           int32_t codeBytes, const void* code, int32_t fixupCount, const int32_t* fixups,
                           int device, int16_t eventSource, int16_t priority, int32_t finishOffset) -> int {
        auto f = Entry<decltype(&TarvoOrd408_LoadTransputer)>(408);
        return f ? f(processCode, memoryNeed, dataCount, dataTable, codeBytes, code, fixupCount, fixups,
                     static_cast<uint16_t>(device), eventSource, priority, finishOffset)
                 : 0;
    };
    calls.startProcess = [](int device, int32_t startCode) -> int {
        auto f = Entry<decltype(&TarvoOrd400_StartProcessCode)>(400);
        return f ? f(static_cast<uint16_t>(device), startCode) : 0;
    };
    return calls;
}

// Decimal text with F as the end mark: 1200 becomes "1200F".
void Number(std::string& out, int64_t value, bool closed = true) {
    out += std::to_string(value);
    if (closed) out += 'F';
}

// Keeps the low 8 bits, so -1 is written as byte 255. The byte can itself equal 'F', so a reader
// has to take it by position. Unlike Number, it adds no end mark unless asked.
void RawByte(std::string& out, int value, bool closed = false) {
    out += static_cast<char>(static_cast<uint8_t>(value));
    if (closed) out += 'F';
}

} // namespace

// The table is built on first use and handed out by reference, so a change a caller makes to it
// applies to later downloads too.
TransputerDeviceCalls& TransputerDevice() {
    static TransputerDeviceCalls calls = BindTarvo32();
    return calls;
}

// The fields carry no names, so their order and end marks are the format; moving one changes the
// meaning of what follows.
std::string SerializeTransputerProcessFile(const TransputerImage& image, const BackEndArguments& args) {
    std::string out;
    out.reserve(image.code.size() + 64 + 16 * image.fixups.size());
    Number(out, args.version);
    RawByte(out, args.processNumber);
    if (args.processorCode == 450 && args.processNumber == 2) RawByte(out, image.process2Internal);
    Number(out, static_cast<int64_t>(image.code.size()));
    Number(out, image.memoryNeed);
    // Entry 0 of the table is neither counted nor written. The empty case is separate because
    // size() - 1 would wrap round.
    const size_t rows = image.dataTable.empty() ? 0 : image.dataTable.size() - 1;
    RawByte(out, static_cast<int>(rows));
    for (size_t k = 1; k <= rows; ++k) {
        const DataTableRow& row = image.dataTable[k];
        // The low 16 bits are written as a signed number: 65535 comes out as "-1F".
        Number(out, static_cast<int16_t>(row.number & 0xFFFF));
        RawByte(out, row.type & 0xFF, true);
        Number(out, row.elementCount);
    }
    // The code goes in raw, without padding or end mark; its length, written earlier, tells where
    // it ends.
    out.append(image.code.begin(), image.code.end());
    Number(out, static_cast<int64_t>(image.fixups.size()));
    for (const auto& [offset, routine] : image.fixups) {
        Number(out, offset);
        Number(out, routine);
    }
    Number(out, args.delay);
    Number(out, args.loops);
    RawByte(out, args.eventSource, true);
    RawByte(out, args.priority, true);
    Number(out, image.finishOffset);
    // The closing number is the one Number field without an end mark.
    Number(out, 2000000, false);
    return out;
}

// Sends the settings first, then the process, and starts it only after the load has answered 1.
void DownloadTransputerProcess(const TransputerImage& image, const BackEndArguments& args) {
    TransputerDeviceCalls& calls = TransputerDevice();
    const int device = args.deviceNumber;
    const int n = args.processNumber;
    auto set = [&](int32_t parameter, int32_t value) {
        // A missing call counts as a refused one: both give error 18.
        if (!calls.setValue || calls.setValue(device, parameter, value) == 0) RaiseCompileError(18);
    };
    // The parameter number depends on the process: process 2 has its delay in 912 and its loop
    // count in 922. A loop count of 0 or less is not sent.
    if (args.eventSource2 == 0) set(910 + n, args.delay);
    if (args.loops > 0) set(920 + n, args.loops);
    // One pair more than there are fixups, left at 0, so the array is never empty; the count
    // passed below leaves it out. Two fixups give six values, the last two 0.
    std::vector<int32_t> pairs(2 * (image.fixups.size() + 1), 0);
    for (size_t k = 0; k < image.fixups.size(); ++k) {
        pairs[2 * k] = image.fixups[k].first;
        pairs[2 * k + 1] = image.fixups[k].second;
    }
    // Process 1 gives 200 and process 2 gives 202, or -202 for an internal process 2 on processor
    // code 450.
    int16_t processCode = static_cast<int16_t>(n * 2 + 198);
    if (image.processorCode == 450 && n == 2 && image.process2Internal)
        processCode = static_cast<int16_t>(-processCode);
    // The transfer is in whole 16-bit words; an odd image gets a 0 pad byte.
    Bytes buffer(image.code);
    // Only the copy is padded, and the size passed includes the pad: 7 code bytes are sent as 8.
    if (buffer.size() % 2 != 0) buffer.push_back(0);
    const size_t rows = image.dataTable.empty() ? 0 : image.dataTable.size() - 1;
    const int answer = calls.loadProcess
                           ? calls.loadProcess(processCode, image.memoryNeed, static_cast<int16_t>(rows),
                                               image.dataTable.data(), static_cast<int32_t>(buffer.size()),
                                               buffer.data(), static_cast<int32_t>(image.fixups.size()),
                                               pairs.data(), device, static_cast<int16_t>(args.eventSource),
                                               static_cast<int16_t>(args.priority), image.finishOffset)
                           : 0;
    // Answers 2 and 3 have their own errors and are tested first; anything else but 1, including
    // the 0 of a missing call, ends in 18.
    if (answer == 2) RaiseCompileError(52);
    if (answer == 3) RaiseCompileError(53);
    if (answer != 1) RaiseCompileError(18);
    // The start call's answer is not looked at: the processes window shows what runs.
    if (args.autostart == 0 && calls.startProcess) calls.startProcess(device, n * 2 + 99);
}

} // namespace transputer
