/*
 * Checks the way from an assembler listing to a process file or a running process. RunBackEnd
 * takes the listing from g_AsmLines; AssembleListing turns it into code and a slot count, and
 * BuildPrologue and BuildEpilogue need that count to set up and release the workspace. The
 * finished TransputerImage goes to SerializeTransputerProcessFile or DownloadTransputerProcess.
 * Files are read back through the simulator's and the DOS loader's readers, and a recording device
 * stands in for the hardware. The listing and the maps are globals, so each run needs its listing
 * filled in again.
 */
#include "transputer/tests/transputer_fixture.h"

#include "process_image.h"
#include "transputer/asm/operand_text.h"
#include "transputer/front/registry.h"
#include "transputer/image/image_state.h"
#include "transputer/target.h"

#include "process_file.h"

#include "diagnostics.h"
#include "port.h"

#include <filesystem>

using namespace transputer;
using namespace transputer_test;

namespace {

std::vector<std::string> ReservedLocals() {
    return {"ILNNWTIME", "ILNGLOBALHEAP", "ILNLOCALHEAP", "ILNALTERHEAP"};
}

// Records what the back end asks of the device.
struct RecordingDevice {
    std::vector<std::string> calls;
    // 1 is the answer that counts as a successful load; the download test changes it to provoke
    // the errors.
    int loadAnswer = 1;
    int startAnswer = 1;
    Bytes loadedCode;
    int16_t processCode = 0;
    TransputerDeviceCalls saved;

    // The present calls are saved before they are replaced, and the destructor puts them back. The
    // lambdas hold this, so the object must stay where it was built for as long as they are
    // installed.
    RecordingDevice() : saved(TransputerDevice()) {
        TransputerDevice().setValue = [this](int device, int32_t parameter, int32_t value) {
            calls.push_back("402 " + std::to_string(device) + " " + std::to_string(parameter) + " " +
                            std::to_string(value));
            return 1;
        };
        TransputerDevice().loadProcess = [this](int16_t code, int32_t, int16_t, const void*, int32_t bytes,
                                                const void* image, int32_t, const int32_t*, int device,
                                                int16_t, int16_t, int32_t) {
            processCode = code;
            const auto* p = static_cast<const uint8_t*>(image);
            // The bytes are copied during the call, so the test does not depend on how long the
            // caller keeps its buffer.
            loadedCode.assign(p, p + bytes);
            calls.push_back("408 " + std::to_string(code) + " " + std::to_string(device));
            return loadAnswer;
        };
        TransputerDevice().startProcess = [this](int device, int32_t code) {
            calls.push_back("400 " + std::to_string(device) + " " + std::to_string(code));
            return startAnswer;
        };
    }
    ~RecordingDevice() { TransputerDevice() = saved; }
};

class BackEndTest : public TransputerTest {
protected:
    BackEndArguments Args(int processorCode = 800, int process = 1) {
        BackEndArguments args;
        // The base name has no extension; the back end's output is found under it with .BIN added.
        args.baseName = (std::filesystem::temp_directory_path() / "transputer_back_end_test").string();
        args.processorCode = processorCode;
        args.processNumber = process;
        return args;
    }
    // Image bytes of a listing with the reserved locals plus `extraWords`.
    Bytes Image(int processorCode, int process, int extraWords, std::vector<std::string> body = {"rev"}) {
        std::vector<std::string> lines = ReservedLocals();
        // The number in brackets is the highest index, so extraWords - 1 reserves exactly
        // extraWords one-word elements.
        if (extraWords > 0) lines.push_back("ILAPAD[" + std::to_string(extraWords - 1) + "]");
        lines.insert(lines.end(), body.begin(), body.end());
        g_AsmLines = lines;
        BackEndArguments args = Args(processorCode, process);
        args.writeFile = 1;
        RunBackEnd(BuildContext{}, args);
        std::string file;
        // Helpers that return a value can use only the EXPECT forms, because a Google Test ASSERT
        // returns without one.
        EXPECT_TRUE(port::ReadFileBytes(args.baseName + ".BIN", file));
        tarvo32sim::ProcessImage image;
        std::string why;
        EXPECT_TRUE(tarvo32sim::ReadTransputerImageFile(file, processorCode, image, why)) << why;
        std::filesystem::remove(args.baseName + ".BIN");
        return image.code;
    }
};

TEST_F(BackEndTest, PrologueAndEpilogueOfTheReservedLocals) {
    // The four reserved locals take slots 1 to 4, which leaves W at 5. 60 BA is nfix 0 and ajw 10,
    // so -16 + 10 = -6 moves the workspace down by W + 1. The return address then lies in slot 6,
    // and B6 (ajw 6) must bring it back to slot 0 before 22 F0 returns.
    const Bytes code = Image(800, 3, 0);
    // W = 5: ajw -6 ... ldtimer, stl 1, then the body (rev), then ajw 6, ret.
    EXPECT_EQ(Hex(code), "60 BA 77 30 D2 77 D3 72 20 20 D5 78 D8 22 F2 D1 F0 B6 22 F0");
    EXPECT_EQ(g_CodeSize, 20);
    EXPECT_EQ(g_WorkspaceSize, 20 + 5 * 8 + 2000);
    const Bytes t2 = Image(200, 1, 0);
    // The T2 form lacks the two 20 bytes (pfix 0) before D5, hence 18 bytes instead of 20.
    EXPECT_EQ(Hex(t2), "60 BA 77 30 D2 77 D3 72 D5 78 D8 22 F2 D1 F0 B6 22 F0");
    EXPECT_EQ(g_WorkspaceSize, 18 + 2 * 8 + 1000);
}

TEST_F(BackEndTest, SlotSizes) {
    g_AsmLines = {"ILNA", "KLNB", "LLNC", "KLAX[9]", "KLDM[2][3]", "LLDM2[2][3]", "ILNLAST", "IGNGLOBAL"};
    int counter = 0;
    AssembleListing(BuildContext{}, 800, counter);
    // The counter is the next free slot and starts at 1. Bounds are highest indexes: KLAX[9] has
    // ten elements of two words, so 20 slots, and LLDM2[2][3] has 3 * 4 = 12 elements of two
    // words, so 24. IGNGLOBAL takes no slot, and the total is 63.
    EXPECT_EQ(counter, 1 + 1 + 2 + 2 + 20 + 12 + 24 + 1);
    // A T2 LONG is two adjacent one-word halves.
    g_AsmLines = {"LLNXU", "LLNXO", "ILNY"};
    // counter still holds 63 here, yet the slots begin at 1 again, so the call sets the counter
    // rather than adding to it.
    AssembleListing(BuildContext{}, 200, counter);
    EXPECT_EQ(g_LocalAddressMap.at("LLNXU"), "1");
    EXPECT_EQ(g_LocalAddressMap.at("LLNXO"), "2");
    EXPECT_EQ(g_LocalAddressMap.at("ILNY"), "3");
    // Sizes past 32 bits stop at the image limit instead of wrapping below zero.
    for (const char* big : {"ILAX[999999999999]", "ILDM[4294967295][4294967295]"}) {
        // The second size is 4294967296 squared, or 2 to the power 64, which overflows 64-bit
        // arithmetic too. The ILNY that follows must not push the counter past the limit either.
        g_AsmLines = {big, "ILNY"};
        AssembleListing(BuildContext{}, 800, counter);
        EXPECT_EQ(counter, 500000) << big;
    }
}

// A local's slot is the one of its latest declaration above the line; one
// set before the listing comes from the map; long names that share their
// first and last eight bytes stay apart.
TEST_F(BackEndTest, ScalarOperandsTakeTheSlotDeclaredLast) {
    g_LocalAddressMap["ILNPRE"] = "0x10";
    g_AsmLines = {"ILNA",
                  "ldl ILNA",
                  "ILNB",
                  "ILNA",
                  "ldl ILNA",
                  "ldl ILNPRE",
                  "ldl ILNB",
                  "ILNABCDEFGH_X_IJKLMNOP",
                  "ILNABCDEFGH_Y_IJKLMNOP",
                  "ldl ILNABCDEFGH_Y_IJKLMNOP",
                  "ldl ILNABCDEFGH_X_IJKLMNOP",
                  "ldl ILNPRE"};
    int counter = 0;
    // The first ILNA has slot 1 (71); its second declaration, after ILNB in slot 2, moves it to
    // slot 3 (73). The two long names get slots 4 and 5 and are loaded in reverse order as 75 74.
    // ILNPRE is 10H, which needs a prefix: 21 70.
    EXPECT_EQ(Hex(AssembleListing(BuildContext{}, 800, counter)), "71 73 21 70 72 75 74 21 70");
}

TEST_F(BackEndTest, ProcessOneSwitchesToInternalMemoryWhenItFits) {
    // 23 FC is gajw, which swaps the workspace pointer with the value on the stack. Its presence
    // or absence in the code shows whether the process changes its workspace.
    const std::string gajw = "23 FC";
    // (W + 3) * 4 = 2000: W = 497, 492 words beyond the reserved ones.
    std::string fits = Hex(Image(800, 1, 492));
    // D4 right after gajw keeps the old pointer in slot 4 of the new workspace. The epilogue loads
    // the same slot (74) for its own gajw, so slot 4 must survive the body.
    EXPECT_NE(fits.find("72 26 28 37 23 FC D4"), std::string::npos);
    EXPECT_NE(fits.find("74 23 FC"), std::string::npos);
    EXPECT_EQ(g_WorkspaceSize, 2000);
    // One word more gives W = 498 and (498 + 3) * 4 = 2004, which is over 2000, so the switch is
    // left out.
    EXPECT_EQ(Hex(Image(800, 1, 493)).find(gajw), std::string::npos);
    EXPECT_EQ(Hex(Image(200, 1, 0)).find(gajw), std::string::npos);
    // T5 process 2 with its internal flag switches only while word 687 says so.
    g_Process2Internal = 1;
    std::vector<std::string> lines = ReservedLocals();
    lines.push_back("rev");
    g_AsmLines = lines;
    g_Process2Internal = 1;
    int counter = 0;
    const Bytes body = AssembleListing(BuildContext{}, 450, counter);
    const std::string prologue = Hex(BuildPrologue(counter, 450, 2, 1));
    // C1 is eqc 1 and 21 A2 is cj 18: a word other than 1 leaves 0 on the stack, and the jump then
    // passes over the switch.
    EXPECT_NE(prologue.find("72 26 28 37 C1 21 A2"), std::string::npos) << prologue;
    EXPECT_NE(prologue.find("72 26 28 38 23 FC"), std::string::npos);
    // The epilogue repeats the test of the prologue, since only a workspace that was switched may
    // be switched back. A3 (cj 3) skips exactly the three bytes 74 23 FC and lands on the ajw both
    // paths share.
    EXPECT_EQ(Hex(BuildEpilogue(counter, 450, 2, 1)), "72 26 28 37 C1 A3 74 23 FC B6 22 F0");
    EXPECT_EQ(Hex(BuildEpilogue(counter, 450, 2, 0)), "B6 22 F0");
}

TEST_F(BackEndTest, ImageLimitAndErrorsBelongToNoLine) {
    // Prologue 16 + body + epilogue 3 = 500000 - 2 passes.
    auto sized = [&](int bodyBytes) {
        ResetTransputerState();
        std::vector<std::string> lines = ReservedLocals();
        lines.insert(lines.end(), static_cast<size_t>(bodyBytes), "rev");
        g_AsmLines = std::move(lines);
        // Process 3 does not get the internal memory switch, so the prologue stays at 16 bytes.
        // Each rev adds one byte, which lets the body hit the limit exactly.
        BackEndArguments args = Args(800, 3);
        return ErrorOf([&] { RunBackEnd(BuildContext{}, args); });
    };
    EXPECT_EQ(sized(500000 - 2 - 19), 0);
    EXPECT_EQ(g_CodeSize, 500000 - 2);
    // One byte more makes 499999, which is refused with error 40.
    EXPECT_EQ(sized(500000 - 2 - 18), 40);

    g_AsmLines = {"ILNNWTIME", "ldl ILNUNKNOWN"};
    // The listing does not use this entry. It is there to show that a failed run also empties the
    // maps that it did not fill itself.
    g_VariableMap["X"] = "ILNX";
    try {
        RunBackEnd(BuildContext{}, Args());
        FAIL();
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 10);
        // A listing line has no source line to point at, so the error carries number 0 and a
        // single blank as its text.
        EXPECT_EQ(e.m_LineNumber, 0);
        EXPECT_EQ(e.m_LineText, " ");
    }
    EXPECT_TRUE(g_AsmLines.empty());
    EXPECT_TRUE(g_VariableMap.empty());
    EXPECT_TRUE(g_LocalAddressMap.empty());
    EXPECT_TRUE(g_StatementMap.empty());
    EXPECT_TRUE(g_RuntimeCallFixups.empty());
}

TEST_F(BackEndTest, DroppedLinesAreWarnedMarkersAreNot) {
    MainFrame().BeginBuild();
    // One entry may hold several lines. The markers inside it and the IGNGLOBAL declaration pass
    // silently, so the two warnings belong to "ldk 5" and "X = 1".
    g_AsmLines = {"PRI_HIGH\nInitEnd\nopt_calc_on\nopt_calc_off\nPRI_LOW", "IGNGLOBAL", "ldk 5", "X = 1",
                  "rev"};
    RunBackEnd(BuildContext{}, Args());
    EXPECT_EQ(MainFrame().WarningCount(), 2);
}

TEST_F(BackEndTest, ProcessFileByteForByte) {
    TransputerImage image;
    image.code = {0x11, 0x22, 0x33};
    image.memoryNeed = 2043;
    image.finishOffset = 2;
    BackEndArguments args = Args(800, 1);
    // F ends the decimal fields, while small values such as the process number and the count of
    // data rows are single raw bytes. The expected literal is cut after hex escapes, which would
    // otherwise take the digits that follow, and its length of 42 is given because it contains
    // zero bytes.
    args.version = 4000001;
    args.delay = 1000;
    args.priority = 1;
    EXPECT_EQ(SerializeTransputerProcessFile(image, args), std::string("4000001F\x01"
                                                                       "3F2043F\x00\x11\x22\x33"
                                                                       "0F1000F0F\x00"
                                                                       "F\x01"
                                                                       "F2F2000000",
                                                                       42));
    // T5 process 2 carries the internal byte; T4, T8 and T5 process 1 not.
    for (const auto& [code, process, extra] :
         {std::tuple{450, 2, 1u}, {400, 2, 0u}, {800, 2, 0u}, {450, 1, 0u}}) {
        args.processorCode = code;
        args.processNumber = process;
        EXPECT_EQ(SerializeTransputerProcessFile(image, args).size(), 42 + extra) << code << " " << process;
    }
    args.processorCode = 800;
    args.processNumber = 1;
    // The row number is written as a signed 16-bit value: 40000 - 65536 = -25536. The simulator's
    // reader turns it back into 40000.
    image.dataTable.push_back({40000, 3, 0, 11});
    const std::string withData = SerializeTransputerProcessFile(image, args);
    EXPECT_NE(withData.find(std::string("\x01-25536F\x03"
                                        "F11F",
                                        12)),
              std::string::npos);
    tarvo32sim::ProcessImage read;
    std::string why;
    ASSERT_TRUE(tarvo32sim::ReadTransputerImageFile(withData, 800, read, why)) << why;
    EXPECT_EQ(read.data.at(0).number, 40000);
    EXPECT_EQ(read.finish, 2);
    EXPECT_EQ(read.delay, 1000);
}

TEST_F(BackEndTest, DownloadSequenceAndAnswers) {
    RecordingDevice device;
    TransputerImage image;
    image.code = {1, 2, 3, 4, 5, 6, 7};
    image.memoryNeed = 100;
    BackEndArguments args = Args(800, 1);
    args.deviceNumber = 336;
    args.loops = 5;
    DownloadTransputerProcess(image, args);
    // The parameters must be set before the load and the start comes last. Process 1 is loaded as
    // 200 and started as 101; process 2 further down uses 202, sent here with a minus sign, and
    // 103.
    EXPECT_EQ(device.calls,
              (std::vector<std::string>{"402 336 911 1000", "402 336 921 5", "408 200 336", "400 336 101"}));
    // Seven code bytes are sent as eight, filled up with a zero to a whole four-byte word.
    EXPECT_EQ(Hex(device.loadedCode), "01 02 03 04 05 06 07 00");

    device.calls.clear();
    args.loops = 0;
    args.eventSource2 = 1;
    // With autostart set, no start call follows the load. No 402 call appears either, now that
    // loops is 0 and eventSource2 is 1.
    args.autostart = 1;
    args.processorCode = 450;
    args.processNumber = 2;
    image.processorCode = 450;
    image.process2Internal = 1;
    DownloadTransputerProcess(image, args);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"408 -202 336"}));

    args.autostart = 0;
    // Answers 2 and 3 have errors of their own; 0 and 7 both end in the general error 18.
    for (const auto& [answer, error] : {std::pair{2, 52}, {3, 53}, {0, 18}, {7, 18}}) {
        device.calls.clear();
        device.loadAnswer = answer;
        EXPECT_EQ(ErrorOf([&] { DownloadTransputerProcess(image, args); }), error);
        EXPECT_EQ(device.calls.size(), 1u) << "no start after a refused load";
    }
    // The start's answer is not read: 0 is what the device answers for a
    // started process, and no answer at all is reported either way.
    device.loadAnswer = 1;
    for (int answer : {0, 1}) {
        device.calls.clear();
        device.startAnswer = answer;
        MainFrame().BeginBuild();
        DownloadTransputerProcess(image, args);
        EXPECT_EQ(device.calls.back(), "400 336 103") << answer;
        EXPECT_EQ(MainFrame().WarningCount() + MainFrame().ErrorCount(), 0) << answer;
    }
}

TEST_F(BackEndTest, AFileThatCannotBeWrittenFailsTheBuild) {
    MainFrame().BeginBuild();
    g_AsmLines = {"rev"};
    BackEndArguments args = Args();
    args.baseName = "/nonexistent-directory/x";
    args.writeFile = 1;
    // A write failure is not thrown: the result says it failed, and one error is counted in the
    // main frame.
    EXPECT_FALSE(RunBackEnd(BuildContext{}, args).ok);
    EXPECT_EQ(MainFrame().ErrorCount(), 1);
}

} // namespace

namespace {

std::vector<std::string> ReadListing(const std::string& name) {
    const char* dir = std::getenv("TARVO_TEST_DATA");
    std::string text;
    // The test of dir comes first so that a missing variable fails the check instead of building a
    // path from null.
    EXPECT_TRUE(dir && port::ReadFileBytes(std::filesystem::path(dir) / name, text)) << name;
    std::vector<std::string> lines;
    // Each view points into text, which ends with this function, so the lines are copied into
    // strings.
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

TEST_F(BackEndTest, ListingBecomesTheGoldenProcessFile) {
    const char* data = std::getenv("TARVO_TEST_DATA");
    ASSERT_NE(data, nullptr) << "TARVO_TEST_DATA names the tests' data folder (ctest sets it)";
    const std::string golden = std::string(data) + "/t8_listing.BIN";
    struct Form {
        int code;
        const char* call;
        bool pfixPair;
    };
    // The runtime call is a chain of fixed length that ends in call 0 (90): six bytes for 800 and
    // 400, seven for 450 and four for 200. The last field says whether the prologue contains the
    // two pfix 0 bytes, which the T2 form lacks.
    for (const Form& form : {Form{800, "6F 20 20 20 20 90", true}, Form{400, "6F 20 20 20 20 90", true},
                             Form{450, "6F 20 20 20 20 20 90", true}, Form{200, "6F 20 20 90", false}}) {
        ResetTransputerState();
        // No front end runs here, so the one global that needs an address is entered by hand,
        // after the reset that would remove it.
        g_GlobalAddressMap["IGNPROZESS_FEHLER"] = "1778";
        g_AsmLines = ReadListing("t8_listing.asm");
        BackEndArguments args = Args(form.code, 3);
        args.writeFile = 1;
        args.version = 4000001;
        const BackEndResult result = RunBackEnd(BuildContext{}, args);
        ASSERT_TRUE(result.ok);
        std::string file;
        ASSERT_TRUE(port::ReadFileBytes(args.baseName + ".BIN", file));
        std::filesystem::remove(args.baseName + ".BIN");
        tarvo32sim::ProcessImage image;
        std::string why;
        ASSERT_TRUE(tarvo32sim::ReadTransputerImageFile(file, form.code, image, why)) << why;
        const std::string code = Hex(image.code);
        EXPECT_NE(code.find(form.call), std::string::npos) << form.code;
        EXPECT_EQ(code.find("D3 72 20 20") != std::string::npos, form.pfixPair) << form.code;
        ASSERT_EQ(image.fixups.size(), 1u);
        EXPECT_EQ(image.fixups[0].second, 3);
        // The fixup's offset has to point at the first byte of the chain, the nfix 6F, and not at
        // the final call.
        EXPECT_EQ(Hex(Bytes(image.code.begin() + image.fixups[0].first,
                            image.code.begin() + image.fixups[0].first + 2)),
                  "6F 20");
        // FINISH stands on the ldtimer after the loop.
        EXPECT_EQ(Hex(Bytes(image.code.begin() + image.finish, image.code.begin() + image.finish + 2)),
                  "22 F2");
        if (form.code == 800) {
            std::string expected;
            // With this variable set, the golden file is replaced before the comparison, so such a
            // run compares the file with what it has just written.
            if (std::getenv("TARVO_WRITE_GOLDEN")) {
                ASSERT_TRUE(port::WriteFileBytes(golden, file));
            }
            ASSERT_TRUE(port::ReadFileBytes(golden, expected));
            EXPECT_EQ(file, expected);
        }
    }
}

TEST_F(BackEndTest, TargetDescriptorCoversTheFourCodes) {
    const CompilerTarget target = TransputerTarget();
    EXPECT_EQ(target.family, CompilerFamily::Transputer);
    EXPECT_EQ(target.processorCodes, (std::vector<int>{200, 400, 450, 800}));
    EXPECT_FALSE(target.buildLibrary);
    g_AsmLines = {"rev"};
    g_VariableMap["X"] = "ILNX";
    target.reset();
    // The second call finds everything empty already; reset must cope with that as well.
    target.reset();
    EXPECT_TRUE(g_AsmLines.empty());
    EXPECT_TRUE(g_VariableMap.empty());
}

} // namespace

namespace {

// The DOS loader reads the file the back end writes, field by field.
TEST_F(BackEndTest, OrvelloadReadsTheProcessFile) {
    for (const auto& [code, process] : {std::pair{450, 2}, {800, 1}, {800, 2}}) {
        TransputerImage image;
        image.code = {0x60, 0xBA, 0x22, 0xF0, 0x6F, 0x20, 0x20, 0x20, 0x20, 0x20, 0x90};
        image.memoryNeed = 3000;
        // The flag is set for all three cases, but only the file for code 450 and process 2
        // carries it. For the others the header reports -1, meaning that no such byte was there.
        image.process2Internal = 1;
        image.fixups = {{4, 3}};
        image.finishOffset = 2;
        image.dataTable.push_back({40000, 2, 0, 101});
        image.dataTable.push_back({7, 5, 0, -4});
        BackEndArguments args = Args(code, process);
        args.delay = 1234;
        args.loops = 5;
        args.eventSource = 1;
        args.priority = 1;
        const std::string file = SerializeTransputerProcessFile(image, args);
        const auto header = dos::ParseProcessHeader(file, false, code == 450);
        ASSERT_TRUE(header) << code << " " << process;
        EXPECT_EQ(header->processNumber, process);
        EXPECT_EQ(header->internalFlag, code == 450 && process == 2 ? 1 : -1);
        EXPECT_EQ(header->codeSize, 11);
        EXPECT_EQ(header->memoryNeed, 3000);
        ASSERT_EQ(header->rows.size(), 2u);
        EXPECT_EQ(header->rows[0].number, -25536); // the low 16 bits of 40000
        EXPECT_EQ(header->rows[1].count, -4);
        // Code bytes are raw and may have the same value as the separator F, so the code is cut
        // out by its start and size. The trailer begins directly after the eleventh byte.
        EXPECT_EQ(file.substr(header->codeStart, 11), std::string(image.code.begin(), image.code.end()));
        const auto trailer = dos::ParseProcessTrailer(file.substr(header->codeStart + 11), 2000000);
        ASSERT_TRUE(trailer);
        EXPECT_EQ(trailer->fixups, (std::vector<std::pair<int32_t, int32_t>>{{4, 3}}));
        EXPECT_EQ(trailer->delay, 1234);
        EXPECT_EQ(trailer->loops, 5);
        EXPECT_EQ(trailer->eventSource, 1);
        EXPECT_EQ(trailer->priority, 1);
        EXPECT_EQ(trailer->finishOffset, 2);
    }
}

} // namespace

namespace {

// Source to process file through the target, with generators that write nothing.
TEST_F(BackEndTest, TheTargetBuildsASourceIntoAProcessFile) {
    // The makers have to be in place before build() is called, as the build creates its generators
    // from them.
    for (const StatementRow& row : StatementRows())
        SetStatementMaker(row.className, [](const StatementRow&, int code) -> std::unique_ptr<Ctocken> {
            return std::make_unique<CLeer>(code);
        });
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "transputer_target_build";
    std::filesystem::create_directories(dir);
    std::string source;
    for (int i = 0; i < 13; ++i)
        source += "* option line\r\n";
    source += "DIM A, B AS INTEGER\r\nGLOBAL DATA_2[10] AS LONG\r\nINIT:\r\nA = 1\r\nEVENT:\r\nB = A\r\n";
    ASSERT_TRUE(port::WriteFileBytes(dir / "P.BAS", source));
    BuildRequest request;
    request.kind = BuildKind::MakeBinFile;
    request.sourcePath = (dir / "P.BAS").string();
    request.basePath = (dir / "P").string();
    request.processorCode = 800;
    request.process.processNumber = 2;
    const BuildResult result = TransputerTarget().build(BuildContext{request});
    // This comes before the ASSERT so that a failed build does not leave the empty generators to
    // later tests.
    ClearGeneratorMakers();
    ASSERT_TRUE(result.ok);
    std::string file;
    ASSERT_TRUE(port::ReadFileBytes(result.outputFile, file));
    tarvo32sim::ProcessImage image;
    std::string why;
    ASSERT_TRUE(tarvo32sim::ReadTransputerImageFile(file, 800, image, why)) << why;
    ASSERT_EQ(image.data.size(), 1u);
    EXPECT_EQ(image.data[0].number, 2);
    // The bound 10 is the highest index, so elements 0 to 10 make 11.
    EXPECT_EQ(image.data[0].elementCount, 11);
    EXPECT_EQ(result.codeSize, image.codeWords);
    EXPECT_TRUE(g_AsmLines.empty());
    std::filesystem::remove_all(dir);
}

} // namespace
