/* Control of the simulated Tarvo device inside libtarvo32.so: set-up, fault
 * injection, a deterministic clock and scripted device-side processes. Tests
 * and scripts call these; the programs never do. None of them touches the
 * calling thread's last error code, and none counts as a device call.
 */
#ifndef TARVO32_SIM_H
#define TARVO32_SIM_H

#include "tarvo32.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Processor codes of the simulated devices (the IDE's codes). */
enum {
    TARVO_SIM_T2 = 200,
    TARVO_SIM_T4 = 400,
    TARVO_SIM_T5 = 450,
    TARVO_SIM_T8 = 800,
    TARVO_SIM_21062 = 21062,
    TARVO_SIM_21160 = 21160,
    TARVO_SIM_21065 = 21065,
    TARVO_SIM_TIGER = 0x6000
};

/* Back to the start state: one device 336 (link adapter, ADSP-21062, not
 * booted), English texts, no faults, no scripts, clock 0. */
TARVO32_API void TarvoSim_Reset(void);

/* Devices. memory is the size Tarvoboot answers (and the DX words). */
TARVO32_API int32_t TarvoSim_AddDevice(uint16_t device, int32_t connectionType, int32_t processorCode,
                                       int32_t memory);
TARVO32_API int32_t TarvoSim_SetProcessor(uint16_t device, int32_t processorCode);
/* Words per memory kind: PM (48-bit), DM and DX (32-bit). */
TARVO32_API int32_t TarvoSim_SetMemory(uint16_t device, int32_t pmWords, int32_t dmWords, int32_t dxWords);
/* Boots without a boot file (processor stays as set). */
TARVO32_API int32_t TarvoSim_SetBooted(uint16_t device, int32_t booted);
TARVO32_API int32_t TarvoSim_SetWorkload(uint16_t device, int32_t percent);
TARVO32_API int32_t TarvoSim_SetAdc(uint16_t device, int16_t channel, int32_t value);
TARVO32_API int32_t TarvoSim_GetDac(uint16_t device, int16_t channel);
TARVO32_API int32_t TarvoSim_SetDigin(uint16_t device, int32_t value);
/* Folder that Get_Btl_Directory answers (default: "btl/" beside the library). */
TARVO32_API void TarvoSim_SetBootDirectory(const char* folder);

/* Fault injection. */
/* The nth call from now (1 = the next) of the named entry (null: of any
 * entry) fails with the error code; with useAnswer it answers `answer`,
 * otherwise the entry's own failure value. */
TARVO32_API void TarvoSim_FailCall(const char* entry, int32_t nth, int32_t code, int32_t useAnswer,
                                   int32_t answer);
/* A device that never answers: every call fails with "timeout to link". */
TARVO32_API int32_t TarvoSim_SetAnswering(uint16_t device, int32_t answers);
/* The next `polls` status queries of the process report it running; then it
 * has stopped. */
TARVO32_API int32_t TarvoSim_StayRunning(uint16_t device, int16_t process, int32_t polls);
TARVO32_API void TarvoSim_ClearFaults(void);
/* Calls of an entry (null: all) since the last reset. */
TARVO32_API int64_t TarvoSim_CallCount(const char* entry);

/* Clock in milliseconds. Advancing it ticks the scripts of running processes;
 * with auto advance every device call moves it by msPerCall. */
TARVO32_API int64_t TarvoSim_Now(void);
TARVO32_API void TarvoSim_AdvanceClock(int64_t ms);
TARVO32_API void TarvoSim_SetAutoAdvance(int32_t msPerCall);

/* A scripted device-side process. The callbacks run on the calling thread
 * with the simulator locked; they may call every TarvoSim_ function. */
typedef struct TarvoSimScript {
    void* user;
    void (*onLoad)(void* user, uint16_t device, int16_t process);
    void (*onStart)(void* user, uint16_t device, int16_t process);
    void (*onStop)(void* user, uint16_t device, int16_t process);
    void (*onTick)(void* user, uint16_t device, int16_t process, int64_t nowMs);
    /* Called once when the script is replaced or the simulator reset. */
    void (*onRelease)(void* user);
} TarvoSimScript;
/* Every later file load of a process file with this name (no folder, any
 * letter case) runs the script. Null script: forget the name. */
TARVO32_API int32_t TarvoSim_RegisterScript(const char* processFileName, const TarvoSimScript* script);
/* Every later load into this process slot of the device (from a file or
 * from memory) runs the script, unless a script registered for the file's
 * name does. Null script: forget the slot. */
TARVO32_API int32_t TarvoSim_RegisterProcessScript(uint16_t device, int16_t process,
                                                   const TarvoSimScript* script);
/* Attaches a script to a loaded process directly. */
TARVO32_API int32_t TarvoSim_AttachScript(uint16_t device, int16_t process, const TarvoSimScript* script);

/* The device side of the store, for scripts and tests. All answer 1 on
 * success, 0 on failure. */
TARVO32_API int32_t TarvoSim_DeclareData(uint16_t device, int16_t number, int16_t type, int32_t elementCount,
                                         int32_t fifo);
TARVO32_API int32_t TarvoSim_WriteData(uint16_t device, int16_t number, int32_t first, int32_t count,
                                       const int32_t* words);
TARVO32_API int32_t TarvoSim_ReadData(uint16_t device, int16_t number, int32_t first, int32_t count,
                                      int32_t* words);
/* The process puts values into a FIFO (for the PC) / takes what the PC put. */
TARVO32_API int32_t TarvoSim_FifoPut(uint16_t device, int16_t number, int32_t count, const int32_t* words);
TARVO32_API int32_t TarvoSim_FifoTake(uint16_t device, int16_t number, int32_t count, int32_t* words);
TARVO32_API int32_t TarvoSim_SetValue(uint16_t device, int32_t valueNumber, int32_t value);
TARVO32_API int32_t TarvoSim_GetValue(uint16_t device, int32_t valueNumber, int32_t* value);
TARVO32_API int32_t TarvoSim_WriteMemory(uint16_t device, int32_t address, int32_t value);
TARVO32_API int32_t TarvoSim_SetRunning(uint16_t device, int16_t process, int32_t running);

typedef struct TarvoSimProcessInfo {
    int32_t loaded, running;
    int32_t codeWords; /* SHARC words, or code bytes on a transputer */
    int32_t dataCount, fixupCount;
    int32_t contextWords, timerFlag, priority, location, version;
    int32_t initHigh, event, finish, saveContext, restoreContext;
    int32_t dmLocal, pmLocal, dramExtern, sramExtern;
    int32_t delay, loops, runtimeError;
    char fileName[260]; /* empty for a load from memory */
} TarvoSimProcessInfo;
TARVO32_API int32_t TarvoSim_GetProcessInfo(uint16_t device, int16_t process, TarvoSimProcessInfo* info);

/* The built-in module scan process: every file load of a process named
 * "vedra_scan.*" (any letter case) runs it. Started, it declares DATA_1 (3),
 * DATA_2 to DATA_4 (16) and DATA_5 (5), writes the slots' address, class and
 * type into DATA_2, DATA_3 and DATA_4 and sets PAR_1 to 2 after `ticks`
 * 100 ms steps of the clock (-1: never; default 3). Without a call a device
 * has an "AIN 8/16" (class 64, type 2) at address 1 and a "DIO 32" (class 0,
 * type 1) at 2; address -1 marks an empty slot. */
TARVO32_API int32_t TarvoSim_SetModules(uint16_t device, const int32_t* address, const int32_t* moduleClass,
                                        const int32_t* moduleType);
TARVO32_API int32_t TarvoSim_SetScanTicks(uint16_t device, int32_t ticks);

/* The Mibo communication process: every file load of a process named
 * "ZentrelDrv.*" or "ZentrelSorelXLDrv.*" (any letter case) runs it and
 * records which. Started, it declares DATA_201 (164), DATA_202 (20),
 * DATA_203 and DATA_204 (10001); at the k-th read (ordinal 404) of PAR_90
 * after the host wrote 1 there it serves the record in DATA_202 (other card
 * or processor ids: no answer), writes the reply into DATA_201 and sets
 * PAR_90 to 0 or -1. Defaults: ids 1 and 1, k 1, the password the carriage
 * return alone. Loads answer 1 for more than 8166 code or 8168 table words,
 * 2 (program) or 10 (boot loader) for a table not marked 5, 5, 22, 151, -1,
 * 16 (words 0-5), 128 (22), 4 (151), 10 for another program password. */
TARVO32_API int32_t TarvoSim_SetMiboIds(uint16_t device, int32_t cardId, int32_t processorId);
TARVO32_API int32_t TarvoSim_SetMiboPassword(uint16_t device, const char* password);
TARVO32_API int32_t TarvoSim_SetMiboAckRead(uint16_t device, int32_t k); /* -1: never */
TARVO32_API int32_t TarvoSim_SetMiboWrongAck(uint16_t device, int32_t wrong);
TARVO32_API int32_t TarvoSim_SetMiboNextLoadAnswer(uint16_t device, int32_t answer);
TARVO32_API int32_t TarvoSim_SetMiboRegisters(uint16_t device, const int32_t* words); /* 14 */
TARVO32_API int32_t TarvoSim_SetMiboStatus(uint16_t device, int32_t status);
/* Word 0-163 of the value block: 0-79 Par 1-80, 128-131 delays, 136-139 run flags. */
TARVO32_API int32_t TarvoSim_SetMiboValueWord(uint16_t device, int32_t index, int32_t value);
typedef struct TarvoSimMiboState {
    int32_t running;
    int32_t lastRecord[20];
    int32_t commandCounts[11];       /* by command code 1-10 */
    int32_t loadedCode, loadedTable; /* word counts of the last accepted load */
    int32_t programLoaded;
    int32_t password[11];
    int32_t passwordLength;
    int32_t valueBlock[164];
    int32_t config55;
    char driver[32]; /* "ZentrelDrv", "ZentrelSorelXLDrv" or empty */
} TarvoSimMiboState;
TARVO32_API int32_t TarvoSim_GetMiboState(uint16_t device, TarvoSimMiboState* state);

/* The data logger's sample measurement process: every file load of a process
 * named "fenrik_measure.*" runs it. Started, it declares the ring DATA_n and
 * the status array DATA_(n+1) (100 long: write index, laps, ring words, words
 * per scan, checked mode) and on every clock step writes the whole scans due
 * at the rate of its process delay (40 MHz / delay on the SHARCs, 300 MHz on
 * the TigerSHARC, 1 MHz on transputers). Word 1 of a scan is the scan
 * counter, words 2.. the signals chosen here, in turn. With followPar1 it
 * writes nothing until PAR_1 is 1; at stopAtMs (-1: never) it sets PAR_1 to
 * -1. Without a call: DATA_180, 40000 words, 4 words per scan, unchecked. */
enum {
    TARVO_SIM_SIGNAL_SINE = 0,          /* integer digits around 32768 */
    TARVO_SIM_SIGNAL_RAMP = 1,          /* scan mod 1000 */
    TARVO_SIM_SIGNAL_PACKED = 2,        /* scan in the upper half, 3 x scan in the lower */
    TARVO_SIM_SIGNAL_FLOAT_COUNTER = 3, /* the scan counter as single-float bits */
    TARVO_SIM_SIGNAL_ZERO = 4,
    TARVO_SIM_RING_SIGNALS = 16
};
TARVO32_API int32_t TarvoSim_SetRing(uint16_t device, int16_t process, int32_t dataNumber, int32_t ringWords,
                                     int32_t wordsPerScan, int32_t checked, int32_t followPar1,
                                     int64_t stopAtMs, const int32_t* signalKinds, int32_t signalCount);
/* A frozen ring writes nothing, so that tests can place the positions with
 * TarvoSim_WriteData; thawed it goes on from the status array's position. */
TARVO32_API int32_t TarvoSim_FreezeRing(uint16_t device, int16_t process, int32_t frozen);
/* Wall-clock mode: every device call first moves the clock by the real time
 * since the previous one. On when the library is loaded (the programs never
 * call TarvoSim_ functions), off after TarvoSim_Reset. */
TARVO32_API void TarvoSim_SetWallClock(int32_t on);

/* The operating system's timing record of process 1..10 (DATA_250 after a
 * SHARC or TigerSHARC boot): marks the status word valid and writes the
 * block; null marks it invalid. Times in 25 ns. */
typedef struct TarvoSimTiming {
    int32_t minLength, maxLength;
    float averageLength;
    int32_t minLatency, maxLatency;
    int32_t overDelay; /* events longer than the process delay */
    int32_t maxLatencyPlusLength;
    int32_t critical;
} TarvoSimTiming;
TARVO32_API int32_t TarvoSim_SetTiming(uint16_t device, int16_t process, const TarvoSimTiming* timing);
/* Words of a loaded process's local area (the one its descriptor points at). */
TARVO32_API int32_t TarvoSim_WriteLocal(uint16_t device, int16_t process, int32_t wordOffset, int32_t count,
                                        const int32_t* words);
TARVO32_API int32_t TarvoSim_ReadLocal(uint16_t device, int16_t process, int32_t wordOffset, int32_t count,
                                       int32_t* words);

#ifdef __cplusplus
}
#endif

#endif /* TARVO32_SIM_H */
