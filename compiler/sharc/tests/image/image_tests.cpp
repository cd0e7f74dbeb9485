// Process image: byte order, file layout, the download and the back-end run.
#include "compile_error.h"
#include "compiler_registry.h"
#include "control_flow.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "sharc/asm/asm_state.h"
#include "sharc/front/front_state.h"
#include "sharc/image/back_end.h"
#include "sharc/image/image_state.h"
#include "sharc/image/library_link.h"
#include "sharc/image/process_image.h"
#include "sharc/lib/library.h"
#include "sharc/state.h"
#include "sharc/tests/asm/error_of.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The top byte is widened to uint32_t before the shift, because a value of 0x80 or more would
// otherwise be shifted into the sign bit of an int. The lower three fit as they are.
int32_t Int32At(const std::vector<uint8_t>& b, size_t offset) {
    return static_cast<int32_t>(b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
                                (static_cast<uint32_t>(b[offset + 3]) << 24));
}

// A file that cannot be opened gives an empty vector, so a missing image shows up as a size
// mismatch in the caller.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The device calls of one download, recorded in order.
struct FakeDevice {
    // One string for each call: a number that names the kind of call, then the arguments the tests
    // care about. Comparing the whole list checks order and absence as well as values.
    std::vector<std::string> calls;
    int runningPolls = 0; // the process stays running for this many queries
    int loadAnswer = 1;
    bool cancel = false;
    bool failQuery = false;

    // Overwrites the entries of the global device table with lambdas that hold this object's
    // address. The test or its fixture has to put the saved table back before anything else uses
    // the device.
    void Install() {
        SharcDeviceCalls& d = SharcDevice();
        d.readSystemValue = [this](int device, int number, int32_t* value) {
            calls.push_back("404 " + std::to_string(number));
            *value = runningPolls > 0 ? 1 : 0;
            // Counts down after answering, so runningPolls = 3 reports "running" three times and
            // "stopped" on the fourth query.
            if (runningPolls > 0) --runningPolls;
            return failQuery ? 0 : 1;
        };
        d.loadProcess = [this](const SharcProcessImage& image, int device) {
            calls.push_back("409 " + std::to_string(image.CodeWords()));
            return loadAnswer;
        };
        d.writeSystemValue = [this](int device, int number, int32_t value) {
            calls.push_back("402 " + std::to_string(number) + "=" + std::to_string(value));
            return 1;
        };
        d.prepareTrace = [this](int32_t length, int data, int device) {
            calls.push_back("29 " + std::to_string(data) + ":" + std::to_string(length));
        };
        d.startProcess = [this](int device, int code) { calls.push_back("400 " + std::to_string(code)); };
        d.waitForStopPoll = [this](int poll) {
            calls.push_back("poll " + std::to_string(poll));
            return cancel;
        };
        d.endWaitForStop = [this] { calls.push_back("end"); };
    }
};

class BackEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved for each test so that TearDown can undo a FakeDevice, even when the test body has
        // ended early.
        m_saved = SharcDevice();
        m_dir = fs::temp_directory_path() / ("sharc_image_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        g_DeviceNumber = 0;
        // The run adds these global words into the image header, so a value left from another test
        // would change the bytes compared.
        g_ContextAndStackWords_adsp = 0;
        g_DataStructCount = 0;
        MainFrame().BeginBuild();
    }
    void TearDown() override {
        SharcDevice() = m_saved;
        fs::remove_all(m_dir);
        g_DeviceNumber = 0;
    }
    std::string Base() const { return (m_dir / "PROC").string(); }
    // The back end's arguments of these builds: nothing written, no device.
    BackEndArgs_adsp Args(int processNumber, int delay, int processor, int version) const {
        // writeFile and deviceNumber keep their defaults here; a test that wants a file or a
        // download sets them itself.
        BackEndArgs_adsp args;
        args.baseName = Base();
        args.processNumber = static_cast<uint8_t>(processNumber);
        args.delay = delay;
        args.processorCode = processor;
        args.version = version;
        return args;
    }

    // Runs the back end on the given lines and returns the written file as bytes, with fixed delay
    // 1000 and version 7. It does not reset the target after a good run, so the checks for empty
    // tables then show what RunBackEnd_adsp clears by itself.
    std::vector<uint8_t> Build(std::vector<std::string> lines, int processor = 21062, int processNumber = 1) {
        g_AsmLines = std::move(lines);
        BackEndArgs_adsp args = Args(processNumber, 1000, processor, 7);
        args.writeFile = 1;
        try {
            RunBackEnd_adsp(m_context, args);
        } catch (...) {
            ResetSharcTarget(); // as the build command does on every way out
            // Passes the error on after the reset, so ErrorOf still sees its number while the
            // tables are already empty for the next build in the same test.
            throw;
        }
        return ReadAll(Base() + ".BIN");
    }

    SharcDeviceCalls m_saved;
    fs::path m_dir;
    BuildContext m_context;
};

} // namespace

TEST(ProcessImage, WordByteOrder) {
    const uint8_t word[6] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB};
    std::vector<uint8_t> image;
    AppendImageWord_adsp(image, word);
    // The three 16-bit pairs change places, but the bytes within a pair do not: 01 23 | 45 67 | 89
    // AB is stored as 89 AB 45 67 01 23.
    EXPECT_EQ(image, (std::vector<uint8_t>{0x89, 0xAB, 0x45, 0x67, 0x01, 0x23}));
}

TEST(ProcessImage, FileLayoutWithCodeFixupsAndData) {
    SharcProcessImage image;
    image.version = 7;
    image.processNumber = 11;
    image.contextAndStackWords = 300;
    image.code.assign(6 * 3, 0xAA);
    image.eventEntry = 1;
    image.finishEntry = 2;
    image.timerEvent = 0;
    image.location = 1;
    image.initHighEntry = 3;
    image.dmLocalWords = 9;
    image.pmLocalWords = 4;
    image.dramExternWords = 5;
    image.sramExternWords = 6;
    image.saveContextEntry = 7;
    image.restoreContextEntry = 8;
    image.priority = 1;
    // A fixup holds the code address first and the routine second; the file turns them round, so
    // {10, 15} is written as 15, 10.
    image.fixups = {{10, 15}, {20, 12}};
    DataStructRecord_adsp d;
    d.number = 3;
    d.type = -2; // sign-extended into its int32
    d.elementCount = 1001;
    d.memoryClass = 2;
    d.fifo = 1;
    image.dataStructs = {d};
    image.delay = 2000;
    image.loops = 50;

    std::vector<uint8_t> b = SerializeProcessImage_adsp(image);
    const size_t N = 3, M = 2, K = 1;
    // With 3 code words, 2 fixups and 1 data record this is 85 + 18 + 16 + 20 = 139 bytes.
    ASSERT_EQ(b.size(), 85 + 6 * N + 8 * M + 20 * K);
    EXPECT_EQ(Int32At(b, 0), 7);
    EXPECT_EQ(Int32At(b, 4), 3000000);
    EXPECT_EQ(b[8], 11);
    // Fifteen int32 fields from byte 9 to 68. The code word count is the second, at 13, and the
    // fixup count is the last, at 65; readers need both to find the parts that follow.
    const int32_t header[] = {300, 3, 1, 2, 0, 1, 3, 9, 4, 5, 6, 7, 8, 1, 2};
    for (size_t i = 0; i < std::size(header); ++i)
        EXPECT_EQ(Int32At(b, 9 + 4 * i), header[i]) << "field at " << 9 + 4 * i;
    EXPECT_EQ(b[69], 0xAA);
    // A zero int32 separates code and fixups: the code ends at 69 + 18 = 87, so the first fixup
    // starts at 91.
    EXPECT_EQ(Int32At(b, 69 + 6 * N), 0);
    EXPECT_EQ(Int32At(b, 73 + 6 * N), 15); // routine number before code address
    EXPECT_EQ(Int32At(b, 77 + 6 * N), 10);
    EXPECT_EQ(Int32At(b, 81 + 6 * N), 12);
    // Here 73 + 18 + 16 = 107: the record count is there, the record itself at 111, the delay at
    // 131 and the loop count at 135.
    const size_t data = 73 + 6 * N + 8 * M;
    EXPECT_EQ(Int32At(b, data), 1);
    const int32_t record[] = {3, -2, 1001, 2, 1};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Int32At(b, data + 4 + 4 * i), record[i]);
    EXPECT_EQ(Int32At(b, data + 4 + 20 * K), 2000);
    EXPECT_EQ(Int32At(b, data + 8 + 20 * K), 50);
}

TEST(ProcessImage, UnwritableFileLeavesNothing) {
    SharcProcessImage image;
    // Fails at opening, since the directory does not exist. The case below opens well and fails
    // while writing, so both ways have to be reported as false.
    EXPECT_FALSE(WriteProcessImageFile_adsp("/nonexistent-dir/x.BIN", image));
    if (fs::exists("/dev/full")) {
        // A device that refuses every byte: the write fails and reports it.
        image.code.assign(6000, 1);
        EXPECT_FALSE(WriteProcessImageFile_adsp("/dev/full", image));
    }
}

TEST(Download, ValueNumbersAndOrder) {
    SharcDeviceCalls saved = SharcDevice();
    FakeDevice device;
    device.Install();
    SharcProcessImage image;
    image.processNumber = 11;
    image.delay = 500;
    image.loops = 3;
    image.code.assign(12, 0);
    // Process 11 takes its numbers from the 59xx range, where process 1 uses 901 and 911. The
    // start code is 99 plus twice the process number: 121 for 11, 101 for 1. Delay, loops and
    // trace are set after the load and before the start.
    EXPECT_TRUE(DownloadProcessImage_adsp(image, 336, 0, 0, 1, 239, 100));
    std::vector<std::string> expected = {"404 5901",   "409 2",      "402 5911=500",
                                         "402 5921=3", "29 239:100", "400 121"};
    EXPECT_EQ(device.calls, expected);

    device.calls.clear();
    image.processNumber = 1;
    image.loops = 0;
    // The image still has delay 500, but with the first flag set it is not sent. The second flag
    // leaves out the start and a loop count of 0 is not written, so query and load remain.
    EXPECT_TRUE(DownloadProcessImage_adsp(image, 336, 1, 1, 0, 0, 0)); // no event, no autostart, no loops
    expected = {"404 901", "409 2"};
    EXPECT_EQ(device.calls, expected);
    // EXPECT does not leave the test, so a mismatch above still gets here and the table is
    // restored.
    SharcDevice() = saved;
}

TEST(Download, WaitsForARunningProcessAndHonoursCancel) {
    SharcDeviceCalls saved = SharcDevice();
    FakeDevice device;
    device.Install();
    SharcProcessImage image;
    device.runningPolls = 3;
    EXPECT_TRUE(DownloadProcessImage_adsp(image, 1, 0, 0, 0, 0, 0));
    // Three "running" answers give polls 0 to 2, and the fourth query ends the wait with a single
    // "end" before the load. The default image shows a further rule: a delay of 0 is still
    // written, whereas a loop count of 0 is not.
    std::vector<std::string> expected = {"404 901", "poll 0", "404 901", "poll 1",    "404 901", "poll 2",
                                         "404 901", "end",    "409 0",   "402 911=0", "400 101"};
    EXPECT_EQ(device.calls, expected);

    // Each wait counts its own polls: an earlier wait never shortens a later one.
    device.calls.clear();
    // Far more polls than the test makes, so it is the cancel that ends this wait. One more query
    // follows the cancelled poll, then "end", and nothing is loaded.
    device.runningPolls = 100;
    device.cancel = true;
    EXPECT_FALSE(DownloadProcessImage_adsp(image, 1, 0, 0, 0, 0, 0));
    expected = {"404 901", "poll 0", "404 901", "end"};
    EXPECT_EQ(device.calls, expected);
    SharcDevice() = saved;

    // The device binding hands the wait to the frame of the build.
    struct WaitFrame : CMainFrame {
        std::vector<int> polls;
        int ends = 0;
        bool WaitForStopPoll(int poll) override {
            polls.push_back(poll);
            // Answers false for poll 0 and true for poll 1, so the binding must pass both results
            // on unchanged.
            return poll >= 1;
        }
        void EndWaitForStop() override { ++ends; }
    } frame;
    // The saved table holds the real binding, which looks up the current frame at the time of the
    // call. The frame is local to this test, so it is unset again before it goes out of scope.
    SetMainFrame(&frame);
    EXPECT_FALSE(saved.waitForStopPoll(0));
    EXPECT_TRUE(saved.waitForStopPoll(1));
    saved.endWaitForStop();
    SetMainFrame(nullptr);
    EXPECT_EQ(frame.polls, (std::vector<int>{0, 1}));
    EXPECT_EQ(frame.ends, 1);
}

TEST(Download, Errors) {
    SharcDeviceCalls saved = SharcDevice();
    FakeDevice device;
    device.Install();
    SharcProcessImage image;
    // Answers 2 and 3 have errors of their own, 52 and 53. Any other answer that is not success
    // ends in 18, with 0 and 7 as samples.
    for (auto [answer, error] : {std::pair{2, 52}, {3, 53}, {0, 18}, {7, 18}}) {
        device.calls.clear();
        device.loadAnswer = answer;
        EXPECT_EQ(ErrorOf([&] { DownloadProcessImage_adsp(image, 1, 0, 0, 0, 0, 0); }), error);
        // Nothing is set on a process that was not loaded.
        EXPECT_EQ(device.calls.back(), "409 0");
    }
    device.loadAnswer = 1;
    // A failed query raises 18 although the load would now succeed, so a process whose state is
    // unknown is not overwritten.
    device.failQuery = true;
    EXPECT_EQ(ErrorOf([&] { DownloadProcessImage_adsp(image, 1, 0, 0, 0, 0, 0); }), 18);
    SharcDevice() = saved;
}

TEST_F(BackEnd, SmallProcessGivesTheExpectedFile) {
    // Three words come out: the addition, NOP and IDLE. The text in braces is dropped and "R9 =
    // R9;" takes no word, which is why FINISH starts at 2 and not at 3.
    std::vector<uint8_t> b =
        Build({"PRI_HIGH\n@ILN@LD@X;\nINITEND\n", "@EVENTPOINTER ;\nR1 = R2 + R3; {comment} R9 = R9;",
               "MASPRUNGINTERN1 : ;\nNOP;", "@FINISHPOINTER;\nIDLE;"});
    ASSERT_EQ(b.size(), 85u + 6 * 3);
    EXPECT_EQ(Int32At(b, 0), 7);
    EXPECT_EQ(Int32At(b, 13), 3); // code words
    EXPECT_EQ(Int32At(b, 17), 0); // EVENT entry
    EXPECT_EQ(Int32At(b, 21), 2); // FINISH entry
    // The first local lies at 2 and takes one word, so the total is 3, counting the two words in
    // front of it.
    EXPECT_EQ(Int32At(b, 37), 3); // DM_LOCAL: X at 2
    // R1 = R2 + R3 is 0x013E00001123, stored as 11 23 00 00 01 3E.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 69, b.begin() + 75),
              (std::vector<uint8_t>{0x11, 0x23, 0x00, 0x00, 0x01, 0x3E}));
    EXPECT_EQ(g_ReportCodeSize, 18);
    EXPECT_EQ(g_ReportWorkspaceSize, 3);
    EXPECT_TRUE(g_AsmLines.empty());
    EXPECT_TRUE(g_LabelAddressMap.empty());
    EXPECT_TRUE(g_LocalAddressMap.empty());
    EXPECT_TRUE(g_MnemonicMap_adsp.empty());
}

TEST_F(BackEnd, LocalLayoutAndLabels) {
    std::map<std::string, std::string> locals;
    g_AsmLines = {"@ILN@LD@A;",
                  "@DLN@LD@B;",
                  "@ILN@LD@C;",
                  "@SLA@LD@S[10];",
                  "@ILD@LD@T[3][4];",
                  "@ILN@LD@D;",
                  "@ILN@ED@E1;",
                  "@ILN@ED@E2;",
                  "@KLN@LP@P;",
                  "R0 = 1;",
                  "R1 = 2; R2 = 3;",
                  "R3 = 4;",
                  "R4 = 5;",
                  "MASPRUNGINTERN7 : ;",
                  "JUMP (PC, MASPRUNGINTERN7);",
                  "R5 = DM(@ILN@LD@D);"};
    // Calls the back end directly instead of through Build, to get the symbol map and to leave
    // writeFile off.
    BackEndArgs_adsp args = Args(1, 0, 21160, 0);
    args.localVariables = 1;
    args.localSymbols = &locals;
    RunBackEnd_adsp(m_context, args);
    // Addresses are hexadecimal with a leading 0. B at 3 takes two words, so C is at 5 and S at 6;
    // 6 + 13 = 19 is 013 for T, whose 20 words are 4 times 5; 39 is 027 for D. The total is then
    // 40, or 0x28.
    EXPECT_EQ(locals["@ILN@LD@A"], "02");
    EXPECT_EQ(locals["@DLN@LD@B"], "03");
    EXPECT_EQ(locals["@ILN@LD@C"], "05");
    EXPECT_EQ(locals["@SLA@LD@S"], "06");  // 13 words
    EXPECT_EQ(locals["@ILD@LD@T"], "013"); // 20 words
    EXPECT_EQ(locals["@ILN@LD@D"], "027");
    // Another memory has its own counter, so E1 and P both start at 0 although the names above
    // already fill 40 words.
    EXPECT_EQ(locals["@ILN@ED@E1"], "00"); // two words each on the 21160
    EXPECT_EQ(locals["@ILN@ED@E2"], "02");
    EXPECT_EQ(locals["@KLN@LP@P"], "00");
    EXPECT_EQ(g_ReportWorkspaceSize, 0x28);
    EXPECT_FALSE(fs::exists(Base() + ".BIN")); // Compile writes no file
    // A size no memory holds is refused, not wrapped.
    EXPECT_EQ(ErrorOf([&] { Build({"@ILD@LD@T[99999999][99999999];", "NOP;"}); }), 52);
    EXPECT_EQ(ErrorOf([&] { Build({"@ILN@XX@BAD;", "NOP;"}); }), 1);
}

TEST_F(BackEnd, CodeIsNeverSilentlyLost) {
    // An instruction behind a label's ":" and one without its ";" are kept.
    std::vector<uint8_t> b = Build({"MA1: R0 = 1;", "R1 = 2", "JUMP (PC, MA1);"});
    ASSERT_EQ(b.size(), 85u + 6 * 3);
    EXPECT_EQ(ErrorOf([&] { Build({"MA1: ;", "NOP;", "MA1: ;", "NOP;"}); }), 1); // one label at two places
    EXPECT_TRUE(g_AsmLines.empty());
    EXPECT_EQ(ErrorOf([&] { Build({"JUMP (PC, MAMISSING);"}); }), 44);
    EXPECT_EQ(ErrorOf([&] { Build({"R0 = R1 ** R2;"}); }), 1);
    // After the failed builds the tables are empty as well, since Build resets the target on the
    // way out. A label left over could otherwise satisfy a jump in the next build.
    EXPECT_TRUE(g_LabelAddressMap.empty());
    EXPECT_TRUE(g_MnemonicMap_adsp.empty());
}

TEST_F(BackEnd, RuntimeCallsBecomeFixups) {
    // The call is the fourth instruction, so its fixup pairs routine 15 with address 3. The jump
    // itself stays in the code as one word.
    std::vector<uint8_t> b = Build({"NOP;", "M13 = 2;", "I13 = PC;", "JUMP @CALL_ADDRESS@15;"});
    const size_t N = 4;
    ASSERT_EQ(b.size(), 85 + 6 * N + 8);
    EXPECT_EQ(Int32At(b, 65), 1);
    EXPECT_EQ(Int32At(b, 73 + 6 * N), 15);
    EXPECT_EQ(Int32At(b, 77 + 6 * N), 3);
    EXPECT_TRUE(g_RuntimeCallFixups.empty());
}

TEST_F(BackEnd, SizeLimit) {
    // At 6 bytes a word this is 500004 bytes and gives error 40. One line less makes 499998 bytes
    // and is accepted, for which ErrorOf returns 0.
    std::vector<std::string> lines(83334, "NOP;");
    EXPECT_EQ(ErrorOf([&] { Build(lines); }), 40);
    lines.pop_back();
    EXPECT_EQ(ErrorOf([&] { Build(lines); }), 0);
}

TEST_F(BackEnd, DownloadsWhenADeviceIsSet) {
    FakeDevice device;
    device.Install();
    g_AsmLines = {"NOP;", "NOP;"};
    TraceSettings trace;
    trace.enabled = 1;
    trace.dataNumber = 200;
    trace.bufferLength = 64;
    // writeFile stays off, so this run covers the download alone. Process 2 shows in the expected
    // numbers 902 and 912 and in start code 103.
    BackEndArgs_adsp args = Args(2, 100, 21062, 0);
    args.trace = &trace;
    args.deviceNumber = 336;
    RunBackEnd_adsp(m_context, args);
    std::vector<std::string> expected = {"404 902", "409 2", "402 912=100", "29 200:64", "400 103"};
    EXPECT_EQ(device.calls, expected);
}

namespace {

// Two libraries: F (a function) calls S (a sub) at HIGH priority.
std::vector<CLibrary*> TwoLibraries() {
    // Plain pointers, because g_ImportedLibraries takes them as such; the tests expect that list
    // to be empty after the run, whether it succeeded or not.
    auto* first = new CLibrary;
    auto f = std::make_unique<CLibFunction>("F", 0, 3, 21062);
    // Marks just the HIGH copy of F as used. S is not marked itself and gets linked because F
    // names SHIGH as a callee.
    f->high.called = 1;
    f->high.calleeNames = {"SHIGH"};
    f->high.machineCode.assign(12, 0);
    f->high.values[1] = 5;
    f->high.callTargets = {"SHIGH"};
    // Positions count words within the routine. F is placed at 2, so its word 1 is word 3 of the
    // image; likewise the run-time call at word 0 for routine 9 ends up at address 2.
    f->high.callPositions = {1};
    f->high.runtimeCallFixups.push_back(std::make_unique<CCallauswerten>(0, 9));
    f->low.machineCode.assign(600, 0); // LOW copy, not used
    first->functions.push_back(std::move(f));
    auto* second = new CLibrary;
    auto s = std::make_unique<CLibProcedure>("S", 0, 21062);
    s->high.machineCode.assign(6, 0);
    s->high.values[1] = 8;
    second->procedures.push_back(std::move(s));
    return {first, second};
}

} // namespace

TEST_F(BackEnd, LibraryRoutinesAreLinkedBehindTheProcess) {
    g_ImportedLibraries = TwoLibraries();
    g_ContextAndStackWords_adsp = 100;
    std::vector<uint8_t> b = Build({"CALL (PC, @CALL@LIB@FHIGH);", "JUMP @CALL_ADDRESS@4;"});
    // 2 process words, F HIGH 2 words at 2, S HIGH 1 word at 4.
    const size_t N = 5, M = 2;
    ASSERT_EQ(b.size(), 85 + 6 * N + 8 * M);
    EXPECT_EQ(Int32At(b, 9), 108); // context words + the largest local total
    // The larger of the local totals 5 and 8 and not their sum; added to the 100 context words it
    // gives the 108 above.
    EXPECT_EQ(g_StackSize, 8);
    // The call site at word 3 reaches S at 4: displacement 1 in bits 23..0,
    // stored as image bytes 3 and 0..1 of that word.
    const size_t word3 = 69 + 6 * 3;
    EXPECT_EQ(b[word3 + 0], 0x00);
    EXPECT_EQ(b[word3 + 1], 0x01);
    EXPECT_EQ(b[word3 + 3], 0x00);
    // The process's CALL reaches F at 2 from 0.
    EXPECT_EQ(b[69 + 1], 0x02);
    // Library run-time calls come first.
    EXPECT_EQ(Int32At(b, 73 + 6 * N), 9);
    EXPECT_EQ(Int32At(b, 77 + 6 * N), 2);
    EXPECT_EQ(Int32At(b, 81 + 6 * N), 4);
    EXPECT_EQ(Int32At(b, 85 + 6 * N), 1);
    EXPECT_TRUE(g_ImportedLibraries.empty());
}

TEST_F(BackEnd, UnknownLibraryCalleeIsError98) {
    auto* library = new CLibrary;
    auto f = std::make_unique<CLibFunction>("F", 0, 3, 21062);
    // The process code never calls F; the mark alone is enough to have its callees looked up, and
    // GONELOW matches no routine.
    f->low.called = 1;
    f->low.machineCode.assign(6, 0);
    f->low.callTargets = {"GONELOW"};
    f->low.callPositions = {0};
    library->functions.push_back(std::move(f));
    g_ImportedLibraries = {library};
    EXPECT_EQ(ErrorOf([&] { Build({"NOP;"}); }), 98);
    EXPECT_TRUE(g_ImportedLibraries.empty());
}
