#include "mibo_channel.h"

#include "machine_lock.h"
#include "settings.h"
#include "tarvo32.h"
#include "tarvo32_download.h"

#include <chrono>

std::atomic<int> g_MiboCardId{1};
std::atomic<int> g_MiboProcessorId{1};
std::atomic<int> g_MiboDeviceNumber{336};

namespace {

MiboChannelCalls& Calls() {
    static MiboChannelCalls calls = BindTarvo32MiboChannelCalls();
    return calls;
}

port::MachineLock& Lock() {
    static port::MachineLock lock(MiboLockFile());
    return lock;
}

// Releases the channel on every path out of an exchange.
struct Held {
    bool ok = LockMiboChannel();
    ~Held() {
        if (ok) UnlockMiboChannel();
    }
};

struct CommandShape {
    int words; // record words sent
    int ack;   // the acknowledgement in value 1090
    int reply; // reply words in DATA 201
};

CommandShape ShapeOf(int command) {
    switch (command) {
    case 1:
    case 2:
        return {20, -1, 1};
    case 3:
    case 9:
        return {5, 0, 0};
    case 4:
        return {3, -1, kMiboValueBlockWords};
    case 5:
        return {3, -1, 1};
    case 6:
    case 7:
        return {4, 0, 0};
    case 8:
        return {4, -1, 1};
    default:
        return {3, -1, kMiboRegisterWords}; // 10
    }
}

// Posts the record and waits for the acknowledgement; then reads the reply.
bool Exchange(const MiboChannelCalls& c, int device, int32_t (&record)[20], int command, int32_t* reply) {
    const CommandShape shape = ShapeOf(command);
    record[0] = g_MiboCardId.load();
    record[1] = g_MiboProcessorId.load();
    record[2] = command;
    if (c.writeData(record, kMiboRecordData, shape.words, device) == 255) return false;
    if (c.setValue(device, kMiboAckValue, 1) == 0) return false;
    const int64_t deadline = c.tickMs() + kMiboAckTimeoutMs;
    for (bool late = false;;) {
        int32_t status = shape.ack == 0 ? -1 : 0;
        if (c.getValue(device, kMiboAckValue, &status) == 0) return false;
        if (status == shape.ack) break;
        if (late) return false; // a read made after the deadline
        late = c.tickMs() >= deadline;
    }
    return shape.reply == 0 || c.readData(reply, kMiboReplyData, shape.reply, device) != 255;
}

bool Simple(int command, int32_t arg3, int32_t arg4, int32_t* reply = nullptr) {
    Held held;
    if (!held.ok) return false;
    int32_t record[20] = {};
    record[3] = arg3;
    record[4] = arg4;
    return Exchange(Calls(), g_MiboDeviceNumber.load() & 0xFFFF, record, command, reply);
}

} // namespace

MiboChannelCalls BindTarvo32MiboChannelCalls() {
    MiboChannelCalls calls;
    calls.writeData = [](const int32_t* words, int dataNumber, int count, int device) -> int {
        auto f = Tarvo32Entry<decltype(&TarvoOrd29_SetData)>(29);
        return f ? f(words, 2, static_cast<int16_t>(dataNumber), 1, count, static_cast<uint16_t>(device))
                 : 255;
    };
    calls.readData = [](int32_t* words, int dataNumber, int count, int device) -> int {
        auto f = Tarvo32Entry<decltype(&TarvoOrd24_GetData)>(24);
        return f ? f(words, 2, static_cast<int16_t>(dataNumber), 1, count, static_cast<uint16_t>(device))
                 : 255;
    };
    calls.setValue = [](int device, int valueNumber, int32_t value) -> int {
        auto f = Tarvo32Entry<decltype(&TarvoOrd402_SetValue)>(402);
        return f ? f(static_cast<uint16_t>(device), valueNumber, value) : 0;
    };
    calls.getValue = [](int device, int valueNumber, int32_t* value) -> int {
        auto f = Tarvo32Entry<decltype(&TarvoOrd404_GetValue)>(404);
        return f ? f(static_cast<uint16_t>(device), valueNumber, value) : 0;
    };
    calls.tickMs = [] {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    };
    return calls;
}

void SetMiboChannelCalls(MiboChannelCalls calls) {
    Calls() = std::move(calls);
}

std::string MiboLockFile() {
    const std::string key = std::string("SOFTWARE\\") + settings::kCompanyKey + "\\Tarvo\\Zentrel";
    const auto file = settings::ReadMachineString(key, "LockFile");
    return file && !file->empty() ? *file : "/run/lock/zentrel.lock";
}

bool LockMiboChannel() {
    // The old wait had no limit; a stuck holder now fails the exchange.
    return Lock().Lock(std::chrono::seconds(10));
}

void UnlockMiboChannel() {
    Lock().Unlock();
}

bool StartMiboProcess(int process) {
    return Simple(6, process, 0);
}
bool StopMiboProcess(int process) {
    return Simple(7, process, 0);
}
bool SetMiboProcessDelay(int process, int delay) {
    return Simple(3, process + 128, delay);
}
bool SetMiboParameter(int number, int value) {
    return Simple(3, number - 1, value);
}
bool SetMiboBootloaderEnabled(int flag) {
    return Simple(9, kMiboBootloaderConfig, flag);
}
bool QueryMiboBootloaderEnabled(int* flag) {
    int32_t word = 0;
    if (!Simple(8, kMiboBootloaderConfig, 0, &word)) return false;
    *flag = word;
    return true;
}
bool ReadMiboValueBlock(int32_t* words) {
    return Simple(4, 0, 0, words);
}
bool ReadMiboRegisters(int32_t* words) {
    return Simple(10, 0, 0, words);
}
bool ReadMiboStatusWord(int32_t* word) {
    return Simple(5, 0, 0, word);
}

int SendMiboDataCommand(int device, const int32_t* block1, int count1, const int32_t* block2, int count2,
                        int command, int argCount, const int32_t* args) {
    if (argCount < 0 || argCount > kMiboMaxArgs || count1 < 0 || count2 < 0) return -1;
    Held held;
    if (!held.ok) return -1;
    const MiboChannelCalls& c = Calls();
    device &= 0xFFFF;
    if (c.writeData(block1, kMiboBlock1Data, count1, device) == 255) return -1;
    if (c.writeData(block2, kMiboBlock2Data, count2, device) == 255) return -1;
    int32_t record[20] = {};
    record[3] = count1;
    record[4] = count2;
    if (argCount > 0) {
        record[8] = argCount;
        for (int k = 0; k < argCount; ++k)
            record[9 + k] = args[k];
    }
    int32_t result = -1;
    if (!Exchange(c, device, record, command, &result)) return -1;
    return result;
}
