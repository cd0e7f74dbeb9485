// The USB driver interface of the layer: URBs, the interface and pipe
// records, the descriptor walk and the select-configuration request.
#pragma once

#include "wdm.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace usb {

using wdm::NTSTATUS;

constexpr uint32_t IOCTL_INTERNAL_USB_SUBMIT_URB = 0x220003;
constexpr uint32_t IOCTL_INTERNAL_USB_RESET_PORT = 0x220007;

enum UrbFunction : uint16_t {
    URB_FUNCTION_SELECT_CONFIGURATION = 0x0000,
    URB_FUNCTION_SELECT_INTERFACE = 0x0001,
    URB_FUNCTION_ABORT_PIPE = 0x0002,
    URB_FUNCTION_GET_CURRENT_FRAME_NUMBER = 0x0007,
    URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER = 0x0009,
    URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE = 0x000B,
    URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT = 0x0012,
    URB_FUNCTION_VENDOR_DEVICE = 0x0017,
    URB_FUNCTION_VENDOR_INTERFACE = 0x0018,
    URB_FUNCTION_VENDOR_ENDPOINT = 0x0019,
    URB_FUNCTION_CLASS_DEVICE = 0x001A,
    URB_FUNCTION_CLASS_INTERFACE = 0x001B,
    URB_FUNCTION_CLASS_ENDPOINT = 0x001C,
    URB_FUNCTION_RESET_PIPE = 0x001E,
    URB_FUNCTION_CLASS_OTHER = 0x001F,
    URB_FUNCTION_VENDOR_OTHER = 0x0020,
};

// USBD statuses: an error is negative. The stall and cancel values are ours.
constexpr int32_t USBD_STATUS_SUCCESS = 0;
constexpr int32_t USBD_STATUS_STALL_PID = wdm::Status(0xC0000004);
constexpr int32_t USBD_STATUS_DEV_NOT_RESPONDING = wdm::Status(0xC0000005);
constexpr int32_t USBD_STATUS_CANCELED = wdm::Status(0xC0010000);
constexpr int32_t USBD_STATUS_INVALID_PARAMETER = wdm::Status(0x80000300);
inline bool USBD_ERROR(int32_t s) {
    return s < 0;
}

constexpr uint32_t USBD_TRANSFER_DIRECTION_IN = 1;
constexpr uint32_t USBD_SHORT_TRANSFER_OK = 2;

// Header lengths of the records for 32-bit x86 (ours, except the pipe
// request and select-interface sizes, which the driver computes).
constexpr uint16_t kUrbPipeRequestSize = 24;
constexpr uint16_t kUrbDescriptorRequestSize = 80;
constexpr uint16_t kUrbBulkOrInterruptSize = 72;
constexpr uint16_t kUrbVendorOrClassSize = 80;
constexpr uint16_t kUrbFeatureRequestSize = 48;
constexpr uint16_t kUrbFrameNumberSize = 16;
constexpr uint16_t kUrbSelectConfigurationSize = 24;

constexpr size_t kMaxPipes = 32;

struct PipeInformation {
    uint16_t MaximumPacketSize = 0;
    uint8_t EndpointAddress = 0;
    uint8_t Interval = 0;
    uint32_t PipeType = 0; // 0 control, 1 isochronous, 2 bulk, 3 interrupt
    uint32_t PipeHandle = 0;
    uint32_t MaximumTransferSize = 0;
    uint32_t PipeFlags = 0;
};

struct InterfaceInformation {
    uint16_t Length = 16;
    uint8_t InterfaceNumber = 0;
    uint8_t AlternateSetting = 0;
    uint8_t Class = 0, SubClass = 0, Protocol = 0, Reserved = 0;
    uint32_t InterfaceHandle = 0;
    uint32_t NumberOfPipes = 0;
    PipeInformation Pipes[kMaxPipes];
};

// The record as user programs read it: 16 + 20 x pipes bytes, little-endian.
std::vector<uint8_t> SerializeInterface(const InterfaceInformation& info);
constexpr size_t kInterfaceHeaderBytes = 16, kPipeBytes = 20;

// One URB for every function: the header, then the fields the functions use.
struct URB {
    uint16_t Length = 0;
    uint16_t Function = 0;
    int32_t Status = 0;
    // descriptor, vendor, class and bulk requests
    uint8_t DescriptorType = 0;
    uint8_t DescriptorIndex = 0;
    uint16_t LanguageId = 0;
    uint8_t* TransferBuffer = nullptr;
    uint32_t TransferBufferLength = 0;
    wdm::MDL* TransferBufferMDL = nullptr;
    URB* UrbLink = nullptr;
    uint32_t PipeHandle = 0;
    uint32_t TransferFlags = 0;
    uint8_t RequestTypeReservedBits = 0;
    uint8_t Request = 0;
    uint16_t Value = 0;
    uint16_t Index = 0;
    uint16_t FeatureSelector = 0;
    uint32_t FrameNumber = 0;
    // select configuration and interface
    uint32_t ConfigurationHandle = 0;
    const uint8_t* ConfigurationDescriptor = nullptr;
    bool HasInterface = false;
    InterfaceInformation Interface;
};

// Fills a zeroed get-descriptor URB, as the platform's macro of that name does.
void UsbBuildGetDescriptorRequest(URB* urb, uint8_t descriptorType, uint8_t index, uint16_t languageId,
                                  uint8_t* buffer, uint32_t length);

// A URB in a block of the pool, zeroed; empty when the pool refuses.
wdm::PoolObject<URB> AllocateUrb(wdm::Kernel& kernel, uint32_t tag);

// The first interface descriptor at or after `search` inside the
// configuration's wTotalLength that matches (-1 matches any); the walk stops
// at a descriptor of length 0 or one that runs past the end.
const uint8_t* USBD_ParseConfigurationDescriptorEx(const uint8_t* configuration, const uint8_t* search,
                                                   int interfaceNumber, int alternateSetting,
                                                   int interfaceClass, int subClass, int protocol);

// The select-configuration URB for one interface with its pipes, allocated
// from the pool with the stack's own tag; empty when it cannot be built.
wdm::PoolObject<URB> USBD_CreateConfigurationRequestEx(wdm::Kernel& kernel, const uint8_t* configuration,
                                                       const uint8_t* interfaceDescriptor);
constexpr uint32_t kUsbdTag = wdm::PoolTag('U', 'S', 'B', 'D');

uint32_t USBD_GetUSBDIVersion(wdm::Kernel& kernel);

inline uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace usb
