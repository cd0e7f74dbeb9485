// The simulated link card: the empty bus around it, the boot-from-link
// state, the card file, the kept state and the trace.
#include "link_card.h"
#include "port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace ports::sim;

namespace {

// Gives the four bytes low byte first, the order in which the card takes addresses and values and
// returns a peeked word: Long(2000), 0x7D0, is D0 07 00 00.
std::string Long(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
            static_cast<char>(v >> 24)};
}

// The pulse takes both writes, 1 and then 0. The ports assume the default base 336, so a card
// configured elsewhere would not see it.
void Reset(SimLinkCard& card) {
    card.Out8(336 + 16, 1);
    card.Out8(336 + 16, 0);
}

TEST(SimLinkCard, PortsWithNothingBehindThemReadFF) {
    SimLinkCard card;
    // These are the neighbours of the register groups: 335 and 340 enclose 336 to 339, 351 and 354
    // enclose reset (352) and analyse (353).
    for (uint16_t port : {335, 340, 351, 354, 0})
        EXPECT_EQ(card.In8(port), 0xFF) << port;
    card.Out8(335, 1);
    card.Out8(338, 1); // a status register takes no byte
    EXPECT_EQ(card.Sent(), "");
    EXPECT_EQ(card.In8(338), 0);
    // The output status reads 1 when the card can take a byte, while the input status above reads
    // 0 because nothing is waiting.
    EXPECT_EQ(card.In8(339), 1);
}

TEST(SimLinkCard, AFreshCardTakesBytesAndNeverAnswers) {
    SimLinkCard card;
    // 255 and 33 would be a query and the start of a load to a resident driver; before any reset
    // they get no answer.
    card.Out8(337, 255);
    card.Out8(337, 33);
    EXPECT_EQ(card.In8(338), 0);
    EXPECT_FALSE(card.State().booted);
}

TEST(SimLinkCard, PeeksAndPokesAfterAReset) {
    LinkCardConfig config;
    config.boardId = {0x11000001, 0x22000002, 0x33000003};
    SimLinkCard card(config);
    Reset(card);
    // A poke is nine bytes: the 0, a four-byte address and a four-byte value.
    card.Out8(337, 0); // poke 0x77 at 2000
    for (char c : Long(2000) + Long(0x77))
        card.Out8(337, static_cast<uint8_t>(c));
    std::string answers;
    // The first three addresses return the boardId words, 2000 returns the poked value, and 4,
    // which nobody wrote, reads as zero.
    for (uint32_t address : {1012u, 1016u, 1020u, 2000u, 4u}) {
        card.Out8(337, 1);
        for (char c : Long(address))
            card.Out8(337, static_cast<uint8_t>(c));
        // The input status falls to 0 once the four answer bytes are read, which ends the loop
        // before the next peek begins.
        while (card.In8(338) == 1)
            answers += static_cast<char>(card.In8(336));
    }
    EXPECT_EQ(answers, Long(0x11000001) + Long(0x22000002) + Long(0x33000003) + Long(0x77) + Long(0));
    // Any other first byte starts the boot stream; reading the input status
    // ends it and the booted program's first request is waiting.
    card.Out8(337, 0x60);
    card.Out8(337, 0x01);
    // Compared before the status read below, because that read ends the stream. The byte that
    // selected booting belongs to the stream too.
    EXPECT_EQ(card.BootStream(), "\x60\x01");
    EXPECT_EQ(card.In8(338), 1);
    EXPECT_EQ(card.In8(336), 6);
}

TEST(SimLinkCard, AReplyThatReportsFailureSilencesTheProgram) {
    SimLinkCard card;
    Reset(card);
    card.Out8(337, 0x60);
    // The first status read ends the one-byte boot stream and starts the program; the loop then
    // empties its first request, so the last check can only see bytes sent after the reply.
    while (card.In8(338) == 1)
        card.In8(336);
    // The explicit length 5 keeps the zero bytes, at which a plain C string would stop.
    for (char c : std::string("\x03\x00\x05\x00\x00", 5))
        card.Out8(337, static_cast<uint8_t>(c));
    EXPECT_TRUE(card.ScriptFailed());
    EXPECT_EQ(card.In8(338), 0);
}

TEST(SimLinkCard, CardFiles) {
    LinkCardConfig config;
    std::string error;
    // Mixes decimal and hex numbers, a CRLF line end and an empty Text2, which must replace the
    // default text rather than leave it.
    ASSERT_TRUE(ParseLinkCardConfig("[Card]\n; comment\nBase=0x200\r\nType=146\nSecond=7\nVersion=1999000\n"
                                    "QueryReply=119\nBoardId=1 0x2000000 3\nReport=5\nText1=Hallo\nText2=\n"
                                    "Step8=3\nStep9=8\nLoadStatus=-1\n",
                                    config, error))
        << error;
    EXPECT_EQ(config.base, 0x200);
    EXPECT_EQ(config.cardType, 146);
    EXPECT_EQ(config.secondByte, 7);
    EXPECT_EQ(config.version, 1999000);
    EXPECT_EQ(config.queryReply, 119);
    EXPECT_EQ(config.boardId[1], 0x2000000u);
    EXPECT_EQ(config.report, "5");
    EXPECT_EQ(config.text1, "Hallo");
    EXPECT_EQ(config.text2, "");
    EXPECT_EQ(config.step8Byte, 3);
    EXPECT_EQ(config.loadStatus, -1);

    struct Case {
        const char* text;
        const char* error;
    };
    for (Case c :
         {Case{"Type=256\n", "line 1: Type needs a number from 0 to 255"},
          Case{"\nBase=x\n", "line 2: Base needs a number"}, Case{"Colour=1\n", "unknown name Colour"},
          Case{"BoardId=1 2\n", "BoardId needs three words"}, Case{"Report=123\n", "at most two"},
          Case{"Type\n", "not Name=value"}}) {
        LinkCardConfig ignored;
        EXPECT_FALSE(ParseLinkCardConfig(c.text, ignored, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(SimLinkCard, StateRoundTrip) {
    LinkCardState state;
    state.booted = true;
    state.boardSize = "51200";
    state.lastLoad.complete = true;
    state.lastLoad.processNumber = 3;
    state.lastLoad.internalFlag = 1;
    state.lastLoad.memoryNeed = -7;
    // A row number is a signed 16-bit value: -25536 has the same bits as 40000, and the sign must
    // survive the text form.
    state.lastLoad.rows = {{-25536, 3, 100}, {2, 5, 0}};
    state.lastLoad.code = std::string("\x00\xFF\x10", 3);
    state.lastLoad.fixups = {{1, 2}};
    state.lastLoad.fixupCount = 1;
    state.lastLoad.eventSource = 200;
    state.lastLoad.priority = 1;
    state.lastLoad.finishOffset = 44;
    state.parameters = {{913, 1000}, {923, -1}};
    LinkCardState back;
    ASSERT_TRUE(ParseLinkCardState(SerializeLinkCardState(state), back));
    // LinkCardState has no equality operator, so the two texts are compared; code and rows are
    // then checked directly as well.
    EXPECT_EQ(SerializeLinkCardState(back), SerializeLinkCardState(state));
    EXPECT_EQ(back.lastLoad.code, state.lastLoad.code);
    EXPECT_EQ(back.lastLoad.rows, state.lastLoad.rows);
    for (const char* bad : {"booted=x\n", "code=ABC\n", "what=1\n", "row=1 2\n", "noequals\n"})
        EXPECT_FALSE(ParseLinkCardState(bad, back)) << bad;
}

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X characters, so the template must be a writable
        // array.
        char tmpl[] = "/tmp/tarvo-linkcard-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // StateFile() follows this variable, so each test keeps its state in its own folder.
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        unsetenv("TARVO_LINKCARD");
        unsetenv("TARVO_LINKCARD_TRACE");
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("TARVO_LINKCARD");
        unsetenv("TARVO_LINKCARD_TRACE");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(Session, TheCardKeepsItsStateBetweenRuns) {
    EXPECT_EQ(LinkCardSession::StateFile(), dir / "tarvo-linkcard" / "state");
    std::string error;
    {
        LinkCardSession s;
        ASSERT_TRUE(s.Open(error)) << error;
        // Parameters reach only a running driver: a fresh card ignores them.
        for (int b : {34, 0x8F, 0x03, 1, 0, 0, 0})
            s.Io().Out8(337, static_cast<uint8_t>(b));
        ASSERT_TRUE(s.Save(error)) << error;
    }
    std::string saved;
    ASSERT_TRUE(port::ReadFileBytes(LinkCardSession::StateFile(), saved));
    // Marking the stored state as booted lets the next session start with the resident driver,
    // without a reset and boot stream.
    LinkCardState state;
    state.booted = true;
    ASSERT_TRUE(port::WriteFileBytes(LinkCardSession::StateFile(), SerializeLinkCardState(state)));
    {
        LinkCardSession s;
        ASSERT_TRUE(s.Open(error)) << error;
        // 34 announces a parameter, 8F 03 is its number, 0x038F or 911, and the last four bytes
        // are the value 1.
        for (int b : {34, 0x8F, 0x03, 1, 0, 0, 0})
            s.Io().Out8(337, static_cast<uint8_t>(b));
        ASSERT_TRUE(s.Save(error)) << error;
    }
    ASSERT_TRUE(port::ReadFileBytes(LinkCardSession::StateFile(), saved));
    EXPECT_NE(saved.find("param=911 1\n"), std::string::npos) << saved;
}

TEST_F(Session, CardFileAndTrace) {
    std::string error;
    ASSERT_TRUE(port::WriteFileBytes(dir / "card.ini", "Base=512\n"));
    setenv("TARVO_LINKCARD", (dir / "card.ini").c_str(), 1);
    setenv("TARVO_LINKCARD_TRACE", (dir / "trace.txt").c_str(), 1);
    {
        // The inner scope destroys the session, so the trace is completely written and closed
        // before it is read.
        LinkCardSession s;
        ASSERT_TRUE(s.Open(error)) << error;
        for (int i = 0; i < 3; ++i)
            s.Io().In8(512 + 2);
        s.Io().Out8(512 + 1, 0xAB);
        // With the base at 512, port 336 (hex 0150) lies outside the card and reads FF, yet it is
        // still traced.
        s.Io().In8(336);
    }
    std::string trace;
    ASSERT_TRUE(port::ReadFileBytes(dir / "trace.txt", trace));
    EXPECT_EQ(trace, "IN 0202 00 *3\nOUT 0201 AB\nIN 0150 FF\n");

    // 70000 does not fit a 16-bit port number. Open puts the file name before the parser's
    // message.
    ASSERT_TRUE(port::WriteFileBytes(dir / "card.ini", "Base=70000\n"));
    LinkCardSession bad;
    EXPECT_FALSE(bad.Open(error));
    EXPECT_NE(error.find("card.ini: line 1: Base needs a number"), std::string::npos) << error;
    // A card file that is named but missing is an error; the default card serves only when the
    // variable is unset.
    setenv("TARVO_LINKCARD", (dir / "missing.ini").c_str(), 1);
    EXPECT_FALSE(bad.Open(error));
    EXPECT_NE(error.find("cannot read the card file"), std::string::npos) << error;
}

} // namespace
