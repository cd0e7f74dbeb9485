// Sedna against the simulated card: the reset, the boot stream, the choice of
// a board configuration and the start-up script of the booted program.
#include "dos_test_support.h"
#include "port.h"
#include "sedna.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace dos_test;
using ports::sim::LinkCardConfig;
using ports::sim::SimLinkCard;

namespace {

// Each pass prints its own failure, and a failed first pass doesn't stop the second. The tests
// therefore expect this text twice.
const std::string kNoConnection = "Es konnte keine Verbindung zum Transputer aufgenommen werden.\n";
const std::string kNoConfiguration =
    "Es konnte keine g\xFCltige Konfiguration f\xFCr den Transputer gefunden werden.\n";

// Low byte first, as the boot file stores its numbers: 31 becomes 1F 00 00 00. The top byte needs
// no mask because v is unsigned.
std::string Long(uint32_t v) {
    return Bytes({static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF),
                  static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 24)});
}

// The header takes 11 bytes: three identification bytes, the next entry's offset counted from the
// start of the file, and the data length. Offsets in the tests must be worked out from that.
std::string Entry(int id1, int id2, int id3, uint32_t next, const std::string& data) {
    return Bytes({id1, id2, id3}) + Long(next) + Long(static_cast<uint32_t>(data.size())) + data;
}

class SednaTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        Card({});
    }

    // Makes a fresh card with its recorder, which refers to it, and clears the console text, so a
    // test can go through several cards in turn.
    void Card(LinkCardConfig config) {
        card = std::make_unique<SimLinkCard>(std::move(config));
        io = std::make_unique<RecordingIo>(*card);
        out.text.clear();
    }
    std::string File(const std::string& bytes, const std::string& name = "boot.b4") {
        return TempDirTest::File(bytes, name);
    }
    int Main(std::vector<std::string> args) { return dos::SednaMain(args, {*io, out}); }
    // One boot pass at base 336. The result is the size to hand to the next pass, or 1 on failure.
    int32_t Pass(const std::string& file, int32_t size, bool print = false) {
        return dos::BootCardOverLink({*io, out}, file, 336, size, print);
    }

    std::unique_ptr<SimLinkCard> card;
    std::unique_ptr<RecordingIo> io;
    CaptureConsole out;
};

const std::string kBoot = Bytes({0x60, 0x21, 0x2F, 0xFF, 0x02, 0x00, 0x10});

TEST_F(SednaTest, TwoPassesBootTheCardWithItsReportedSize) {
    const std::string file = File(kBoot);
    EXPECT_EQ(Main({"/sb=" + file}), 0);
    // The reset pulse comes first, after the analyse register.
    ASSERT_GE(io->writes.size(), 4u);
    EXPECT_EQ(io->writes[0], (std::pair<uint16_t, uint8_t>{353, 0}));
    EXPECT_EQ(io->writes[1], (std::pair<uint16_t, uint8_t>{352, 0}));
    EXPECT_EQ(io->writes[2], (std::pair<uint16_t, uint8_t>{352, 1}));
    EXPECT_EQ(io->writes[3], (std::pair<uint16_t, uint8_t>{352, 0}));
    // Holds the file once although two passes sent it, so the stream belongs to the last boot
    // alone.
    EXPECT_EQ(card->BootStream(), kBoot);
    // Only the second pass prints the program's two texts.
    EXPECT_EQ(out.text, card->Config().text1 + card->Config().text2 + "\n");
    EXPECT_TRUE(card->State().booted);
    EXPECT_EQ(card->State().boardSize, "1000000");

    // The command line the program is given has a blank where the argument had its equals sign,
    // and is padded to 60 characters, the 0x3C in the third reply.
    std::string line = "sedna /sb " + file;
    line.resize(60, ' ');
    // Each reply opens with a 16-bit count of the bytes after it. The first has 0x0B: two filler
    // and length fields of 3 bytes, then 0x23 and seven digits. The script's order is fixed, so
    // the position in this list is the step.
    const std::vector<std::string> expected = {
        Bytes({0x0B, 0, 0, 8, 0, 0x23}) + "1000000",
        Bytes({5, 0, 0, 0x0E, 1, 1, 1}),
        Bytes({0x3F, 0, 0, 0x3C, 0}) + line,
        Bytes({3, 0, 0, 0, 0}),
        Bytes({3, 0, 0, 1, 0}),
        Bytes({3, 0, 0, 0x22, 0}),
        Bytes({3, 0, 0, 0x15, 0}),
        Bytes({0x0A, 0, 0, 7, 0, 0x23}) + "100000",
        Bytes({3, 0, 0, 12 - 7, 0}),
        Bytes({3, 0, 0, 0x1C, 0}),
        Bytes({3, 0, 0, 40 - 7, 0}),
        Bytes({1, 0, 0}),
    };
    EXPECT_EQ(card->Replies(), expected);
}

TEST_F(SednaTest, TheBoardReportSetsTheSize) {
    struct Case {
        const char* report;
        int32_t size;
        std::string step1;
    };
    // Report 9 isn't one of the known values and leaves the size passed in, 123456, unchanged.
    // 51200 has five digits and is sent with a zero byte behind it; the explicit length 6 keeps
    // that byte in the expected string.
    for (const Case& c : {Case{"16", 1000000, "1000000"}, Case{"1", 100000, "100000"},
                          Case{"2", 200000, "200000"}, Case{"3", 2000000, "2000000"},
                          Case{"4", 400000, "400000"}, Case{"5", 51200, std::string("51200\0", 6)},
                          Case{"8", 800000, "800000"}, Case{"9", 123456, "123456"}}) {
        SCOPED_TRACE(c.report);
        LinkCardConfig config;
        config.report = c.report;
        Card(config);
        const std::string file = File(kBoot);
        int32_t first = Pass(file, 123456);
        EXPECT_EQ(first, c.size);
        // Feeding the learned size back in gives the same size, so a further pass changes nothing.
        EXPECT_EQ(Pass(file, first, true), first);
        ASSERT_FALSE(card->Replies().empty());
        // The digits start after the six bytes of count, length and 0x23.
        EXPECT_EQ(card->Replies()[0].substr(6), c.step1);
    }
}

TEST_F(SednaTest, AConfigurationIsChosenByItsFirstIdentificationByte) {
    // X1 is the top byte of the word at 1012.
    const std::string entries = Entry(9, 1, 1, 18, "AAA") + Entry(1, 7, 7, 31, "BB");
    // The leading 31 is E, the end of the entries: 4 bytes for itself, 14 for the first entry and
    // 13 for the second. What lies from E on is sent after the chosen entry's data, whichever
    // entry that is.
    const std::string bytes = Long(31) + entries + "CCCC";
    // The 5 before the point turns the search on. Entry 9 doesn't match and leads to offset 18,
    // where entry 1 does.
    EXPECT_EQ(Pass(File(bytes, "cfg5.b4"), 100000), 1000000);
    EXPECT_EQ(card->BootStream(), "BBCCCC");
    // Three peeks of the freshly reset transputer before the stream.
    EXPECT_EQ(card->Sent().substr(0, 15), Bytes({1, 0xF4, 3, 0, 0, 1, 0xF8, 3, 0, 0, 1, 0xFC, 3, 0, 0}));

    // With a 4 before the point the whole file is the stream.
    Card({});
    EXPECT_EQ(Pass(File(bytes, "cfg4.b4"), 100000), 1000000);
    EXPECT_EQ(card->BootStream(), bytes);
}

TEST_F(SednaTest, ConfigurationSearchesThatFindNothing) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // In the first case a matching entry does lie at 18, but 18 is E, so it isn't looked at. In
    // the second the entry at 4 names itself as the next, which would loop for ever if followed.
    // The third keeps one of its two data bytes, the fourth two of 11 header bytes.
    for (const Case& c :
         {Case{"next entry at E", Long(18) + Entry(9, 0, 0, 18, "AAA") + Entry(1, 0, 0, 40, "B")},
          Case{"next entry not ahead", Long(99) + Entry(9, 0, 0, 4, "AAA")},
          Case{"boot data past the end", Long(99) + Entry(1, 0, 0, 99, "AA").substr(0, 12)},
          Case{"truncated entry", Long(99) + Bytes({1, 0})}, Case{"empty", ""}}) {
        SCOPED_TRACE(c.what);
        Card({});
        EXPECT_EQ(Main({"/sb=" + File(c.bytes, "x5.b4")}), 1);
        EXPECT_EQ(out.text, kNoConfiguration + kNoConfiguration);
        EXPECT_EQ(card->BootStream(), "");
    }
}

TEST_F(SednaTest, AnotherFirstByteAtStepEightEndsTheScript) {
    LinkCardConfig config;
    config.step8Byte = 3;
    Card(config);
    EXPECT_EQ(Main({"/sb=" + File(kBoot)}), 0);
    EXPECT_EQ(card->Replies().size(), 8u);
    EXPECT_EQ(card->Replies().back(), Bytes({1, 0, 0}));
    // A full script would give 1000000. This one stops before a report is taken, so the second
    // pass boots with the starting size.
    EXPECT_EQ(card->State().boardSize, "100000");

    // Step nine's length 8 ends it there too.
    config.step8Byte = 14;
    config.step9Length = 8;
    Card(config);
    EXPECT_EQ(Main({"/sb=" + File(kBoot)}), 0);
    // Eight ordinary replies and the closing one. Ending early still counts as a boot.
    EXPECT_EQ(card->Replies().size(), 9u);
    EXPECT_TRUE(card->State().booted);
}

TEST_F(SednaTest, LongAndEmptyRequestsStayInsideTheBuffer) {
    LinkCardConfig config;
    config.text1 = std::string(300, 'x');
    config.step9Length = 0;
    Card(config);
    EXPECT_EQ(Main({"/sb=" + File(kBoot)}), 0);
    // The longest request a length byte allows: 247 characters of text.
    EXPECT_EQ(out.text, std::string(247, 'x') + card->Config().text2 + "\n");
    // The reply carries the request's length less 7; for length 0 that is -7, which as a byte is
    // 0xF9.
    EXPECT_EQ(card->Replies()[8], Bytes({3, 0, 0, 0xF9, 0}));
}

TEST_F(SednaTest, WhenTheCardDoesNotAnswer) {
    // An empty boot file starts nothing: both passes wait for the first request.
    EXPECT_EQ(Main({"/sb=" + File("")}), 1);
    EXPECT_EQ(out.text, kNoConnection + kNoConnection);
    // All reads come from the two waits for a first request, 500000 each; the empty stream needs
    // none.
    EXPECT_EQ(card->StatusReads(), 2u * 500000u);

    // Nothing at the base: the stream's first wait gives up.
    Card({});
    EXPECT_EQ(Main({"/sb=" + File(kBoot), "/sl=400"}), 1);
    EXPECT_EQ(out.text, kNoConnection + kNoConnection);
    EXPECT_EQ(card->Sent(), "");

    // A configuration file on a silent card: the peeks' first wait.
    Card({});
    card->HoldOutput(-1);
    // The peeks fail before the file is searched, so the text is about the connection, although
    // this file has no valid configuration either.
    EXPECT_EQ(Main({"/sb=" + File(kBoot, "x5.b4")}), 1);
    EXPECT_EQ(out.text, kNoConnection + kNoConnection);
}

TEST_F(SednaTest, CommandLine) {
    EXPECT_EQ(Main({}), 0);
    EXPECT_EQ(out.text, "Sedna /sb=DATEINAME [/sl = Linkadresse (z.B.: /sl=336) ]\n");
    // The boot file must come first with its /sb= and the base second; a bare name, a lone base, a
    // second /sb= and a third argument are all refused.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"boot.b4"}, {"/sl=336"}, {"/sb=a", "/sb=b"}, {"/sb=a", "/sl=336", "x"}}) {
        out.text.clear();
        EXPECT_EQ(Main(args), 2);
        EXPECT_EQ(out.text, "Sedna /sb=DATEINAME [/sl=Linkadresse (z.B.: /sl=336)]\n");
    }
    EXPECT_TRUE(io->writes.empty());

    // The missing file's text has no line break.
    const std::string missing = (dir / "none.b4").string();
    out.text.clear();
    EXPECT_EQ(Main({"/sb=" + missing}), 1);
    EXPECT_EQ(out.text, "Die gew\xFCnschte Datei " + missing +
                            " konnte nicht gefunden werden.Die gew\xFCnschte Datei " + missing +
                            " konnte nicht gefunden werden.");

    // The base as the second argument takes 0x..; as the first it is decimal.
    Card({});
    EXPECT_EQ(Main({"/sb=" + File(kBoot), "/sl=0x150"}), 0);
    // 353 is 336 + 17, the analyse register, so 0x150 was read as hexadecimal.
    EXPECT_EQ(io->writes[0].first, 353);
    Card({});
    for (const char* base : {"/sl=0x150", "/sl=0"}) {
        out.text.clear();
        // Picks the order for each case: the hexadecimal form goes first, where decimal reading
        // stops at the x and gives 0, and the plain 0 goes second. Index 5 of "/sl=0" is its
        // terminating zero, so the test stays within the string.
        const bool first = base[4] == '0' && base[5] == 'x';
        EXPECT_EQ(first ? Main({base, "/sb=" + File(kBoot)}) : Main({"/sb=" + File(kBoot), base}), 1);
        // A base below 1 is said once, and no port is touched.
        EXPECT_EQ(out.text, "Die Linkadresse 0 ist ung\xFCltig.\n") << base;
        EXPECT_TRUE(io->writes.empty());
        EXPECT_EQ(io->reads, 0u);
    }
}

} // namespace
