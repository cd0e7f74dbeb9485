// The sample processes built through the orvel program, as the README's main
// command does, for both SHARC processors and every optimisation level; the
// images must pass the simulated device's reader.
#include "orvel_run.h"
#include "process_image.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Example {
    const char* name;
    int process;
};

// Together these use every statement keyword a source can hold and every
// built-in function but ABSD (which needs the DOUBLE library).
const Example kExamples[] = {
    {"blink", 1}, {"pid_control", 1}, {"sequencer", 2}, {"fifo_logger", 3}, {"timing_trace", 4}};

struct Processor {
    const char* sw;
    int32_t code;
    char letter;
};
const Processor kProcessors[] = {{"/P9", 21062, '9'}, {"/P10", 21160, 'A'}};

std::string ReadExample(const std::string& name) {
    std::string text;
    EXPECT_TRUE(port::ReadFileBytes(fs::path(TARVO_EXAMPLES_DIR) / (name + ".bas"), text)) << name;
    return text;
}

// The options header's OPT_LEVEL line set to `level`.
std::string WithOptLevel(std::string text, int level) {
    const size_t at = text.find("OPT_LEVEL = ");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text[at + 12] = static_cast<char>('0' + level);
    return text;
}

class OrvelExamples : public OrvelRun {
protected:
    // Builds `name`.bas in the temporary folder and reads the image back
    // through the device's reader; the image's bytes in `bytes`.
    void BuildAndRead(const std::string& name, const Processor& p, int process,
                      tarvo32sim::ProcessImage& image, std::string* bytes = nullptr) {
        std::string out;
        ASSERT_EQ(Run(std::string("/M ") + p.sw + " " + name + ".bas", out), 0) << name << " " << p.sw << "\n"
                                                                                << out;
        EXPECT_NE(out.find("0 error(s), 0 warning(s)"), std::string::npos) << out;
        const fs::path file = dir / (name + ".T" + p.letter + static_cast<char>('0' + process));
        std::string data;
        ASSERT_TRUE(port::ReadFileBytes(file, data)) << file << "\n" << out;
        std::string why;
        ASSERT_TRUE(tarvo32sim::ReadSharcImageFile(data, p.code, image, why)) << file << ": " << why;
        EXPECT_FALSE(fs::exists(dir / (name + ".ERR")));
        if (bytes) *bytes = std::move(data);
    }
};

TEST_F(OrvelExamples, EveryExampleBuildsForBothProcessorsAtEveryLevel) {
    for (const Example& e : kExamples) {
        const std::string source = ReadExample(e.name);
        for (const Processor& p : kProcessors) {
            std::vector<uint8_t> atLevel[3];
            for (int level = 0; level <= 2; ++level) {
                SCOPED_TRACE(std::string(e.name) + " " + p.sw + " OPT_LEVEL " + std::to_string(level));
                ASSERT_TRUE(
                    port::WriteFileBytes(dir / (std::string(e.name) + ".bas"), WithOptLevel(source, level)));
                tarvo32sim::ProcessImage image;
                BuildAndRead(e.name, p, e.process, image);
                if (HasFatalFailure()) return;
                EXPECT_EQ(image.process, e.process);
                EXPECT_GT(image.codeWords, 8);
                EXPECT_EQ(image.code.size(), static_cast<size_t>(image.codeWords) * 6);
                // The entries lie inside the code.
                for (int32_t entry : {image.event, image.finish})
                    EXPECT_TRUE(entry > 0 && entry < image.codeWords) << entry;
                atLevel[level] = image.code;
            }
            // The header's level reaches the optimiser: level 2 changes the code and never lengthens it.
            if (std::string(e.name) != "blink") {
                EXPECT_NE(atLevel[2], atLevel[0]) << e.name << " " << p.sw;
                EXPECT_LE(atLevel[2].size(), atLevel[0].size()) << e.name << " " << p.sw;
            }
        }
    }
}

TEST_F(OrvelExamples, TigerSharcSourcesBuildAtEveryLevel) {
    // blink, a test source with assignments and expressions of every kind,
    // and the TigerSHARC sample, also traced and timed.
    const std::string data = std::getenv("TARVO_TEST_DATA");
    std::string expr;
    ASSERT_TRUE(port::ReadFileBytes(fs::path(data) / "tiger_expr.bas", expr));
    struct TigerSource {
        std::string name, source;
        int process;
        std::string switches;
    };
    const std::string filter = ReadExample("tiger_filter");
    const std::vector<TigerSource> sources = {{"blink", ReadExample("blink"), 1, ""},
                                              {"tiger_expr", expr, 1, ""},
                                              {"tiger_filter", filter, 2, ""},
                                              {"tiger_filter", filter, 2, " /TRACE+"},
                                              {"tiger_filter", filter, 2, " /T+"}};
    for (const TigerSource& t : sources) {
        const std::string& name = t.name;
        const std::string image_name = name + ".TB" + std::to_string(t.process);
        for (int level = 0; level <= 2; ++level) {
            SCOPED_TRACE(name + t.switches + " OPT_LEVEL " + std::to_string(level));
            ASSERT_TRUE(port::WriteFileBytes(dir / (name + ".bas"), WithOptLevel(t.source, level)));
            std::string out;
            ASSERT_EQ(Run("/M /P11" + t.switches + " " + name + ".bas", out), 0) << out;
            EXPECT_NE(out.find("0 error(s), 0 warning(s)"), std::string::npos) << out;
            std::string bytes, why;
            ASSERT_TRUE(port::ReadFileBytes(dir / image_name, bytes)) << out;
            tarvo32sim::ProcessImage image;
            ASSERT_TRUE(tarvo32sim::ReadTigerImageFile(bytes, 0x6000, image, why)) << why;
            EXPECT_EQ(image.process, t.process);
            EXPECT_GT(image.codeWords, 8);
            for (int32_t entry : {image.event, image.finish})
                EXPECT_TRUE(entry > 0 && entry < image.codeWords) << entry;
            EXPECT_FALSE(fs::exists(dir / (name + ".ERR")));
            // The simulated device booted with the TigerSHARC's boot file
            // takes the image and starts it.
            const fs::path bin = std::getenv("TARVO_BIN");
            void* library = dlopen((bin / "libtarvo32.so").c_str(), RTLD_NOW);
            ASSERT_NE(library, nullptr) << dlerror();
            using Boot = int32_t (*)(const char*, uint16_t, int32_t);
            using Load = int16_t (*)(const char*, uint16_t, int16_t);
            using Start = int16_t (*)(int16_t, uint16_t);
            const auto boot = reinterpret_cast<Boot>(dlsym(library, "TarvoOrd60_Boot"));
            const auto load = reinterpret_cast<Load>(dlsym(library, "TarvoOrd61_LoadProcess"));
            const auto start = reinterpret_cast<Start>(dlsym(library, "TarvoOrd67_StartProcess"));
            ASSERT_TRUE(boot && load && start);
            EXPECT_GT(boot((bin / "btl" / "Tarvo11.BTL").c_str(), 336, 100000), 0);
            EXPECT_EQ(load((dir / image_name).c_str(), 336, 0), 1);
            EXPECT_EQ(start(static_cast<int16_t>(t.process), 336), 0);
            dlclose(library);
        }
    }
}

TEST_F(OrvelExamples, TigerSharcAssignmentErrorsNameTheirLinesAndTheWalkGoesOn) {
    std::string source = ReadExample("blink");
    source.resize(source.find("' Sample"));
    source += "INIT:\n  PAR_1 = 1\nEVENT:\n  = 5\n  PAR_2 = PAR_1 + DD\n  PAR_3 = 1\n  PAR_4 = (PAR_1\n"
              "  PAR_5 = 7 / 0\n  PAR_6 = 2147483647 + 1\nFINISH:\n  PAR_5 = 2\n";
    ASSERT_TRUE(port::WriteFileBytes(dir / "bad.bas", source));
    std::string out, err;
    EXPECT_EQ(Run("/M /P11 bad.bas", out), 1) << out;
    EXPECT_FALSE(fs::exists(dir / "bad.TB1"));
    ASSERT_TRUE(port::ReadFileBytes(dir / "bad.ERR", err));
    size_t at = 0;
    for (const char* line : {"bad.bas:17: error 8:", "bad.bas:18: error 10:", "bad.bas:20: error 11:",
                             "bad.bas:21: error 99:"}) {
        at = err.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << err;
    }
    EXPECT_EQ(err.find("bad.bas:22:"), std::string::npos) << err;
}

// All nine bus and copy statements with constant, variable and expression
// counts build for the TigerSHARC and pass the device's reader; the MEMCPY of
// INTEGER into FLOAT warns at its line.
TEST_F(OrvelExamples, TigerBusStatementsBuildAtEveryLevel) {
    std::string source;
    ASSERT_TRUE(port::ReadFileBytes(fs::path(std::getenv("TARVO_TEST_DATA")) / "tiger_bus.bas", source));
    for (int level = 0; level <= 2; ++level) {
        SCOPED_TRACE("OPT_LEVEL " + std::to_string(level));
        ASSERT_TRUE(port::WriteFileBytes(dir / "tiger_bus.bas", WithOptLevel(source, level)));
        std::string out;
        ASSERT_EQ(Run("/M /P11 tiger_bus.bas", out), 0) << out;
        EXPECT_NE(out.find("0 error(s), 1 warning(s)"), std::string::npos) << out;
        std::string data, why, warnings;
        ASSERT_TRUE(port::ReadFileBytes(dir / "tiger_bus.TB2", data)) << out;
        tarvo32sim::ProcessImage image;
        ASSERT_TRUE(tarvo32sim::ReadTigerImageFile(data, 0x6000, image, why)) << why;
        EXPECT_EQ(image.process, 2);
        ASSERT_TRUE(port::ReadFileBytes(dir / "tiger_bus.WRN", warnings));
        EXPECT_NE(
            warnings.find("tiger_bus.bas:35: warning: Data types of source and destination do not match."),
            std::string::npos)
            << warnings;
    }
    // A refused statement is reported at its own line.
    std::string broken = source;
    broken.insert(broken.find("FINISH:"), "  WRITE_FAST_BUS_PACKED(BUF[1], 4, 2, 32300000H)\n");
    ASSERT_TRUE(port::WriteFileBytes(dir / "tiger_bus.bas", broken));
    std::string out, errors;
    EXPECT_NE(Run("/M /P11 tiger_bus.bas", out), 0);
    ASSERT_TRUE(port::ReadFileBytes(dir / "tiger_bus.ERR", errors)) << out;
    EXPECT_NE(errors.find("tiger_bus.bas:46: error 6: "), std::string::npos) << errors;
}

// The 48-bit word at `index` of an image's code (three 16-bit halves, low half
// first, each high byte first).
uint64_t CodeWord(const std::vector<uint8_t>& code, size_t index) {
    const uint8_t* b = code.data() + index * 6;
    auto half = [&](int k) { return static_cast<uint64_t>(b[2 * k]) << 8 | b[2 * k + 1]; };
    return half(2) << 32 | half(1) << 16 | half(0);
}

TEST_F(OrvelExamples, BlinkIsBitExact) {
    ASSERT_TRUE(port::WriteFileBytes(dir / "blink.bas", ReadExample("blink")));
    tarvo32sim::ProcessImage image;
    std::string bytes;
    BuildAndRead("blink", kProcessors[0], 1, image, &bytes);
    if (HasFatalFailure()) return;
    // The frame's first instructions, encoded by hand from the chip's formats.
    ASSERT_GE(image.codeWords, 5);
    EXPECT_EQ(CodeWord(image.code, 0), 0x142B00001000u); // BIT CLR MODE1 1000
    EXPECT_EQ(CodeWord(image.code, 1), 0x0F2800000000u); // M8 = 0
    EXPECT_EQ(CodeWord(image.code, 2), 0x140B000004FCu); // BIT SET MODE1 4FC
    EXPECT_EQ(CodeWord(image.code, 3), 0u);              // NOP
    EXPECT_EQ(CodeWord(image.code, 4), 0x101000030100u); // I0 = DM(30100), the local workspace
    std::string golden;
    ASSERT_TRUE(port::ReadFileBytes(fs::path(std::getenv("TARVO_TEST_DATA")) / "blink.T91", golden));
    EXPECT_TRUE(bytes == golden) << "blink.T91 differs from the checked image (" << bytes.size()
                                 << " against " << golden.size() << " bytes)";
}

TEST_F(OrvelExamples, ErrorsNameFileAndLine) {
    // The options header takes 13 lines: the fourth program line is line 17.
    std::string source = ReadExample("blink");
    source.resize(source.find("' Sample"));
    source += "INIT:\n  PAR_1 = 1\nEVENT:\n  PAR_2 = (PAR_1 + 1\nFINISH:\n  PAR_3 = 1\n";
    ASSERT_TRUE(port::WriteFileBytes(dir / "bad.bas", source));
    std::string out;
    for (const Processor& p : kProcessors) {
        EXPECT_EQ(Run(std::string("/M ") + p.sw + " bad.bas", out), 1) << out;
        EXPECT_NE(out.find("bad.bas:17: error 11: ) missing"), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(dir / (std::string("bad.T") + p.letter + "1")));
        std::string err;
        EXPECT_TRUE(port::ReadFileBytes(dir / "bad.ERR", err));
        EXPECT_NE(err.find(":17: error 11"), std::string::npos) << err;
    }
    // A source without a header gets one, and its lines count from 14 all the same.
    ASSERT_TRUE(port::WriteFileBytes(dir / "plain.bas", "INIT:\n  PAR_1 = 1\nEVENT:\n  FOR = 3\n"));
    EXPECT_EQ(Run("/M /P9 plain.bas", out), 1) << out;
    EXPECT_NE(out.find("plain.bas:17: error"), std::string::npos) << out;
    // A jump to a label that is never defined is found by the back end but
    // reported at the GOTO; an unclosed inline block at its ASM{ line.
    ASSERT_TRUE(port::WriteFileBytes(dir / "goto.bas", "INIT:\n  PAR_1 = 0\nEVENT:\n  GOTO NOWHERE\n"));
    EXPECT_EQ(Run("/M /P9 goto.bas", out), 1) << out;
    EXPECT_NE(out.find("goto.bas:17: error 44"), std::string::npos) << out;
    ASSERT_TRUE(port::WriteFileBytes(dir / "asm.bas", "INIT:\nASM{\nR0 = 1;\nEVENT:\n  PAR_1 = 1\n"));
    EXPECT_EQ(Run("/M /P9 asm.bas", out), 1) << out;
    EXPECT_NE(out.find("asm.bas:15: error 8"), std::string::npos) << out;
    // A missing source is a usage error and builds nothing.
    EXPECT_EQ(Run("/M /P9 nothere.bas", out), 2) << out;
    EXPECT_NE(out.find("nothere.bas"), std::string::npos) << out;
}

// A transputer process of statements alone, through the program for every
// transputer processor and optimisation level; the device's reader takes
// each image with its processor code.
TEST_F(OrvelExamples, TransputerProcessesBuildForEveryProcessor) {
    std::string source = ReadExample("blink");
    source.resize(source.find("' Sample"));
    source +=
        "DIM I, A AS INTEGER\nINIT:\n  A = 0\nEVENT:\n  FOR I = 1 TO 10 STEP 2\n    A = A + I\n  NEXT I\n"
        "  IF (A > 50) THEN\n    A = 50\n  ELSE\n    A = A * 2\n  ENDIF\n  DO\n    A = A - 1\n"
        "  UNTIL (A < 10)\n  PAR_1 = A\nFINISH:\n  PAR_2 = PAR_1\n";
    const struct {
        const char* sw;
        int32_t code;
    } processors[] = {{"/P2", 200}, {"/P4", 400}, {"/P5", 450}, {"/P8", 800}};
    for (const auto& p : processors) {
        for (int level = 0; level <= 2; ++level) {
            SCOPED_TRACE(std::string(p.sw) + " OPT_LEVEL " + std::to_string(level));
            ASSERT_TRUE(port::WriteFileBytes(dir / "loops.bas", WithOptLevel(source, level)));
            std::string out;
            ASSERT_EQ(Run(std::string("/M ") + p.sw + " loops.bas", out), 0) << out;
            EXPECT_NE(out.find("0 error(s), 0 warning(s)"), std::string::npos) << out;
            const fs::path file = dir / (std::string("loops.T") + p.sw[2] + "1");
            std::string data;
            ASSERT_TRUE(port::ReadFileBytes(file, data)) << file << "\n" << out;
            tarvo32sim::ProcessImage image;
            std::string why;
            ASSERT_TRUE(tarvo32sim::ReadTransputerImageFile(data, p.code, image, why)) << why;
            EXPECT_EQ(image.process, 1);
            EXPECT_TRUE(image.finish > 0 && image.finish < image.codeWords) << image.finish;
        }
    }
    // A statement error reaches the message file at its line.
    source.resize(source.find("INIT:"));
    source += "INIT:\n  A = 0\nEVENT:\n  NEXT I\n";
    ASSERT_TRUE(port::WriteFileBytes(dir / "bad.bas", source));
    std::string out;
    EXPECT_EQ(Run("/M /P8 bad.bas", out), 1) << out;
    EXPECT_NE(out.find("bad.bas:18: error 20"), std::string::npos) << out;
}

struct TransputerExample {
    const char* name;
    int process;
    std::vector<std::pair<const char*, int32_t>> processors; // switch, code
};

// Together the two samples use every statement keyword of the transputer.
const TransputerExample kTransputerExamples[] = {
    {"t8_control", 1, {{"/P8", 800}, {"/P5", 450}}},
    {"t2_counter", 2, {{"/P2", 200}, {"/P4", 400}, {"/P8", 800}}},
};

class TransputerExamples : public OrvelExamples {
protected:
    // Builds `name`.bas for `sw` and reads the image back with `code`.
    void Build(const std::string& name, const char* sw, int32_t code, int process,
               tarvo32sim::ProcessImage& image, std::string* bytes = nullptr) {
        std::string out;
        ASSERT_EQ(Run(std::string("/M ") + sw + " " + name + ".bas", out), 0) << name << " " << sw << "\n"
                                                                              << out;
        EXPECT_NE(out.find("0 error(s), 0 warning(s)"), std::string::npos) << out;
        const fs::path file = dir / (name + ".T" + sw[2] + static_cast<char>('0' + process));
        std::string data;
        ASSERT_TRUE(port::ReadFileBytes(file, data)) << file << "\n" << out;
        std::string why;
        ASSERT_TRUE(tarvo32sim::ReadTransputerImageFile(data, code, image, why)) << file << ": " << why;
        if (bytes) *bytes = std::move(data);
    }
};

TEST_F(TransputerExamples, BothSamplesBuildForTheirProcessorsAtEveryLevel) {
    for (const TransputerExample& e : kTransputerExamples) {
        const std::string source = ReadExample(e.name);
        for (const auto& [sw, code] : e.processors) {
            for (int level = 0; level <= 2; ++level) {
                SCOPED_TRACE(std::string(e.name) + " " + sw + " OPT_LEVEL " + std::to_string(level));
                ASSERT_TRUE(
                    port::WriteFileBytes(dir / (std::string(e.name) + ".bas"), WithOptLevel(source, level)));
                tarvo32sim::ProcessImage image;
                Build(e.name, sw, code, e.process, image);
                if (HasFatalFailure()) return;
                EXPECT_EQ(image.process, e.process);
                EXPECT_EQ(image.version, 1);
                EXPECT_TRUE(image.finish > 0 && image.finish < image.codeWords) << image.finish;
                for (const auto& fixup : image.fixups)
                    EXPECT_TRUE(fixup.first >= 0 && fixup.first < image.codeWords) << fixup.first;
            }
        }
    }
}

TEST_F(TransputerExamples, TheT8SampleIsByteExact) {
    ASSERT_TRUE(port::WriteFileBytes(dir / "t8_control.bas", ReadExample("t8_control")));
    tarvo32sim::ProcessImage image;
    std::string bytes;
    Build("t8_control", "/P8", 800, 1, image, &bytes);
    if (HasFatalFailure()) return;
    std::string golden;
    ASSERT_TRUE(port::ReadFileBytes(fs::path(std::getenv("TARVO_TEST_DATA")) / "t8_control.T81", golden));
    EXPECT_TRUE(bytes == golden) << "t8_control.T81 differs from the checked image (" << bytes.size()
                                 << " against " << golden.size() << " bytes)";
}

TEST_F(TransputerExamples, TheT4RefusesTheFloatSampleAtItsFirstFloatDeclaration) {
    ASSERT_TRUE(port::WriteFileBytes(dir / "t8_control.bas", ReadExample("t8_control")));
    std::string out;
    EXPECT_EQ(Run("/M /P4 t8_control.bas", out), 1) << out;
    EXPECT_NE(out.find("t8_control.bas:19: error 17"), std::string::npos) << out;
    std::string err;
    EXPECT_TRUE(port::ReadFileBytes(dir / "t8_control.ERR", err));
    EXPECT_NE(err.find(":19: error 17"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "t8_control.T41"));
}

TEST_F(TransputerExamples, ProcessTwoRunsInternallyOnlyOnTheT5) {
    std::string source = ReadExample("t2_counter");
    const size_t at = source.find("  PROCESS_2_INTERN\r\n");
    ASSERT_NE(at, std::string::npos);
    std::string without = source;
    without.erase(at, std::string("  PROCESS_2_INTERN\r\n").size());
    // The T5 has no SQRT block of the T2, and the sample's INTEGER square
    // root compiles for it as for the T8.
    std::string images[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(port::WriteFileBytes(dir / "t2_counter.bas", i == 0 ? source : without));
        tarvo32sim::ProcessImage image;
        Build("t2_counter", "/P5", 450, 2, image);
        if (HasFatalFailure()) return;
        EXPECT_EQ(image.processTwoInternal, i == 0);
        Build("t2_counter", "/P8", 800, 2, image, &images[i]);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(image.processTwoInternal);
    }
    EXPECT_TRUE(images[0] == images[1]);
}

} // namespace
