/*
 * Checks the command functions that sit between the user and the component: they answer with true,
 * false or -1 where the component would throw, and tell the user in message boxes, which the
 * fixture's recorder collects. Commands that need a running device are preceded by a quiet
 * TarvoBoot. The last test covers the two translations between processor names and the letter in a
 * process file's extension and needs no device.
 */
#include "common_methods.h"
#include "device_fixture.h"
#include "tarvo32_sim.h"

namespace fenrik {
namespace {

using DeviceCommands = DeviceTest;

TEST_F(DeviceCommands, BootChoosesTheFamilysBootFile) {
    // Z80 is no known processor name; it boots the same system as ADSP_T11.
    for (const char* cpu : {"ADSP_T11", "Z80"}) {
        ASSERT_TRUE(TarvoBoot(0, cpu, false)) << cpu;
        std::string name;
        ASSERT_TRUE(TarvoGetProcessorType(0, name));
        EXPECT_EQ(name, "ADSP_T11") << cpu;
    }
    // The last argument asks for a success box. The list below holds this one text, so the two
    // quiet boots before it showed nothing.
    ASSERT_TRUE(TarvoBoot(0, "ADSP", true));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Tarvo Communication\r\n\r\nBoot Tarvo successful."});
    EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Information);
}

TEST_F(DeviceCommands, BootFailureShowsTheErrorText) {
    TarvoSim_SetAnswering(336, 0);
    EXPECT_FALSE(TarvoBoot(0, "ADSP", true));
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Error);
    // rfind with position 0 tests for a prefix. The length check after it requires some error text
    // behind the heading without fixing its wording.
    EXPECT_EQ(messages.boxes[0].text.rfind("Tarvo Communication\r\n\r\n", 0), 0u);
    EXPECT_GT(messages.boxes[0].text.size(), std::string("Tarvo Communication\r\n\r\n").size());
}

TEST_F(DeviceCommands, LoadChecksTheFileName) {
    ASSERT_TRUE(TarvoBoot(0, "ADSP", false));
    // One byte of content is enough, because each case ends before the file is loaded.
    Put("Test.TA1");
    Put("Test.T1");
    Put("Test.T90");
    // Each row stops at a later check: no name, a path that does not exist, process number 0, a
    // file for ADSP_T10 while ADSP is given, and an extension without a processor letter. In the
    // last the name is empty, which leaves the two blanks in the text.
    struct {
        const char* file;
        const char* text;
    } cases[] = {{"", "Please choose a process file."},
                 {"nowhere/Test.T91", "Please choose an existing file."},
                 {"Test.T90", "It was not possible to extract a process number from given path."},
                 {"Test.TA1", "The chosen process ist for a ADSP_T10 Tarvo system. Use anyway?"},
                 {"Test.T1", "The chosen process ist for a  Tarvo system. Use anyway?"}};
    for (const auto& c : cases) {
        messages.boxes.clear();
        // Only the two "Use anyway?" questions depend on this answer; the other rows are refused
        // whatever it is.
        messages.answers = {MessageAnswer::Cancel};
        EXPECT_FALSE(TarvoLoadProcess(0, c.file, "ADSP", false)) << c.file;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.text}) << c.file;
    }
}

TEST_F(DeviceCommands, LoadStartAndDelay) {
    ASSERT_TRUE(TarvoBoot(0, "ADSP", false));
    Put("proc/Scan.T91", ScanImage());
    // Relative to the program folder, in any letter case.
    ASSERT_TRUE(TarvoLoadProcess(0, "PROC/scan.t91", "ADSP", true));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Tarvo Communication\r\n\r\nLoad process 1 successful."});
    ASSERT_TRUE(TarvoStartProcess(0, 1));
    EXPECT_TRUE(tarvo.Process_Status(1));
    ASSERT_TRUE(TarvoSetProcessDelay(0, 5000, 1, false));
    EXPECT_EQ(TarvoGetProcessDelay(0, 1), 5000);

    // Process 9's delay is parameter -81.
    TarvoSim_SetValue(336, 919, 1234);
    EXPECT_EQ(TarvoGetProcessDelay(0, 9), 1234);

    // A file that is not there: the component's text in the load box.
    messages.boxes.clear();
    Put("gone.T92");
    // The folder exists and the file does not, so the path passes and the load call itself fails.
    // A path with a missing folder, such as nowhere/Test.T91, is refused earlier with another
    // text.
    std::filesystem::remove(folder / "gone.T92");
    EXPECT_FALSE(TarvoLoadProcess(0, "gone.T92", "ADSP", false));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Tarvo Communication (Load_Process 2)\r\n\r\nfile not found"});

    // A failed stop has no blank before the number.
    messages.boxes.clear();
    // Loading stops the process of that number first, so a failed stop ends the command with the
    // stop's box alone.
    TarvoSim_FailCall("Orvel_Stop", 1, 11, 0, 0);
    EXPECT_FALSE(TarvoLoadProcess(0, "proc/Scan.T91", "ADSP", false));
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text.rfind("Tarvo Communication (Stop_Process1)\r\n\r\n", 0), 0u);
}

TEST_F(DeviceCommands, FailuresGiveFalseOrMinusOne) {
    TarvoSim_SetAnswering(336, 0);
    EXPECT_EQ(TarvoGetProcessDelay(0, 3), -1);
    EXPECT_FALSE(TarvoStartProcess(0, 3));
    EXPECT_FALSE(TarvoSetProcessDelay(0, 10, 3, true));
    // Starts at 7 to show that a failed read sets both values to 0 and does not leave the old
    // ones.
    std::pair<int32_t, int32_t> status{7, 7};
    TarvoIndexAndBuffer(0, 180, false, status);
    EXPECT_EQ(status, (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(messages.Texts()[0].rfind("Tarvo Communication (Get_Processdelay Process 3)\r\n\r\n", 0), 0u);
    EXPECT_EQ(messages.Texts()[1].rfind("Tarvo Communication (Start_Process Process 3)\r\n\r\n", 0), 0u);
    EXPECT_EQ(messages.Texts()[2].rfind("Tarvo Communication (Set_Processdelay Process 3)\r\n\r\n", 0), 0u);
    EXPECT_EQ(messages.boxes.size(), 3u); // the status read showed none

    // Retries: one failed try, then success.
    TarvoSim_ClearFaults();
    ASSERT_TRUE(TarvoBoot(0, "ADSP", false));
    messages.boxes.clear();
    // The first argument of the command is the number of retries: with 1, one failed read is made
    // good without a box. The 0 is the delay itself, since a failure would give -1.
    TarvoSim_FailCall("Get_OrvelPar", 1, 1, 0, 0);
    EXPECT_EQ(TarvoGetProcessDelay(1, 3), 0);
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(DeviceCommands, StatusWords) {
    ASSERT_TRUE(TarvoBoot(0, "ADSP", false));
    TarvoSim_DeclareData(336, 181, 3, 11, 0);
    const int32_t words[4] = {1, 2, 33, 44};
    TarvoSim_WriteData(336, 181, 1, 4, words);
    std::pair<int32_t, int32_t> status;
    // Number 180 is asked for, and with the flag set the words come from 181. The pair is the
    // fourth word followed by the third: 44, 33.
    TarvoIndexAndBuffer(0, 180, true, status);
    EXPECT_EQ(status, (std::pair<int32_t, int32_t>{44, 33}));
}

TEST(ProcessFileLetters, BothWays) {
    // The character after ".T" names the processor and the next one the process, in either letter
    // case. "a.T9" lacks the process number, X is no known letter and "T91" has no extension, so
    // all three give an empty name.
    struct {
        const char* file;
        const char* cpu;
    } cases[] = {
        {"a.T91", "ADSP"}, {"a.ta1", "ADSP_T10"}, {"a.TB3", "ADSP_T11"}, {"a.T23", "T200"}, {"a.T41", "T400"},
        {"a.T51", "T450"}, {"a.T81", "T800"},     {"a.T9", ""},          {"a.TX1", ""},     {"T91", ""}};
    for (const auto& c : cases) {
        // A leftover value shows that an unknown extension empties the name.
        std::string cpu = "stale";
        FileCharToTarvoSystem(c.file, cpu);
        EXPECT_EQ(cpu, c.cpu) << c.file;
    }
    std::string letter;
    for (auto [cpu, l] : {std::pair{"T200", "2"},
                          {"T400", "4"},
                          {"T450", "5"},
                          {"T800", "8"},
                          {"ADSP", "9"},
                          {"ADSP_T10", "A"},
                          {"ADSP_T11", "B"},
                          {"x", ""}}) {
        // The letter is carried from row to row, so the unknown "x" must clear the B before it.
        TarvoSystemToFileChar(cpu, letter);
        EXPECT_EQ(letter, l) << cpu;
    }
}

} // namespace
} // namespace fenrik
