// The trace buffer read and re-armed through the device library, with a
// device-side process that writes records as the generated trace code does.
#include "tarvo32_client.h"
#include "tarvo32_sim.h"
#include "trace_device.h"
#include "trace_model.h"

#include <gtest/gtest.h>

namespace {

struct Sim {
    tarvo32::Library lib;
    // The cast is unchecked: the name and the type F must belong to the same function, which is
    // why callers take F from the declared function with decltype.
    template <class F> F Get(const char* name) { return reinterpret_cast<F>(lib.Symbol(name)); }
};

// Plays `records` into DATA `number`: per tick `perTick` records at the
// address element 2 names, while element 1 stays above 0.
struct Player {
    Sim* sim = nullptr;
    int16_t number = 239;
    int length = 100;
    int perTick = 4;
    int next = 0;
    std::vector<std::pair<int32_t, int32_t>> records;

    static void Load(void* user, uint16_t device, int16_t) {
        auto* p = static_cast<Player*>(user);
        // Elements 0 to length, as the program's DATA[n][length] holds them.
        p->sim->Get<decltype(&TarvoSim_DeclareData)>("TarvoSim_DeclareData")(device, p->number, 2,
                                                                             p->length + 1, 0);
        // Element 1 is the count of free words, element 2 the address of the next record. With
        // length 100 that is 98 free words, elements 3 to 100, and the address of element 3.
        const int32_t head[2] = {p->length - 2, p->Address(device) + 3};
        p->sim->Get<decltype(&TarvoSim_WriteData)>("TarvoSim_WriteData")(device, p->number, 1, 2, head);
    }
    static void Tick(void* user, uint16_t device, int16_t, int64_t) {
        auto* p = static_cast<Player*>(user);
        auto read = p->sim->Get<decltype(&TarvoSim_ReadData)>("TarvoSim_ReadData");
        auto write = p->sim->Get<decltype(&TarvoSim_WriteData)>("TarvoSim_WriteData");
        int32_t head[2];
        read(device, p->number, 1, 2, head);
        // The address is back at element 3 only before the first record or after a re-arm, so the
        // records are played from the start again.
        if (head[1] == p->Address(device) + 3) p->next = 0; // re-armed
        for (int k = 0; k < p->perTick && head[0] > 0; ++k) {
            // The index wraps, so a short list of records can fill a buffer of any length.
            const auto [value, line] = p->records[static_cast<size_t>(p->next++) % p->records.size()];
            const int32_t words[2] = {value, line};
            // Element 2 holds an absolute address, while the write takes an element number: base +
            // 3 becomes element 3.
            write(device, p->number, head[1] - p->Address(device), 2, words);
            head[0] -= 2;
            head[1] += 2;
        }
        // Count and address go back together, after the records they account for.
        write(device, p->number, 1, 2, head);
    }
    int32_t Address(uint16_t device) const {
        // The table at 0x30130 holds one word per DATA number, the address of its element 0; for
        // 239 that is the word at 0x3021F.
        int32_t word = 0;
        tarvo32::Ord699_ReadMemory(0x30130 + number, 1, &word, device);
        return word;
    }
};

} // namespace

TEST(TraceDeviceLibrary, FillsOnTheClockAndNewValuesRearms) {
    Sim sim;
    // The client functions and the Sim handle must use the same library, since the test prepares
    // the simulator through one and reads it through the other.
    tarvo32::SetLibraryPath(TARVO32_LIBRARY);
    ASSERT_TRUE(sim.lib.Open(TARVO32_LIBRARY));
    sim.Get<decltype(&TarvoSim_Reset)>("TarvoSim_Reset")();
    sim.Get<decltype(&TarvoSim_SetBooted)>("TarvoSim_SetBooted")(336, 1);
    sim.Get<decltype(&TarvoSim_SetMemory)>("TarvoSim_SetMemory")(336, 100000, 100000, 100000);
    Player player;
    player.sim = &sim;
    player.records = {{1, 19}, {1, 20}, {3, 21}, {2, 22}};
    TarvoSimScript script{};
    script.user = &player;
    script.onLoad = &Player::Load;
    script.onTick = &Player::Tick;
    // The script is registered for process 1 before the load, because its onLoad callback declares
    // the DATA array the trace is read from.
    ASSERT_EQ(
        sim.Get<decltype(&TarvoSim_RegisterProcessScript)>("TarvoSim_RegisterProcessScript")(336, 1, &script),
        1);
    // Loaded from memory, as Compile loads it: no file name to key a script by.
    const unsigned char code[6] = {};
    ASSERT_EQ(tarvo32::Ord409_LoadSharc(1, 0, 0, nullptr, 1, code, 0, nullptr, 336, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0),
              1);
    ASSERT_EQ(tarvo32::Ord67_StartProcess(1, 336), 0);
    auto advance = sim.Get<decltype(&TarvoSim_AdvanceClock)>("TarvoSim_AdvanceClock");

    TraceViewData view;
    view.trace.bufferLength = 100;
    view.trace.dataNumber = 239;
    view.process.processNumber = 1;
    Tarvo32TraceDevice device(336);
    TraceBuffer buffer;
    ASSERT_TRUE(FetchTraceBuffer(device, view, buffer));
    EXPECT_TRUE(buffer.incomplete);
    // The clock has not moved yet, so this is the end reported for a buffer with a header and no
    // records.
    const int empty = buffer.filledEnd;
    advance(100);
    ASSERT_TRUE(FetchTraceBuffer(device, view, buffer));
    EXPECT_GT(buffer.filledEnd, empty);
    // The words begin at element 1, so words[2] and words[3] are elements 3 and 4, the first
    // record {1, 19}.
    EXPECT_EQ(buffer.words[2], 1);
    EXPECT_EQ(buffer.words[3], 19);
    // Each tick uses 4 records of 2 words, so 12 ticks take the count from 98 to 2, which reads as
    // full. The limit of 40 rounds ends the test if the buffer does not fill.
    for (int i = 0; i < 40 && buffer.incomplete; ++i) {
        advance(100);
        ASSERT_TRUE(FetchTraceBuffer(device, view, buffer));
    }
    EXPECT_FALSE(buffer.incomplete);
    EXPECT_EQ(buffer.filledEnd, 100);

    ASSERT_TRUE(RearmTraceBuffer(device, view, buffer));
    // A fetch into a buffer marked full returns without reading the device, so the mark must be
    // open for the next reads.
    buffer.incomplete = true;
    ASSERT_TRUE(FetchTraceBuffer(device, view, buffer));
    EXPECT_TRUE(buffer.incomplete);
    advance(100);
    ASSERT_TRUE(FetchTraceBuffer(device, view, buffer));
    EXPECT_TRUE(buffer.incomplete);
    EXPECT_EQ(buffer.words[3], 19);
    tarvo32::Ord68_StopProcess(1, 336);
    sim.Get<decltype(&TarvoSim_Reset)>("TarvoSim_Reset")();
}
