// Orvelload against the simulated card's resident driver: the bytes of a
// load, the prompts, the card types and every way a file can be refused.
#include "dos_test_support.h"
#include "orvelload.h"
#include "port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace dos_test;
using ports::sim::LinkCardConfig;
using ports::sim::LinkCardState;
using ports::sim::SimLinkCard;

namespace {

const std::string kNoAnswer =
    "Der Transputer meldet sich nicht.\n Bitte laden Sie zuerst den Treiber der Karte.\n";
// Expected wherever the loader doubts a version. A test that queues no key declines it, because
// ScriptedKeyboard then returns 'n'.
const std::string kPrompt =
    "Die gewuenschte Datei wurde mit einer alten Compilerversion kompiliert.\n Soll trotzdem "
    "versucht werden den Treiber zu laden? (j/N)\n";
const std::string kLoaded = "Die Datei ist erfolgreich geladen worden.\n";
const std::string kBadFile = "Die Datei ist fehlerhaft und wurde nicht geladen.\n";
// The query byte the loader sends, not a reply. When Sent() equals just this, no byte of a load
// command has followed.
const std::string kQueryAnswer = Bytes({0xFF});

// Each test starts with a booted card and may swap it through Card(). Console, keyboard and clock
// outlive the swap, so tests that load more than once clear the text and set the keys themselves.
class OrvelloadTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        Card({});
    }

    // Card and recorder are remade together because the recorder holds a reference to the card. A
    // new card also starts with an empty Sent(), which the offsets in LoadBytes() rely on.
    void Card(LinkCardConfig config, bool booted = true) {
        LinkCardState state;
        state.booted = booted;
        card = std::make_unique<SimLinkCard>(std::move(config), state);
        io = std::make_unique<RecordingIo>(*card, &clock);
    }
    // With the default name, a second call in one test writes to the same path, so an earlier file
    // can't be used afterwards.
    std::string File(const std::string& bytes, const std::string& name = "p.bin") {
        return TempDirTest::File(bytes, name);
    }
    int Main(std::vector<std::string> args) { return dos::OrvelloadMain(args, {*io, out, keys, clock}); }
    // Goes past the command line. Mind the opposite results: LoadProcessOverLink gives 1 for a
    // load and 0 for none, while Main gives exit status 0 for success. The success text comes with
    // Main, not from here.
    int Load(const std::string& bytes, int16_t base = 336) {
        dos::Orvelload loader({*io, out, keys, clock});
        return loader.LoadProcessOverLink(File(bytes), base);
    }
    // What went to the card after the query byte.
    std::string LoadBytes() const { return card->Sent().substr(1); }

    // Declared before io, so the recorder that refers to it is destroyed first.
    std::unique_ptr<SimLinkCard> card;
    std::unique_ptr<RecordingIo> io;
    CaptureConsole out;
    ScriptedKeyboard keys;
    TickClock clock;
};

TEST_F(OrvelloadTest, TheExampleFileLoadsWithItsParameters) {
    const char* data = std::getenv("TARVO_TEST_DATA");
    // Stops the test here when the variable is unset; building a std::string from a null pointer
    // below would be undefined.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Main({std::string(data) + "/p1.bin"}), 0);
    EXPECT_EQ(out.text, kLoaded);
    // After the query and 0x21, process 1 gives 2n + 100 = 0x66 and 2n + 198 = 0xC8. Memory 2043
    // follows as FB 07 00 00, then no DATA rows, length 4 and the code with its padding zero. The
    // two parameters close the stream: number 911 as 8F 03 with 1000, and 921 as 99 03 with 0.
    EXPECT_EQ(card->Sent(),
              Bytes({0xFF, 0x21, 0x66, 0xC8, 0xFB, 0x07, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x11,
                     0x22, 0x33, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x22,
                     0x8F, 0x03, 0xE8, 0x03, 0x00, 0x00, 0x22, 0x99, 0x03, 0x00, 0x00, 0x00, 0x00}));
    const auto& load = card->State().lastLoad;
    EXPECT_TRUE(load.complete);
    EXPECT_EQ(load.processNumber, 1);
    EXPECT_EQ(load.memoryNeed, 2043);
    EXPECT_EQ(load.code, Bytes({0x11, 0x22, 0x33, 0x00}));
    EXPECT_EQ(load.priority, 1);
    EXPECT_EQ(load.finishOffset, 2);
    EXPECT_EQ(card->State().parameters.at(911), 1000);
    EXPECT_EQ(card->State().parameters.at(921), 0);
    // The pause between 2n + 100 and 2n + 198 lasts ten hundredths or more.
    ASSERT_GE(io->writeTicks.size(), 4u);
    // Write 0 is the query and write 1 the 0x21, so 2 and 3 are the bytes around the pause. The
    // tick count itself doesn't wrap, but the loader sees hundredths from 95 on pass 99 to 0, so a
    // pause taken by plain subtraction would go wrong.
    EXPECT_GE(io->writeTicks[3] - io->writeTicks[2], 10);
}

TEST_F(OrvelloadTest, AnUnbootedCardDoesNotAnswer) {
    Card({}, false);
    EXPECT_EQ(Main({File(ProcessFileBytes({}))}), 1);
    EXPECT_EQ(out.text, kNoAnswer);
    EXPECT_EQ(card->Sent(), kQueryAnswer);
}

TEST_F(OrvelloadTest, TheFormatVersionDecidesThePrompt) {
    struct Case {
        const char* format;
        bool prompt;
    };
    for (Case c :
         {Case{"2000000", false}, Case{"2000999", false}, Case{"2001000", true}, Case{"1999999", true}}) {
        SCOPED_TRACE(c.format);
        Card({});
        out.text.clear();
        ProcessSpec spec;
        spec.format = c.format;
        // No key is queued, so a prompt is declined and the result is 0. The cases show that the
        // last three digits don't matter: 2000999 passes, while 2001000 and 1999999 ask.
        EXPECT_EQ(Load(ProcessFileBytes(spec)), c.prompt ? 0 : 1);
        EXPECT_EQ(out.text, c.prompt ? kPrompt : "");
        // More than the query byte is sent exactly when no prompt came up.
        EXPECT_EQ(card->Sent().size() > 1, !c.prompt);
    }
}

TEST_F(OrvelloadTest, ThePromptWaitsForLowerCaseJOrN) {
    struct Case {
        std::deque<int> keys;
        int result;
        int reads;
    };
    // Capital J and x are read and ignored, so the first case needs three reads. Key code 13
    // declines at once, as does the end of input.
    for (const Case& c :
         {Case{{'J', 'x', 'j'}, 1, 3}, Case{{'N', 'n'}, 0, 2}, Case{{13}, 0, 1}, Case{{}, 0, 1}}) {
        Card({});
        keys.keys = c.keys;
        keys.reads = 0;
        ProcessSpec spec;
        spec.format = "2001000";
        EXPECT_EQ(Load(ProcessFileBytes(spec)), c.result);
        EXPECT_EQ(keys.reads, c.reads);
    }
}

TEST_F(OrvelloadTest, AnOldFileIsAskedForFirstAndCarriesARawFixupCount) {
    ProcessSpec spec;
    spec.old = true;
    spec.oldFixupByte = 200;
    const std::string file = ProcessFileBytes(spec);
    // Declined: the prompt comes before the file is parsed and nothing goes out.
    EXPECT_EQ(Load(file), 0);
    EXPECT_EQ(out.text, kPrompt);
    EXPECT_EQ(card->Sent(), kQueryAnswer);

    Card({});
    out.text.clear();
    keys.keys = {'j'};
    // Offset 16 below skips 3 command bytes, 4 of memory, 1 DATA count, 4 of length and 4 of code,
    // and so lands on the fix-up count. The raw byte 200 is sign-extended to a long, C8 FF FF FF.
    EXPECT_EQ(Load(file), 1);
    EXPECT_EQ(out.text, kPrompt);
    // 200 is -56: no fix-up pair; the old trailer 0, 255, long 0; no parameters.
    EXPECT_EQ(LoadBytes().substr(16), Bytes({0xC8, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(card->State().lastLoad.fixupCount, -56);
    EXPECT_TRUE(card->State().parameters.empty());

    // A file ending in F is old as well.
    Card({});
    out.text.clear();
    // The queued 'j' was used up by the load before, so this prompt gets 'n' and the result is 0.
    EXPECT_EQ(Load(ProcessFileBytes({}) + "F"), 0);
    EXPECT_EQ(out.text, kPrompt);
}

TEST_F(OrvelloadTest, BaseZeroTouchesNoPort) {
    // The option is read as decimal, so 0x150 stops at the x and gives 0 as well. Base 0 runs the
    // whole load without the card and ends with the success text.
    for (const char* option : {"/sl=0", "/sl=0x150"}) {
        Card({});
        out.text.clear();
        EXPECT_EQ(Main({File(ProcessFileBytes({})), option}), 0);
        EXPECT_EQ(out.text, kLoaded);
        EXPECT_EQ(io->reads, 0u);
        EXPECT_TRUE(io->writes.empty());
    }
    // The base is a 16-bit signed number: one past it (70000 would wrap to
    // 4464, 65872 to the card at 336) is refused as written, and no port is
    // touched; the ends of the range are taken.
    for (const char* option : {"/sl=70000", "/sl=65872", "/sl=-32769", "/sl= 99999999999"}) {
        Card({});
        out.text.clear();
        // The refusal quotes the number as typed: the expected text skips the four characters of
        // /sl= and one blank if there is one.
        EXPECT_EQ(Main({File(ProcessFileBytes({})), option}), 1) << option;
        EXPECT_EQ(out.text,
                  "Die Linkadresse " + std::string(option + 4 + (option[4] == ' ')) + " ist ung\xFCltig.\n")
            << option;
        EXPECT_EQ(io->reads, 0u) << option;
        EXPECT_TRUE(io->writes.empty()) << option;
    }
    Card({});
    out.text.clear();
    EXPECT_EQ(Main({File(ProcessFileBytes({})), "/sl=32767"}), 1);
    EXPECT_EQ(out.text, kNoAnswer);
    // 32767 passes the range check and the query goes to an empty bus, where the reply reads 255
    // and counts as no answer. The last access is at the base itself.
    EXPECT_EQ(io->lastPort, 32767);
}

TEST_F(OrvelloadTest, TheQueryReplyDecides) {
    struct Case {
        int reply;
        int version;
        std::deque<int> keys;
        int result;
        std::string text;
    };
    // Reply 0 loads straight away, 118 and 119 ask first, 3 and 5 refuse without a text, and -1
    // stands for a card that sends no reply.
    for (const Case& c : {Case{0, 0, {}, 1, ""}, Case{119, 0, {'j'}, 1, kPrompt},
                          Case{119, 0, {'n'}, 0, kPrompt}, Case{118, 1999999, {13}, 0, kPrompt},
                          Case{5, 0, {}, 0, ""}, Case{3, 0, {}, 0, ""}, Case{-1, 0, {}, 0, kNoAnswer}}) {
        SCOPED_TRACE(c.reply);
        LinkCardConfig config;
        config.queryReply = c.reply;
        // Version 0 in the table leaves the configuration's own default in place.
        if (c.version) config.version = c.version;
        Card(config);
        out.text.clear();
        keys.keys = c.keys;
        EXPECT_EQ(Load(ProcessFileBytes({})), c.result);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(card->State().lastLoad.complete, c.result == 1);
    }
}

TEST_F(OrvelloadTest, CodeGoesOutEvenAndWhole) {
    // Odd sizes get one zero byte at the end: 6799 is announced and sent as 6800, bytes 90 1A 00
    // 00, the same length as the even case beside it. 13001 becomes 13002.
    for (size_t size : {6799u, 6800u, 13001u, 101u}) {
        SCOPED_TRACE(size);
        Card({});
        ProcessSpec spec;
        spec.code.clear();
        for (size_t i = 0; i < size; ++i)
            spec.code += static_cast<char>(i * 7 + 1);
        EXPECT_EQ(Load(ProcessFileBytes(spec)), 1);
        std::string expected = spec.code + std::string(size % 2, '\0');
        EXPECT_EQ(card->State().lastLoad.code, expected);
        // The three command bytes, memory and DATA count take 8 bytes, the length 4 more, so the
        // code begins at 12.
        const std::string sent = LoadBytes();
        // Announced length after memory (4) and DATA count (1).
        EXPECT_EQ(sent.substr(8, 4), Bytes({static_cast<int>(expected.size() & 0xFF),
                                            static_cast<int>(expected.size() >> 8), 0, 0}));
        EXPECT_EQ(sent.substr(12, expected.size()), expected);
    }
}

TEST_F(OrvelloadTest, DataRowsAndFixupsArrive) {
    ProcessSpec spec;
    spec.rows = {{40000, 3, 100}, {7, 5, -1}};
    spec.fixups = {{12, 3}, {-4, 99}};
    spec.event = 'F';
    EXPECT_EQ(Load(ProcessFileBytes(spec)), 1);
    const auto& load = card->State().lastLoad;
    ASSERT_EQ(load.rows.size(), 2u);
    // The row number travels as a 16-bit word, so 40000 arrives as 40000 - 65536 = -25536. The
    // count is a long and keeps its -1.
    EXPECT_EQ(load.rows[0], (ports::sim::DataRow{-25536, 3, 100}));
    EXPECT_EQ(load.rows[1], (ports::sim::DataRow{7, 5, -1}));
    EXPECT_EQ(load.fixups, spec.fixups);
    // An event source of 70 (F) reads as an empty field, and the priority as
    // well: it is the F behind it.
    EXPECT_EQ(load.eventSource, 0);
    EXPECT_EQ(load.priority, 0);
}

TEST_F(OrvelloadTest, CardType146SendsTheFlagAndReadsAStatus) {
    struct Case {
        int flag;
        int status;
        int result;
        int sentFlag;
        std::string text;
    };
    // A flag of 5 is sent as 0. Status 0 accepts the load, and so does a missing status (-1); 2
    // and 3 refuse it, each with its own text.
    for (const Case& c :
         {Case{5, 0, 1, 0, ""}, Case{1, -1, 1, 1, ""},
          Case{0, 2, 0, 0, "F\xFCr diesen Prozess ist nicht gen\xFCgend Speicher vorhanden.\n"},
          Case{1, 3, 0, 1, "Prozess 2 mu\xDFte aus dem internem Speicher entfernt werden.\n"}}) {
        LinkCardConfig config;
        config.cardType = 146;
        config.loadStatus = c.status;
        Card(config);
        out.text.clear();
        ProcessSpec spec;
        spec.process = 2;
        spec.internalFlag = c.flag;
        EXPECT_EQ(Load(ProcessFileBytes(spec)), c.result);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(card->State().lastLoad.internalFlag, c.sentFlag);
        // For process 2 the command bytes are 2n + 100 = 104 and 2n + 198 = 202, and the flag
        // follows directly, before the memory need.
        EXPECT_EQ(LoadBytes().substr(0, 4), Bytes({0x21, 104, 202, c.sentFlag}));
        // Parameters only after a load the card accepted.
        EXPECT_EQ(card->State().parameters.count(912), c.result == 1 ? 1u : 0u);
    }
    // Process 1 on the same card has no flag byte in its file.
    LinkCardConfig config;
    config.cardType = 146;
    Card(config);
    EXPECT_EQ(Load(ProcessFileBytes({})), 1);
    EXPECT_EQ(card->State().lastLoad.internalFlag, -1);
}

TEST_F(OrvelloadTest, DamagedFilesAreRefusedBeforeAnythingIsSent) {
    // Blanks before the row numbers push the last rows past the first 5800 bytes.
    std::string longHeader = std::string("4000001F\x01") + "3F2043F" + Bytes({200});
    // Each row takes 46 bytes, so 200 of them make 9200.
    for (int i = 0; i < 200; ++i)
        longHeader += std::string(40, ' ') + "1F" + Bytes({3}) + "F1F";
    // The first 17 bytes of a good file are the same fields with a row count of 0; the header
    // built above replaces them.
    longHeader += ProcessFileBytes({}).substr(17);
    ProcessSpec manyFixups;
    // Numbers below 1000 take two to four bytes with their F, so 1000 pairs come to 7780 bytes.
    for (int i = 0; i < 1000; ++i)
        manyFixups.fixups.push_back({i, i});
    std::string good = ProcessFileBytes({});
    std::string longField = good;
    // The blanks belong to the memory field and make it longer than 100 characters, though its
    // value is still 2043.
    longField.insert(good.find("2043F"), 100, ' ');
    ProcessSpec shortCode;
    shortCode.codeSizeField = 4000;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // For the missing F the cut falls after the 2 of 2043, so the number runs on to the end of the
    // file. The short code announces 4000 bytes but holds 3.
    for (const Case& c :
         {Case{"header past 5800 bytes", longHeader},
          Case{"trailer past 5800 bytes", ProcessFileBytes(manyFixups)},
          Case{"field of 100 characters", longField}, Case{"missing F", good.substr(0, 12) + "2000000"},
          Case{"short code", ProcessFileBytes(shortCode)}, Case{"empty", ""}}) {
        SCOPED_TRACE(c.what);
        Card({});
        out.text.clear();
        EXPECT_EQ(Main({File(c.bytes)}), 1);
        EXPECT_EQ(out.text, kBadFile);
        EXPECT_EQ(card->Sent(), kQueryAnswer);
    }
    // The same many fix-ups fit when their fields are short enough.
    manyFixups.fixups.resize(500);
    // 500 pairs need 3780 bytes by the same sum, which leaves room for the rest of the trailer.
    Card({});
    EXPECT_EQ(Load(ProcessFileBytes(manyFixups)), 1);
    EXPECT_EQ(card->State().lastLoad.fixups.size(), 500u);
}

TEST_F(OrvelloadTest, TimeOutsThatEndTheLoad) {
    // The driver stops taking bytes after the first two of the load command.
    struct HoldAfter : ports::PortIo {
        SimLinkCard& card;
        int writes = 0;
        int after;
        HoldAfter(SimLinkCard& c, int n) : card(c), after(n) {}
        uint8_t In8(uint16_t port) override {
            // 339 is the output status port. Reading 0 there means no room, so the byte after the
            // allowed number of writes times out.
            if (port == 339 && writes >= after) return 0;
            return card.In8(port);
        }
        void Out8(uint16_t port, uint8_t v) override {
            ++writes;
            card.Out8(port, v);
        }
    };
    ProcessSpec old;
    old.old = true;
    struct Case {
        const char* what;
        int after;
        bool oldFile;
    };
    // The counts include the query byte. 3 lets FF 21 66 through, 17 everything up to the code's
    // end, and 23 adds the fix-up count and the old trailer's 0 and 255, so that its long is what
    // fails.
    for (Case c :
         {Case{"byte 2n + 198", 3, false}, Case{"fix-up count", 17, false}, Case{"old trailer", 23, true}}) {
        SCOPED_TRACE(c.what);
        Card({});
        HoldAfter hold(*card, c.after);
        out.text.clear();
        keys.keys = {'j'};
        dos::Orvelload loader({hold, out, keys, clock});
        EXPECT_EQ(loader.LoadProcessOverLink(File(ProcessFileBytes(c.oldFile ? old : ProcessSpec{})), 336),
                  0);
        EXPECT_EQ(out.text, (c.oldFile ? kPrompt : "") + kNoAnswer);
    }
}

TEST_F(OrvelloadTest, CommandLine) {
    EXPECT_EQ(Main({}), 0);
    EXPECT_EQ(out.text, "ORVELLOAD DATEINAME [/sl = Linkadresse (z.B.: /sl=336) ]\n");
    // Wrong arguments give status 2, a call without arguments 0. The two usage texts differ by the
    // blank before the closing bracket, so they can't share a constant.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"p1.bin", "/x"}, {"p1.bin", "/sl=336", "x"}}) {
        out.text.clear();
        EXPECT_EQ(Main(args), 2);
        EXPECT_EQ(out.text, "ORVELLOAD DATEINAME [/sl = Linkadresse (z.B.: /sl=336)]\n");
    }
    EXPECT_TRUE(io->writes.empty());
    out.text.clear();
    EXPECT_EQ(Main({(dir / "missing.bin").string()}), 1);
    EXPECT_EQ(out.text, "Die gewuenschte Datei konnte nicht gefunden werden.\n");
}

TEST_F(OrvelloadTest, TheModulesOtherEntries) {
    dos::Orvelload loader({*io, out, keys, clock});
    EXPECT_EQ(dos::Orvelload::GetLoaderVersionA(), 1002);
    EXPECT_EQ(dos::Orvelload::GetLoaderVersionB(), 2000001);
    EXPECT_EQ(loader.LoadDefaultProcessFile(), 0);
    EXPECT_EQ(out.text, "Die gewuenschte Datei konnte nicht gefunden werden.\n");
    EXPECT_EQ(loader.CardType(), 0);
    EXPECT_EQ(loader.DriverVersion(), 2000001);
    EXPECT_EQ(loader.LoadProcessFileAtDefaultPort(File(ProcessFileBytes({}))), 1);
    // A complete load ends with a data byte written to base + 1, which shows that the default base
    // is 336.
    EXPECT_EQ(io->lastPort, 337);
}

} // namespace
