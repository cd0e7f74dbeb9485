// Units under Plug and Play: names, start, stop, capabilities, removal, the
// configuration read at start and the pool.
#include "tarvousb_test_support.h"

#include <thread>

using namespace tarvousb_test;
using namespace wdm;

namespace {

TEST(Units, NamesAreNumberedAndReused) {
    Host host;
    int a = -1, b = -1;
    ASSERT_EQ(host.Attach(a), STATUS_SUCCESS);
    ASSERT_EQ(host.Attach(b), STATUS_SUCCESS);
    EXPECT_EQ(host.Fdo(a)->Name, "\\Device\\Tarvousb-0");
    EXPECT_EQ(host.Fdo(b)->Name, "\\Device\\Tarvousb-1");
    EXPECT_EQ(host.Kernel().Links().at("\\DosDevices\\Tarvousb-1"), "\\Device\\Tarvousb-1");
    EXPECT_EQ(host.Remove(a), STATUS_SUCCESS);
    EXPECT_EQ(host.Kernel().Links().count("\\DosDevices\\Tarvousb-0"), 0u);
    int c = -1;
    ASSERT_EQ(host.Attach(c), STATUS_SUCCESS);
    EXPECT_EQ(host.Fdo(c)->Name, "\\Device\\Tarvousb-0");
    for (int i = 0; i < 6; ++i) {
        int more = -1;
        ASSERT_EQ(host.Attach(more), STATUS_SUCCESS);
    }
    int ninth = -1;
    EXPECT_EQ(host.Attach(ninth), STATUS_OBJECT_NAME_COLLISION);
    EXPECT_EQ(host.Fdo(ninth), nullptr);
}

TEST(Units, AFailedAttachLeavesNoDeviceBehind) {
    Host host;
    int board = -1;
    host.Kernel().FailNextAttach();
    EXPECT_EQ(host.Attach(board), STATUS_UNSUCCESSFUL);
    EXPECT_TRUE(host.Kernel().Names().empty());
    EXPECT_TRUE(host.Kernel().Links().empty());
    EXPECT_EQ(host.Fdo(board), nullptr);
    ASSERT_EQ(host.Attach(board), STATUS_SUCCESS);
    EXPECT_EQ(host.Fdo(board)->Name, "\\Device\\Tarvousb-0");
}

TEST(Units, OpenWaitsForAStart) {
    Host host;
    int board = -1, handle = -1;
    ASSERT_EQ(host.Attach(board), STATUS_SUCCESS);
    EXPECT_EQ(host.TarvousbOpen("Tarvousb-0", handle), STATUS_DEVICE_NOT_READY);
    host.BoardAt(board).startStatus = STATUS_UNSUCCESSFUL;
    EXPECT_EQ(host.Start(board), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(host.TarvousbOpen("Tarvousb-0", handle), STATUS_DEVICE_NOT_READY);
    host.BoardAt(board).startStatus = STATUS_SUCCESS;
    EXPECT_EQ(host.Start(board), STATUS_SUCCESS);
    int second = -1;
    EXPECT_EQ(host.TarvousbOpen("Tarvousb-0", handle), STATUS_SUCCESS);
    EXPECT_EQ(host.TarvousbOpen("Tarvousb-0", second), STATUS_SUCCESS);
    EXPECT_EQ(host.TarvousbOpen("Tarvousb-3", second), STATUS_OBJECT_NAME_NOT_FOUND);
}

TEST(Units, CapabilitiesByVersion) {
    Host host;
    int board = -1;
    ASSERT_EQ(host.Attach(board), STATUS_SUCCESS);
    DeviceCapabilities v0;
    v0.Version = 0;
    EXPECT_EQ(host.Capabilities(board, v0), STATUS_SUCCESS);
    EXPECT_FALSE(v0.SurpriseRemovalOK);
    EXPECT_TRUE(v0.Removable); // what the bus driver filled in
    DeviceCapabilities v1;
    EXPECT_EQ(host.Capabilities(board, v1), STATUS_SUCCESS);
    EXPECT_TRUE(v1.SurpriseRemovalOK);
}

TEST_F(Started, StopAndStartInstallANewPipeTable) {
    auto before = Ioctl(IOCTL_TARVOUSB_GET_PIPE_INFO, {}, 200);
    EXPECT_EQ(host.Stop(board), STATUS_SUCCESS);
    ASSERT_EQ(Board().Urbs().size(), 1u);
    EXPECT_EQ(Board().Urbs()[0].function, usb::URB_FUNCTION_SELECT_CONFIGURATION);
    // Stopped, the unit still serves with the old table.
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_GET_PIPE_INFO, {}, 200).output, before.output);
    EXPECT_EQ(host.Start(board), STATUS_SUCCESS);
    auto after = Ioctl(IOCTL_TARVOUSB_GET_PIPE_INFO, {}, 200);
    EXPECT_EQ(after.information, 56u);
    EXPECT_NE(after.output, before.output); // new handles
    EXPECT_EQ(host.Kernel().GetPool().Live(kWdm), 2);
}

TEST_F(Started, AStartedUnitHoldsTheDescriptorAndThePipeTable) {
    EXPECT_EQ(host.Kernel().GetPool().Live(kWdm), 2);
    for (uint32_t code :
         {IOCTL_TARVOUSB_GET_DEVICE_DESCRIPTOR, IOCTL_TARVOUSB_GET_CONFIGURATION_DESCRIPTOR,
          IOCTL_TARVOUSB_GET_FRAME_NUMBER, IOCTL_TARVOUSB_RESET_PORT, IOCTL_TARVOUSB_GET_VERSION})
        Ioctl(code, {}, 64);
    Ioctl(IOCTL_TARVOUSB_SELECT_INTERFACE, {0, 1});
    Ioctl(IOCTL_TARVOUSB_WRITE_RAM, {0, 0x10}, 100);
    EXPECT_EQ(host.Kernel().GetPool().Live(kWdm), 2);
    host.TarvousbClose(handle);
    EXPECT_EQ(host.Remove(board), STATUS_SUCCESS);
    EXPECT_EQ(host.Kernel().GetPool().Live(kWdm), 0);
    EXPECT_EQ(host.Fdo(board), nullptr);
}

TEST(Units, DamagedConfigurationsFailTheStart) {
    struct Case {
        const char* what;
        std::function<void(usb::sim::Board&)> damage;
    };
    std::vector<Case> cases = {
        {"device descriptor stalls",
         [](usb::sim::Board& b) {
             b.FailNext(usb::URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE, usb::USBD_STATUS_STALL_PID);
         }},
        {"wTotalLength below 9", [](usb::sim::Board& b) { b.configuration[2] = 5; }},
        {"wTotalLength past what is sent", [](usb::sim::Board& b) { b.configuration[2] = 200; }},
        {"device stops early", [](usb::sim::Board& b) { b.configurationLimit = 30; }},
        {"no interface", [](usb::sim::Board& b) { b.configuration = {9, 2, 9, 0, 0, 1, 0, 0x80, 50}; }},
        {"descriptor of length 0", [](usb::sim::Board& b) { b.configuration[9] = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        int board = -1, handle = -1;
        ASSERT_EQ(host.Attach(board), STATUS_SUCCESS);
        c.damage(host.BoardAt(board));
        EXPECT_FALSE(NT_SUCCESS(host.Start(board)));
        EXPECT_EQ(host.TarvousbOpen("Tarvousb-0", handle), STATUS_DEVICE_NOT_READY);
        // Removal after a failed start aborts nothing and still deletes the unit.
        EXPECT_EQ(host.Remove(board), STATUS_SUCCESS);
        EXPECT_EQ(host.Kernel().GetPool().Live(kWdm), 0);
        EXPECT_TRUE(host.Kernel().Links().empty());
    }
}

TEST(Units, ALongConfigurationIsReadWhole) {
    Host host;
    int board = -1;
    ASSERT_EQ(host.Attach(board), STATUS_SUCCESS);
    usb::sim::Board& b = host.BoardAt(board);
    // Vendor descriptors behind the interfaces make it 300 bytes long.
    while (b.configuration.size() < 300) {
        size_t n = std::min<size_t>(300 - b.configuration.size(), 60);
        std::vector<uint8_t> d(n, 0);
        d[0] = static_cast<uint8_t>(n);
        d[1] = 0x41;
        b.configuration.insert(b.configuration.end(), d.begin(), d.end());
    }
    b.configuration[2] = 300 & 0xFF;
    b.configuration[3] = 300 >> 8;
    ASSERT_EQ(host.Start(board), STATUS_SUCCESS);
    int handle = -1;
    ASSERT_EQ(host.TarvousbOpen("Tarvousb-0", handle), STATUS_SUCCESS);
    b.ClearUrbs();
    EXPECT_EQ(host.TarvousbIoctl(handle, IOCTL_TARVOUSB_SELECT_INTERFACE, {0, 1}, 0).status, STATUS_SUCCESS);
    auto urbs = b.Urbs();
    ASSERT_EQ(urbs.size(), 3u);
    EXPECT_EQ(urbs[0].transferLength, 265u);
    EXPECT_EQ(urbs[1].transferLength, 300u);
    EXPECT_EQ(urbs[2].function, usb::URB_FUNCTION_SELECT_INTERFACE);
    EXPECT_EQ(urbs[2].length, 36 + 20 * 4);
}

TEST(Units, EveryAllocationFailureIsAnsweredAndLeaksNothing) {
    // The start's allocations in turn: URB and device descriptor, URB and
    // header, the configuration, the select URB (the stack's), the pipe table.
    const NTSTATUS expected[] = {STATUS_NO_MEMORY, STATUS_NO_MEMORY,    STATUS_NO_MEMORY, STATUS_NO_MEMORY,
                                 STATUS_NO_MEMORY, STATUS_UNSUCCESSFUL, STATUS_NO_MEMORY, STATUS_SUCCESS};
    for (uint64_t n = 1; n <= std::size(expected); ++n) {
        SCOPED_TRACE(n);
        Host host;
        int board = -1;
        ASSERT_EQ(host.Attach(board), STATUS_SUCCESS);
        host.Kernel().GetPool().FailRequest(n);
        EXPECT_EQ(host.Start(board), expected[n - 1]);
        // Once read, the device descriptor stays with the unit until it goes.
        EXPECT_EQ(host.Kernel().GetPool().Live(kWdm), n <= 2 ? 0 : n <= 7 ? 1 : 2);
        host.Remove(board);
        EXPECT_EQ(host.Kernel().GetPool().Live(kWdm), 0);
        EXPECT_EQ(host.Kernel().GetPool().Live(usb::kUsbdTag), 0);
    }
    // The abort of a pipe has its own answer.
    Host host;
    int board = -1;
    ASSERT_EQ(host.Attach(board), STATUS_SUCCESS);
    ASSERT_EQ(host.Start(board), STATUS_SUCCESS);
    host.Kernel().GetPool().FailRequest(1);
    EXPECT_EQ(tarvousb::AbortPipe(host.Fdo(board), 0x100), STATUS_INSUFFICIENT_RESOURCES);
}

TEST_F(Started, RequestAllocationFailures) {
    for (const IoctlCase& c :
         {IoctlCase{IOCTL_TARVOUSB_ABORT_PIPE, Word32(0), 0, STATUS_SUCCESS},
          IoctlCase{IOCTL_TARVOUSB_RESET_PIPE, Word32(0), 0, STATUS_INSUFFICIENT_RESOURCES},
          IoctlCase{IOCTL_TARVOUSB_CLEAR_HALT, Word32(0x81), 0, STATUS_INSUFFICIENT_RESOURCES},
          IoctlCase{IOCTL_TARVOUSB_BULK_READ, Word32(1), 8, STATUS_NO_MEMORY},
          IoctlCase{IOCTL_TARVOUSB_COMMAND_TRANSACTION, {}, 8, STATUS_NO_MEMORY},
          IoctlCase{IOCTL_TARVOUSB_CONTROL_REQUEST, {1, 2, 0, 0, 1, 0, 0, 0, 0, 0}, 4, STATUS_NO_MEMORY},
          IoctlCase{IOCTL_TARVOUSB_GET_FRAME_NUMBER, {}, 4, STATUS_UNSUCCESSFUL},
          IoctlCase{IOCTL_TARVOUSB_SELECT_INTERFACE, {0, 1}, 0, STATUS_SUCCESS}}) {
        SCOPED_TRACE(c.code);
        host.Kernel().GetPool().FailRequest(1);
        EXPECT_EQ(Ioctl(c.code, c.input, c.out).status, c.status);
        host.Kernel().GetPool().FailRequest(0);
        EXPECT_EQ(host.Kernel().GetPool().Live(kWdm), 2);
    }
    // The second URB of the transaction fails as well.
    host.Kernel().GetPool().FailRequest(2);
    EXPECT_EQ(Ioctl(IOCTL_TARVOUSB_COMMAND_TRANSACTION, {}, 8).status, STATUS_NO_MEMORY);
    host.Kernel().GetPool().FailRequest(0);
    EXPECT_EQ(host.Kernel().GetPool().Live(kWdm), 2);
}

// A started unit in real time with a bulk read on pipe 1 waiting in another
// thread; the test ends the read and joins.
struct WaitingRead {
    explicit WaitingRead(uint32_t usbdiVersion = 0x500) : host(std::make_shared<SystemClock>()) {
        host.Kernel().SetUsbdiVersion(usbdiVersion);
        ok = host.Attach(board) == STATUS_SUCCESS && host.Start(board) == STATUS_SUCCESS &&
             host.TarvousbOpen("Tarvousb-0", handle) == STATUS_SUCCESS;
        if (!ok) return;
        reader = std::thread(
            [this] { read = host.TarvousbIoctl(handle, IOCTL_TARVOUSB_BULK_READ, Word32(1), 64); });
        while (host.BoardAt(board).PendingTransfers() == 0)
            std::this_thread::yield();
    }
    ~WaitingRead() {
        // A test that stopped early: the removal's abort ends the read.
        if (reader.joinable()) {
            host.Remove(board);
            reader.join();
        }
    }
    Host host;
    int board = -1, handle = -1;
    bool ok = false;
    IoctlResult read;
    std::thread reader;
};

TEST(Removal, AbortEndsAWaitingReadBeforeTheDeviceGoes) {
    for (uint32_t version : {0x100u, 0x101u}) {
        WaitingRead w(version);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.host.Remove(w.board), STATUS_SUCCESS);
        w.reader.join();
        // The system's own code, as user programs compare it.
        EXPECT_EQ(static_cast<uint32_t>(w.read.status), 0xC0000120u);
        EXPECT_EQ(w.read.information, 0u);
        EXPECT_EQ(w.host.Fdo(w.board), nullptr);
        int aborts = 0;
        for (const auto& u : w.host.BoardAt(w.board).Urbs())
            if (u.function == usb::URB_FUNCTION_ABORT_PIPE) {
                ++aborts;
                EXPECT_EQ(u.length, version == 0x100 ? 20 : 24);
            }
        EXPECT_EQ(aborts, 2);
        // The handle outlives the unit and gets the delete-pending answer.
        EXPECT_EQ(w.host.TarvousbIoctl(w.handle, IOCTL_TARVOUSB_GET_VERSION, {}, 6).status,
                  STATUS_DELETE_PENDING);
        EXPECT_EQ(w.host.Kernel().GetPool().Live(kWdm), 0);
    }
}

TEST(PipeTable, ARequestKeepsTheTableItStartedWith) {
    WaitingRead w;
    ASSERT_TRUE(w.ok);
    // The new table replaces the old one while the read still holds it:
    // descriptor, both tables and the read's URB.
    EXPECT_EQ(w.host.TarvousbIoctl(w.handle, IOCTL_TARVOUSB_SELECT_INTERFACE, {0, 1}, 0).status,
              STATUS_SUCCESS);
    EXPECT_EQ(w.host.Kernel().GetPool().Live(kWdm), 4);
    EXPECT_EQ(w.host.TarvousbIoctl(w.handle, IOCTL_TARVOUSB_GET_PIPE_INFO, {}, 96).information, 96u);
    EXPECT_EQ(w.host.TarvousbIoctl(w.handle, IOCTL_TARVOUSB_ABORT_PIPE, Word32(1), 0).status, STATUS_SUCCESS);
    w.reader.join();
    EXPECT_EQ(w.read.status, STATUS_CANCELLED);
    EXPECT_EQ(w.host.Kernel().GetPool().Live(kWdm), 2);
}

TEST_F(Started, RequestsAfterRemovalBeganArePending) {
    Ext()->RemovePending = true;
    auto r = Ioctl(IOCTL_TARVOUSB_GET_VERSION, {}, 6);
    EXPECT_EQ(r.status, STATUS_DELETE_PENDING);
    EXPECT_EQ(r.information, 0u);
    EXPECT_EQ(host.Stop(board), STATUS_DELETE_PENDING);
    Ext()->RemovePending = false;
    EXPECT_EQ(Ext()->PendingIoCount.load(), 1);
}

TEST(Units, PowerRequestsPassDown) {
    Host host;
    int board = -1;
    ASSERT_EQ(host.Attach(board), STATUS_SUCCESS);
    UserSide user(host.Kernel());
    EXPECT_EQ(user.SendPower(host.Fdo(board)), STATUS_SUCCESS);
    EXPECT_EQ(host.Fdo(board)->Flags & (DO_DIRECT_IO | DO_POWER_PAGABLE | DO_DEVICE_INITIALIZING),
              DO_DIRECT_IO | DO_POWER_PAGABLE);
}

// An interface is found by its number and alternate setting, whichever
// order the configuration lists them in; -1 takes any.
TEST(Units, InterfacesAreFoundByNumberAndAlternateSetting) {
    const uint8_t configuration[] = {9, 2, 36, 0, 2, 1,    0, 0x80, 50, // configuration, 36 bytes
                                     9, 4, 0,  1, 2, 0xFF, 0, 0,    0,  // interface 0, alternate 1
                                     9, 4, 0,  0, 1, 0xFF, 0, 0,    0,  // interface 0, alternate 0
                                     9, 4, 1,  0, 0, 0xFF, 0, 0,    0}; // interface 1, alternate 0
    struct Case {
        int number, alternate;
        const uint8_t* found;
    } cases[] = {{0, 0, configuration + 18}, {0, 1, configuration + 9}, {0, -1, configuration + 9},
                 {1, 0, configuration + 27}, {0, 2, nullptr},           {1, 1, nullptr},
                 {-1, 0, configuration + 18}};
    for (const Case& c : cases)
        EXPECT_EQ(usb::USBD_ParseConfigurationDescriptorEx(configuration, configuration, c.number,
                                                           c.alternate, -1, -1, -1),
                  c.found)
            << c.number << " " << c.alternate;
}

} // namespace
