#include "simulator.h"
#include "builtin_scripts.h"

#include "port.h"
#include "system_symbols.h"

#include <algorithm>
#include <filesystem>

namespace tarvo32sim {

namespace {

constexpr uint32_t kFirstFreeAddress = 0x00400000;
constexpr uint16_t kDefaultDevice = 336;
constexpr int64_t kMaxMemoryWords = 64 * 1024 * 1024;

std::string UpperFileName(const std::string& path) {
    return port::ToUpperAscii(std::filesystem::path(path).filename().string());
}

MemoryUse UseOfImage(const ProcessImage& image) {
    MemoryUse use;
    switch (image.family) {
    case Family::Sharc:
    case Family::Sharc21065:
        use.pm = int64_t(image.codeWords) + image.pmLocal;
        use.dm = int64_t(image.dmLocal) + image.contextWords;
        use.dx = int64_t(image.dramExtern) + image.sramExtern;
        break;
    case Family::Transputer:
        use.dx = image.memoryNeed;
        break;
    case Family::Tiger:
        use.pm = image.codeWords;
        use.dm =
            int64_t(image.segments[0]) + image.segments[1] + image.segments[2] + image.stack1 + image.stack2;
        use.dx = int64_t(image.segments[3]) + image.constantWords;
        break;
    default:
        use.dx = (int64_t(image.code.size()) + 3) / 4;
        break;
    }
    return use;
}

void AddUse(MemoryUse& use, int16_t memoryClass, int64_t words) {
    if (memoryClass == 0)
        use.dm += words;
    else if (memoryClass == 1)
        use.pm += words;
    else
        use.dx += words;
}

} // namespace

int32_t& LastError() {
    thread_local int32_t code = 0;
    return code;
}

ValueRef ResolveValueNumber(int32_t number) {
    auto processValue = [](ValueRef::Kind kind, int n) {
        return ValidProcess(n) ? ValueRef{kind, n} : ValueRef{};
    };
    if (number == 1) return {ValueRef::TimingErrors, 0};
    if (number >= 901 && number <= 910) return processValue(ValueRef::Status, number - 900);
    if (number >= 911 && number <= 920) return processValue(ValueRef::Delay, number - 910);
    if (number >= 921 && number <= 930) return processValue(ValueRef::Loops, number - 920);
    if (number >= 951 && number <= 960) return processValue(ValueRef::RuntimeError, number - 950);
    if (number >= 5901 && number <= 5905) return processValue(ValueRef::Status, number - 5890);
    if (number >= 5911 && number <= 5915) return processValue(ValueRef::Delay, number - 5900);
    if (number >= 5921 && number <= 5925) return processValue(ValueRef::Loops, number - 5910);
    if (number >= 5951 && number <= 5955) return processValue(ValueRef::RuntimeError, number - 5940);
    if (number >= 1001 && number <= 1000 + kParameterCount) return {ValueRef::Par, number - 1000};
    if (number >= 1101 && number <= 1100 + kParameterCount) return {ValueRef::FPar, number - 1100};
    return {};
}

int16_t ProcessorType(int32_t processorCode) {
    switch (processorCode) {
    case 200:
        return 2;
    case 400:
        return 4;
    case 450:
        return 146;
    case 800:
        return 8;
    case 21062:
        return 1000;
    case 21160:
        return 1010;
    case 0x6000:
        return 1011;
    case 21065:
        return 1065;
    default:
        return 0;
    }
}

int32_t ProcessorOfBootFile(const std::string& path) {
    const std::string name = UpperFileName(path);
    static const struct {
        const char* name;
        int32_t code;
    } kBootFiles[] = {{"TARVO2.BTL", 200},    {"TARVO4.BTL", 400},   {"TARVO5.BTL", 450},
                      {"TARVO8.BTL", 800},    {"TARVO9.BTL", 21062}, {"TARVO10.BTL", 21160},
                      {"TARVO11.BTL", 0x6000}};
    for (const auto& f : kBootFiles)
        if (name == f.name) return f.code;
    return 0;
}

Simulator& Simulator::Instance() {
    static Simulator instance;
    return instance;
}

Simulator::Simulator() {
    Reset();
}

void Simulator::ReleaseSlot(std::optional<ScriptSlot>& slot) {
    if (slot && slot->releaseWithProcess && slot->script.onRelease) slot->script.onRelease(slot->script.user);
    slot.reset();
}

void Simulator::Reset() {
    std::lock_guard lock(mutex);
    for (auto& [number, device] : devices_)
        for (auto& p : device->processes)
            ReleaseSlot(p.script);
    for (auto& [name, script] : scripts_)
        if (script.onRelease) script.onRelease(script.user);
    scripts_.clear();
    for (auto& [slot, script] : slotScripts_)
        if (script.onRelease) script.onRelease(script.user);
    slotScripts_.clear();
    devices_.clear();
    AddDevice(kDefaultDevice);
    faults.clear();
    callCounts.clear();
    totalCalls = 0;
    now = 0;
    autoAdvance = 0;
    language = 1;
    bootDirectory.clear();
    ResetBuiltInScripts();
}

Device* Simulator::FindDevice(uint16_t number) {
    auto it = devices_.find(number);
    return it == devices_.end() ? nullptr : it->second.get();
}

Device& Simulator::AddDevice(uint16_t number) {
    auto& slot = devices_[number];
    if (!slot) {
        slot = std::make_unique<Device>();
        slot->number = number;
        slot->nextAddress = kFirstFreeAddress;
    }
    return *slot;
}

bool Simulator::RemoveDevice(uint16_t number) {
    auto it = devices_.find(number);
    if (it == devices_.end()) return false;
    for (auto& p : it->second->processes)
        ReleaseSlot(p.script);
    devices_.erase(it);
    return true;
}

std::vector<uint16_t> Simulator::KnownDevices() const {
    std::vector<uint16_t> numbers;
    numbers.reserve(devices_.size());
    for (const auto& [number, device] : devices_)
        numbers.push_back(number);
    return numbers;
}

uint32_t Simulator::Allocate(Device& d, uint32_t words) {
    const uint32_t at = d.nextAddress;
    d.nextAddress += std::max<uint32_t>(words, 1);
    return at;
}

void Simulator::Boot(Device& d, int32_t processorCode) {
    for (int n = 1; n <= kProcessCount; ++n) {
        ReleaseSlot(d.processes[n].script);
        d.processes[n] = Process{};
    }
    d.data.clear();
    d.memoryWords.clear();
    d.par.fill(0);
    d.fparBits.fill(0);
    d.timingErrors = 0;
    d.nextAddress = kFirstFreeAddress;
    if (processorCode != 0) d.processorCode = processorCode;
    d.booted = true;
    const Family family = FamilyOfProcessor(d.processorCode);
    if (family == Family::Sharc || family == Family::Tiger) {
        // The operating system's timing record: minimum and maximum hold their
        // "nothing measured yet" values until a process reports.
        DataDeclaration timing{kTimingDataNumber, 3, kTimingElements + 1, 2, 0};
        DeclareData(d, timing, 0);
        DataArray& a = d.data[kTimingDataNumber];
        for (int p = 1; p <= 10; ++p) {
            a.words[15 * p] = 0x7FFFFFFF;
            a.words[15 * p + 1] = 0x80000000;
        }
    }
}

MemoryUse Simulator::Used(const Device& d) const {
    MemoryUse use;
    for (int n = 1; n <= kProcessCount; ++n) {
        const Process& p = d.processes[n];
        if (!p.loaded) continue;
        use.pm += p.use.pm;
        use.dm += p.use.dm;
        use.dx += p.use.dx;
    }
    for (const auto& [number, a] : d.data)
        AddUse(use, a.memoryClass, a.elementCount);
    return use;
}

MemoryUse Simulator::Free(const Device& d) const {
    const MemoryUse used = Used(d);
    return {std::max<int64_t>(0, d.pmWords - used.pm), std::max<int64_t>(0, d.dmWords - used.dm),
            std::max<int64_t>(0, d.dxWords - used.dx)};
}

DataArray* Simulator::FindData(Device& d, int16_t number) {
    auto it = d.data.find(number);
    return it == d.data.end() ? nullptr : &it->second;
}

bool Simulator::DeclareData(Device& d, const DataDeclaration& decl, int owner) {
    if (decl.number < 1 || decl.number > 32767 || decl.elementCount < 1 ||
        decl.elementCount > kMaxMemoryWords)
        return false;
    const int16_t number = static_cast<int16_t>(decl.number);
    DataArray* old = FindData(d, number);
    if (old && old->elementCount == decl.elementCount && old->type == decl.type &&
        old->fifo == (decl.fifo != 0) && old->memoryClass == decl.memoryClass) {
        old->owner = owner;
        return true; // same shape: the contents stay
    }
    MemoryUse need;
    AddUse(need, decl.memoryClass, decl.elementCount);
    MemoryUse free = Free(d);
    if (old) AddUse(free, old->memoryClass, old->elementCount);
    if (need.pm > free.pm || need.dm > free.dm || need.dx > free.dx) return false;
    DataArray a;
    a.type = decl.type;
    a.elementCount = decl.elementCount;
    a.fifo = decl.fifo != 0;
    a.memoryClass = decl.memoryClass;
    a.owner = owner;
    a.words.assign(static_cast<size_t>(decl.elementCount), 0);
    a.stride = d.processorCode == 21160 && decl.memoryClass >= 2 ? 2 : 1;
    a.address = Allocate(d, a.stride * static_cast<uint32_t>(decl.elementCount));
    d.data[number] = std::move(a);
    return true;
}

void Simulator::RemoveData(Device& d, int16_t number) {
    d.data.erase(number);
}

int Simulator::LoadImage(Device& d, const ProcessImage& source, const std::string& fileName) {
    ProcessImage image = source;
    // Transputer rows may name a global parameter instead of a number or a length.
    // The parameter's value is checked before it is used; a length one past
    // the largest int is refused, not wrapped.
    for (DataDeclaration& decl : image.data) {
        if (decl.number < 0) {
            const int64_t named = -int64_t(decl.number);
            decl.number = named <= kParameterCount ? d.par[size_t(named)] : 0;
        }
        if (decl.elementCount < 0) {
            const int64_t named = -int64_t(decl.elementCount);
            const int64_t length = named <= kParameterCount ? int64_t(d.par[size_t(named)]) + 1 : 0;
            decl.elementCount = length > kMaxMemoryWords ? 0 : static_cast<int32_t>(length);
        }
        if (decl.number < 1 || decl.number > 32767 || decl.elementCount < 1 ||
            decl.elementCount > kMaxMemoryWords) {
            LastError() = TARVO_ERR_IMAGE;
            return 0;
        }
    }
    const int n = image.process;
    Process& slot = d.processes[n];

    // What the load needs beyond what it gives back (the slot's old process
    // and arrays it re-declares in another shape).
    MemoryUse free = Free(d);
    if (slot.loaded) {
        free.pm += slot.use.pm;
        free.dm += slot.use.dm;
        free.dx += slot.use.dx;
    }
    MemoryUse need = UseOfImage(image);
    for (const DataDeclaration& decl : image.data) {
        const DataArray* old = FindData(d, static_cast<int16_t>(decl.number));
        if (old && old->elementCount == decl.elementCount && old->type == decl.type &&
            old->fifo == (decl.fifo != 0) && old->memoryClass == decl.memoryClass)
            continue;
        if (old) AddUse(free, old->memoryClass, old->elementCount);
        AddUse(need, decl.memoryClass, decl.elementCount);
    }
    int answer = 1;
    if (need.dx > free.dx || need.pm > free.pm || need.dm > free.dm) {
        // Internal memory short: process 2 may move out of it to make room.
        Process& two = d.processes[2];
        const bool internalShort = need.pm > free.pm || need.dm > free.dm;
        if (internalShort && n != 2 && two.loaded && (two.use.pm > 0 || two.use.dm > 0)) {
            const int64_t moved = two.use.pm + two.use.dm;
            if (need.pm <= free.pm + two.use.pm && need.dm <= free.dm + two.use.dm &&
                need.dx + moved <= free.dx) {
                two.use.dx += moved;
                two.use.pm = two.use.dm = 0;
                answer = 3;
            }
        }
        if (answer != 3) {
            LastError() = TARVO_ERR_MEMORY;
            return 2;
        }
    }

    ReleaseSlot(slot.script);
    const int32_t keptDelay = slot.delay, keptLoops = slot.loops;
    slot = Process{};
    slot.loaded = true;
    slot.image = std::move(image);
    slot.fileName = fileName;
    slot.use = UseOfImage(slot.image);
    slot.delay = slot.image.hasSettings ? slot.image.delay : keptDelay;
    slot.loops = slot.image.hasSettings ? slot.image.loops : keptLoops;
    slot.descriptorAddress = Allocate(d, 8);
    slot.locals.assign(static_cast<size_t>(std::max(0, slot.image.dmLocal)), 0);
    slot.localAddress = Allocate(d, static_cast<uint32_t>(slot.locals.size()));
    for (const DataDeclaration& decl : slot.image.data)
        DeclareData(d, decl, n);
    if (!fileName.empty()) {
        auto it = scripts_.find(UpperFileName(fileName));
        if (it != scripts_.end()) slot.script = ScriptSlot{it->second, false};
        if (!slot.script) slot.script = BuiltInScript(fileName);
    }
    if (!slot.script)
        if (auto it = slotScripts_.find({d.number, n}); it != slotScripts_.end())
            slot.script = ScriptSlot{it->second, false};
    if (slot.script && slot.script->script.onLoad)
        slot.script->script.onLoad(slot.script->script.user, d.number, n);
    return answer;
}

void Simulator::ClearProcess(Device& d, int process) {
    StopProcess(d, process);
    Process& p = d.processes[process];
    ReleaseSlot(p.script);
    p = Process{};
}

bool Simulator::StartProcess(Device& d, int process) {
    Process& p = d.processes[process];
    if (!p.loaded) return false;
    if (!p.running) {
        p.running = true;
        p.runtimeError = 0;
        if (p.script && p.script->script.onStart)
            p.script->script.onStart(p.script->script.user, d.number, process);
    }
    return true;
}

void Simulator::StopProcess(Device& d, int process) {
    Process& p = d.processes[process];
    if (!p.running) return;
    p.running = false;
    if (p.script && p.script->script.onStop)
        p.script->script.onStop(p.script->script.user, d.number, process);
}

int32_t Simulator::PollStatus(Device& d, int process) {
    Process& p = d.processes[process];
    if (p.stayRunningPolls > 0) {
        if (--p.stayRunningPolls == 0) StopProcess(d, process);
        return 1;
    }
    return p.running ? 1 : 0;
}

int32_t Simulator::WriteValue(Device& d, ValueRef ref, int32_t value) {
    switch (ref.kind) {
    case ValueRef::TimingErrors:
        d.timingErrors = value;
        return TARVO_OK;
    case ValueRef::Status:
        if (value == 0) {
            d.processes[ref.index].stayRunningPolls = 0;
            StopProcess(d, ref.index);
            return TARVO_OK;
        }
        return StartProcess(d, ref.index) ? TARVO_OK : TARVO_ERR_PROCESS_NOT_LOADED;
    case ValueRef::Delay:
        d.processes[ref.index].delay = value;
        return TARVO_OK;
    case ValueRef::Loops:
        d.processes[ref.index].loops = value;
        return TARVO_OK;
    case ValueRef::RuntimeError:
        d.processes[ref.index].runtimeError = value;
        return TARVO_OK;
    case ValueRef::Par:
        d.par[ref.index] = value;
        return TARVO_OK;
    case ValueRef::FPar:
        d.fparBits[ref.index] = static_cast<uint32_t>(value);
        return TARVO_OK;
    default:
        return TARVO_ERR_VALUE_NUMBER;
    }
}

int32_t Simulator::ReadValue(Device& d, ValueRef ref, int32_t& value, bool poll) {
    switch (ref.kind) {
    case ValueRef::TimingErrors:
        value = d.timingErrors;
        return TARVO_OK;
    case ValueRef::Status: {
        const Process& p = d.processes[ref.index];
        value = poll ? PollStatus(d, ref.index) : (p.running || p.stayRunningPolls > 0) ? 1 : 0;
        return TARVO_OK;
    }
    case ValueRef::Delay:
        value = d.processes[ref.index].delay;
        return TARVO_OK;
    case ValueRef::Loops:
        value = d.processes[ref.index].loops;
        return TARVO_OK;
    case ValueRef::RuntimeError:
        value = d.processes[ref.index].runtimeError;
        return TARVO_OK;
    case ValueRef::Par:
        value = d.par[ref.index];
        return TARVO_OK;
    case ValueRef::FPar:
        value = static_cast<int32_t>(d.fparBits[ref.index]);
        return TARVO_OK;
    default:
        return TARVO_ERR_VALUE_NUMBER;
    }
}

uint32_t Simulator::DescriptorTableBase(const Device& d) const {
    if (d.processorCode == 21062) return 0x30000;
    if (d.processorCode == 21160) return 0x50000;
    return 0;
}

uint32_t Simulator::DataPointerBase(const Device& d) const {
    if (d.processorCode == 21062) return 0x30130;
    if (d.processorCode == 21160) return 0x50130;
    if (d.processorCode == 0x6000) return 0x10022C;
    return 0;
}

namespace {

// Address -> value of the system variables the compilers place in a process
// frame, from the compilers' own table, so that both sides mean one word.
std::map<uint32_t, ValueRef> BuildSystemVariables(const std::vector<SystemSymbol_adsp>& table) {
    std::map<uint32_t, ValueRef> map;
    auto number = [](const std::string& text, size_t from, size_t to, int& n) {
        if (to <= from || to > text.size()) return false;
        n = 0;
        for (size_t i = from; i < to; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            n = n * 10 + (text[i] - '0');
        }
        return true;
    };
    for (const SystemSymbol_adsp& s : table) {
        int n = 0;
        const std::string& name = s.name;
        if (name.rfind("PAR_", 0) == 0 && number(name, 4, name.size(), n) && n >= 1 && n <= kParameterCount)
            map[s.address] = {ValueRef::Par, n};
        else if (name.rfind("FPAR_", 0) == 0 && number(name, 5, name.size(), n) && n >= 1 &&
                 n <= kParameterCount)
            map[s.address] = {ValueRef::FPar, n};
        else if (name.rfind("PROZESS", 0) == 0 && name.size() > 15 &&
                 name.compare(name.size() - 8, 8, "_RUNNING") == 0 && number(name, 7, name.size() - 8, n) &&
                 ValidProcess(n))
            map[s.address] = {ValueRef::Status, n};
        else if (name.rfind("PROZESS", 0) == 0 && name.size() > 13 &&
                 name.compare(name.size() - 6, 6, "_DELAY") == 0 && number(name, 7, name.size() - 6, n) &&
                 ValidProcess(n))
            map[s.address] = {ValueRef::Delay, n};
    }
    return map;
}

} // namespace

ValueRef Simulator::SystemVariableAt(const Device& d, uint32_t address) const {
    static const std::map<uint32_t, ValueRef> k21062 = BuildSystemVariables(SystemSymbolTable_adsp(21062));
    static const std::map<uint32_t, ValueRef> k21160 = BuildSystemVariables(SystemSymbolTable_adsp(21160));
    static const std::map<uint32_t, ValueRef> kTiger = BuildSystemVariables(SystemSymbolTable_tiger(0));
    const std::map<uint32_t, ValueRef>* map = d.processorCode == 21062    ? &k21062
                                              : d.processorCode == 21160  ? &k21160
                                              : d.processorCode == 0x6000 ? &kTiger
                                                                          : nullptr;
    if (!map) return {};
    auto it = map->find(address);
    return it == map->end() ? ValueRef{} : it->second;
}

void Simulator::WriteWord(Device& d, uint32_t address, uint32_t value) {
    if (const ValueRef ref = SystemVariableAt(d, address); ref.kind != ValueRef::None) {
        WriteValue(d, ref, static_cast<int32_t>(value));
        return;
    }
    // A word inside a process's local area or a DATA array goes there.
    for (int n = 1; n <= kProcessCount; ++n) {
        Process& p = d.processes[n];
        if (p.loaded && address >= p.localAddress && address - p.localAddress < p.locals.size()) {
            p.locals[address - p.localAddress] = value;
            return;
        }
    }
    for (auto& [number, a] : d.data)
        if (uint32_t* word = a.At(address)) {
            *word = value;
            return;
        }
    d.memoryWords[address] = value;
}

uint32_t Simulator::ReadWord(Device& d, uint32_t address) {
    if (const uint32_t base = DescriptorTableBase(d);
        base && address > base && address <= base + kProcessCount) {
        const Process& p = d.processes[address - base];
        return p.loaded ? p.descriptorAddress : 0;
    }
    if (const uint32_t base = DataPointerBase(d); base && address > base && address <= base + 255) {
        // A declared array's slot wins where the slot range overlaps the
        // system variables: the pointer table is fixed, their layout is ours.
        if (const DataArray* a = FindData(d, static_cast<int16_t>(address - base))) return a->address;
        if (SystemVariableAt(d, address).kind == ValueRef::None) return 0;
    }
    if (const ValueRef ref = SystemVariableAt(d, address); ref.kind != ValueRef::None) {
        int32_t value = 0;
        ReadValue(d, ref, value, false);
        return static_cast<uint32_t>(value);
    }
    if (address >= kFirstFreeAddress) {
        for (int n = 1; n <= kProcessCount; ++n) {
            const Process& p = d.processes[n];
            if (!p.loaded) continue;
            if (address >= p.descriptorAddress && address < p.descriptorAddress + 8) {
                const uint32_t word = address - p.descriptorAddress;
                return word == 0 ? uint32_t(n) : word == 4 ? p.localAddress : 0;
            }
            if (address >= p.localAddress && address - p.localAddress < p.locals.size())
                return p.locals[address - p.localAddress];
        }
        for (auto& [number, a] : d.data)
            if (uint32_t* word = a.At(address)) return *word;
    }
    auto it = d.memoryWords.find(address);
    return it == d.memoryWords.end() ? 0 : it->second;
}

void Simulator::Advance(int64_t ms) {
    if (ms <= 0) return;
    now += ms;
    // Collect first: a script may start or stop processes while it runs.
    std::vector<std::pair<uint16_t, int>> ticking;
    for (const auto& [number, device] : devices_)
        for (int n = 1; n <= kProcessCount; ++n) {
            const Process& p = device->processes[n];
            if (p.running && p.script && p.script->script.onTick) ticking.emplace_back(number, n);
        }
    for (const auto& [number, n] : ticking) {
        Device* d = FindDevice(number);
        if (!d) continue;
        Process& p = d->processes[n];
        if (p.running && p.script && p.script->script.onTick)
            p.script->script.onTick(p.script->script.user, number, n, now);
    }
}

void Simulator::RegisterScript(const std::string& fileName, const TarvoSimScript* script) {
    const std::string key = UpperFileName(fileName);
    auto it = scripts_.find(key);
    if (it != scripts_.end()) {
        // Processes that run the old script stop using it.
        for (auto& [number, device] : devices_)
            for (auto& p : device->processes)
                if (p.script && !p.script->releaseWithProcess && p.script->script.user == it->second.user)
                    p.script.reset();
        if (it->second.onRelease) it->second.onRelease(it->second.user);
        scripts_.erase(it);
    }
    if (script) scripts_[key] = *script;
}

void Simulator::RegisterProcessScript(uint16_t device, int process, const TarvoSimScript* script) {
    auto it = slotScripts_.find({device, process});
    if (it != slotScripts_.end()) {
        if (Device* d = FindDevice(device)) {
            Process& p = d->processes[process];
            if (p.script && !p.script->releaseWithProcess && p.script->script.user == it->second.user)
                p.script.reset();
        }
        if (it->second.onRelease) it->second.onRelease(it->second.user);
        slotScripts_.erase(it);
    }
    if (script) slotScripts_[{device, process}] = *script;
}

void Simulator::AttachScript(Device& d, int process, const ScriptSlot& slot) {
    Process& p = d.processes[process];
    ReleaseSlot(p.script);
    p.script = slot;
}

std::optional<Fault> Simulator::CountCall(const char* entry) {
    ++totalCalls;
    ++callCounts[entry];
    std::optional<Fault> hit;
    for (auto it = faults.begin(); it != faults.end();) {
        if ((it->entry.empty() || it->entry == entry) && --it->remaining <= 0) {
            if (!hit) hit = *it;
            it = faults.erase(it);
        } else {
            ++it;
        }
    }
    return hit;
}

} // namespace tarvo32sim
