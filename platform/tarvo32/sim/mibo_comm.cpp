// The Mibo communication process of the main processor: loaded as
// "ZentrelDrv.*" or "ZentrelSorelXLDrv.*", it serves the host's command
// records in DATA 202 (load blocks in 203 and 204), answers in DATA 201 and
// acknowledges in PAR_90 at the k-th read of it after the host's post.
#include "builtin_scripts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

using namespace tarvo32sim;

namespace {

constexpr int kPostPar = 90;
constexpr int kBlockWords = 164, kRecordWords = 20, kLoadWords = 10000, kRegisterWords = 14;
constexpr int kCommands = 10;

struct Comm {
    int32_t cardId = 1, processorId = 1;
    std::vector<int32_t> password{'\r'};
    int32_t ackRead = 1; // k; -1 never
    bool wrongAck = false;
    std::optional<int32_t> nextLoadAnswer;
    std::array<int32_t, kBlockWords> block{}; // Par 1-80 in 0-79, delays in 128-131, run flags in 136-139
    std::array<int32_t, kRegisterWords> registers{};
    int32_t status = 0;
    std::map<int32_t, int32_t> config;
    std::array<int32_t, kRecordWords> lastRecord{};
    std::array<int32_t, kCommands + 1> counts{};
    int32_t loadedCode = 0, loadedTable = 0; // of the last accepted load
    bool programLoaded = false;
    std::vector<int32_t> program, bootLoader;
    std::string driver;  // "ZentrelDrv" or "ZentrelSorelXLDrv"
    int16_t process = 0; // running in this slot; 0 stopped
    int reads = -1;      // reads of PAR_90 since the post; -1 nothing posted
};

std::map<uint16_t, Comm>& Comms() {
    static std::map<uint16_t, Comm> state;
    return state;
}

Comm& CommOf(uint16_t device) {
    return Comms()[device];
}

std::vector<int32_t> ReadArray(Device& d, int16_t number, int32_t count) {
    std::vector<int32_t> words;
    DataArray* a = Simulator::Instance().FindData(d, number);
    if (!a) return words;
    count = std::clamp(count, 0, a->Size());
    for (int k = 1; k <= count; ++k)
        words.push_back(static_cast<int32_t>(a->words[size_t(k)]));
    return words;
}

void WriteReply(Device& d, const int32_t* words, int count) {
    DataArray* a = Simulator::Instance().FindData(d, 201);
    if (!a) return;
    for (int k = 0; k < count && k < a->Size(); ++k)
        a->words[size_t(k + 1)] = static_cast<uint32_t>(words[k]);
}

bool TableSuits(const std::vector<int32_t>& table) {
    static const std::pair<size_t, int32_t> kMarks[] = {{0, 5},  {1, 5},  {2, 22},   {3, 151},
                                                        {4, -1}, {5, 16}, {22, 128}, {151, 4}};
    for (const auto& [at, want] : kMarks)
        if (at >= table.size() || table[at] != want) return false;
    return true;
}

int32_t Load(Comm& c, Device& d, const std::array<int32_t, kRecordWords>& r, bool program) {
    const std::vector<int32_t> code = ReadArray(d, 203, r[3]), table = ReadArray(d, 204, r[4]);
    if (c.nextLoadAnswer) {
        const int32_t answer = *c.nextLoadAnswer;
        c.nextLoadAnswer.reset();
        return answer;
    }
    if (r[3] > 8166 || r[4] > 8168) return 1;
    if (!TableSuits(table)) return program ? 2 : 10;
    if (program) {
        const int count = std::clamp(r[8], 0, 11);
        const std::vector<int32_t> given(r.begin() + 9, r.begin() + 9 + count);
        if (given != c.password) return 10;
        c.program = code;
        c.programLoaded = true;
    } else {
        c.bootLoader = code;
    }
    c.loadedCode = r[3];
    c.loadedTable = r[4];
    return 0;
}

// Acts on the posted record; false when it is not for this co-processor.
bool Serve(Comm& c, Device& d, int32_t& ack) {
    const std::vector<int32_t> words = ReadArray(d, 202, kRecordWords);
    std::array<int32_t, kRecordWords> r{};
    std::copy(words.begin(), words.end(), r.begin());
    if (r[0] != c.cardId || r[1] != c.processorId) return false;
    c.lastRecord = r;
    const int32_t command = r[2];
    if (command >= 1 && command <= kCommands) ++c.counts[size_t(command)];
    ack = -1;
    int32_t one = 0;
    switch (command) {
    case 1:
    case 2:
        one = Load(c, d, r, command == 1);
        WriteReply(d, &one, 1);
        break;
    case 3:
        if (r[3] >= 0 && r[3] < 80) c.block[size_t(r[3])] = r[4];
        if (r[3] >= 129 && r[3] <= 132) c.block[size_t(r[3] - 1)] = r[4];
        ack = 0;
        break;
    case 4:
        WriteReply(d, c.block.data(), kBlockWords);
        break;
    case 5:
        WriteReply(d, &c.status, 1);
        break;
    case 6:
    case 7:
        if (r[3] >= 1 && r[3] <= 4 && (command == 7 || c.programLoaded))
            c.block[size_t(135 + r[3])] = command == 6 ? 1 : 0;
        ack = 0;
        break;
    case 8:
        one = c.config[r[3]];
        WriteReply(d, &one, 1);
        break;
    case 9:
        c.config[r[3]] = r[4];
        ack = 0;
        break;
    case 10:
        WriteReply(d, c.registers.data(), kRegisterWords);
        break;
    default:
        return false;
    }
    if (c.wrongAck) ack = ack == 0 ? -1 : 0;
    return true;
}

void StartComm(void*, uint16_t device, int16_t process) {
    Simulator& sim = Simulator::Instance();
    Device* d = sim.FindDevice(device);
    if (!d) return;
    for (auto [number, size] :
         {std::pair{201, kBlockWords}, {202, kRecordWords}, {203, kLoadWords + 1}, {204, kLoadWords + 1}}) {
        DataArray* have = sim.FindData(*d, int16_t(number));
        if (!have || have->Size() != size)
            sim.DeclareData(*d, DataDeclaration{number, 3, size + 1, 2, 0}, process);
    }
    CommOf(device).process = process;
}

void StopComm(void*, uint16_t device, int16_t process) {
    Comm& c = CommOf(device);
    if (c.process == process) c.process = 0;
}

bool IsDriver(const std::string& fileName, std::string* driver = nullptr) {
    for (auto [name, upper] :
         {std::pair{"ZentrelDrv", "ZENTRELDRV"}, {"ZentrelSorelXLDrv", "ZENTRELSORELXLDRV"}})
        if (ProcessFileIs(fileName, upper)) {
            if (driver) *driver = name;
            return true;
        }
    return false;
}

void LoadComm(void*, uint16_t device, int16_t process) {
    Device* d = Simulator::Instance().FindDevice(device);
    if (d) IsDriver(d->processes[size_t(process)].fileName, &CommOf(device).driver);
}

} // namespace

namespace tarvo32sim {

std::optional<ScriptSlot> MiboCommScript(const std::string& fileName) {
    if (!IsDriver(fileName)) return std::nullopt;
    TarvoSimScript script{};
    script.onLoad = &LoadComm;
    script.onStart = &StartComm;
    script.onStop = &StopComm;
    return ScriptSlot{script, false};
}

void MiboCommOnHostWrite(Device& d, int32_t valueNumber, int32_t value) {
    Comm& c = CommOf(d.number);
    if (valueNumber == 1000 + kPostPar && value == 1) c.reads = 0;
}

void MiboCommOnHostRead(Device& d, int32_t valueNumber) {
    Comm& c = CommOf(d.number);
    if (valueNumber != 1000 + kPostPar || c.reads < 0 || !c.process) return;
    Process& p = d.processes[size_t(c.process)];
    if (!p.running || c.ackRead < 0 || ++c.reads < c.ackRead) return;
    c.reads = -1;
    int32_t ack = 0;
    if (Serve(c, d, ack)) Simulator::Instance().WriteValue(d, ValueRef{ValueRef::Par, kPostPar}, ack);
}

void ResetMiboComm() {
    Comms().clear();
}

} // namespace tarvo32sim

namespace {
template <class F> int32_t WithComm(uint16_t device, F f) {
    std::lock_guard lock(Simulator::Instance().mutex);
    return f(CommOf(device)) ? 1 : 0;
}
} // namespace

extern "C" {

int32_t TarvoSim_SetMiboIds(uint16_t device, int32_t cardId, int32_t processorId) {
    return WithComm(device, [&](Comm& c) {
        c.cardId = cardId;
        c.processorId = processorId;
        return true;
    });
}

int32_t TarvoSim_SetMiboPassword(uint16_t device, const char* password) {
    return WithComm(device, [&](Comm& c) {
        if (!password || std::strlen(password) > 11) return false;
        c.password.clear();
        for (const char* p = password; *p; ++p)
            c.password.push_back(static_cast<signed char>(*p));
        return true;
    });
}

int32_t TarvoSim_SetMiboAckRead(uint16_t device, int32_t k) {
    return WithComm(device, [&](Comm& c) {
        c.ackRead = k < 1 ? -1 : k;
        return true;
    });
}

int32_t TarvoSim_SetMiboWrongAck(uint16_t device, int32_t wrong) {
    return WithComm(device, [&](Comm& c) {
        c.wrongAck = wrong != 0;
        return true;
    });
}

int32_t TarvoSim_SetMiboNextLoadAnswer(uint16_t device, int32_t answer) {
    return WithComm(device, [&](Comm& c) {
        c.nextLoadAnswer = answer;
        return true;
    });
}

int32_t TarvoSim_SetMiboRegisters(uint16_t device, const int32_t* words) {
    return WithComm(device, [&](Comm& c) {
        if (!words) return false;
        std::copy(words, words + kRegisterWords, c.registers.begin());
        return true;
    });
}

int32_t TarvoSim_SetMiboStatus(uint16_t device, int32_t status) {
    return WithComm(device, [&](Comm& c) {
        c.status = status;
        return true;
    });
}

int32_t TarvoSim_SetMiboValueWord(uint16_t device, int32_t index, int32_t value) {
    return WithComm(device, [&](Comm& c) {
        if (index < 0 || index >= kBlockWords) return false;
        c.block[size_t(index)] = value;
        return true;
    });
}

int32_t TarvoSim_GetMiboState(uint16_t device, TarvoSimMiboState* state) {
    return WithComm(device, [&](Comm& c) {
        if (!state) return false;
        *state = TarvoSimMiboState{};
        Device* d = Simulator::Instance().FindDevice(device);
        state->running = d && c.process && d->processes[size_t(c.process)].running ? 1 : 0;
        std::copy(c.lastRecord.begin(), c.lastRecord.end(), state->lastRecord);
        std::copy(c.counts.begin() + 1, c.counts.end(), state->commandCounts + 1);
        state->loadedCode = c.loadedCode;
        state->loadedTable = c.loadedTable;
        state->programLoaded = c.programLoaded ? 1 : 0;
        state->passwordLength = static_cast<int32_t>(c.password.size());
        std::copy(c.password.begin(), c.password.end(), state->password);
        std::copy(c.block.begin(), c.block.end(), state->valueBlock);
        state->config55 = c.config[55];
        std::snprintf(state->driver, sizeof state->driver, "%s", c.driver.c_str());
        return true;
    });
}

} // extern "C"
