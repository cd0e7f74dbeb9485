// Console, keyboard and clock stand-ins and a process file writer for the
// link-card tool tests.
#pragma once

#include "link_card.h"
#include "port.h"
#include "ports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace dos_test {

struct CaptureConsole : ports::Console {
    std::string text;
    void Write(std::string_view latin1) override { text += latin1; }
};

// Keys in turn; 'n' once they are used up, as at the end of input.
struct ScriptedKeyboard : ports::Keyboard {
    std::deque<int> keys;
    int reads = 0;
    int ReadKey() override {
        ++reads;
        if (keys.empty()) return 'n';
        int k = keys.front();
        keys.pop_front();
        return k;
    }
};

// Moves on by one hundredth at every reading, from 95 so that the pause
// crosses 99 to 0.
struct TickClock : ports::DosClock {
    int64_t ticks = 95;
    int Hundredths() override { return static_cast<int>(ticks++ % 100); }
};

// Records every access before handing it to the card, with the clock's
// ticks at the moment of each write.
struct RecordingIo : ports::PortIo {
    explicit RecordingIo(ports::PortIo& inner, const TickClock* clock = nullptr)
        : inner(inner), clock(clock) {}
    uint8_t In8(uint16_t port) override {
        ++reads;
        lastPort = port;
        return inner.In8(port);
    }
    void Out8(uint16_t port, uint8_t value) override {
        writes.push_back({port, value});
        writeTicks.push_back(clock ? clock->ticks : 0);
        lastPort = port;
        inner.Out8(port, value);
    }
    ports::PortIo& inner;
    const TickClock* clock;
    uint64_t reads = 0;
    int lastPort = -1;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    std::vector<int64_t> writeTicks;
};

// A process file in the layout the transputer back end writes.
struct ProcessSpec {
    std::string versionOption = "4000001";
    uint8_t process = 1;
    int internalFlag = -1; // written after the process number when >= 0
    std::string code = "\x11\x22\x33";
    int32_t codeSizeField = -1; // -1: the code's size
    int32_t memory = 2043;
    struct Row {
        int32_t number;
        uint8_t type;
        int32_t count;
    };
    std::vector<Row> rows;
    std::vector<std::pair<int32_t, int32_t>> fixups;
    int32_t delay = 1000;
    int32_t loops = 0;
    uint8_t event = 0;
    uint8_t priority = 1;
    int32_t finish = 2;
    std::string format = "2000000";
    bool old = false; // no version option, a raw fix-up count, no delay and loops, ends with 0
    uint8_t oldFixupByte = 0;
};

// A test with a temporary folder for its files.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvo-dos-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string File(const std::string& bytes, const std::string& name) {
        std::filesystem::path p = dir / name;
        EXPECT_TRUE(port::WriteFileBytes(p, bytes));
        return p.string();
    }

    std::filesystem::path dir;
};

inline std::string Num(int64_t v) {
    return std::to_string(v) + "F";
}

inline std::string ProcessFileBytes(const ProcessSpec& s) {
    std::string f;
    if (!s.old) f += Num(std::stoll(s.versionOption));
    f += static_cast<char>(s.process);
    if (s.internalFlag >= 0) f += static_cast<char>(s.internalFlag);
    f += Num(s.codeSizeField >= 0 ? s.codeSizeField : static_cast<int32_t>(s.code.size()));
    f += Num(s.memory);
    f += static_cast<char>(s.rows.size());
    for (const auto& r : s.rows)
        f += Num(r.number) + std::string(1, static_cast<char>(r.type)) + "F" + Num(r.count);
    f += s.code;
    if (s.old) {
        f += static_cast<char>(s.oldFixupByte);
        f += '\0';
        return f;
    }
    f += Num(static_cast<int64_t>(s.fixups.size()));
    for (const auto& [position, routine] : s.fixups)
        f += Num(position) + Num(routine);
    f += Num(s.delay) + Num(s.loops);
    f += std::string(1, static_cast<char>(s.event)) + "F" + std::string(1, static_cast<char>(s.priority)) +
         "F";
    f += Num(s.finish) + s.format;
    return f;
}

inline std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

} // namespace dos_test
