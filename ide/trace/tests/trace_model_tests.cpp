#include "trace_fixture.h"
#include "trace_model.h"
#include "trace_steps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Packs the fixture records behind two header words. A record is value and line in two words, or
// on the TigerSHARC four words with the line two behind the value.
TraceBuffer FixtureBuffer(int processorCode = 21062) {
    const auto records = FixtureRecords();
    const int step = processorCode == kTraceTigerCode ? 4 : 2;
    const int length = processorCode == kTraceTigerCode ? 200 : 100;
    std::vector<int32_t> words(static_cast<size_t>(length), 0);
    int at = 2;
    for (auto [value, line] : records) {
        words[static_cast<size_t>(at)] = value;
        words[static_cast<size_t>(at + step / 2)] = line;
        at += step;
    }
    // The 21 records end at index 44, so 100 - 44 + 2 = 58 words are free; the four-word form ends
    // at 86 of 200 and leaves 116.
    words[0] = length - at + 2; // free words
    TraceBuffer buffer;
    buffer.Accept(words, length);
    return buffer;
}

// Answers from its fields and logs the calls: a write is stored as its first element followed by
// the words written. Reads past the end of data give 0.
class FakeDevice : public TraceDevice {
public:
    std::vector<int32_t> data = std::vector<int32_t>(100, 0);
    int32_t running = 1;
    int status = 0;
    std::vector<int> valuesRead;
    std::vector<std::vector<int32_t>> writes;
    int32_t GetValue(int number) override {
        valuesRead.push_back(number);
        return running;
    }
    int ReadData(int, int count, int32_t* destination) override {
        for (int i = 0; i < count; ++i)
            destination[i] = i < static_cast<int>(data.size()) ? data[static_cast<size_t>(i)] : 0;
        return status;
    }
    void WriteData(int, int first, int count, const int32_t* source) override {
        std::vector<int32_t> write{first};
        write.insert(write.end(), source, source + count);
        writes.push_back(write);
    }
    // Doubling the address makes the result predictable, so a test can tell which table word was
    // read.
    int32_t ReadMemory(int32_t address) override { return address * 2; }
};

} // namespace

TEST(TraceReport, FixtureWhileFillingLeavesOutTheLastRecord) {
    TraceViewData view = FixtureView();
    std::string expected = ReadFixtureFile("fixture_report.txt");
    // The first line of the expected file is a placeholder for the document path, which the report
    // prints first.
    expected.replace(0, expected.find('\n'), view.documentPath);
    std::string crlf;
    // The report ends its lines with CR LF, while the expected text is stored with bare line
    // feeds.
    for (char c : expected)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    bool found = false;
    EXPECT_EQ(TraceReportText(view, FixtureBuffer(), &found), crlf);
    EXPECT_TRUE(found);
    // The same records in four-word records read the same on the TigerSHARC.
    view.processorCode = kTraceTigerCode;
    view.trace.bufferLength = 200;
    // With the symbol text of an integer, the bits 0x4996B438 print as 1234613304; as the float X
    // is in the fixture they read 1234567.
    view.variableSymbols["X"] = "@ILN@LDX";
    const std::string tiger = TraceReportText(view, FixtureBuffer(kTraceTigerCode), nullptr);
    EXPECT_NE(tiger.find("    6              1 ?  FOR I = 1 TO 2\r\n"), std::string::npos);
    EXPECT_NE(tiger.find("   10     1234613304 ?  X"), std::string::npos);
}

TEST(TraceReport, NoSectionKeepsTheHeaderAndStrangeLinesStayBounded) {
    TraceViewData view = FixtureView();
    // Without any section line there is nothing to list, so found must turn false and only the
    // four header lines remain.
    view.trace.initLine = view.trace.eventLine = view.trace.finishLine = 0;
    bool found = true;
    const std::string header = TraceReportText(view, FixtureBuffer(), &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 4);

    // A record of another version of the program names a line past the source.
    view = FixtureView();
    TraceBuffer buffer = FixtureBuffer();
    buffer.words[3] = 500;
    const std::string report = TraceReportText(view, buffer, nullptr);
    EXPECT_NE(report.find("\r\n  486 " + std::string(15, ' ') + "\r\n"), std::string::npos);
}

// The value of a line "IF (...) THEN A = ..." is A's: THEN is found as a
// word, not inside a name of the condition.
TEST(TraceReport, TheValueAfterThenIsOfTheVariableBehindTheWordThen) {
    TraceViewData view = FixtureView();
    // KATHENS contains THEN. A match inside the name would miss X, and the bits 0x3F000000 would
    // not be shown as the float 0.5.
    view.editorLines[9] = "?  IF (KATHENS > 3) THEN X = 0.5";
    view.variableSymbols["KATHENS"] = "@ILN@LDKATHENS";
    TraceBuffer buffer = FixtureBuffer();
    buffer.words[40] = 0x3F000000; // the THEN record of line 9 in event 2
    EXPECT_NE(TraceReportText(view, buffer, nullptr).find("\r\n    9            0.5 ?  IF (KATHENS"),
              std::string::npos);
}

TEST(TraceBuffer, FilledEndIsBoundedByWhatWasRead) {
    // The end is 100 - free + 2, held between 2 and 100: 58 gives 44, 1000 gives 2 and -50 gives
    // 100. At 2 free words or fewer the buffer is full. INT32_MIN checks that the subtraction does
    // not overflow.
    struct Case {
        int32_t freeWords;
        int filledEnd;
        bool incomplete;
    } cases[] = {
        {58, 44, true}, {2, 100, false}, {-50, 100, false}, {1000, 2, true}, {INT32_MIN, 100, false}};
    for (const Case& c : cases) {
        TraceBuffer buffer;
        std::vector<int32_t> words(100, 0);
        words[0] = c.freeWords;
        buffer.Accept(words, 100);
        EXPECT_EQ(buffer.filledEnd, c.filledEnd) << c.freeWords;
        EXPECT_EQ(buffer.incomplete, c.incomplete) << c.freeWords;
    }
}

TEST(TraceDevice, FetchNewValuesAndFailedRead) {
    TraceViewData view = FixtureView();
    FakeDevice device;
    device.data[0] = 98;
    TraceBuffer buffer;
    ASSERT_TRUE(FetchTraceBuffer(device, view, buffer));
    EXPECT_TRUE(buffer.incomplete);
    EXPECT_EQ(buffer.filledEnd, 4);
    device.data[0] = 2;
    ASSERT_TRUE(FetchTraceBuffer(device, view, buffer));
    EXPECT_FALSE(buffer.incomplete);
    // The count of value queries shows whether the device was asked: it must stay the same once
    // the buffer is full.
    const size_t reads = device.valuesRead.size();
    EXPECT_TRUE(FetchTraceBuffer(device, view, buffer)); // full: nothing read
    EXPECT_EQ(device.valuesRead.size(), reads);

    // New Values re-arms elements 1 and 2, then opens the free count.
    ASSERT_TRUE(RearmTraceBuffer(device, view, buffer));
    ASSERT_EQ(device.writes.size(), 2u);
    // The first write sets the free count to 0 together with the new address, so the program finds
    // no room while the address changes; the second write opens the count. The address is the fake
    // table word, 0x3021F * 2, plus 3 for the first record element.
    EXPECT_EQ(device.writes[0], (std::vector<int32_t>{1, 0, (0x30130 + 239) * 2 + 3}));
    EXPECT_EQ(device.writes[1], (std::vector<int32_t>{1, 99}));
    EXPECT_TRUE(buffer.incomplete);
    // Processes from 11 on are asked by their running value, not their delay.
    view.process.processNumber = 12;
    device.valuesRead.clear();
    RearmTraceBuffer(device, view, buffer);
    EXPECT_EQ(device.valuesRead, std::vector<int>{5902});
    // A processor without a known DATA table, or a stopped process: no write.
    device.writes.clear();
    view.processorCode = 0x800;
    EXPECT_FALSE(RearmTraceBuffer(device, view, buffer));
    view.processorCode = 21062;
    device.running = 0;
    EXPECT_FALSE(RearmTraceBuffer(device, view, buffer));
    EXPECT_TRUE(device.writes.empty());

    // The buffer was left open by the re-arm above, so this fetch does read, and a status other
    // than 0 must fail it and mark the data invalid.
    device.status = 3;
    EXPECT_FALSE(FetchTraceBuffer(device, view, buffer));
    EXPECT_FALSE(buffer.dataValid);
}

TEST(TraceValues, FloatTextsAndTypes) {
    // In these texts a negative exponent has two digits and a positive one three, with a capital E
    // in the window and a small e in the report.
    const std::pair<double, const char*> floats[] = {{0.00001, "1E-05"},
                                                     {100000000, "1E+008"},
                                                     {0.0001, "0.0001"},
                                                     {1234567, "1.23457E+006"},
                                                     {1.5e-5, "1.5E-05"}};
    for (auto [value, text] : floats)
        EXPECT_EQ(TraceWindowFloatText(value), text);
    EXPECT_EQ(TraceReportFloatText(1234567), "1.23457e+006");
    // The second words alone are the floats 1.0 and 2.0. Bit 30 of the first word adds the half
    // that makes 1.5, and its bit 31 gives the minus sign of -2.0.
    EXPECT_DOUBLE_EQ(TraceTigerDouble(0x40000000, 0x3F800000), 1.5);
    EXPECT_DOUBLE_EQ(TraceTigerDouble(static_cast<int32_t>(0x80000000u), 0x40000000), -2.0);

    TraceViewData view;
    // Names are found through several spellings: B as "@B", C behind the "@SUB1" prefix, and
    // DATA_3 as "DATA[3]".
    view.variableSymbols = {
        {"A", "@KLN@LDA"},       {"@B", "@ILGB"}, {"@SUB1@C", "@DLN@C"},      {"S", "@SGS"},
        {"DATA[3]", "@JLDATA3"}, {"T", "@FGT"},   {"@JGD", "@JGD0000ST[2]X"}, {"ST[2]", "@SGST"}};
    // Names and values are paired by index, so ALIAS takes the type of A. The entry with the empty
    // name must not give NONE a type.
    view.defineNames = {"ALIAS", ""};
    view.defineValues = {"A", "X"};
    // -1 means no type was found. An element can differ from its array: S is 10, S[2] is 3.
    const std::pair<const char*, int> types[] = {{"A", 5},     {"B", 3},      {"C", 6}, {"S", 10},
                                                 {"S[2]", 3},  {"DATA_3", 2}, {"T", 0}, {"IF(Q", -1},
                                                 {"NONE", -1}, {"ALIAS", 5}};
    for (auto [text, type] : types)
        EXPECT_EQ(TraceVariableType(view, text, false), type) << text;
    EXPECT_EQ(TraceVariableType(view, "T", true), 7);
}

TEST(TraceDisplayBuild, MainProgramOnlyPaddedAndMapped) {
    TraceViewData view = FixtureView();
    const TraceDisplay display = BuildTraceDisplay(view);
    ASSERT_EQ(display.lines.size(), 56u);
    EXPECT_EQ(display.lines.back(), std::string(17, ' '));
    EXPECT_EQ(display.programLines, 14);
    EXPECT_EQ(display.routineBoundary, 28);
    ASSERT_EQ(display.subs.size(), 1u);
    EXPECT_EQ(display.subs[0].name, "BUMP");
    EXPECT_EQ(display.subs[0].last, 16);
    EXPECT_TRUE(display.IsRoutineHeaderLine(28));
    // The 13 value columns come first, then the source line with its "?" turned into a blank;
    // traced keeps the fact that the mark was there.
    EXPECT_EQ(display.lines[6], std::string(14, ' ') + "  FOR I = 1 TO 2");
    EXPECT_TRUE(display.traced[6]);
    EXPECT_FALSE(display.traced[5]);
    EXPECT_EQ(display.SourceToDisplay(20), 6);
    EXPECT_EQ(display.DisplayToSource(6), 20);
    // An unknown source line maps to 0, the same number as the first display line.
    EXPECT_EQ(display.SourceToDisplay(9999), 0);

    // A program that starts with its EVENT label gets a blank first line.
    view.editorLines = {"EVENT:", "?  K = 1"};
    view.trace = {};
    view.trace.eventLine = 14;
    const TraceDisplay event = BuildTraceDisplay(view);
    EXPECT_EQ(event.lines[0], std::string(15, ' '));
    EXPECT_EQ(event.SourceToDisplay(14), 1);
    EXPECT_EQ(event.SourceToDisplay(15), 2);
}

TEST(TraceStepping, EventsLoopsAndTheValueColumn) {
    TraceViewData view = FixtureView();
    TraceDisplay display = BuildTraceDisplay(view);
    TraceBuffer buffer = FixtureBuffer();
    TraceSteps steps;
    steps.Build(view, display);
    steps.Match(buffer);
    steps.Annotate(display);
    auto column = [&](int line) { return display.lines[static_cast<size_t>(line)].substr(0, 13); };
    EXPECT_EQ(steps.EventCount(), 2);
    EXPECT_EQ(column(4), "          0.5");
    EXPECT_EQ(column(6), "            1");
    EXPECT_EQ(column(7), "            1");
    EXPECT_EQ(column(8), std::string(13, ' '));
    EXPECT_EQ(column(9), "        FALSE");
    EXPECT_EQ(column(10), " 1.23457E+006");

    ASSERT_TRUE(steps.SelectLoopAtLine(6));
    EXPECT_FALSE(steps.SelectLoopAtLine(7));
    EXPECT_EQ(steps.LoopCount(), 2);
    steps.SelectLoop(2);
    steps.Annotate(display);
    EXPECT_EQ(column(7), "            3");
    EXPECT_EQ(column(10), " 1.23457E+006");

    steps.SelectEvent(2);
    steps.Annotate(display);
    EXPECT_EQ(steps.CurrentLoop(), 1);
    EXPECT_EQ(column(7), "            5");
    EXPECT_EQ(column(9), "            0");       // the assignment after THEN
    EXPECT_EQ(column(10), std::string(13, ' ')); // the last record is not complete yet
    EXPECT_EQ(column(4), "          0.5");
    steps.SelectEvent(7);
    EXPECT_EQ(steps.CurrentEvent(), 2);
}

TEST(TraceCalls, ExpandingInsertsTheRoutineAboveTheCallAndCollapsingRemovesIt) {
    TraceViewData view = FixtureView();
    const TraceDisplay plain = BuildTraceDisplay(view);
    TraceDisplay display = plain;
    TraceBuffer buffer = FixtureBuffer();
    EXPECT_FALSE(ToggleCallExpansion(view, display, 10)); // no call on the line
    ASSERT_TRUE(ToggleCallExpansion(view, display, 11));
    const std::string blanks(13, ' ');
    EXPECT_EQ(display.programLines, 17);
    EXPECT_EQ(display.lines[11], blanks + " SUB BUMP");
    EXPECT_EQ(display.lines[12], blanks + "   K = K + 1");
    EXPECT_EQ(display.lines[13], blanks + " ENDSUB");
    EXPECT_EQ(display.lines[14], blanks + "   BUMP");
    // owner is the number of the expanded call a line was inserted for, or -1 for a line of the
    // program itself.
    EXPECT_EQ(display.owner[12], 0);
    EXPECT_EQ(display.owner[14], -1);
    EXPECT_EQ(display.SourceToDisplay(25), 14);
    EXPECT_EQ(display.SourceToDisplay(26), 15); // FINISH: moved down

    // The call record opens the call; its routine line shows the value.
    TraceSteps steps;
    steps.Build(view, display);
    steps.Match(buffer);
    steps.Annotate(display);
    auto column = [&](int line) { return display.lines[static_cast<size_t>(line)].substr(0, 13); };
    // The call is recorded as {25, 28}: the calling line as the value, on the line of the SUB. The
    // body follows as {4, 29}, hence the 4.
    EXPECT_EQ(column(12), "            4");
    EXPECT_EQ(column(11), blanks); // the call record's value is the calling line
    EXPECT_TRUE(steps.IsBlockHead(14));
    EXPECT_TRUE(steps.IsBlockHead(6));
    EXPECT_FALSE(steps.IsBlockHead(7));
    steps.SelectEvent(2);
    // Event 2 has no record of the call, so the routine stays blank.
    steps.Annotate(display);
    EXPECT_EQ(column(12), blanks);

    ASSERT_TRUE(ToggleCallExpansion(view, display, 14));
    // The display was annotated before, so equal lines also show that the toggle drops the values.
    EXPECT_EQ(display.lines, plain.lines);
    EXPECT_EQ(display.sourceToDisplay, plain.sourceToDisplay);
}

TEST(TraceCalls, RecordsGoToTheCallTheyNameAndNestedCallsExpandInside) {
    TraceViewData view;
    view.editorLines = {"EVENT:",        "?  A",  "?  A",         "?  Y = 2 * F(1)",
                        "FINISH:",       "SUB A", "?  K = K + 1", "ENDSUB",
                        "FUNCTION F(V)", "?  A",  "ENDFUNCTION"};
    view.trace.eventLine = 14;
    view.trace.finishLine = 18;
    TraceDisplay display = BuildTraceDisplay(view);
    ASSERT_EQ(display.programLines, 6); // blank, EVENT:, A, A, Y = ..., FINISH:
    // Event 1: A from line 15 adds 5, A from 16 adds 6, F from 17 calls A (7).
    std::vector<int32_t> words(100, 0);
    const std::vector<std::pair<int32_t, int32_t>> records = {{1, 14},  {15, 19}, {5, 20}, {16, 19}, {6, 20},
                                                              {17, 22}, {23, 19}, {7, 20}, {8, 17},  {2, 14}};
    int at = 2;
    for (auto [value, line] : records) {
        words[static_cast<size_t>(at++)] = value;
        words[static_cast<size_t>(at++)] = line;
    }
    words[0] = 100 - at + 2;
    TraceBuffer buffer;
    buffer.Accept(words, 100);

    ASSERT_TRUE(ToggleCallExpansion(view, display, 3)); // the second call
    ASSERT_TRUE(ToggleCallExpansion(view, display, 2)); // then the first
    TraceSteps steps;
    auto column = [&](int line) { return display.lines[static_cast<size_t>(line)].substr(0, 13); };
    auto annotate = [&] {
        steps.Build(view, display);
        steps.Match(buffer);
        steps.Annotate(display);
    };
    annotate();
    EXPECT_EQ(column(3), "            5");
    EXPECT_EQ(column(7), "            6");
    // F's own call of A shows only once A is expanded inside F.
    const int callOfF = display.SourceToDisplay(17);
    ASSERT_TRUE(ToggleCallExpansion(view, display, callOfF));
    // Above the calling line now stand the three lines of F, so two up is its call of A.
    const int callInF = display.SourceToDisplay(17) - 2;
    EXPECT_EQ(display.DisplayToSource(callInF), 23);
    ASSERT_TRUE(ToggleCallExpansion(view, display, callInF));
    annotate();
    const int lineInA = display.SourceToDisplay(17) - 4;
    EXPECT_EQ(display.DisplayToSource(lineInA), 20);
    EXPECT_EQ(column(lineInA), "            7");
    EXPECT_EQ(column(display.SourceToDisplay(17)), "            8");
    // A path lists the calling lines from the outside in and ends with the line itself, which
    // tells repeated copies of a line apart.
    EXPECT_EQ(display.PathOf(lineInA), (TraceDisplay::CallPath{17, 23, 20}));
    // Collapsing F removes the call expanded inside it with it.
    ASSERT_TRUE(ToggleCallExpansion(view, display, display.SourceToDisplay(17)));
    // Of four expanded calls, the two of A in the program remain.
    EXPECT_EQ(display.expanded.size(), 2u);
}

TEST(TraceCalls, WhatCountsAsACall) {
    TraceDisplay display;
    display.subs = {{"BUMP", 0, 0}};
    display.functions = {{"F", 1, 1}};
    // BUMP is routine 0, and F, behind the one sub, is 1. A sub is called by a statement that
    // starts with its name, a function only inside an expression; a longer name or a prefix such
    // as @ or _ is a different name.
    const std::pair<const char*, int> codes[] = {
        {"BUMP", 0},         {"BUMP(1, 2)", 0}, {"BUMP 3", 0},     {"BUMPX", -1},     {"Y=F(2)", 1},
        {"Y = 2 * F(1)", 1}, {"Y = XF(2)", -1}, {"Y = @F(2)", -1}, {"Y = _F(2)", -1}, {"F(2)", -1}};
    for (auto [code, routine] : codes)
        EXPECT_EQ(display.CalledRoutine(code), routine) << code;
    // The code of a line is trimmed, in capitals and cut at a comment, where REM counts only as a
    // separate word: LOREM stays whole.
    EXPECT_EQ(TraceCode("\t  k = 1 REM BUMP"), "K = 1");
    EXPECT_EQ(TraceCode("k = 1:REM x"), "K = 1:");
    EXPECT_EQ(TraceCode("REM BUMP"), "");
    EXPECT_EQ(TraceCode("  BUMP ' bump it"), "BUMP");
    EXPECT_EQ(TraceCode("LOREM = 1"), "LOREM = 1");
}

TEST(TraceCalls, ExpandingKeepsTheSelectedEventAndPass) {
    TraceViewData view = FixtureView();
    TraceDisplay display = BuildTraceDisplay(view);
    const TraceBuffer buffer = FixtureBuffer();
    TraceSteps steps;
    steps.Build(view, display);
    steps.Match(buffer);
    steps.SelectEvent(2);
    ASSERT_TRUE(steps.SelectLoopAtLine(6));
    steps.SelectLoop(2);
    // The path is taken before the toggle, because display line numbers can shift while the path
    // still names the same loop.
    const TraceDisplay::CallPath loop = display.PathOf(6);
    ASSERT_TRUE(ToggleCallExpansion(view, display, 11));
    steps.Rebuild(view, display, buffer, loop);
    EXPECT_EQ(steps.CurrentEvent(), 2);
    EXPECT_EQ(steps.LoopHeadLine(), 6);
    EXPECT_EQ(steps.CurrentLoop(), 2);
    steps.Annotate(display);
    // Event 2, pass 2: the record {7, 21}.
    EXPECT_EQ(display.lines[7].substr(0, 13), "            7");
}

TEST(TraceStepping, ALoopWithoutARecordOnItsNextLineHasOnePass) {
    TraceViewData view;
    view.editorLines = {"EVENT:", "?  FOR I = 1 TO 3", "?    K = I", "  NEXT I", "FINISH:"};
    view.trace.eventLine = 14;
    view.trace.finishLine = 18;
    TraceDisplay display = BuildTraceDisplay(view);
    std::vector<int32_t> words(40, 0);
    const int32_t records[][2] = {{1, 14}, {1, 15}, {1, 16}, {2, 16}, {3, 16}, {0, 18}};
    int at = 2;
    for (const auto& r : records) {
        words[static_cast<size_t>(at++)] = r[0];
        words[static_cast<size_t>(at++)] = r[1];
    }
    words[0] = 40 - at + 2;
    TraceBuffer buffer;
    buffer.Accept(words, 40);
    TraceSteps steps;
    steps.Build(view, display);
    steps.Match(buffer);
    ASSERT_TRUE(steps.SelectLoopAtLine(display.SourceToDisplay(15)));
    EXPECT_EQ(steps.LoopCount(), 1);
    steps.Annotate(display);
    EXPECT_EQ(display.lines[static_cast<size_t>(display.SourceToDisplay(16))].substr(0, 13), "            3");
}
