// A host with started units for the driver tests, and byte helpers.
#pragma once

#include "host.h"
#include "tarvousb_codes.h"

#include <gtest/gtest.h>

namespace tarvousb_test {

using tarvousb::host::Host;
using wdm::NTSTATUS;

constexpr uint32_t kWdm = tarvousb::kPoolTag;

inline std::vector<uint8_t> Word32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// One request and the status it must get.
struct IoctlCase {
    uint32_t code;
    std::vector<uint8_t> input;
    uint32_t out;
    NTSTATUS status;
};

class Started : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(host.Attach(board), wdm::STATUS_SUCCESS);
        ASSERT_EQ(host.Start(board), wdm::STATUS_SUCCESS);
        ASSERT_EQ(host.TarvousbOpen("Tarvousb-0", handle), wdm::STATUS_SUCCESS);
        Board().ClearUrbs();
    }
    usb::sim::Board& Board() { return host.BoardAt(board); }
    wdm::IoctlResult Ioctl(uint32_t code, const std::vector<uint8_t>& input = {}, uint32_t out = 0) {
        return host.TarvousbIoctl(handle, code, input, out);
    }
    tarvousb::TARVOUSB_DEVICE_EXTENSION* Ext() { return tarvousb::Extension(host.Fdo(board)); }

    Host host;
    int board = -1;
    int handle = -1;
};

} // namespace tarvousb_test
