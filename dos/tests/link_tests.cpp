// The link primitives against the simulated card: poll limits, byte order,
// and what a time-out does inside a word or a long.
#include "dos_test_support.h"
#include "link.h"

#include <gtest/gtest.h>

using dos_test::CaptureConsole;
using ports::sim::SimLinkCard;

namespace {

constexpr int16_t kBase = 336;

// Status 3 has bit 0 set but isn't 1. LinkSendByte looks at the bit alone and sends after one
// read; WaitOutputReady compares the whole value and polls until it gives up.
TEST(LinkPrimitives, SendByteTestsBitZeroWhileTheWaitNeedsExactlyOne) {
    SimLinkCard card;
    card.ForceOutputStatus(3);
    dos::LinkPort link{card, kBase, dos::kSednaPollLimit};
    // Of 0x1A5 just the low byte, A5, goes out.
    EXPECT_EQ(dos::LinkSendByte(link, 0x1A5), 0);
    EXPECT_EQ(card.Sent(), "\xA5");
    EXPECT_EQ(card.StatusReads(), 1u);

    CaptureConsole out;
    EXPECT_EQ(dos::WaitOutputReady(card, kBase, out), 1);
    EXPECT_EQ(card.StatusReads(), 1u + 500000u);
    EXPECT_EQ(out.text, "Es konnte keine Verbindung zum Transputer aufgenommen werden.\n");
}

TEST(LinkPrimitives, PollLimitsCountStatusReads) {
    struct Case {
        int32_t limit;
        uint64_t reads;
    };
    // The counts are spelled out, not derived from the limit, so a change to a constant or to the
    // loop bound fails here.
    for (Case c : {Case{dos::kOrvelloadPollLimit, 1499999}, Case{dos::kSednaPollLimit, 149999}}) {
        SimLinkCard card;
        card.HoldInput(-1);
        dos::LinkPort link{card, kBase, c.limit};
        EXPECT_EQ(dos::LinkReceiveByte(link), 255);
        EXPECT_EQ(card.StatusReads(), c.reads);
        card.HoldOutput(-1);
        EXPECT_EQ(dos::LinkSendByte(link, 7), 255);
        // StatusReads is never reset, so the send's time-out adds the same count again.
        EXPECT_EQ(card.StatusReads(), 2 * c.reads);
        EXPECT_EQ(card.Sent(), "");
    }
}

TEST(LinkPrimitives, WordsAndLongsGoLowByteFirst) {
    SimLinkCard card;
    dos::LinkPort link{card, kBase, dos::kSednaPollLimit};
    EXPECT_EQ(dos::LinkSendWord(link, 0x1234), 0);
    EXPECT_EQ(dos::LinkSendLong(link, -2), 0);
    EXPECT_EQ(card.Sent(), "\x34\x12\xFE\xFF\xFF\xFF");
    // The first four bytes form 0x001E8481, 2000001; CD AB is left for the word, negative as
    // int16_t.
    card.QueueInput(dos_test::Bytes({0x81, 0x84, 0x1E, 0x00, 0xCD, 0xAB}));
    EXPECT_EQ(dos::LinkReceiveLong(link), 2000001);
    EXPECT_EQ(dos::LinkReceiveWord(link), static_cast<int16_t>(0xABCD));
}

TEST(LinkPrimitives, AnEarlierTimeOutShiftsTheRestAndOnlyTheLastByteDecides) {
    SimLinkCard card;
    dos::LinkPort link{card, kBase, 1000};
    // The first byte's whole wait sees no room; the second goes at once.
    card.HoldOutput(999);
    // Limit 1000 means 999 reads, which the hold uses up. 0x34 is lost, 0x12 goes out, and its
    // success is the result.
    EXPECT_EQ(dos::LinkSendWord(link, 0x1234), 0);
    EXPECT_EQ(card.Sent(), "\x12");

    // A genuine 255 and a time-out read the same.
    card.QueueInput("\xFF");
    EXPECT_EQ(dos::LinkReceiveByte(link), 255);
    card.QueueInput("\x01\x02\x03");
    // Three bytes arrive and the fourth times out: the result is plain 255, not a long built from
    // the bytes received.
    EXPECT_EQ(dos::LinkReceiveLong(link), 255);
    card.QueueInput("\x04");
    EXPECT_EQ(dos::LinkReceiveWord(link), 255);
}

TEST(LinkPrimitives, AWrongBaseFindsAnEmptyBus) {
    SimLinkCard card;
    dos::LinkPort link{card, 400, dos::kOrvelloadPollLimit};
    // 0xFF has bit 0 set: bytes vanish and every read is 255.
    EXPECT_EQ(dos::LinkSendByte(link, 255), 0);
    EXPECT_EQ(dos::LinkReceiveByte(link), 255);
    EXPECT_EQ(card.Sent(), "");
    CaptureConsole out;
    // The waits want status 1 exactly, so the 0xFF that satisfies LinkSendByte makes them give up.
    EXPECT_EQ(dos::WaitInputReady(card, 400, out), 1);
    EXPECT_EQ(dos::WaitOutputReady(card, 400, out), 1);
    EXPECT_EQ(out.text.size(),
              2 * std::string("Es konnte keine Verbindung zum Transputer aufgenommen werden.\n").size());
}

} // namespace
