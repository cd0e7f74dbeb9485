#include "tarvo32_client.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace tarvo32 {

namespace {

std::mutex g_ClientMutex;
std::string g_LibraryPathSetting;
Library g_IdeLibrary;
bool g_IdeLibraryTried = false;

struct OrdinalName_t {
    int ordinal;
    const char* name;
};
#define TARVO32_ORDINAL_ROW(ordinal, name) {ordinal, name},
constexpr OrdinalName_t kOrdinals[] = {TARVO32_ORDINAL_TABLE(TARVO32_ORDINAL_ROW)};
#undef TARVO32_ORDINAL_ROW

template <typename F, typename... A> auto CallOrdinal(int ordinal, A... args) {
    using R = decltype((*static_cast<F>(nullptr))(args...));
    auto entry = reinterpret_cast<F>(OrdinalEntry(ordinal));
    if (!entry) {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    return entry(args...);
}

} // namespace

void SetLibraryPath(const std::string& path) {
    std::lock_guard lock(g_ClientMutex);
    g_LibraryPathSetting = path;
    g_IdeLibrary.Close();
    g_IdeLibraryTried = false;
}

std::string DefaultLibraryPath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "libtarvo32.so";
    std::filesystem::path beside = exe.parent_path() / "libtarvo32.so";
    if (std::filesystem::exists(beside, ec)) return beside.string();
    std::filesystem::path bin = exe.parent_path().parent_path() / "bin" / "libtarvo32.so";
    if (std::filesystem::exists(bin, ec)) return bin.string();
    return beside.string();
}

std::string LibraryPath() {
    {
        std::lock_guard lock(g_ClientMutex);
        if (!g_LibraryPathSetting.empty()) return g_LibraryPathSetting;
    }
    return DefaultLibraryPath();
}

Library::~Library() {
    Close();
}

bool Library::Open(const std::string& path, std::string* error) {
    Close();
    // RTLD_LOCAL: the programs never see the simulator's symbols by accident.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        if (error) {
            const char* reason = dlerror();
            *error = "cannot load \"" + path + "\"" + (reason ? std::string(": ") + reason : std::string());
        }
        return false;
    }
    return true;
}

void Library::Close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* Library::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return dlsym(handle_, name);
}

bool BindNamedEntries(const Library& library, NamedEntries& entries, std::string* missing) {
    NamedEntries bound;
#define TARVO32_BIND_REQUIRED(name)                                                                          \
    bound.name = reinterpret_cast<decltype(bound.name)>(library.Symbol(#name));                              \
    if (!bound.name) {                                                                                       \
        if (missing) *missing = #name;                                                                       \
        return false;                                                                                        \
    }
#define TARVO32_BIND_OPTIONAL(name)                                                                          \
    bound.name = reinterpret_cast<decltype(bound.name)>(library.Symbol(#name));
    TARVO32_REQUIRED_NAMES(TARVO32_BIND_REQUIRED)
    TARVO32_OPTIONAL_NAMES(TARVO32_BIND_OPTIONAL)
#undef TARVO32_BIND_REQUIRED
#undef TARVO32_BIND_OPTIONAL
    entries = bound;
    return true;
}

const char* OrdinalName(int ordinal) {
    for (const auto& row : kOrdinals)
        if (row.ordinal == ordinal) return row.name;
    return nullptr;
}

namespace {
// An entry of the IDE's instance, which is opened on first use.
void* IdeEntry(const char* name) {
    std::lock_guard lock(g_ClientMutex);
    if (!g_IdeLibraryTried) {
        g_IdeLibraryTried = true;
        g_IdeLibrary.Open(g_LibraryPathSetting.empty() ? DefaultLibraryPath() : g_LibraryPathSetting);
    }
    return g_IdeLibrary.Symbol(name);
}
} // namespace

void* OrdinalEntry(int ordinal) {
    const char* name = OrdinalName(ordinal);
    return name ? IdeEntry(name) : nullptr;
}

std::string ErrorText(int32_t code) {
    void* entry = IdeEntry("TarvoGetErrorText");
    if (!entry) return {};
    char text[256] = {};
    reinterpret_cast<decltype(&TarvoGetErrorText)>(entry)(code, text, static_cast<int32_t>(sizeof text));
    return text;
}

void UnloadIdeLibrary() {
    std::lock_guard lock(g_ClientMutex);
    g_IdeLibrary.Close();
    g_IdeLibraryTried = false;
}

int16_t Ord24_GetData(void* destination, int16_t type, int16_t number, int32_t first, int32_t count,
                      uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd24_GetData)>(24, destination, type, number, first, count, device);
}
int16_t Ord29_SetData(const void* source, int16_t type, int16_t number, int32_t first, int32_t count,
                      uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd29_SetData)>(29, source, type, number, first, count, device);
}
int32_t Ord60_Boot(const char* bootFile, uint16_t device, int32_t memory) {
    return CallOrdinal<decltype(&TarvoOrd60_Boot)>(60, bootFile, device, memory);
}
int32_t Ord208_Boot(const char* bootFile, uint16_t device, int32_t memory) {
    return CallOrdinal<decltype(&TarvoOrd208_Boot)>(208, bootFile, device, memory);
}
int16_t Ord61_LoadProcess(const char* processFile, uint16_t device, int16_t flag) {
    return CallOrdinal<decltype(&TarvoOrd61_LoadProcess)>(61, processFile, device, flag);
}
int16_t Ord62_TestBoot(uint16_t device, int16_t flag) {
    return CallOrdinal<decltype(&TarvoOrd62_TestBoot)>(62, device, flag);
}
int16_t Ord67_StartProcess(int16_t process, uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd67_StartProcess)>(67, process, device);
}
int16_t Ord68_StopProcess(int16_t process, uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd68_StopProcess)>(68, process, device);
}
int16_t Ord129_Workload(uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd129_Workload)>(129, device);
}
int32_t Ord130_FreeMemory(uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd130_FreeMemory)>(130, device);
}
int32_t Ord650_FreeMemoryKind(int32_t kind, uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd650_FreeMemoryKind)>(650, kind, device);
}
int16_t Ord320_NetConnect(const char* protocolSequence, const char* server, const char* endpoint,
                          const char* password, int32_t flag) {
    return CallOrdinal<decltype(&TarvoOrd320_NetConnect)>(320, protocolSequence, server, endpoint, password,
                                                          flag);
}
int16_t Ord321_NetDisconnect() {
    return CallOrdinal<decltype(&TarvoOrd321_NetDisconnect)>(321);
}
int16_t Ord400_StartProcessCode(uint16_t device, int32_t code) {
    return CallOrdinal<decltype(&TarvoOrd400_StartProcessCode)>(400, device, code);
}
int16_t Ord402_SetValue(uint16_t device, int32_t valueNumber, int32_t value) {
    return CallOrdinal<decltype(&TarvoOrd402_SetValue)>(402, device, valueNumber, value);
}
int16_t Ord403_SetFloatValue(uint16_t device, int32_t valueNumber, float value) {
    return CallOrdinal<decltype(&TarvoOrd403_SetFloatValue)>(403, device, valueNumber, value);
}
int16_t Ord404_GetValue(uint16_t device, int32_t valueNumber, int32_t* value) {
    return CallOrdinal<decltype(&TarvoOrd404_GetValue)>(404, device, valueNumber, value);
}
int16_t Ord406_ClearData(int16_t number, uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd406_ClearData)>(406, number, device);
}
int16_t Ord407_QueryDevice(int32_t* processorType, int32_t* memory, int32_t* version, uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd407_QueryDevice)>(407, processorType, memory, version, device);
}
int16_t Ord408_LoadTransputer(int16_t processCode, int32_t memoryNeed, int16_t dataCount,
                              const void* dataTable, int32_t codeBytes, const void* code, int32_t fixupCount,
                              const int32_t* fixups, uint16_t device, int16_t eventSource, int16_t priority,
                              int32_t finishOffset) {
    return CallOrdinal<decltype(&TarvoOrd408_LoadTransputer)>(408, processCode, memoryNeed, dataCount,
                                                              dataTable, codeBytes, code, fixupCount, fixups,
                                                              device, eventSource, priority, finishOffset);
}
int16_t Ord409_LoadSharc(int16_t process, int32_t contextWords, int16_t dataCount, const void* dataTable,
                         int32_t codeWords, const void* code, int32_t fixupCount, const int32_t* fixups,
                         uint16_t device, int16_t timerFlag, int16_t priority, int32_t initHigh,
                         int32_t event, int32_t finish, int32_t saveContext, int32_t restoreContext,
                         int32_t dmLocal, int32_t pmLocal, int32_t dramExtern, int32_t sramExtern,
                         int32_t location) {
    return CallOrdinal<decltype(&TarvoOrd409_LoadSharc)>(
        409, process, contextWords, dataCount, dataTable, codeWords, code, fixupCount, fixups, device,
        timerFlag, priority, initHigh, event, finish, saveContext, restoreContext, dmLocal, pmLocal,
        dramExtern, sramExtern, location);
}
int16_t Ord410_GetParBlock(int16_t first, int16_t count, int32_t* destination, uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd410_GetParBlock)>(410, first, count, destination, device);
}
int16_t Ord411_GetFParBlock(int16_t first, int16_t count, float* destination, uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd411_GetFParBlock)>(411, first, count, destination, device);
}
int16_t Ord555_KnownDevices(int16_t* numbers, int32_t* count) {
    return CallOrdinal<decltype(&TarvoOrd555_KnownDevices)>(555, numbers, count);
}
int16_t Ord602_ClearProcess(int16_t process, uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd602_ClearProcess)>(602, process, device);
}
int32_t Ord611_LastError() {
    return CallOrdinal<decltype(&TarvoOrd611_LastError)>(611);
}
void Ord614_SetLanguage(int32_t language) {
    CallOrdinal<decltype(&TarvoOrd614_SetLanguage)>(614, language);
}
int16_t Ord699_ReadMemory(int32_t address, int32_t count, int32_t* destination, uint16_t device) {
    return CallOrdinal<decltype(&TarvoOrd699_ReadMemory)>(699, address, count, destination, device);
}

} // namespace tarvo32
