// The module scan process of modular systems: once started it fills DATA_2,
// DATA_3 and DATA_4 with the address, class and type of the 16 slots and
// sets PAR_1 to 2 after a number of 100 ms ticks.
#include "builtin_scripts.h"

#include <cstring>
#include <map>

using namespace tarvo32sim;

namespace {

// Two process-wide maps hold the state: a module table per device, and the start time of each
// running scan per device and process. The exported setters edit the table, the start callback
// copies it into the device's arrays at once, and the tick callback only reports completion. A
// table changed during a scan therefore reaches the arrays at the next start, while a changed tick
// count already affects the running scan.
constexpr int kSlots = 16;

struct Modules {
    int32_t address[kSlots];
    int32_t moduleClass[kSlots];
    int32_t moduleType[kSlots];
    int32_t ticks = 3; // 100 ms ticks until done; -1 never
};

// Of the interactive program: an AIN 8/16 at 1, a DIO 32 at 2, the rest empty.
Modules DefaultModules() {
    Modules m;
    for (int k = 0; k < kSlots; ++k) {
        m.address[k] = -1;
        m.moduleClass[k] = 0;
        m.moduleType[k] = 0;
    }
    m.address[0] = 1;
    m.moduleClass[0] = 64;
    m.moduleType[0] = 2;
    m.address[1] = 2;
    m.moduleClass[1] = 0;
    m.moduleType[1] = 1;
    return m;
}

struct ScanState {
    std::map<uint16_t, Modules> modules;
    std::map<std::pair<uint16_t, int16_t>, int64_t> started; // start time of a running scan
};

// Guarded by the simulator's mutex, like everything the scripts touch.
ScanState& Scans() {
    static ScanState state;
    return state;
}

Modules& ModulesOf(uint16_t device) {
    auto it = Scans().modules.find(device);
    // Defaults are built on first use; the reference stays valid while other devices are added,
    // because map nodes do not move.
    if (it == Scans().modules.end()) it = Scans().modules.emplace(device, DefaultModules()).first;
    return it->second;
}

void StartScan(void*, uint16_t device, int16_t process) {
    Simulator& sim = Simulator::Instance();
    Device* d = sim.FindDevice(device);
    if (!d) return;
    const Modules& m = ModulesOf(device);
    const struct {
        int16_t number;
        int32_t size;
        const int32_t* words;
    } arrays[] = {{1, 3, nullptr},
                  {2, kSlots, m.address},
                  {3, kSlots, m.moduleClass},
                  {4, kSlots, m.moduleType},
                  {5, 5, nullptr}};
    for (const auto& a : arrays) {
        DataArray* have = sim.FindData(*d, a.number);
        // A missing or differently sized array is declared anew; if that is refused, only this
        // array is skipped and the scan still runs.
        if (!have || have->Size() != a.size) {
            if (!sim.DeclareData(*d, DataDeclaration{a.number, 3, a.size + 1, 2, 0}, process)) continue;
            have = sim.FindData(*d, a.number);
        }
        if (have && a.words)
            for (int k = 0; k < a.size; ++k)
                have->words[size_t(k + 1)] = static_cast<uint32_t>(a.words[k]);
    }
    // Clears a 2 left by an earlier scan, so a poller cannot take it for this one's completion.
    sim.WriteValue(*d, ValueRef{ValueRef::Par, 1}, 0);
    Scans().started[{device, process}] = sim.now;
    if (m.ticks == 0) sim.WriteValue(*d, ValueRef{ValueRef::Par, 1}, 2);
}

void TickScan(void*, uint16_t device, int16_t process, int64_t nowMs) {
    Simulator& sim = Simulator::Instance();
    Device* d = sim.FindDevice(device);
    auto it = Scans().started.find({device, process});
    if (!d || it == Scans().started.end()) return;
    const int32_t ticks = ModulesOf(device).ticks;
    // With 3 ticks and a start at 1000, this first holds at 1300. Erasing the entry afterwards
    // makes later ticks leave PAR_1 alone.
    if (ticks >= 0 && nowMs - it->second >= int64_t(ticks) * 100) {
        sim.WriteValue(*d, ValueRef{ValueRef::Par, 1}, 2);
        Scans().started.erase(it);
    }
}

// Stopping early leaves PAR_1 at 0 and the arrays filled.
void StopScan(void*, uint16_t device, int16_t process) {
    Scans().started.erase({device, process});
}

} // namespace

namespace tarvo32sim {

std::optional<ScriptSlot> BuiltInScript(const std::string& fileName) {
    if (auto mibo = MiboCommScript(fileName)) return mibo;
    if (!ProcessFileIs(fileName, "VEDRA_SCAN")) return MeasureRingScript(fileName);
    TarvoSimScript script{};
    script.onStart = &StartScan;
    script.onStop = &StopScan;
    script.onTick = &TickScan;
    return ScriptSlot{script, false};
}

// Dropping the tables also discards configured tick counts; the next access rebuilds the defaults.
void ResetBuiltInScripts() {
    Scans().modules.clear();
    Scans().started.clear();
    ResetMeasureRing();
    ResetMiboComm();
}

} // namespace tarvo32sim

extern "C" {

// Each pointer must provide 16 values. A null one answers 0 and changes nothing; the tick count is
// kept either way.
int32_t TarvoSim_SetModules(uint16_t device, const int32_t* address, const int32_t* moduleClass,
                            const int32_t* moduleType) {
    std::lock_guard lock(Simulator::Instance().mutex);
    if (!address || !moduleClass || !moduleType) return 0;
    Modules& m = ModulesOf(device);
    std::memcpy(m.address, address, sizeof m.address);
    std::memcpy(m.moduleClass, moduleClass, sizeof m.moduleClass);
    std::memcpy(m.moduleType, moduleType, sizeof m.moduleType);
    return 1;
}

int32_t TarvoSim_SetScanTicks(uint16_t device, int32_t ticks) {
    std::lock_guard lock(Simulator::Instance().mutex);
    // Every negative count becomes -1, and 0 completes the scan within its start.
    ModulesOf(device).ticks = ticks < 0 ? -1 : ticks;
    return 1;
}

} // extern "C"
