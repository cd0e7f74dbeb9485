// A simulated board behind the USB layer: the bus driver's device object of
// one unit, with its descriptors, 64 KiB of RAM that vendor request 0xA0
// writes, a command pipe whose answers a handler gives (an echo unless a
// test sets one), and fault injection. Every URB it sees is recorded.
//
// Interface 0, alternate setting 0: bulk 0x01 OUT (commands) and 0x81 IN
// (answers); alternate setting 1: four pipes.
#pragma once

#include "usbdi.h"
#include "wdm.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace usb::sim {

struct UrbRecord {
    uint16_t function = 0;
    uint16_t length = 0;
    uint32_t pipe = 0; // handle
    uint8_t endpoint = 0;
    uint32_t flags = 0;
    uint32_t transferLength = 0; // as asked
    uint8_t descriptorType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    int32_t status = 0;
    std::vector<uint8_t> data; // what a host-to-device transfer carried
};

class Board {
public:
    explicit Board(wdm::Kernel& kernel);
    ~Board();

    wdm::DeviceObject* Pdo() const { return pdo_; }

    // Descriptors. The configuration can be replaced by a damaged one.
    std::vector<uint8_t> deviceDescriptor;
    std::vector<uint8_t> configuration;
    std::map<uint8_t, std::vector<uint8_t>> strings;
    // Bytes the device sends of the configuration (fewer than it has: a
    // device that stops early); -1 all.
    int configurationLimit = -1;
    uint32_t frameNumber = 1234;
    std::array<uint8_t, 65536> ram{};
    // The answer to a command; echo by default. An empty answer is silence.
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> commandHandler;

    // Injection.
    void FailNext(uint16_t function, int32_t usbdStatus); // the next URB of that function
    void QueueAnswer(uint8_t endpoint, std::vector<uint8_t> bytes);
    NTSTATUS startStatus = wdm::STATUS_SUCCESS;
    int resets = 0;

    std::vector<UrbRecord> Urbs() const;
    void ClearUrbs();
    size_t PendingTransfers() const;

private:
    static NTSTATUS DispatchPnp(wdm::DeviceObject* device, wdm::IRP* irp);
    static NTSTATUS DispatchPower(wdm::DeviceObject* device, wdm::IRP* irp);
    static NTSTATUS DispatchInternal(wdm::DeviceObject* device, wdm::IRP* irp);

    NTSTATUS Submit(wdm::IRP* irp, URB* urb);
    NTSTATUS Complete(wdm::IRP* irp, NTSTATUS status);
    void FillInterface(const uint8_t* interfaceDescriptor, InterfaceInformation& info);
    uint8_t* Buffer(URB* urb);
    void AbortPipe(uint32_t handle);

    struct Pending {
        wdm::IRP* irp;
        URB* urb;
        uint8_t endpoint;
    };

    wdm::Kernel& kernel_;
    wdm::DriverObject driver_;
    wdm::DeviceObject* pdo_ = nullptr;
    mutable std::mutex m_;
    std::vector<UrbRecord> urbs_;
    std::map<uint16_t, int32_t> failNext_;
    std::map<uint32_t, uint8_t> pipes_; // handle -> endpoint
    uint32_t nextHandle_ = 0x100;
    std::map<uint8_t, std::deque<std::vector<uint8_t>>> answers_;
    std::vector<Pending> pending_;
};

} // namespace usb::sim
