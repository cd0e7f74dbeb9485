// tarvousb, the USB function driver of the board, on the driver model of
// platform/usb: entry and device objects, Plug and Play, configuration,
// the control interface and the transfers.
#pragma once

#include "usbdi.h"
#include "wdm.h"

#include <atomic>
#include <memory>
#include <string>

namespace tarvousb {

using wdm::DeviceObject;
using wdm::DriverObject;
using wdm::IRP;
using wdm::NTSTATUS;

constexpr uint32_t kPoolTag = wdm::PoolTag('W', 'd', 'm', ' ');
constexpr int kMaxUnits = 8;
// The longest input or output of a control request: a unit's whole 16-bit
// address space, far more than any descriptor (16-bit lengths) or pipe
// transfer (at most 0xFFFF bytes) needs.
constexpr uint32_t kMaxRequestLength = 0x10000;

// The selected interface with its pipes, in the layout user programs read.
// Built once and never changed: a request keeps the table it started with.
class PipeTable {
public:
    static std::shared_ptr<const PipeTable> Copy(wdm::Kernel& kernel, const usb::InterfaceInformation& info);
    const uint8_t* Bytes() const { return bytes_.get(); }
    uint32_t Length() const { return length_; }
    uint32_t NumberOfPipes() const { return usb::Le32(bytes_.get() + 12); }
    uint32_t PipeHandle(uint32_t i) const { return usb::Le32(Pipe(i) + 8); }
    uint8_t EndpointAddress(uint32_t i) const { return Pipe(i)[2]; }

private:
    PipeTable(wdm::Pool::Block bytes, uint32_t length) : bytes_(std::move(bytes)), length_(length) {}
    const uint8_t* Pipe(uint32_t i) const { return bytes_.get() + 16 + 20 * i; }
    wdm::Pool::Block bytes_;
    uint32_t length_;
};

struct TARVOUSB_DEVICE_EXTENSION : wdm::DeviceExtension {
    DeviceObject* PhysicalDeviceObject = nullptr;
    DeviceObject* LowerDeviceObject = nullptr;
    bool Started = false;
    bool LinkCreated = false;
    uint32_t ConfigurationHandle = 0;
    wdm::Pool::Block DeviceDescriptor{nullptr, {nullptr, 0}};
    std::atomic<std::shared_ptr<const PipeTable>> InterfaceInfo;
    std::string LinkName;
    std::atomic<int32_t> LastUsbdStatus{0};
    std::atomic<int32_t> PendingIoCount{0};
    wdm::KEVENT RemoveEvent;
    std::atomic<bool> RemovePending{false};
};

inline TARVOUSB_DEVICE_EXTENSION* Extension(DeviceObject* device) {
    return device->ExtensionAs<TARVOUSB_DEVICE_EXTENSION>();
}
inline wdm::Kernel& KernelOf(DeviceObject* device) {
    return *device->Driver->Kernel;
}

// Driver entry, device objects and configuration.
NTSTATUS DriverEntry(DriverObject* driver, const std::string& registryPath);
NTSTATUS AddDevice(DriverObject* driver, DeviceObject* physical);
NTSTATUS CreateUsbDeviceObject(DriverObject* driver, DeviceObject** device, int number);
NTSTATUS DispatchCreate(DeviceObject* device, IRP* irp);
NTSTATUS DispatchClose(DeviceObject* device, IRP* irp);
NTSTATUS DispatchPnp(DeviceObject* device, IRP* irp);
NTSTATUS DispatchPower(DeviceObject* device, IRP* irp);
void DriverUnload(DriverObject* driver);
bool AcquireRemoveLock(DeviceObject* device);
void ReleaseRemoveLock(DeviceObject* device);
NTSTATUS CompleteIrp(IRP* irp, NTSTATUS status, uintptr_t information);
NTSTATUS ForwardIrpToLowerDevice(DeviceObject* device, IRP* irp);
NTSTATUS ForwardIrpAndWait(DeviceObject* device, IRP* irp);
NTSTATUS SignalEventCompletion(DeviceObject* device, IRP* irp, void* event);
NTSTATUS SubmitUrbSync(DeviceObject* device, usb::URB* urb);
NTSTATUS StartUsbDevice(DeviceObject* device, IRP* irp);
NTSTATUS RemoveUsbDevice(DeviceObject* device, IRP* irp);
NTSTATUS ConfigureUsbDevice(DeviceObject* device);
NTSTATUS ReadConfigurationDescriptor(DeviceObject* device);
NTSTATUS SelectConfiguration(DeviceObject* device, const uint8_t* configuration);
NTSTATUS UnconfigureUsbDevice(DeviceObject* device);
NTSTATUS DeleteUsbDevice(DeviceObject* device);
NTSTATUS AbortPipe(DeviceObject* device, uint32_t pipeHandle);
uint16_t PipeRequestLength(DeviceObject* device);

// The control interface.
NTSTATUS DispatchDeviceControl(DeviceObject* device, IRP* irp);
uint32_t GetDeviceDescriptor(DeviceObject* device, uint8_t* buffer);
uint32_t GetConfigurationDescriptor(DeviceObject* device, uint8_t* buffer, uint32_t length);
uint32_t GetStringDescriptor(DeviceObject* device, uint8_t index, uint16_t language, uint8_t* buffer,
                             uint32_t length);
NTSTATUS ResetUsbPort(DeviceObject* device);
NTSTATUS ResetPipe(DeviceObject* device, uint32_t pipeIndex);
NTSTATUS ClearEndpointHalt(DeviceObject* device, uint32_t endpointWord);
uint32_t GetCurrentFrameNumber(DeviceObject* device);
NTSTATUS SelectInterface(DeviceObject* device, uint8_t interfaceNumber, uint8_t alternateSetting);
wdm::Pool::Block FetchConfigurationDescriptor(DeviceObject* device);

// The transfers.
NTSTATUS DoBulkTransfer(DeviceObject* device, IRP* irp);
NTSTATUS DoTwoStageBulkTransaction(DeviceObject* device, IRP* irp);
uint32_t VendorDeviceRequest(DeviceObject* device, uint8_t* systemBuffer, uint32_t bufferLength);
NTSTATUS ClassOrVendorRequest(DeviceObject* device, IRP* irp);
void LoadDeviceRamImage(DeviceObject* device, uint8_t* systemBuffer, uint32_t inputLength);
NTSTATUS WriteDeviceRam(DeviceObject* device, uint16_t address, const uint8_t* data, uint32_t length);

} // namespace tarvousb
