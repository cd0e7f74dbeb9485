// What Zentrel's option dialogs compute: the Mibo entry, the device list and
// the process options of a co-processor process.
#include "dialog_logic.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

TEST(ZentrelCompilerOptions, TheMiboEntryAloneAndTheDeviceList) {
    EXPECT_EQ(ProcessorNameOf(0x9001, 0), kMiboProcessorName);
    EXPECT_EQ(ProcessorCodeOfName(kMiboProcessorName), 0x9001);
    EXPECT_EQ(ProcessorSettingIndex(0x9001), 8);
    CompilerOptionsModel m;
    m.miboOnly = true;
    m.system = "Tarvo-Vedra";
    m.processor = "T11";
    m.Open();
    EXPECT_EQ(m.processorItems, std::vector<std::string>{kMiboProcessorName});
    EXPECT_EQ(m.processor, kMiboProcessorName);
    EXPECT_FALSE(m.memoryEnabled);
    EXPECT_TRUE(m.memoryCleared);

    EXPECT_EQ(SortDeviceNumbers({0x320, 0x150, 0x190}), (std::vector<int16_t>{0x150, 0x190, 0x320}));
    struct Case {
        const char* text;
        int number;
    } cases[] = {
        {"150 Hex", 336}, {"320 Hex", 800},
        {"NONE", 0},      {"0x150", 336}, // the resource's own entries already carry their "0x"
        {"0x320", 800},   {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceNumberOfText(c.text), c.number) << c.text;
    EXPECT_EQ(DeviceText(336), "150 Hex");
    EXPECT_EQ(DeviceText(0), "NONE");
}

TEST(ZentrelProcessOptions, ExternalEventValuesAndNoLoops) {
    ProcessSettings s;
    s.eventSource = 1;
    s.extEventSource = 300;
    s.extEventMask = 0xFF;
    s.extEventValue = 4;
    s.extEventOption = 2;
    s.loops = 5;
    s.loopsSet = 1;
    bool raised = false;
    const ProcessOptionValues loaded = LoadProcessOptions(s, 0x9001, 0, raised);
    EXPECT_EQ(loaded.extEvent, (std::array<int32_t, 4>{300, 0xFF, 4, 2}));

    struct Case {
        const char* what;
        void (*edit)(ProcessOptionValues&);
        bool modified;
        int eventSource, noEvent, extMask;
    } cases[] = {
        {"nothing", [](ProcessOptionValues&) {}, true /* loops go to 0 */, 1, 0, 0xFF},
        {"delay", [](ProcessOptionValues& v) { v.delay = 77; }, true, 1, 0, 0xFF},
        {"mask", [](ProcessOptionValues& v) { v.extEvent[1] = 3; }, true, 1, 0, 3},
        {"none", [](ProcessOptionValues& v) { v.eventChoice = 2; }, true, 2, 1, 0xFF},
    };
    for (const Case& c : cases) {
        ProcessSettings t = s;
        ProcessOptionValues v = loaded;
        c.edit(v);
        EXPECT_EQ(StoreProcessOptions(v, t, false), c.modified) << c.what;
        EXPECT_EQ(t.eventSource, c.eventSource) << c.what;
        EXPECT_EQ(t.noEvent, c.noEvent) << c.what;
        EXPECT_EQ(t.extEventMask, c.extMask) << c.what;
        EXPECT_EQ(t.extEventSource, 300) << c.what;
        EXPECT_EQ(t.loops, 0) << c.what;
        EXPECT_EQ(t.loopsSet, 0) << c.what;
    }
    // Without loops to clear, an unchanged dialog leaves the document as it was.
    ProcessSettings t = s;
    t.loops = t.loopsSet = 0;
    EXPECT_FALSE(StoreProcessOptions(LoadProcessOptions(t, 0x9001, 0, raised), t, false));
}

} // namespace
