// The simulated device's image check, for every processor family, on both
// roads the programs take: a process file (Orvelload, ordinal 61) and a load
// from memory (ordinals 408 and 409). Input: byte 0 the processor, byte 1 the
// road and process number, byte 2 how the later loads differ; then the file
// bytes, or the load call's arguments (little-endian fields, then the tables).
// The image is loaded, then two variants of it; a refused load must leave every
// process slot, DATA array and free-memory figure as it was.
#include "fuzz_support.h"
#include "tarvo32.h"
#include "tarvo32_sim.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint16_t kDevice = 336;

struct Family {
    int32_t processor;
    char letter; // of the file extension ".T<letter><process>"; 0: a name that says no processor
    bool sharcCall, transputerCall;
};
constexpr Family kFamilies[] = {
    {200, '2', false, true}, {400, '4', false, true},     {450, '5', false, true},
    {800, '8', false, true}, {21062, '9', true, false},   {21160, 'A', true, false},
    {21065, 0, true, false}, {0x6000, 'B', false, false},
};

// The device's state as the programs can see it.
struct Snapshot {
    TarvoSimProcessInfo processes[16];
    int32_t freeMemory[3];
    int32_t dataLengths[256];
    bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

Snapshot Take() {
    Snapshot s;
    std::memset(&s, 0, sizeof s);
    for (int16_t p = 1; p <= 15; ++p)
        TarvoSim_GetProcessInfo(kDevice, p, &s.processes[p]);
    const int32_t kinds[] = {1, 3, 4};
    for (int k = 0; k < 3; ++k)
        s.freeMemory[k] = TarvoOrd650_FreeMemoryKind(kinds[k], kDevice);
    for (int16_t n = 1; n <= 255; ++n)
        s.dataLengths[n] = Get_Data_Length(n, kDevice);
    return s;
}

// Little-endian fields from the front of the argument bytes; zeros once they run out.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    template <typename T> T Take() {
        T v{};
        const size_t n = std::min(sizeof v, m_bytes.size());
        if (n > 0) std::memcpy(&v, m_bytes.data(), n);
        m_bytes.remove_prefix(n);
        return v;
    }
    // A table of `size` bytes, zero-filled past the end of the input.
    std::vector<uint8_t> Table(size_t size) {
        std::vector<uint8_t> t(size, 0);
        const size_t n = std::min(size, m_bytes.size());
        if (n > 0) std::memcpy(t.data(), m_bytes.data(), n);
        m_bytes.remove_prefix(n);
        return t;
    }

private:
    std::string_view m_bytes;
};

// A count the harness can back with a buffer: negative counts go through as
// they are (the call must refuse them), large ones are cut at `cap`.
int32_t Bounded(int32_t count, int32_t cap) {
    return std::min(count, cap);
}

// The three tables behind a load call's fields: DATA rows (row 0 unused), code, fix-up pairs.
struct CallTables {
    std::vector<uint8_t> rows, code;
    std::vector<int32_t> fixups;
    CallTables(Reader& r, size_t rowBytes, int32_t dataCount, size_t codeBytes, int32_t fixupCount)
        : rows(r.Table(rowBytes * size_t(std::max<int32_t>(dataCount, 0) + 1))), code(r.Table(codeBytes)),
          fixups(2 * size_t(std::max<int32_t>(fixupCount, 0))) {
        const std::vector<uint8_t> bytes = r.Table(4 * fixups.size());
        if (!bytes.empty()) std::memcpy(fixups.data(), bytes.data(), bytes.size());
    }
};

int LoadSharcCall(std::string_view args) {
    Reader r(args);
    const int16_t process = r.Take<int16_t>();
    const int32_t contextWords = r.Take<int32_t>();
    const int16_t dataCount = static_cast<int16_t>(Bounded(r.Take<int16_t>(), 300));
    const int32_t codeWords = Bounded(r.Take<int32_t>(), 90000);
    const int32_t fixupCount = Bounded(r.Take<int32_t>(), std::max(codeWords, 0) + 1);
    const int16_t timerFlag = r.Take<int16_t>(), priority = r.Take<int16_t>();
    int32_t f[10];
    for (int32_t& v : f)
        v = r.Take<int32_t>();
    CallTables t(r, 20, dataCount, 6 * size_t(std::max<int32_t>(codeWords, 0)), fixupCount);
    return TarvoOrd409_LoadSharc(process, contextWords, dataCount, t.rows.data(), codeWords, t.code.data(),
                                 fixupCount, t.fixups.data(), kDevice, timerFlag, priority, f[0], f[1], f[2],
                                 f[3], f[4], f[5], f[6], f[7], f[8], f[9]);
}

int LoadTransputerCall(std::string_view args) {
    Reader r(args);
    const int16_t processCode = r.Take<int16_t>();
    const int32_t memoryNeed = r.Take<int32_t>();
    const int16_t dataCount = static_cast<int16_t>(Bounded(r.Take<int16_t>(), 300));
    const int32_t codeBytes = Bounded(r.Take<int32_t>(), 500001);
    // More fix-ups than code bytes are refused before they are read.
    const int32_t fixupCount = Bounded(r.Take<int32_t>(), std::max(codeBytes, 0) + 1);
    const int16_t eventSource = r.Take<int16_t>(), priority = r.Take<int16_t>();
    const int32_t finish = r.Take<int32_t>();
    CallTables t(r, 12, dataCount, size_t(std::max<int32_t>(codeBytes, 0)), fixupCount);
    return TarvoOrd408_LoadTransputer(processCode, memoryNeed, dataCount, t.rows.data(), codeBytes,
                                      t.code.data(), fixupCount, t.fixups.data(), kDevice, eventSource,
                                      priority, finish);
}

int LoadFile(const Family& family, uint8_t road, std::string_view bytes) {
    static const char kProcessChars[] = "1234567890ABCDE";
    const char process = kProcessChars[(road >> 2) % 15];
    // The 21065's images carry no processor letter of their own.
    const std::string ext =
        family.letter ? std::string(".T") + family.letter + process : std::string(".P9") + process;
    const std::filesystem::path file = fuzz::ScratchDir() / ("x" + ext);
    fuzz::WriteFile(file, bytes);
    return road & 2 ? TarvoOrd61_LoadProcess(file.c_str(), kDevice, 0) : Orvelload(file.c_str(), kDevice, 0);
}

// True when the process was loaded: 1, or 3 when process 2 moved out of internal memory.
bool Load(const Family& family, uint8_t road, std::string_view bytes) {
    const bool fromMemory = (road & 1) && (family.sharcCall || family.transputerCall);
    int answer;
    if (!fromMemory)
        answer = LoadFile(family, road, bytes);
    else
        answer = family.sharcCall ? LoadSharcCall(bytes) : LoadTransputerCall(bytes);
    return answer == 1 || answer == 3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const size_t index = data[0] % 8;
    const Family& family = kFamilies[index];
    const uint8_t road = data[1];
    const uint8_t change = data[2];
    const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);

    TarvoSim_Reset();
    TarvoSim_SetProcessor(kDevice, family.processor);
    TarvoSim_SetBooted(kDevice, 1);

    // A fresh device looks the same every time: taken once per family.
    static Snapshot fresh[8];
    static bool taken[8] = {};
    if (!taken[index]) {
        fresh[index] = Take();
        taken[index] = true;
    }
    Snapshot state = fresh[index];
    if (Load(family, road, bytes))
        state = Take();
    else
        FUZZ_CHECK(Take() == state);

    // The same image again on top of what is loaded: cut short by change / 2 + 1
    // bytes, and with the byte at change / 256 of its length flipped.
    std::string cut = bytes.substr(0, bytes.size() - std::min<size_t>(change / 2 + 1, bytes.size()));
    std::string flipped = bytes;
    if (!flipped.empty()) flipped[change * flipped.size() / 256] ^= static_cast<char>(0xFF);
    for (const std::string* variant : {&cut, &flipped}) {
        if (Load(family, road, *variant))
            state = Take();
        else
            FUZZ_CHECK(Take() == state);
    }
    return 0;
}
