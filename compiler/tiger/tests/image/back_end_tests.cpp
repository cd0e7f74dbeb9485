// The whole back end on hand-written process text, read back by the
// simulated device's reader.
#include "diagnostics.h"
#include "foreign_files.h"
#include "process_image.h"
#include "text_utils.h"
#include "tiger/asm/asm_state.h"
#include "tiger/image/back_end.h"
#include "tiger/image/image_state.h"
#include "tiger/tests/asm/asm_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A minimal process with its sections in order. The event lines go inside LOOP1, before the jump
// back. COUNT takes one word of segment 2 and the CALL gives one fixup with number 5, which the
// image tests count on. Without restore only the label is left out; its NOP stays.
std::vector<std::string> Process(const std::vector<std::string>& event = {"NOP;;\n"}, bool initHigh = true,
                                 bool restore = true) {
    std::vector<std::string> t = {"@ILN@2COUNT;\n", "NOP;;\n", ".C_ALLIGN(4);;\n"};
    if (initHigh) t.insert(t.end(), {"@INITHIGH:\n", "J0 = 5;;\n", ".C_ALLIGN(4);;\n"});
    t.insert(t.end(), {"@EVENTPOINTER:\n", "LOOP1:\n", "NOP; NOP;;\n"});
    t.insert(t.end(), event.begin(), event.end());
    t.insert(t.end(), {"JUMP LOOP1;;\n", "CALL @CALL_ADDRESS@5 (ABS);;\n", ".C_ALLIGN(4);;\n",
                       "@FINISHPOINTER:\n", "NOP;;\n", "@SAVECONTEXTPOINTER:\n", "NOP;;\n"});
    if (restore) t.push_back("@RESTORECONTEXTPOINTER:\n");
    t.push_back("NOP;;\n");
    return t;
}

// Runs the back end on files in a temporary folder. The settings in args have values that differ
// from one another, so that a field written to the wrong place in the image shows up.
class TigerBackEnd : public TigerAsm {
protected:
    void SetUp() override {
        TigerAsm::SetUp();
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("tiger_back_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        args.baseName = (dir / "P").string();
        args.makeBinFile = 1;
        args.processNumber = 3;
        args.delay = 913;
        args.loops = 7;
        args.priority = 1;
        args.stack1MaxUsage = 4;
    }
    void TearDown() override {
        fs::remove_all(dir);
        // The fixup list is global, so entries left here would reach the next test.
        g_RuntimeCallFixups.clear();
        TigerAsm::TearDown();
    }
    std::string File() const { return args.baseName + ".TBT"; }
    std::string Bytes() const {
        std::ifstream in(File(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Takes the text by value, because the back end works on the list it is given; the caller's
    // copy stays usable. Returns the error number, 0 for none.
    int Build(std::vector<std::string> text) {
        return ErrorOf([&] { RunBackEnd_tiger(BuildContext{}, text, args); });
    }
    // Goes from the highest byte down. Bytes C0 C6 2D 00 give 0x2DC6C0, which is 3000000. The cast
    // to uint8_t stops a byte above 7F from being sign-extended into the other bits.
    static uint32_t Word(const std::string& b, size_t n) { // header word n from 1, little-endian
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = v << 8 | static_cast<uint8_t>(b[4 * (n - 1) + k]);
        return v;
    }
    fs::path dir;
    TigerBackEndArgs args;
};

TEST_F(TigerBackEnd, AProcessBecomesAnImageTheDeviceAccepts) {
    args.dataStructs.push_back({1, 5, 11, 3, 0});
    ASSERT_EQ(Build(Process()), 0);
    std::string bytes = Bytes();
    tarvo32sim::ProcessImage image;
    std::string why;
    // The reader checks the file as a whole; the comparisons that follow then look at single
    // fields, partly through the image and partly in the raw words.
    ASSERT_TRUE(tarvo32sim::ReadTigerImageFile(bytes, 0x6000, image, why)) << why;
    EXPECT_EQ(Word(bytes, 2), 3000000u);
    EXPECT_EQ(image.process, 3);
    EXPECT_EQ(image.codeWords % 4, 0);
    EXPECT_EQ(image.priority, 1);
    EXPECT_EQ(image.segments[2], 1) << "COUNT in segment 2";
    ASSERT_EQ(image.fixups.size(), 1u);
    EXPECT_EQ(image.fixups[0].second, 5);
    EXPECT_EQ(image.delay, 913);
    EXPECT_EQ(image.loops, 7);
    EXPECT_EQ(image.data.size(), 1u);
    // 41 fixed words, the code, two words for the one fixup and five for the one data record. Of
    // the fixed words 29 stand in front of the code, so the first NOP is at byte 4 x 29 = 116.
    EXPECT_EQ(bytes.size(), 4 * (41 + size_t(image.codeWords) + 2 + 5));
    // The NOP is stored big-endian; the labels moved with the alignment.
    EXPECT_EQ(bytes.substr(116, 4), std::string("\xB3\xC0\x00\x00", 4));
    EXPECT_EQ(image.initHigh % 4, 0);
    EXPECT_EQ(image.event % 4, 0);
    // The code size is reported in bytes, the workspace in words: COUNT alone makes 1. The stack
    // size is the stack1MaxUsage handed in.
    EXPECT_EQ(g_ImageState_tiger.ReportCodeSize, 4 * image.codeWords);
    EXPECT_EQ(g_ImageState_tiger.ReportWorkspaceSize, 1);
    EXPECT_EQ(g_ImageState_tiger.ReportStackSize, 4);
    // The maps are global and have to be empty after a build, or labels of this process would be
    // known in the next.
    EXPECT_TRUE(g_AsmState_tiger.StatementMap.empty());
    EXPECT_TRUE(g_AsmState_tiger.LabelAddressMap.empty());
    // The tail: d, the records, delay, loops, 1011.
    const size_t end = bytes.size() / 4;
    EXPECT_EQ(Word(bytes, end), 1011u);
}

TEST_F(TigerBackEnd, SectionsAndFileOutcomes) {
    // Without @INITHIGH word 17 is 0; without @RESTORECONTEXTPOINTER error 1,
    // shown without a source line.
    ASSERT_EQ(Build(Process({"NOP;;\n"}, false)), 0);
    std::string bytes = Bytes();
    // The reader has to accept the 0 as well, as the next check shows.
    EXPECT_EQ(Word(bytes, 17), 0u);
    tarvo32sim::ProcessImage image;
    std::string why;
    EXPECT_TRUE(tarvo32sim::ReadTigerImageFile(bytes, 0x6000, image, why)) << why;
    // Called directly and not through Build, which hands back the error number alone, while the
    // line number and text matter here too.
    try {
        auto text = Process({"NOP;;\n"}, true, false);
        RunBackEnd_tiger(BuildContext{}, text, args);
        ADD_FAILURE();
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 1);
        EXPECT_EQ(e.m_LineNumber, 0);
        EXPECT_EQ(e.m_LineText, " ");
    }
    // The failed build has to clear its jump records as well, not just a successful one.
    EXPECT_TRUE(g_AsmState_tiger.JumpRecords.empty());
    // A Compile without a device writes, checks and deletes the file.
    args.makeBinFile = 0;
    ASSERT_EQ(Build(Process()), 0);
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(TigerBackEnd, TheFinalPassRunsFirst) {
    // It splits and strips the text and empties the compare registers.
    args.sectionCompareRegister[2] = "J16";
    // One element holds two instruction lines, and a comment opens in it and closes in the next.
    // The build succeeds only if the text is split and stripped before it is assembled.
    ASSERT_EQ(Build(Process({"NOP;;\nNOP;; /* two\n", "lines */\n"})), 0);
    EXPECT_TRUE(args.sectionCompareRegister[2].empty());
}

// A device that logs every call: "404 n", "61", "402 n=v", "400 c", "611".
struct FakeDevice {
    int running = 0; // polls the process still runs
    int readOk = 1, writeOk = 1;
    int16_t load = 1;
    int32_t lastError = 0;
    bool cancel = false;
    std::vector<std::string> log;
    std::string loadedBytes;
    // The functions keep a pointer to this object, so the device has to outlive them, and they
    // read its settings at the time of each call.
    TigerDeviceCalls Calls() {
        TigerDeviceCalls c;
        // Every status read counts running down: with 2 it answers 2, 1 and 0, which makes three
        // entries "404" before the load.
        c.download.readSystemValue = [this](int, int n, int32_t* v) {
            log.push_back("404 " + std::to_string(n));
            *v = running > 0 ? running-- : 0;
            return readOk;
        };
        c.download.writeSystemValue = [this](int, int n, int32_t v) {
            log.push_back("402 " + std::to_string(n) + "=" + std::to_string(v));
            return writeOk;
        };
        c.download.startProcess = [this](int, int code) { log.push_back("400 " + std::to_string(code)); };
        c.download.waitForStopPoll = [this](int) { return cancel; };
        // The bytes are taken during the call, since the back end deletes the file before it
        // returns.
        c.loadFile = [this](const std::string& file, int) {
            log.push_back("61");
            std::ifstream in(file, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            loadedBytes = s.str();
            return load;
        };
        c.lastError = [this] {
            log.push_back("611");
            return lastError;
        };
        return c;
    }
};

TEST_F(TigerBackEnd, ACompileLoadsTheFileSendsItsSettingsAndStartsIt) {
    using Log = std::vector<std::string>;
    // The expected log fixes the order: status read, load, settings, start. Process 10 uses the
    // numbers 910, 920 and 930, process 3 likewise 903 and 913, but process 11 uses 5901, 5911 and
    // 5921. The start code is 99 + 2 x process, so 105 for process 3. Without an event source no
    // delay is sent, with 0 loops no loop count, and an autostart of 1 leaves out the start.
    struct Case {
        const char* what;
        int process, noEvent, loops, autostart, running;
        int16_t load;
        int32_t lastError;
        bool cancel;
        int error;
        Log log;
    } cases[] = {
        {"process 10",
         10,
         0,
         7,
         0,
         0,
         1,
         0,
         false,
         0,
         {"404 910", "61", "402 920=913", "402 930=7", "400 119"}},
        {"process 11",
         11,
         0,
         7,
         0,
         0,
         1,
         0,
         false,
         0,
         {"404 5901", "61", "402 5911=913", "402 5921=7", "400 121"}},
        {"no event source, no loops", 3, 1, 0, 0, 0, 1, 0, false, 0, {"404 903", "61", "400 105"}},
        {"autostart off", 3, 0, 0, 1, 0, 1, 0, false, 0, {"404 903", "61", "402 913=913"}},
        {"waits for the stop", 3, 1, 0, 1, 2, 1, 0, false, 0, {"404 903", "404 903", "404 903", "61"}},
        {"no room", 3, 0, 7, 0, 0, 0, 150, false, 105, {"404 903", "61", "611"}},
        {"refused", 3, 0, 7, 0, 0, 0, 21, false, 18, {"404 903", "61", "611"}},
        {"cancelled", 3, 0, 7, 0, 5, 1, 0, true, 0, {"404 903", "404 903"}},
    };
    for (const auto& c : cases) {
        Fresh();
        FakeDevice device;
        device.running = c.running;
        device.load = c.load;
        device.lastError = c.lastError;
        device.cancel = c.cancel;
        // args keeps only the address of this object, so it has to live until Build has returned.
        const TigerDeviceCalls calls = device.Calls();
        args.makeBinFile = 0;
        args.deviceNumber = 1;
        args.deviceCalls = &calls;
        args.processNumber = c.process;
        args.noEventSource = c.noEvent;
        args.loops = c.loops;
        args.autostart = c.autostart;
        // Starts the messages afresh, so that the last one read below belongs to this case.
        MainFrame().BeginBuild();
        EXPECT_EQ(Build(Process()), c.error) << c.what;
        EXPECT_EQ(device.log, c.log) << c.what;
        // Holds for every outcome: loaded, refused or cancelled, a Compile leaves no file behind.
        EXPECT_FALSE(fs::exists(File())) << c.what;
        const bool said = !MainFrame().Messages().empty() &&
                          Contains(MainFrame().Messages().back().text, "nothing was loaded");
        EXPECT_EQ(said, c.cancel) << c.what;
        if (c.cancel) {
            EXPECT_EQ(MainFrame().ErrorCount(), 0) << c.what << ": a cancelled wait is no error";
        }
        // What the device received is read back from its own copy, as the file is gone by now.
        if (c.load == 1 && !c.cancel) {
            tarvo32sim::ProcessImage image;
            std::string why;
            EXPECT_TRUE(tarvo32sim::ReadTigerImageFile(device.loadedBytes, 0x6000, image, why)) << why;
            EXPECT_EQ(image.process, c.process);
        }
    }
    // A status read that fails is error 18, and the file goes too.
    Fresh();
    FakeDevice device;
    device.readOk = 0;
    const TigerDeviceCalls calls = device.Calls();
    args.makeBinFile = 0;
    args.deviceNumber = 1;
    args.deviceCalls = &calls;
    // The status read is the first call, so the build ends before anything is loaded.
    EXPECT_EQ(Build(Process()), 18);
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(TigerBackEnd, CodeIsPaddedToQuadWordsAndLimited) {
    // Up to 249996 words pass; four more NOP lines pad to 250000: error 40.
    for (int extra : {0, 4}) {
        Fresh();
        auto text = Process();
        size_t base = 0;
        {
            // A first build measures the process without the added lines. It runs on a copy, since
            // the same text is extended afterwards.
            auto probe = text;
            ASSERT_EQ(Build(probe), 0);
            base = static_cast<size_t>(g_ImageState_tiger.ReportCodeSize / 4);
        }
        Fresh();
        // Each line is one word, inserted before the last NOP. The measured size and 249996 are
        // both multiples of 4, so the lines added leave the padding as it was and the limit is met
        // exactly.
        text.insert(text.end() - 1, 249996 - base + extra, "NOP;;\n");
        EXPECT_EQ(Build(text), extra ? 40 : 0) << extra;
        if (!extra) {
            EXPECT_EQ(g_ImageState_tiger.ReportCodeSize, 4 * 249996);
        }
    }
}

TEST_F(TigerBackEnd, AnImageOfOneMegabyteIsDeletedWithError111) {
    // 4 x (41 + n + 2 f + k + 5 d) bytes: with f = d = 1, n + k = 262096 gives
    // exactly 1048576.
    args.dataStructs.push_back({1, 3, 5, 3, 0});
    ASSERT_EQ(Build(Process()), 0);
    const int n = g_ImageState_tiger.ReportCodeSize / 4;
    // The second size is four words smaller, which gives 1048576 - 16 = 1048560 bytes. Both are
    // multiples of 4, so the table is not padded beyond the size asked for.
    for (int k : {262096 - n, 262092 - n}) {
        Fresh();
        auto text = Process();
        // The number in brackets is the last index, so k - 1 declares k words.
        text.insert(text.begin(), "@ILA@CT[" + std::to_string(k - 1) + "];\n");
        const bool tooLarge = n + k == 262096;
        EXPECT_EQ(Build(text), tooLarge ? 111 : 0) << k;
        EXPECT_EQ(fs::exists(File()), !tooLarge) << k;
        if (!tooLarge) {
            EXPECT_EQ(fs::file_size(File()), 1048560u);
        }
    }
}

TEST_F(TigerBackEnd, AFolderNamedLikeTheImageIsKeptAndSaysSo) {
    // The write fails once, with the message of an image that cannot be
    // created; the folder and what it holds stay, for a Make Bin File and a
    // Compile alike.
    for (int makeBinFile : {1, 0}) {
        // An empty folder is tried as well because a plain delete call would remove it, while one
        // with a file in it would resist.
        for (bool empty : {true, false}) {
            Fresh();
            // Clears the folder of the round before, which was meant to survive its build.
            fs::remove_all(File());
            fs::create_directory(File());
            if (!empty) std::ofstream(fs::path(File()) / "keep.txt") << "mine";
            args.makeBinFile = makeBinFile;
            MainFrame().BeginBuild();
            // The failed write is a message and not an error of the build, so the number stays 0
            // and the count of messages shows it.
            EXPECT_EQ(Build(Process()), 0) << makeBinFile;
            EXPECT_EQ(MainFrame().ErrorCount(), 1) << makeBinFile;
            ASSERT_FALSE(MainFrame().Messages().empty());
            EXPECT_TRUE(Contains(MainFrame().Messages().back().text, "cannot be created"));
            EXPECT_TRUE(fs::is_directory(File())) << makeBinFile << empty;
            EXPECT_EQ(fs::exists(fs::path(File()) / "keep.txt"), !empty);
        }
    }
}

// A device, a pipe or a link to a device at the image's name: the device
// stays (a link is replaced by the image), for a Make Bin File and a
// Compile alike, and also when a Compile fails and cleans up after itself.
TEST_F(TigerBackEnd, ADeviceOrPipeNamedLikeTheImageIsKept) {
    using namespace port::testing;
    for (const Foreign kind : ForeignKinds())
        for (int makeBinFile : {1, 0})
            for (bool fails : {false, true}) {
                SCOPED_TRACE(std::string(ForeignName(kind)) + " " + std::to_string(makeBinFile) +
                             (fails ? " failing" : ""));
                Fresh();
                ASSERT_TRUE(MakeForeign(kind, File()));
                args.makeBinFile = makeBinFile;
                MainFrame().BeginBuild();
                if (fails) {
                    // The unknown instruction makes the build fail, so only the clean-up
                    // afterwards could touch what stands at the image's name.
                    EXPECT_NE(Build(Process({"NO_SUCH_INSTRUCTION;;\n"})), 0);
                } else {
                    EXPECT_EQ(Build(Process()), 0);
                    // A link to a device is replaced by the image, so the write succeeds; the
                    // other kinds give one error.
                    EXPECT_EQ(MainFrame().ErrorCount(), kind == Foreign::LinkToDevice ? 0 : 1);
                }
                EXPECT_TRUE(ForeignStands(kind, File()));
                // Makes room for the next kind, which is created under the same name.
                fs::remove_all(File());
            }
}

} // namespace
