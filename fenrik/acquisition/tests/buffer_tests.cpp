/*
 * Checks the ownership and sizing of the channel blocks and the main ring buffer. A channel block
 * is created on first request, sized by BufferSamples, and stays the same until all are freed. The
 * main buffer resets its counters only when creation succeeds.
 */
#include "buffers.h"
#include "configuration.h"

#include <gtest/gtest.h>

using namespace fenrik;

TEST(ChannelBuffers, OneBlockPerChannelUntilFreed) {
    GConfiguration.Process.BufferSamples = 100000;
    uint32_t* a = GetChannelBuffer(3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetChannelBuffer(3), a);
    a[99999] = 7; // the whole block is there
    GChannelBuffers[3] = a;
    // Two table entries now name one block. Freeing has to clear both, and the count must still
    // drop to exactly 0.
    GChannelBuffers[200] = a; // set directly by a caller
    FreeAllChannelBuffers();
    for (uint32_t* entry : GChannelBuffers)
        EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(ChannelBufferCount(), 0);
    EXPECT_NE(GetChannelBuffer(3), nullptr);
    EXPECT_EQ(ChannelBufferCount(), 1);
    FreeAllChannelBuffers();
    GConfiguration.Process.BufferSamples = 0;
    EXPECT_EQ(GetChannelBuffer(1), nullptr);
}

TEST(ChannelBuffers, MainBufferSizeAndCountersOfARestart) {
    GTotalWritten = 5, GCalcPosition = 5, GPrevCalcPosition = 5, GScansDone = 5, GTransferError = 1;
    const intptr_t h = CreateMainBuffer(0, 100000 * 16);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GMainBufferSize, 1600000);
    EXPECT_EQ(GCalcPosition.load() + GPrevCalcPosition.load() + GScansDone.load() + GTransferError.load(), 0);
    uint32_t* view = GetBufferView();
    view[1599999] = 1;
    EXPECT_TRUE(FreeBufferView(view));
    EXPECT_EQ(CreateMainBuffer(0, 0), 0);
    EXPECT_EQ(GMainBufferSize, 1600000); // a failure resets nothing
    CloseMainBuffer(h);
    EXPECT_EQ(GetBufferView(), nullptr);
}
