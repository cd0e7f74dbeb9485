/*
 * Checks LocalVariableWatch against a map that stands for device memory. SetName looks a name up
 * among the symbols and fixes its type; Poll then follows two pointers to the local area and
 * formats the chosen word. Each case counts or fails the reads to show when the memory is touched
 * and when the old text survives.
 */
#include "local_variables.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>

namespace {

// Device memory: the descriptor table, one descriptor and a local area of 4 words.
struct FakeMemory {
    // Addresses that were not set read as 0, because operator[] creates them.
    std::map<uint32_t, int32_t> words;
    int calls = 0;
    // Number of the read that fails, counted from 1; 0 never matches, since calls is raised before
    // the comparison.
    int failAt = 0;
    // The reader captures this, so the FakeMemory must outlive the watch that holds it.
    LocalVariableWatch::ReadMemory Reader() {
        return [this](uint32_t address, int32_t count, int32_t* out, uint16_t device) {
            EXPECT_EQ(device, 336);
            if (++calls == failAt) return false;
            for (int32_t k = 0; k < count; ++k)
                out[k] = words[address + uint32_t(k)];
            return true;
        };
    }
};

TEST(LocalVariables, NamesFindTheirTypeAndPollsReadTheValue) {
    const std::map<std::string, std::string> symbols{
        {"@ILN@LDA", "0"}, {"@KLN@LDB", "1"}, {"@ILN@LDFAR", "A"}};
    LocalVariableSource source{2, 21062, &symbols, 4};
    FakeMemory dev;
    // Process 2 is found through 0x30000 + 2, which holds the descriptor address 0x9000. Word 4 of
    // the descriptor points to the local area at 0x9100, where offset 1 is the float.
    dev.words[0x30002] = 0x9000;
    dev.words[0x9004] = 0x9100;
    dev.words[0x9100] = -3;
    dev.words[0x9101] = std::bit_cast<int32_t>(1.5f);
    LocalVariableWatch watch(dev.Reader());

    // The rows share one watch and depend on their order: "1.5" read for b is still shown for the
    // two names after it, which give no new value.
    const struct {
        const char* name;
        const char* type;
        const char* value;
    } steps[] = {
        {"a", "Integer", "-3"},
        {"b", "Float", "1.5"},
        {"nope", "Unknown", "1.5"},
        {"far", "Integer", "1.5"}, // offset 10 lies beyond the 4 words read
    };
    for (const auto& s : steps) {
        watch.SetName(s.name, source);
        EXPECT_TRUE(watch.Poll(source, 336));
        EXPECT_EQ(watch.Name(), s.name);
        EXPECT_EQ(watch.Type(), s.type);
        EXPECT_EQ(watch.Value(), s.value) << s.name;
    }
    // A whole float keeps its decimal point, so 1.0 shows as "1.".
    dev.words[0x9101] = std::bit_cast<int32_t>(1.0f);
    watch.SetName("B", source);
    watch.Poll(source, 336);
    EXPECT_EQ(watch.Value(), "1.");

    // A failed read at any of the three steps keeps the text.
    for (int step = 1; step <= 3; ++step) {
        // Memory now holds a different value, so an update despite the failure would show as
        // "2.5". The count restarts because failAt is compared with the running number of reads.
        dev.words[0x9101] = std::bit_cast<int32_t>(2.5f);
        dev.calls = 0;
        dev.failAt = step;
        EXPECT_FALSE(watch.Poll(source, 336));
        EXPECT_EQ(watch.Value(), "1.");
    }
    dev.failAt = 0;
    EXPECT_TRUE(watch.Poll(source, 336));
    EXPECT_EQ(watch.Value(), "2.5");
}

TEST(LocalVariables, OnlyTheTwoSharcsWithADeviceAreRead) {
    const std::map<std::string, std::string> symbols{{"@ILN@LDA", "0"}};
    FakeMemory dev;
    LocalVariableWatch watch(dev.Reader());
    for (int code : {21065, 200, 800, 0x6000}) {
        LocalVariableSource source{1, code, &symbols, 4};
        watch.SetName("A", source);
        EXPECT_FALSE(watch.Poll(source, 336)) << code;
    }
    LocalVariableSource sharc{1, 21160, &symbols, 4};
    EXPECT_FALSE(watch.Poll(sharc, 0));
    EXPECT_EQ(dev.calls, 0);
    // Memory is still empty here: the reads return zeros and the poll succeeds, having made its
    // three reads.
    EXPECT_TRUE(watch.Poll(sharc, 336));
    EXPECT_EQ(dev.calls, 3);
    // A process of one local word is read; one without locals is not.
    dev.words[0x30001] = 0x9000;
    dev.words[0x9004] = 0x9100;
    dev.words[0x9100] = 42;
    LocalVariableSource one{1, 21062, &symbols, 1};
    watch.SetName("A", one);
    EXPECT_TRUE(watch.Poll(one, 336));
    EXPECT_EQ(watch.Value(), "42");
    // With no local words the poll gives up before its first read.
    LocalVariableSource none{1, 21062, &symbols, 0};
    dev.calls = 0;
    EXPECT_FALSE(watch.Poll(none, 336));
    EXPECT_EQ(dev.calls, 0);
}

} // namespace
