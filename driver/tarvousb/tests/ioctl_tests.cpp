// The control codes that describe, reset and select things.
#include "tarvousb_test_support.h"

using namespace tarvousb_test;
using namespace wdm;

namespace {

TEST_F(Started, VersionAndUnknownCodes) {
    auto v = Ioctl(IOCTL_TARVOUSB_GET_VERSION, {}, 6);
    EXPECT_EQ(v.status, STATUS_SUCCESS);
    EXPECT_EQ(v.information, 6u);
    EXPECT_EQ(v.output, (std::vector<uint8_t>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_GET_VERSION, {}, 5).status, STATUS_UNSUCCESSFUL);
    EXPECT_EQ(Ioctl(0x222010).status, STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_NO_OPERATION).status, STATUS_SUCCESS);
}

TEST_F(Started, LengthsBeyondTheBoundAreInvalidParameters) {
    // Every code, buffered or direct, by its input or its output length.
    for (uint32_t code :
         {IOCTL_TARVOUSB_GET_PIPE_INFO, IOCTL_TARVOUSB_GET_CONFIGURATION_DESCRIPTOR,
          IOCTL_TARVOUSB_LOAD_RAM_IMAGE, IOCTL_TARVOUSB_WRITE_RAM, IOCTL_TARVOUSB_GET_VERSION}) {
        EXPECT_EQ(Ioctl(code, {}, tarvousb::kMaxRequestLength + 1).status, STATUS_INVALID_PARAMETER) << code;
        EXPECT_EQ(Ioctl(code, {}, 0xFFFFFFFFu).status, STATUS_INVALID_PARAMETER) << code;
        EXPECT_EQ(Ioctl(code, std::vector<uint8_t>(tarvousb::kMaxRequestLength + 1), 0).status,
                  STATUS_INVALID_PARAMETER)
            << code;
    }
    auto atBound = Ioctl(IOCTL_TARVOUSB_GET_PIPE_INFO, {}, tarvousb::kMaxRequestLength);
    EXPECT_EQ(atBound.status, STATUS_SUCCESS);
    EXPECT_EQ(atBound.information, 56u);
}

TEST_F(Started, ThePipeTable) {
    auto r = Ioctl(IOCTL_TARVOUSB_GET_PIPE_INFO, {}, 200);
    ASSERT_EQ(r.status, STATUS_SUCCESS);
    ASSERT_EQ(r.information, 56u);
    const uint8_t* t = r.output.data();
    EXPECT_EQ(usb::Le16(t), 56);
    EXPECT_EQ(usb::Le32(t + 12), 2u);
    EXPECT_EQ(t[16 + 2], 0x01);
    EXPECT_EQ(t[36 + 2], 0x81);
    EXPECT_EQ(usb::Le32(t + 16 + 4), 2u); // bulk
    EXPECT_EQ(usb::Le32(t + 16 + 12), 0xFFFFu);
    EXPECT_EQ(usb::Le32(t + 36 + 12), 0xFFFFu);
    // Only what the caller has room for is written.
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_GET_PIPE_INFO, {}, 55).status, STATUS_INVALID_PARAMETER);

    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_SELECT_INTERFACE, {0, 1}).status, STATUS_SUCCESS);
    auto four = Ioctl(IOCTL_TARVOUSB_GET_PIPE_INFO, {}, 200);
    EXPECT_EQ(four.information, 96u);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_SELECT_INTERFACE, {0, 5}).status, STATUS_SUCCESS);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_GET_PIPE_INFO, {}, 200).output, four.output);
    // A short choice selects nothing.
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_SELECT_INTERFACE, {0}).status, STATUS_SUCCESS);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_GET_PIPE_INFO, {}, 200).output, four.output);
}

TEST_F(Started, ShortBuffers) {
    for (const IoctlCase& c :
         {IoctlCase{IOCTL_TARVOUSB_GET_FRAME_NUMBER, {}, 3, STATUS_INVALID_PARAMETER},
          IoctlCase{IOCTL_TARVOUSB_GET_LAST_USBD_STATUS, {}, 3, STATUS_UNSUCCESSFUL},
          IoctlCase{IOCTL_TARVOUSB_GET_REMOVAL_STATE, {}, 3, STATUS_UNSUCCESSFUL},
          IoctlCase{IOCTL_TARVOUSB_RESET_PIPE, Word32(2), 0, STATUS_INVALID_PARAMETER},
          IoctlCase{IOCTL_TARVOUSB_RESET_PIPE, {1, 0}, 0, STATUS_INVALID_PARAMETER},
          IoctlCase{IOCTL_TARVOUSB_ABORT_PIPE, Word32(2), 0, STATUS_INVALID_PARAMETER},
          IoctlCase{IOCTL_TARVOUSB_ABORT_PIPE, {}, 0, STATUS_INVALID_PARAMETER},
          IoctlCase{IOCTL_TARVOUSB_CLEAR_HALT, {0x81}, 0, STATUS_INVALID_PARAMETER},
          IoctlCase{IOCTL_TARVOUSB_GET_STRING_DESCRIPTOR, {1, 0, 9, 4}, 0, STATUS_INVALID_PARAMETER},
          IoctlCase{IOCTL_TARVOUSB_GET_STRING_DESCRIPTOR, {1}, 64, STATUS_INVALID_PARAMETER},
          IoctlCase{IOCTL_TARVOUSB_BULK_READ, {}, 8, STATUS_INVALID_PARAMETER},
          IoctlCase{IOCTL_TARVOUSB_COMMAND_TRANSACTION, {}, 7, STATUS_INVALID_PARAMETER}}) {
        SCOPED_TRACE(c.code);
        auto r = Ioctl(c.code, c.input, c.out);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.information, 0u);
    }
    // The device descriptor needs its 18 bytes: without them nothing is read.
    auto d = Ioctl(IOCTL_TARVOUSB_GET_DEVICE_DESCRIPTOR, {}, 17);
    EXPECT_EQ(d.status, STATUS_SUCCESS);
    EXPECT_EQ(d.information, 0u);
    EXPECT_TRUE(Board().Urbs().empty());
}

TEST_F(Started, Descriptors) {
    auto d = Ioctl(IOCTL_TARVOUSB_GET_DEVICE_DESCRIPTOR, {}, 18);
    EXPECT_EQ(d.information, 18u);
    EXPECT_EQ(d.output, Board().deviceDescriptor);
    auto c = Ioctl(IOCTL_TARVOUSB_GET_CONFIGURATION_DESCRIPTOR, {}, 20);
    EXPECT_EQ(c.information, 20u);
    EXPECT_EQ(std::vector<uint8_t>(c.output.begin(), c.output.begin() + 9),
              std::vector<uint8_t>(Board().configuration.begin(), Board().configuration.begin() + 9));
    auto s = Ioctl(IOCTL_TARVOUSB_GET_STRING_DESCRIPTOR, {1, 0, 9, 4}, 64);
    EXPECT_EQ(s.status, STATUS_SUCCESS);
    EXPECT_EQ(s.information, Board().strings[1].size());

    // A stalled string: the request fails and the stall is kept.
    Board().FailNext(usb::URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE, usb::USBD_STATUS_STALL_PID);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_GET_STRING_DESCRIPTOR, {1, 0, 9, 4}, 64).status, STATUS_UNSUCCESSFUL);
    auto last = Ioctl(IOCTL_TARVOUSB_GET_LAST_USBD_STATUS, {}, 4);
    EXPECT_EQ(last.information, 4u);
    EXPECT_EQ(last.output, Word32(static_cast<uint32_t>(usb::USBD_STATUS_STALL_PID)));
    // Reading it does not reset it; a failed descriptor read is no failure.
    Board().FailNext(usb::URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE, usb::USBD_STATUS_STALL_PID);
    auto failed = Ioctl(IOCTL_TARVOUSB_GET_DEVICE_DESCRIPTOR, {}, 18);
    EXPECT_EQ(failed.status, STATUS_SUCCESS);
    EXPECT_EQ(failed.information, 0u);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_GET_LAST_USBD_STATUS, {}, 4).output, last.output);
}

TEST_F(Started, FrameResetHaltAndRemovalState) {
    auto f = Ioctl(IOCTL_TARVOUSB_GET_FRAME_NUMBER, {}, 4);
    EXPECT_EQ(f.output, Word32(1234));
    Board().frameNumber = 0;
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_GET_FRAME_NUMBER, {}, 4).status, STATUS_UNSUCCESSFUL);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_RESET_PORT).status, STATUS_SUCCESS);
    EXPECT_EQ(Board().resets, 1);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_RESET_PIPE, Word32(1)).status, STATUS_SUCCESS);
    Board().FailNext(usb::URB_FUNCTION_RESET_PIPE, usb::USBD_STATUS_STALL_PID);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_RESET_PIPE, Word32(1)).status, STATUS_UNSUCCESSFUL);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_CLEAR_HALT, Word32(0x10081)).status, STATUS_SUCCESS);
    auto urbs = Board().Urbs();
    ASSERT_GE(urbs.size(), 4u);
    EXPECT_EQ(urbs[2].function, usb::URB_FUNCTION_RESET_PIPE);
    EXPECT_EQ(urbs[2].length, 24);
    EXPECT_EQ(urbs.back().function, usb::URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT);
    EXPECT_EQ(urbs.back().index, 0x81);

    auto r = host.TarvousbIoctl(handle, IOCTL_TARVOUSB_GET_REMOVAL_STATE, {}, 4);
    EXPECT_EQ(r.status, STATUS_SUCCESS);
    EXPECT_EQ(r.information, 4u);
    EXPECT_EQ(r.output, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(Control, CodesBeforeTheStartAreNotReady) {
    Host host;
    int board = -1;
    ASSERT_EQ(host.Attach(board), STATUS_SUCCESS);
    UserSide user(host.Kernel());
    IRP irp(2);
    IO_STACK_LOCATION* loc = IoGetNextIrpStackLocation(&irp);
    loc->MajorFunction = IRP_MJ_DEVICE_CONTROL;
    loc->IoControlCode = IOCTL_TARVOUSB_GET_VERSION;
    EXPECT_EQ(host.Kernel().IofCallDriver(host.Fdo(board), &irp), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(irp.IoStatus.Status, STATUS_DEVICE_NOT_READY);
}

} // namespace
