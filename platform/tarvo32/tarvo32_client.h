// How the programs reach tarvo32: the library is loaded at run time with
// dlopen, Fenrik binds its entries by name, the IDE calls them by ordinal
// through the wrappers below, which do nothing and answer 0 when the library
// or the entry is missing.
#pragma once

#include "tarvo32.h"

#include <mutex>
#include <string>

namespace tarvo32 {

// The library file: the setting when one is given, else "libtarvo32.so"
// beside the program (or in ../bin beside it, for test programs).
void SetLibraryPath(const std::string& path);
std::string LibraryPath();
std::string DefaultLibraryPath();

// One dlopen handle.
class Library {
public:
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    // False with a readable reason when the file cannot be loaded.
    bool Open(const std::string& path, std::string* error = nullptr);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // Null when the entry does not exist.
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

// Fenrik's table of entries, bound by name.
struct NamedEntries {
#define TARVO32_MEMBER(name) decltype(&::name) name = nullptr;
    TARVO32_REQUIRED_NAMES(TARVO32_MEMBER)
    TARVO32_OPTIONAL_NAMES(TARVO32_MEMBER)
#undef TARVO32_MEMBER
};
// Binds every entry in Fenrik's order. A missing required entry stops the
// binding: false, and `missing` names it. Missing optional entries stay null.
bool BindNamedEntries(const Library& library, NamedEntries& entries, std::string* missing = nullptr);

// Ordinal -> entry name; null for an ordinal the library does not have.
const char* OrdinalName(int ordinal);
// The IDE's shared instance, opened at LibraryPath() on first use (and again
// after SetLibraryPath). Null entry when the library or the entry is missing.
void* OrdinalEntry(int ordinal);
// The library's text of an error code in its language (Windows-1252); empty
// when the library or its error-text entry is missing.
std::string ErrorText(int32_t code);
// Forgets the IDE's instance (the next call loads it again).
void UnloadIdeLibrary();

// Wrappers of the IDE, one per ordinal; 0 when the entry is missing.
int16_t Ord24_GetData(void* destination, int16_t type, int16_t number, int32_t first, int32_t count,
                      uint16_t device);
int16_t Ord29_SetData(const void* source, int16_t type, int16_t number, int32_t first, int32_t count,
                      uint16_t device);
int32_t Ord60_Boot(const char* bootFile, uint16_t device, int32_t memory);
int32_t Ord208_Boot(const char* bootFile, uint16_t device, int32_t memory);
int16_t Ord61_LoadProcess(const char* processFile, uint16_t device, int16_t flag);
int16_t Ord62_TestBoot(uint16_t device, int16_t flag);
int16_t Ord67_StartProcess(int16_t process, uint16_t device);
int16_t Ord68_StopProcess(int16_t process, uint16_t device);
int16_t Ord129_Workload(uint16_t device);
int32_t Ord130_FreeMemory(uint16_t device);
int32_t Ord650_FreeMemoryKind(int32_t kind, uint16_t device);
int16_t Ord320_NetConnect(const char* protocolSequence, const char* server, const char* endpoint,
                          const char* password, int32_t flag);
int16_t Ord321_NetDisconnect();
int16_t Ord400_StartProcessCode(uint16_t device, int32_t code);
int16_t Ord402_SetValue(uint16_t device, int32_t valueNumber, int32_t value);
int16_t Ord403_SetFloatValue(uint16_t device, int32_t valueNumber, float value);
int16_t Ord404_GetValue(uint16_t device, int32_t valueNumber, int32_t* value);
int16_t Ord406_ClearData(int16_t number, uint16_t device);
int16_t Ord407_QueryDevice(int32_t* processorType, int32_t* memory, int32_t* version, uint16_t device);
int16_t Ord408_LoadTransputer(int16_t processCode, int32_t memoryNeed, int16_t dataCount,
                              const void* dataTable, int32_t codeBytes, const void* code, int32_t fixupCount,
                              const int32_t* fixups, uint16_t device, int16_t eventSource, int16_t priority,
                              int32_t finishOffset);
int16_t Ord409_LoadSharc(int16_t process, int32_t contextWords, int16_t dataCount, const void* dataTable,
                         int32_t codeWords, const void* code, int32_t fixupCount, const int32_t* fixups,
                         uint16_t device, int16_t timerFlag, int16_t priority, int32_t initHigh,
                         int32_t event, int32_t finish, int32_t saveContext, int32_t restoreContext,
                         int32_t dmLocal, int32_t pmLocal, int32_t dramExtern, int32_t sramExtern,
                         int32_t location);
int16_t Ord410_GetParBlock(int16_t first, int16_t count, int32_t* destination, uint16_t device);
int16_t Ord411_GetFParBlock(int16_t first, int16_t count, float* destination, uint16_t device);
int16_t Ord555_KnownDevices(int16_t* numbers, int32_t* count);
int16_t Ord602_ClearProcess(int16_t process, uint16_t device);
// The library's last error code of this thread; 0 when it is missing.
int32_t Ord611_LastError();
// Missing entry: nothing happens.
void Ord614_SetLanguage(int32_t language);
int16_t Ord699_ReadMemory(int32_t address, int32_t count, int32_t* destination, uint16_t device);

} // namespace tarvo32
