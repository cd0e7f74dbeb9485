// The command channel to the Mibo co-processor: a mailbox exchange with the
// communication process on the Tarvo main processor. The host writes a
// record into DATA 202 (load blocks into 203 and 204), posts 1 in value 1090
// and polls it until the process answers 0 (no reply) or -1 (reply in DATA
// 201). One machine-wide lock serialises the exchanges of all programs, so
// the download on the build thread and the window's polls never interleave.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct MiboChannelCalls {
    // Ordinals 29 and 24: element type 2, from index 1; 255 is a failure.
    std::function<int(const int32_t* words, int dataNumber, int count, int device)> writeData;
    std::function<int(int32_t* words, int dataNumber, int count, int device)> readData;
    // Ordinals 402 and 404: 0 is a failure.
    std::function<int(int device, int valueNumber, int32_t value)> setValue;
    std::function<int(int device, int valueNumber, int32_t* value)> getValue;
    // Monotonic milliseconds.
    std::function<int64_t()> tickMs;
};

// The calls bound to tarvo32 and the steady clock.
MiboChannelCalls BindTarvo32MiboChannelCalls();
// Replaces the calls (tests; a virtual clock). Not while an exchange runs.
void SetMiboChannelCalls(MiboChannelCalls calls);

// The first two words of every record, and the device of every call but a load's.
extern std::atomic<int> g_MiboCardId;
extern std::atomic<int> g_MiboProcessorId;
extern std::atomic<int> g_MiboDeviceNumber;

inline constexpr int kMiboAckValue = 1090;
inline constexpr int kMiboReplyData = 201, kMiboRecordData = 202, kMiboBlock1Data = 203,
                     kMiboBlock2Data = 204;
inline constexpr int kMiboValueBlockWords = 164, kMiboRegisterWords = 14;
inline constexpr int kMiboMaxArgs = 11;
inline constexpr int64_t kMiboAckTimeoutMs = 3000;
inline constexpr int kMiboBootloaderConfig = 55;

// The lock file: "[Zentrel] LockFile" of the machine-wide settings, else
// /run/lock/zentrel.lock. Read at the first exchange.
std::string MiboLockFile();
// Takes the machine-wide lock (re-entrant; at most 10 s); each true needs UnlockMiboChannel.
bool LockMiboChannel();
void UnlockMiboChannel();

bool StartMiboProcess(int process);
bool StopMiboProcess(int process);
bool SetMiboProcessDelay(int process, int delay);
bool SetMiboParameter(int number, int value);
bool SetMiboBootloaderEnabled(int flag);
bool QueryMiboBootloaderEnabled(int* flag);
bool ReadMiboValueBlock(int32_t* words); // 164 words
bool ReadMiboRegisters(int32_t* words);  // 14 words
bool ReadMiboStatusWord(int32_t* word);
// Load exchange (command 1 a program, 2 the boot loader): the result word of
// the co-processor, or -1 when the lock, a call or the handshake failed, or
// argCount is outside 0..11 (the record holds no more). The load goes to
// `device`, the one its build or command was asked for.
int SendMiboDataCommand(int device, const int32_t* block1, int count1, const int32_t* block2, int count2,
                        int command, int argCount, const int32_t* args);
