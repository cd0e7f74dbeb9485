/*
 * Checks the rules behind the dialogs as plain functions and value types, without creating a
 * window. Conversions between field text and numbers are compared against tables of inputs,
 * including refused and overflowing ones. The compiler options model is opened and then changed by
 * picks, and its enable flags and lists are read after each step. Process options go from settings
 * to dialog values and back, so the tests also fix which stored fields a choice may touch. The
 * tests share no state, and their order does not matter.
 */
#include "dialog_logic.h"

#include <gtest/gtest.h>
#include <tuple>

TEST(DialogFields, HexFieldsBothWays) {
    EXPECT_EQ(WriteHexText(0), "00000000H");
    EXPECT_EQ(WriteHexText(-1), "FFFFFFFFH");
    EXPECT_EQ(WriteHexText(305419896), "12345678H");
    // Only a closing H makes the text hexadecimal; without it the leading decimal digits count, so
    // "1F" gives 1 and "0x1F" gives 0. Too large a hex value is clamped to FFFFFFFF, not cut to
    // its low 32 bits: "123456789ABH" reads as -1, where cutting would give 456789ABH.
    const std::pair<const char*, int32_t> reads[] = {{"1fH", 31},
                                                     {"1F", 1},
                                                     {"0010", 10},
                                                     {"0", 0},
                                                     {"H", 0},
                                                     {" 7FFh ", 2047},
                                                     {"0x1F", 0},
                                                     {"FFFFFFFFH", -1},
                                                     {"123456789ABH", -1},
                                                     {"-1", -1},
                                                     // 20 characters: the last two are not read.
                                                     {"00000000000000001234", 12}};
    for (const auto& [text, expected] : reads) {
        // 99 is none of the expected results, so a row that expects 0 also proves that the value
        // was written.
        int32_t v = 99;
        EXPECT_TRUE(ReadHexText(text, v)) << text;
        EXPECT_EQ(v, expected) << text;
    }
    for (const char* empty : {"", "   ", "\t"}) {
        int32_t v = 42;
        EXPECT_FALSE(ReadHexText(empty, v));
        EXPECT_EQ(v, 42); // kept
    }
}

TEST(DialogFields, IntegerFieldsAndTheirTexts) {
    EXPECT_EQ(IntegerRangeText(1, 32), "Please enter an integer between 1 and 32.");
    int32_t v = 5;
    // 2147483648 is one above the largest int32_t. A refused text must leave the variable at its
    // old value, here 5.
    for (const char* bad : {"abc", "", " ", "12x", "1 2", "2147483648", "-"}) {
        EXPECT_FALSE(ParseDialogInt(bad, v)) << bad;
        EXPECT_EQ(v, 5);
    }
    EXPECT_TRUE(ParseDialogInt(" -2147483648 ", v));
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_TRUE(ParseDialogInt("+17", v));
    EXPECT_EQ(v, 17);
}

TEST(DialogProgress, PercentTexts) {
    // Above 100 the text counts down again as 200 - pos: 150 shows "50%" and 200 shows "0%".
    const std::pair<int, const char*> cases[] = {
        {0, "0%"}, {35, "35%"}, {100, "100%"}, {150, "50%"}, {200, "0%"}};
    for (const auto& [pos, text] : cases)
        EXPECT_EQ(ProgressPercentText(pos), text) << pos;
}

TEST(CompilerOptionsTables, DevicesMemoryAndNames) {
    EXPECT_EQ(SortDeviceNumbers({0x150, 0x2}), (std::vector<int16_t>{0x2, 0x150}));
    // Equal numbers are all kept; sorting does not remove duplicates.
    EXPECT_EQ(SortDeviceNumbers({5, 3, 5, 9, 3}), (std::vector<int16_t>{3, 3, 5, 5, 9}));
    // 336 is 0x150 (256 + 5 * 16). The text shows the hex digits, and 0 has the word "NONE" in
    // both directions.
    EXPECT_EQ(DeviceText(336), "150 Hex");
    EXPECT_EQ(DeviceText(0), "NONE");
    EXPECT_EQ(DeviceNumberOfText("150 Hex"), 336);
    EXPECT_EQ(DeviceNumberOfText("NONE"), 0);
    EXPECT_EQ(DeviceNumberOfText("0x200"), 0x200);
    // A size that is not in the table falls back to index 0, so the result can index kMemorySizes
    // directly.
    EXPECT_EQ(MemoryChoiceOf(123), 0);
    EXPECT_EQ(MemoryChoiceOf(1000000), 6);
    EXPECT_STREQ(kMemorySizes[MemoryChoiceOf(123)].text, "64 KB");
    EXPECT_EQ(ProcessorNameOf(21065, 0), "");
    EXPECT_EQ(ProcessorNameOf(21065, 1), "Interface T9");
    // The round trip needs the flag 1 for the sake of 21065, whose name is empty while the flag is
    // 0.
    for (int code : {200, 400, 450, 800, 21062, 21160, 0x6000, 21065})
        EXPECT_EQ(ProcessorCodeOfName(ProcessorNameOf(code, 1)), code);
    EXPECT_EQ(ProcessorSettingIndex(21062), 4);
    EXPECT_EQ(SystemNameOf(4000), "Tarvo-Dorka");
    EXPECT_EQ(SystemNameOf(4001), "");
    EXPECT_EQ(SystemModelOf("Tarvo-Nilo16"), 3000);
}

CompilerOptionsModel Model(const char* system, const char* processor) {
    CompilerOptionsModel m;
    m.system = system;
    m.processor = processor;
    return m;
}

TEST(CompilerOptionsTables, EnableRulesOfSystemAndProcessor) {
    CompilerOptionsModel sorel = Model("Tarvo-Sorel", "T11");
    // Open() replaces a processor the system does not offer: T11 is not in the list of the Sorel,
    // so its single entry T9 is taken.
    sorel.Open();
    EXPECT_EQ(sorel.processorItems, std::vector<std::string>{"T9"});
    EXPECT_EQ(sorel.processor, "T9");

    CompilerOptionsModel dorka = Model("Tarvo-Dorka", "T8");
    dorka.Open();
    EXPECT_TRUE(dorka.memoryEnabled);
    EXPECT_EQ(dorka.standardChoice, 1); // "Yes", locked
    EXPECT_FALSE(dorka.standardNoEnabled || dorka.standardYesEnabled);

    CompilerOptionsModel vedra = Model("Tarvo-Vedra", "T9");
    vedra.Open();
    EXPECT_FALSE(vedra.memoryEnabled);
    EXPECT_TRUE(vedra.memoryCleared);
    EXPECT_EQ(vedra.standardChoice, 0); // "No", locked
    EXPECT_FALSE(vedra.standardNoEnabled || vedra.standardYesEnabled);
    EXPECT_EQ(vedra.processorItems, (std::vector<std::string>{"T11", "T10", "T9", "T8", "T5", "T4"}));
    vedra.interfaceT9Enabled = 1;
    // Picking the same system again rebuilds the processor list; that is how the changed flag
    // takes effect, with the new entry in second place after "T11".
    vedra.PickSystem("Tarvo-Vedra");
    EXPECT_EQ(vedra.processorItems[1], "Interface T9");

    // A transputer picked on the Vedra: memory on, "Yes" locked; then the Dorka with a T9 lets the user
    // choose.
    vedra.PickProcessor("T5");
    EXPECT_TRUE(vedra.memoryEnabled);
    EXPECT_EQ(vedra.standardChoice, 1);
    vedra.PickSystem("Tarvo-Dorka");
    // The T5 stays selected across the change of system.
    EXPECT_EQ(vedra.processor, "T5");
    vedra.PickProcessor("T9");
    EXPECT_FALSE(vedra.memoryEnabled);
    EXPECT_TRUE(vedra.standardNoEnabled && vedra.standardYesEnabled);
}

TEST(ProcessOptionsValues, LoadAndStore) {
    ProcessSettings s;
    s.eventSource = 1;
    s.priority = 1;
    s.level = 3;
    s.optLevel = 0;
    s.processNumber = 4;
    bool raised = false;
    // Event source 1 together with priority 1 is the case that gets raised: the function reports
    // it through the last argument and returns choice 0, which is "High".
    ProcessOptionValues v = LoadProcessOptions(s, 21062, 0, raised);
    EXPECT_TRUE(raised);
    EXPECT_EQ(v.priorityChoice, 0);
    EXPECT_EQ(v.levelText, "3");
    EXPECT_EQ(v.optimiseChoice, 1);
    EXPECT_EQ(v.optLevelText, "0");
    // The choice counts from 0 and the process number from 1, so process 4 is choice 3.
    EXPECT_EQ(v.processChoice, 3);
    s.optLevel = 7;
    // Level 7 has no entry to show, so the text is empty instead of "7".
    EXPECT_EQ(LoadProcessOptions(s, 21062, 0, raised).optLevelText, "");
    EXPECT_EQ(PriorityRaisedText(1), "Priority was set to high. Please confirm with ok.");

    // Nothing changed: not modified; no radio checked keeps the process number.
    s = ProcessSettings{};
    s.processNumber = 12;
    v = LoadProcessOptions(s, 21062, 0, raised);
    v.processChoice = -1;
    // The return value tells whether a setting changed; values loaded and stored unaltered must
    // give false.
    EXPECT_FALSE(StoreProcessOptions(v, s, false));
    EXPECT_EQ(s.processNumber, 12);
    v.processChoice = 6;
    v.optimiseChoice = 0;
    v.optLevelText = "2";
    v.delay = 500;
    EXPECT_TRUE(StoreProcessOptions(v, s, false));
    EXPECT_EQ(s.processNumber, 7);
    EXPECT_EQ(s.optLevel, 2);
    EXPECT_EQ(s.delay, 500);
    v.optimiseChoice = 1;
    StoreProcessOptions(v, s, false);
    // Choice 1 means "No" and wins over the level text, which still says "2".
    EXPECT_EQ(s.optLevel, 0);

    // Transputer: loops and the long-delay control; any non-zero control is "Yes".
    s = ProcessSettings{};
    s.fastStop = 7;
    v = LoadProcessOptions(s, 800, 0, raised);
    EXPECT_EQ(v.longDelayChoice, 1);
    v.loops = 25;
    v.longDelayChoice = 0;
    // With true as the last argument the loops and the long-delay choice are stored. Storing loops
    // also sets loopsSet, and choice 0 writes 0 over the old fastStop of 7.
    EXPECT_TRUE(StoreProcessOptions(v, s, true));
    EXPECT_EQ(s.loops, 25);
    EXPECT_EQ(s.loopsSet, 1);
    EXPECT_EQ(s.fastStop, 0);
    // The transputer's dialog only asks yes or no: "Yes" keeps a level already
    // set and turns an unoptimised process to level 1.
    for (const auto& [before, choice, after] : {std::tuple{2, 0, 2}, {0, 0, 1}, {2, 1, 0}, {0, 1, 0}}) {
        s.optLevel = before;
        v = LoadProcessOptions(s, 800, 0, raised);
        v.optimiseChoice = choice;
        StoreProcessOptions(v, s, true);
        EXPECT_EQ(s.optLevel, after) << "level " << before << ", choice " << choice;
    }
}

TEST(DialogTables, DirectoriesAndProtocols) {
    EXPECT_EQ(DirectoryForProfile("/opt/tarvo/btl   "), "/opt/tarvo/btl/");
    EXPECT_EQ(DirectoryForProfile("/opt/lib/"), "/opt/lib/");
    // A blank directory stays empty; adding the slash here would turn it into the root directory.
    EXPECT_EQ(DirectoryForProfile("   "), "");
    // The bytes C3 BC are the UTF-8 form of ü. The literal is split after them because "be" would
    // otherwise be read as further hex digits of the escape.
    EXPECT_EQ(ProtocolSequenceOf("TCP       \xC3\xBC"
                                 "ber IP"),
              "ncacn_ip_tcp");
    // The text must match exactly: other case and single blanks instead of the padding find
    // nothing.
    EXPECT_EQ(ProtocolSequenceOf("tcp über ip"), "");
    EXPECT_EQ(ProtocolSequenceOf(kConnectProtocols[0].text), "ncacn_nb_nb");
    const std::string info = ConnectInformationText();
    // The first line has 62 characters, so these 64 end with its CR LF.
    EXPECT_EQ(info.substr(0, 64), "There are different methods to operate and monitor remotely an\r\n");
    EXPECT_NE(info.find("\r\n\r\n2.: The (old) Tarvoserver"), std::string::npos);
}

TEST(DebugMessages, HistoryAndLastMessages) {
    DebugMessageLog log;
    EXPECT_TRUE(log.AddProcessMessage("Division by zero", 2));
    EXPECT_EQ(log.History(), "Process 2:Division by zero");
    EXPECT_EQ(log.GetProcessMessage(2), "Division by zero");
    log.AddProcessMessage("Overflow", 3);
    EXPECT_EQ(log.History(), "Process 2:Division by zero\r\nProcess 3:Overflow");
    // Clearing concerns the last message of one process; the message of process 3 must remain.
    log.ClearProcessMessage(2);
    EXPECT_EQ(log.GetProcessMessage(2), "");
    EXPECT_EQ(log.GetProcessMessage(3), "Overflow");
    // No slot: nothing stored, nothing indexed.
    for (int p : {-1, 20, 1000}) {
        EXPECT_FALSE(log.AddProcessMessage("x", p));
        EXPECT_EQ(log.GetProcessMessage(p), "");
        // Clearing a number without a slot must be harmless too, as this call is made for -1 and
        // 1000 as well.
        log.ClearProcessMessage(p);
    }
    // Clearing the history also drops the last message of each process, as process 3 shows.
    log.ClearHistory();
    EXPECT_EQ(log.History(), "");
    EXPECT_EQ(log.GetProcessMessage(3), "");
}

TEST(ResourcePages, LabelGrid) {
    EXPECT_EQ(ResourceLabelRect(1).x, 0);
    EXPECT_EQ(ResourceLabelRect(5).x, 120);
    EXPECT_EQ(ResourceLabelRect(6).y, 20);
    EXPECT_EQ(ResourceLabelRect(6).x, 0);
    // Five labels make a row, 30 apart across and 20 down. Label 80 has the zero-based index 79:
    // row 79 / 5 = 15, so y is 300.
    EXPECT_EQ(ResourceLabelRect(80).y, 15 * 20);
    EXPECT_EQ(ResourceLabelRect(80).width, 20);
    EXPECT_EQ(ResourceLabelRect(80).height, 15);
}
