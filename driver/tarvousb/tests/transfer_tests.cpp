// Bulk transfers, the command transaction, vendor and class requests and the
// RAM writes.
#include "tarvousb_test_support.h"

using namespace tarvousb_test;
using namespace wdm;

namespace {

TEST_F(Started, BulkTransfersFollowThePipe) {
    // Both codes: the pipe's endpoint decides the direction. The board echoes
    // what pipe 0 takes on pipe 1.
    for (uint32_t code : {IOCTL_TARVOUSB_BULK_READ, IOCTL_TARVOUSB_BULK_WRITE}) {
        SCOPED_TRACE(code);
        Board().ClearUrbs();
        auto out = Ioctl(code, Word32(0), 5);
        EXPECT_EQ(out.status, STATUS_SUCCESS);
        EXPECT_EQ(out.information, 5u);
        auto in = Ioctl(code, Word32(1), 64);
        EXPECT_EQ(in.status, STATUS_SUCCESS);
        EXPECT_EQ(in.information, 5u);
        auto urbs = Board().Urbs();
        ASSERT_EQ(urbs.size(), 2u);
        EXPECT_EQ(urbs[0].flags, 2u);
        EXPECT_EQ(urbs[0].endpoint, 0x01);
        EXPECT_EQ(urbs[1].flags, 3u);
        EXPECT_EQ(urbs[1].endpoint, 0x81);
        EXPECT_EQ(urbs[1].transferLength, 64u);
    }
    // A short packet ends the read: the bytes received.
    Board().QueueAnswer(0x81, {1, 2, 3});
    auto r = Ioctl(IOCTL_TARVOUSB_BULK_READ, Word32(1), 64);
    EXPECT_EQ(r.information, 3u);
    EXPECT_EQ(std::vector<uint8_t>(r.output.begin(), r.output.begin() + 3), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(Started, ASilentDeviceIsCancelledAfterTwoSeconds) {
    const int64_t before = host.Kernel().GetClock().Now100ns();
    auto r = Ioctl(IOCTL_TARVOUSB_BULK_READ, Word32(1), 64);
    EXPECT_EQ(r.status, STATUS_UNSUCCESSFUL);
    EXPECT_EQ(r.information, 0u);
    EXPECT_EQ(host.Kernel().GetClock().Now100ns() - before, 20000000);
    EXPECT_EQ(Board().PendingTransfers(), 0u);
    // A bulk transfer leaves the last USBD status alone.
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_GET_LAST_USBD_STATUS, {}, 4).output, Word32(0));
    // No output: a zero-length transfer.
    auto empty = Ioctl(IOCTL_TARVOUSB_BULK_WRITE, Word32(0), 0);
    EXPECT_EQ(empty.status, STATUS_SUCCESS);
    EXPECT_EQ(Board().Urbs().back().transferLength, 0u);
}

TEST_F(Started, CommandTransaction) {
    Board().commandHandler = [](const std::vector<uint8_t>& c) {
        std::vector<uint8_t> a(c.rbegin(), c.rend());
        a.push_back(0xEE);
        return a;
    };
    std::vector<uint8_t> command = {1, 2, 3, 4, 5, 6, 7, 8};
    UserSide user(host.Kernel());
    auto r = host.TarvousbIoctl(handle, IOCTL_TARVOUSB_COMMAND_TRANSACTION, {}, 16);
    (void)r;
    // Through the user side with the command in the buffer.
    UserHandle h;
    ASSERT_EQ(user.Open("Tarvousb-0", h), STATUS_SUCCESS);
    Board().ClearUrbs();
    auto t = user.Ioctl(h, IOCTL_TARVOUSB_COMMAND_TRANSACTION, {}, 16, command);
    EXPECT_EQ(t.status, STATUS_SUCCESS);
    EXPECT_EQ(t.information, 8u);
    EXPECT_EQ(t.output, (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1, 0xEE, 0, 0, 0, 0, 0, 0, 0}));
    auto urbs = Board().Urbs();
    ASSERT_EQ(urbs.size(), 2u);
    EXPECT_EQ(urbs[0].endpoint, 0x01);
    EXPECT_EQ(urbs[0].transferLength, 8u);
    EXPECT_EQ(urbs[0].data, command);
    EXPECT_EQ(urbs[1].endpoint, 0x81);
    EXPECT_EQ(urbs[1].flags, 3u);

    // A silent answer: the command stays and the information is still 8.
    Board().commandHandler = [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; };
    auto silent = user.Ioctl(h, IOCTL_TARVOUSB_COMMAND_TRANSACTION, {}, 8, command);
    EXPECT_EQ(silent.status, STATUS_SUCCESS);
    EXPECT_EQ(silent.information, 8u);
    EXPECT_EQ(silent.output, command);
    // A failed command stage is kept and fails the request.
    Board().FailNext(usb::URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER, usb::USBD_STATUS_STALL_PID);
    EXPECT_EQ(user.Ioctl(h, IOCTL_TARVOUSB_COMMAND_TRANSACTION, {}, 8, command).status, STATUS_UNSUCCESSFUL);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_GET_LAST_USBD_STATUS, {}, 4).output,
              Word32(static_cast<uint32_t>(usb::USBD_STATUS_STALL_PID)));
    user.Close(h);
}

TEST_F(Started, RamImageGoesOutInWholeBlocks) {
    std::vector<uint8_t> image(8192);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 31 + 7);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_LOAD_RAM_IMAGE, image).status, STATUS_SUCCESS);
    auto urbs = Board().Urbs();
    ASSERT_EQ(urbs.size(), 16u);
    for (size_t i = 0; i < urbs.size(); ++i) {
        EXPECT_EQ(urbs[i].function, usb::URB_FUNCTION_VENDOR_DEVICE);
        EXPECT_EQ(urbs[i].request, 0xA0);
        EXPECT_EQ(urbs[i].transferLength, 512u);
        EXPECT_EQ(urbs[i].value, 512 * i);
    }
    EXPECT_TRUE(std::equal(image.begin(), image.end(), Board().ram.begin()));

    Board().ram.fill(0);
    Board().ClearUrbs();
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_LOAD_RAM_IMAGE, std::vector<uint8_t>(1000, 0x55)).status, STATUS_SUCCESS);
    EXPECT_EQ(Board().Urbs().size(), 1u);
    EXPECT_EQ(Board().ram[511], 0x55);
    EXPECT_EQ(Board().ram[512], 0);
}

TEST_F(Started, RamWritesGoInChunksOf64) {
    struct Case {
        uint16_t address;
        uint32_t length;
        std::vector<std::pair<uint16_t, uint32_t>> chunks;
    };
    for (const Case& c :
         {Case{0x1000, 100, {{0x1000, 64}, {0x1040, 36}}}, Case{0xFFF0, 128, {{0xFFF0, 64}, {0x0030, 64}}},
          Case{0x2000, 64, {{0x2000, 64}}}}) {
        Board().ClearUrbs();
        auto r = Ioctl(IOCTL_TARVOUSB_WRITE_RAM,
                       {static_cast<uint8_t>(c.address), static_cast<uint8_t>(c.address >> 8)}, c.length);
        EXPECT_EQ(r.status, STATUS_SUCCESS);
        EXPECT_EQ(r.information, 0u);
        auto urbs = Board().Urbs();
        ASSERT_EQ(urbs.size(), c.chunks.size());
        for (size_t i = 0; i < urbs.size(); ++i) {
            EXPECT_EQ(urbs[i].value, c.chunks[i].first);
            EXPECT_EQ(urbs[i].transferLength, c.chunks[i].second);
        }
    }
    // Three input bytes, or pages that cannot be mapped: nothing is written.
    Board().ClearUrbs();
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_WRITE_RAM, {0, 0x10, 0}, 10).status, STATUS_SUCCESS);
    host.Kernel().FailMdlMapping(true);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_WRITE_RAM, {0, 0x10}, 10).status, STATUS_SUCCESS);
    host.Kernel().FailMdlMapping(false);
    EXPECT_TRUE(Board().Urbs().empty());
}

TEST_F(Started, BufferedVendorRequests) {
    auto record = [](uint16_t length, uint8_t direction, uint8_t data) {
        return std::vector<uint8_t>{0x42,
                                    0,
                                    0x34,
                                    0x12,
                                    0x78,
                                    0x56,
                                    static_cast<uint8_t>(length),
                                    static_cast<uint8_t>(length >> 8),
                                    direction,
                                    data};
    };
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_VENDOR_REQUEST, record(1, 0, 9)).information, 0u);
    EXPECT_EQ(Board().Urbs().back().data, (std::vector<uint8_t>{9}));
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_VENDOR_REQUEST, record(3, 0, 9)).information, 0u);
    EXPECT_EQ(Board().Urbs().back().data, (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(Board().Urbs().back().value, 0x1234);
    EXPECT_EQ(Board().Urbs().back().index, 0x5678);
    EXPECT_EQ(Board().Urbs().back().flags, 0u);
    auto in = Ioctl(IOCTL_TARVOUSB_VENDOR_REQUEST, record(4, 1, 0), 4);
    EXPECT_EQ(in.status, STATUS_SUCCESS);
    EXPECT_EQ(in.information, 4u);
    EXPECT_EQ(in.output, (std::vector<uint8_t>{0xC0, 0xC1, 0xC2, 0xC3}));
    EXPECT_EQ(Board().Urbs().back().flags, 1u);
    // More than the buffer holds, or a short record: nothing is sent.
    Board().ClearUrbs();
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_VENDOR_REQUEST, record(64, 1, 0), 4).information, 0u);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_VENDOR_REQUEST, {0x42, 0, 0}, 4).status, STATUS_SUCCESS);
    EXPECT_TRUE(Board().Urbs().empty());
}

TEST_F(Started, ClassAndVendorRequestsBySelector) {
    struct Case {
        uint8_t type, recipient;
        NTSTATUS status;
        uint16_t function;
    };
    for (Case c : {Case{1, 2, STATUS_SUCCESS, 0x001C}, Case{2, 3, STATUS_SUCCESS, 0x0020},
                   Case{0, 8, STATUS_SUCCESS, 0x0017}, Case{1, 0, STATUS_SUCCESS, 0x001A},
                   Case{3, 0, STATUS_INVALID_PARAMETER, 0}, Case{0, 1, STATUS_INVALID_PARAMETER, 0}}) {
        Board().ClearUrbs();
        auto r = Ioctl(IOCTL_TARVOUSB_CONTROL_REQUEST, {1, c.type, c.recipient, 0, 0x33, 0, 1, 0, 2, 0}, 6);
        EXPECT_EQ(r.status, c.status);
        if (c.status == STATUS_SUCCESS) {
            ASSERT_EQ(Board().Urbs().size(), 1u);
            EXPECT_EQ(Board().Urbs()[0].function, c.function);
            EXPECT_EQ(Board().Urbs()[0].flags, 3u);
            EXPECT_EQ(r.information, 6u);
        } else {
            EXPECT_TRUE(Board().Urbs().empty());
        }
    }
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_CONTROL_REQUEST, std::vector<uint8_t>(9, 1), 6).status,
              STATUS_INVALID_PARAMETER);
    // Host to device without a data stage.
    auto out = Ioctl(IOCTL_TARVOUSB_CONTROL_REQUEST, {0, 2, 0, 0, 0x33, 0, 1, 0, 2, 0}, 0);
    EXPECT_EQ(out.status, STATUS_SUCCESS);
    EXPECT_EQ(Board().Urbs().back().flags, 2u);
    EXPECT_EQ(Board().Urbs().back().transferLength, 0u);
}

} // namespace
