/* tarvo32: the device-access library of the Tarvo hardware (our stand-in,
 * libtarvo32.so, backed by a simulated device).
 *
 * Programs load the library at run time (dlopen) and bind its entries by name.
 * Fenrik binds the names of the first block below. Orvel and Zentrel import by
 * ordinal on the original platform; here every ordinal has a named entry
 * "TarvoOrdNNN_..." and TARVO32_ORDINAL_TABLE maps the ordinal to that name.
 *
 * Conventions of every entry:
 *  - a device number travels as a 16-bit unsigned value (the low 16 bits of the
 *    program's device number), a "show messages" flag as one byte (ignored:
 *    the library has no user interface);
 *  - every call sets the calling thread's last error code (0 on success), read
 *    with TarvoGetErrorCode / ordinal 611, and never throws or crashes on a bad
 *    argument (null pointer, count beyond an array, unknown number): it answers
 *    its failure value and sets an error code;
 *  - DATA elements are 32-bit words, numbered from 1; element types 2 (32-bit
 *    integer), 3 (INTEGER), 4 (LONG) and 5 (FLOAT) all move raw 32-bit words.
 */
#ifndef TARVO32_H
#define TARVO32_H

#include <stdint.h>

#if defined(__GNUC__)
#define TARVO32_API __attribute__((visibility("default")))
#else
#define TARVO32_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes (TarvoGetErrorCode). 1..3000 as the maker's library; the rest
 * are this library's own. */
enum {
    TARVO_OK = 0,
    TARVO_ERR_TIMEOUT_TO_LINK = 1, /* the device never answered */
    TARVO_ERR_LINK_UNKNOWN = 11,   /* no device of that number */
    TARVO_ERR_NOT_BOOTED = 20,
    TARVO_ERR_BOOTFILE = 21,       /* boot file missing or unreadable */
    TARVO_ERR_PROCESS_NUMBER = 30, /* process number outside 1..15 */
    TARVO_ERR_PROCESS_NOT_LOADED = 31,
    TARVO_ERR_PROCESSFILE = 40,     /* process file missing or unreadable */
    TARVO_ERR_IMAGE = 41,           /* malformed or truncated process image */
    TARVO_ERR_IMAGE_PROCESSOR = 42, /* image for another processor */
    TARVO_ERR_ARGUMENT = 50,        /* null pointer or impossible count */
    TARVO_ERR_DATA_TOO_SMALL = 100, /* index or count beyond the array */
    TARVO_ERR_FIFO_TOO_SMALL = 101,
    TARVO_ERR_FIFO_TOO_LESS = 102,
    TARVO_ERR_DATA_NUMBER = 103,  /* DATA number outside 1..255 */
    TARVO_ERR_DATA_UNKNOWN = 104, /* DATA array not declared */
    TARVO_ERR_DATA_TYPE = 105,    /* element type not handled */
    TARVO_ERR_NOT_FIFO = 106,
    TARVO_ERR_VALUE_NUMBER = 110, /* unknown parameter / value number */
    TARVO_ERR_MEMORY = 150,       /* not enough memory for a process */
    TARVO_ERR_NET = 1000,
    TARVO_ERR_NET_UNSUPPORTED = 1004 /* remote device servers not supported */
};

/* ---- Entries bound by name (Fenrik's device component) ---- */

/* Boots the device with a boot file; answers the device's memory size
 * (> 8000), 0 on failure. */
TARVO32_API int32_t Tarvoboot(const char* bootFile, uint16_t device, int32_t memory, uint8_t show);
/* Loads a process file (the image is checked first); 1 = loaded, 0 = refused. */
TARVO32_API int16_t Orvelload(const char* processFile, uint16_t device, uint8_t show);
/* 0 = booted and answering. */
TARVO32_API int16_t TarvoTest_Version(uint16_t device, uint8_t show);
/* 2 T200, 4 T400, 146 T450, 8 T800, 1000 ADSP-21062, 1010 ADSP-21160,
 * 1011 TigerSHARC, 1065 ADSP-21065L; 0 on failure. */
TARVO32_API int16_t TarvoProzessorTyp(uint16_t device);
/* Workload in percent. */
TARVO32_API int16_t Tarvo_Auslastung(uint16_t device);
/* Free and total external memory in words. */
TARVO32_API int32_t Tarvo_Memory(uint16_t device);
TARVO32_API int32_t Tarvo_Memory_all(uint16_t device);
/* Analogue and digital I/O of the simulated board. */
TARVO32_API int32_t Get_ADC(int16_t channel, uint16_t device);
TARVO32_API int16_t Set_DAC(int16_t channel, int32_t value, uint16_t device);
TARVO32_API int16_t Set_Digout(int32_t value, uint16_t device);
TARVO32_API int32_t Get_Digout(uint16_t device);
TARVO32_API int32_t Get_Digin(uint16_t device);
/* Start and stop process 1..15; 0 = done, 255 = failure. */
TARVO32_API int16_t Orvel_Start(int16_t process, uint16_t device);
TARVO32_API int16_t Orvel_Stop(int16_t process, uint16_t device);
/* Parameter index i is the system value 1000 + i: 1..100 PAR_i, n - 100 the
 * status of process n (1 = running), n - 90 its delay, n - 80 its loops,
 * n - 50 its runtime error. Set answers 1 on success, 0 on failure; Get
 * answers the value (0 on failure). */
TARVO32_API int32_t Set_OrvelPar(int16_t index, int32_t value, uint16_t device);
TARVO32_API int32_t Set_OrvelFPar(int16_t index, float value, uint16_t device);
TARVO32_API int32_t Get_OrvelPar(int16_t index, uint16_t device);
TARVO32_API float Get_OrvelFPar(int16_t index, uint16_t device);
/* DATA arrays: 0 = success, 255 = failure. */
TARVO32_API int32_t Get_Data(void* destination, int16_t type, int16_t number, int32_t first, int32_t count,
                             uint16_t device);
TARVO32_API int32_t Set_Data(const void* source, int16_t type, int16_t number, int32_t first, int32_t count,
                             uint16_t device);
/* FIFOs: Get takes values the process wrote, Set hands values to the process;
 * 0 = success, 255 = failure (101 "fifo is too small", 102 "to less data"). */
TARVO32_API int32_t Get_Fifo(void* destination, int16_t type, int16_t number, int32_t count, uint16_t device);
TARVO32_API int32_t Set_Fifo(const void* source, int16_t type, int16_t number, int32_t count,
                             uint16_t device);
/* Declared number of elements of a DATA array; -1 on failure. */
TARVO32_API int32_t Get_Data_Length(int16_t number, uint16_t device);
/* Values waiting in a FIFO, and free places in it; -1 on failure. */
TARVO32_API int32_t Get_Fifo_Count(int16_t number, uint16_t device);
TARVO32_API int32_t Get_Fifo_Empty(int16_t number, uint16_t device);
TARVO32_API int32_t Clear_Fifo(int16_t number, uint16_t device);
/* Last error code of the calling thread; 0 = no error. */
TARVO32_API int32_t TarvoGetErrorCode(void);
/* Version of the device's operating system; 0 when it is not booted. */
TARVO32_API int32_t Tarvo_Version(uint16_t device);
/* Stops and removes a process; 0 = done, non-zero = the device did not answer. */
TARVO32_API int16_t Clear_Process(int16_t process, uint16_t device);
/* PAR first..first+count-1 / FPAR likewise into the destination; 0 = success. */
TARVO32_API int16_t Get_OrvelPar_All(int16_t first, int16_t count, int32_t* destination, uint16_t device);
TARVO32_API int16_t Get_OrvelFPar_All(int16_t first, int16_t count, float* destination, uint16_t device);

/* ---- Optional entries ---- */

/* Folder of the boot files, with a trailing '/'; *size is the buffer size on
 * entry and the text length on return. 1 = success. */
TARVO32_API int32_t Get_Btl_Directory(char* text, int32_t* size);
/* Known device numbers: with a null array only *count is set; otherwise up to
 * *count numbers are written. 1 = success. */
TARVO32_API int16_t Get_Known_Deviceno(int16_t* numbers, int32_t* count);
/* Device list upkeep; 1 = success. */
TARVO32_API int32_t Write_Device_DescriptorV2(uint16_t device, int32_t connectionType, const char* address);
TARVO32_API int32_t Delete_Device_Descriptor(uint16_t device);
TARVO32_API int32_t Change_Device_DescriptorV2(uint16_t device, uint16_t newDevice, int32_t connectionType,
                                               const char* address);
/* 0 link adapter, 1 USB, 2 TCP/IP, 3 USB (second generation); -1 unknown. */
TARVO32_API int32_t TarvoGetConnectionTyp(int32_t device);
/* Zero-terminated Windows-1252 text of an error code in the library's
 * language; at most size - 1 characters. */
TARVO32_API void TarvoGetErrorText(int32_t code, char* text, int32_t size);
/* 1 English, 2 German. */
TARVO32_API void TarvoSetLanguage(int32_t language);
/* Free memory by kind: 1 PM (48-bit words), 3 DM, 4 DX (32-bit words). */
TARVO32_API int32_t Get_Memory_dsp(int32_t kind, uint16_t device);
/* STRING arrays: element 0 holds length + 1, elements 1.. one character each.
 * Get answers the length (-1 on failure, also when the text does not fit into
 * size - 1 characters), Get_Length the length or -1, Set 0 or 255. */
TARVO32_API int32_t Get_Data_String(char* text, int32_t size, int16_t number, uint16_t device);
TARVO32_API int32_t Get_Data_String_Length(int16_t number, uint16_t device);
TARVO32_API int32_t Set_Data_String(const char* text, int16_t number, uint16_t device);
/* 1 FIFO, 0 plain array, -1 failure. */
TARVO32_API int32_t Ist_Data_Fifo(int16_t number, uint16_t device);
/* Like Get_Data, but each element lands as a 16-bit value (its low half). */
TARVO32_API int32_t Get_Data_packed(void* destination, int16_t type, int16_t number, int32_t first,
                                    int32_t count, uint16_t device);
/* Link retries since the library was loaded (always 0 here). */
TARVO32_API int32_t GETRETRY(void);
/* Declared type code of a DATA array (3, 4, 5; 2 SHORT); -1 on failure. */
TARVO32_API int32_t GetDataTyp(int16_t number, uint16_t device);

/* ---- Entries of the IDE, one per ordinal ---- */

TARVO32_API int16_t TarvoOrd24_GetData(void* destination, int16_t type, int16_t number, int32_t first,
                                       int32_t count, uint16_t device);
TARVO32_API int16_t TarvoOrd29_SetData(const void* source, int16_t type, int16_t number, int32_t first,
                                       int32_t count, uint16_t device);
/* Boot: answer > 1000 = booted, the device's memory size. */
TARVO32_API int32_t TarvoOrd60_Boot(const char* bootFile, uint16_t device, int32_t memory);
TARVO32_API int32_t TarvoOrd208_Boot(const char* bootFile, uint16_t device, int32_t memory);
/* 1 = loaded. */
TARVO32_API int16_t TarvoOrd61_LoadProcess(const char* processFile, uint16_t device, int16_t flag);
/* Non-zero: the device must be booted first. */
TARVO32_API int16_t TarvoOrd62_TestBoot(uint16_t device, int16_t flag);
TARVO32_API int16_t TarvoOrd67_StartProcess(int16_t process, uint16_t device);
/* 255 = failure. */
TARVO32_API int16_t TarvoOrd68_StopProcess(int16_t process, uint16_t device);
TARVO32_API int16_t TarvoOrd129_Workload(uint16_t device);
TARVO32_API int32_t TarvoOrd130_FreeMemory(uint16_t device);
TARVO32_API int32_t TarvoOrd650_FreeMemoryKind(int32_t kind, uint16_t device);
/* Remote device servers are not supported: the connect answers 0 and sets
 * error 1004. */
TARVO32_API int16_t TarvoOrd320_NetConnect(const char* protocolSequence, const char* server,
                                           const char* endpoint, const char* password, int32_t flag);
TARVO32_API int16_t TarvoOrd321_NetDisconnect(void);
/* Starts process n given as 2n + 99. */
TARVO32_API int16_t TarvoOrd400_StartProcessCode(uint16_t device, int32_t code);
/* System values; non-zero = success. Value numbers: 1 count of timing errors;
 * 900+n status of process n (5890+n for n >= 11); 910+n delay (5900+n);
 * 920+n loops (5910+n); 950+n runtime error (5940+n); 1000+k PAR_k and
 * 1100+k FPAR_k (k = 1..100; 402/404 move an FPAR's raw bits). */
TARVO32_API int16_t TarvoOrd402_SetValue(uint16_t device, int32_t valueNumber, int32_t value);
TARVO32_API int16_t TarvoOrd403_SetFloatValue(uint16_t device, int32_t valueNumber, float value);
TARVO32_API int16_t TarvoOrd404_GetValue(uint16_t device, int32_t valueNumber, int32_t* value);
/* Deallocates a DATA array; 0 = the device did not answer. */
TARVO32_API int16_t TarvoOrd406_ClearData(int16_t number, uint16_t device);
/* Processor type (as TarvoProzessorTyp), memory size, operating-system
 * version; non-zero = the device answered. */
TARVO32_API int16_t TarvoOrd407_QueryDevice(int32_t* processorType, int32_t* memory, int32_t* version,
                                            uint16_t device);
/* Transputer load: process code 2n + 198 (negative: process 2 internal),
 * memory need, DATA count, DATA table of 12-byte rows (row 0 unused), code
 * length in bytes, code, fix-up count, fix-up pairs (offset, routine),
 * device, event source, priority, FINISH offset.
 * 1 loaded; 2 not enough memory; 3 process 2 left internal memory. */
TARVO32_API int16_t TarvoOrd408_LoadTransputer(int16_t processCode, int32_t memoryNeed, int16_t dataCount,
                                               const void* dataTable, int32_t codeBytes, const void* code,
                                               int32_t fixupCount, const int32_t* fixups, uint16_t device,
                                               int16_t eventSource, int16_t priority, int32_t finishOffset);
/* SHARC load: DATA table of 20-byte records (record 0 unused), code words of
 * 6 bytes in image byte order, fix-up pairs (code address, routine).
 * 1 loaded; 2 not enough memory; 3 process 2 left internal memory. */
TARVO32_API int16_t TarvoOrd409_LoadSharc(int16_t process, int32_t contextWords, int16_t dataCount,
                                          const void* dataTable, int32_t codeWords, const void* code,
                                          int32_t fixupCount, const int32_t* fixups, uint16_t device,
                                          int16_t timerFlag, int16_t priority, int32_t initHigh,
                                          int32_t event, int32_t finish, int32_t saveContext,
                                          int32_t restoreContext, int32_t dmLocal, int32_t pmLocal,
                                          int32_t dramExtern, int32_t sramExtern, int32_t location);
/* Par / FPar block read; 0 = success. */
TARVO32_API int16_t TarvoOrd410_GetParBlock(int16_t first, int16_t count, int32_t* destination,
                                            uint16_t device);
TARVO32_API int16_t TarvoOrd411_GetFParBlock(int16_t first, int16_t count, float* destination,
                                             uint16_t device);
/* Known device numbers (as Get_Known_Deviceno); answers the count, 0 on failure. */
TARVO32_API int16_t TarvoOrd555_KnownDevices(int16_t* numbers, int32_t* count);
/* Stops and removes a process; non-zero = the device did not answer. */
TARVO32_API int16_t TarvoOrd602_ClearProcess(int16_t process, uint16_t device);
TARVO32_API int32_t TarvoOrd611_LastError(void);
/* 1 English, 2 German. */
TARVO32_API void TarvoOrd614_SetLanguage(int32_t language);
/* Reads 32-bit words of device memory; 0 = success. */
TARVO32_API int16_t TarvoOrd699_ReadMemory(int32_t address, int32_t count, int32_t* destination,
                                           uint16_t device);

/* Ordinal -> entry name, for loaders that resolve ordinals by name. */
#define TARVO32_ORDINAL_TABLE(X)                                                                             \
    X(24, "TarvoOrd24_GetData")                                                                              \
    X(29, "TarvoOrd29_SetData")                                                                              \
    X(60, "TarvoOrd60_Boot")                                                                                 \
    X(61, "TarvoOrd61_LoadProcess")                                                                          \
    X(62, "TarvoOrd62_TestBoot")                                                                             \
    X(67, "TarvoOrd67_StartProcess")                                                                         \
    X(68, "TarvoOrd68_StopProcess")                                                                          \
    X(129, "TarvoOrd129_Workload")                                                                           \
    X(130, "TarvoOrd130_FreeMemory")                                                                         \
    X(208, "TarvoOrd208_Boot")                                                                               \
    X(320, "TarvoOrd320_NetConnect")                                                                         \
    X(321, "TarvoOrd321_NetDisconnect")                                                                      \
    X(400, "TarvoOrd400_StartProcessCode")                                                                   \
    X(402, "TarvoOrd402_SetValue")                                                                           \
    X(403, "TarvoOrd403_SetFloatValue")                                                                      \
    X(404, "TarvoOrd404_GetValue")                                                                           \
    X(406, "TarvoOrd406_ClearData")                                                                          \
    X(407, "TarvoOrd407_QueryDevice")                                                                        \
    X(408, "TarvoOrd408_LoadTransputer")                                                                     \
    X(409, "TarvoOrd409_LoadSharc")                                                                          \
    X(410, "TarvoOrd410_GetParBlock")                                                                        \
    X(411, "TarvoOrd411_GetFParBlock")                                                                       \
    X(555, "TarvoOrd555_KnownDevices")                                                                       \
    X(602, "TarvoOrd602_ClearProcess")                                                                       \
    X(611, "TarvoOrd611_LastError")                                                                          \
    X(614, "TarvoOrd614_SetLanguage")                                                                        \
    X(650, "TarvoOrd650_FreeMemoryKind")                                                                     \
    X(699, "TarvoOrd699_ReadMemory")

/* The 31 entries Fenrik requires, in its binding order, then the 17 optional. */
#define TARVO32_REQUIRED_NAMES(X)                                                                            \
    X(Tarvoboot)                                                                                             \
    X(Orvelload)                                                                                             \
    X(TarvoTest_Version) X(TarvoProzessorTyp) X(Tarvo_Auslastung) X(Tarvo_Memory) X(Tarvo_Memory_all)        \
        X(Get_ADC) X(Set_DAC) X(Set_Digout) X(Get_Digout) X(Get_Digin) X(Orvel_Start) X(Orvel_Stop)          \
            X(Set_OrvelPar) X(Set_OrvelFPar) X(Get_OrvelPar) X(Get_OrvelFPar) X(Get_Data) X(Set_Data)        \
                X(Get_Fifo) X(Set_Fifo) X(Get_Data_Length) X(Get_Fifo_Count) X(Get_Fifo_Empty) X(Clear_Fifo) \
                    X(TarvoGetErrorCode) X(Tarvo_Version) X(Clear_Process) X(Get_OrvelPar_All)               \
                        X(Get_OrvelFPar_All)
#define TARVO32_OPTIONAL_NAMES(X)                                                                            \
    X(Get_Btl_Directory)                                                                                     \
    X(Get_Known_Deviceno)                                                                                    \
    X(Write_Device_DescriptorV2) X(Delete_Device_Descriptor) X(Change_Device_DescriptorV2)                   \
        X(TarvoGetConnectionTyp) X(TarvoGetErrorText) X(TarvoSetLanguage) X(Get_Memory_dsp)                  \
            X(Get_Data_String) X(Get_Data_String_Length) X(Set_Data_String) X(Ist_Data_Fifo)                 \
                X(Get_Data_packed) X(GETRETRY) X(GetDataTyp)

#ifdef __cplusplus
}
#endif

#endif /* TARVO32_H */
