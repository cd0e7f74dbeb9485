#include "usbdi.h"

#include "le_words.h"

#include <new>

namespace usb {

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

std::vector<uint8_t> SerializeInterface(const InterfaceInformation& info) {
    const size_t pipes = info.NumberOfPipes < kMaxPipes ? info.NumberOfPipes : kMaxPipes;
    std::vector<uint8_t> out(kInterfaceHeaderBytes + kPipeBytes * pipes, 0);
    Put16(out, 0, static_cast<uint32_t>(out.size()));
    out[2] = info.InterfaceNumber;
    out[3] = info.AlternateSetting;
    out[4] = info.Class;
    out[5] = info.SubClass;
    out[6] = info.Protocol;
    port::PutLE32(out.data() + 8, info.InterfaceHandle);
    port::PutLE32(out.data() + 12, static_cast<uint32_t>(pipes));
    for (size_t i = 0; i < pipes; ++i) {
        const PipeInformation& p = info.Pipes[i];
        size_t at = kInterfaceHeaderBytes + kPipeBytes * i;
        Put16(out, at, p.MaximumPacketSize);
        out[at + 2] = p.EndpointAddress;
        out[at + 3] = p.Interval;
        port::PutLE32(out.data() + at + 4, p.PipeType);
        port::PutLE32(out.data() + at + 8, p.PipeHandle);
        port::PutLE32(out.data() + at + 12, p.MaximumTransferSize);
        port::PutLE32(out.data() + at + 16, p.PipeFlags);
    }
    return out;
}

void UsbBuildGetDescriptorRequest(URB* urb, uint8_t descriptorType, uint8_t index, uint16_t languageId,
                                  uint8_t* buffer, uint32_t length) {
    new (urb) URB{};
    urb->Length = kUrbDescriptorRequestSize;
    urb->Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
    urb->DescriptorType = descriptorType;
    urb->DescriptorIndex = index;
    urb->LanguageId = languageId;
    urb->TransferBuffer = buffer;
    urb->TransferBufferLength = length;
}

wdm::PoolObject<URB> AllocateUrb(wdm::Kernel& kernel, uint32_t tag) {
    wdm::PoolObject<URB> urb{kernel.GetPool().Allocate(sizeof(URB), tag)};
    if (urb) new (urb.block.get()) URB{};
    return urb;
}

const uint8_t* USBD_ParseConfigurationDescriptorEx(const uint8_t* configuration, const uint8_t* search,
                                                   int interfaceNumber, int alternateSetting,
                                                   int interfaceClass, int subClass, int protocol) {
    const uint8_t* end = configuration + Le16(configuration + 2);
    for (const uint8_t* d = search; d + 2 <= end;) {
        if (d[0] == 0 || d + d[0] > end) return nullptr;
        if (d[1] == 4 && d[0] >= 9 && (interfaceNumber < 0 || d[2] == interfaceNumber) &&
            (alternateSetting < 0 || d[3] == alternateSetting) &&
            (interfaceClass < 0 || d[5] == interfaceClass) && (subClass < 0 || d[6] == subClass) &&
            (protocol < 0 || d[7] == protocol))
            return d;
        d += d[0];
    }
    return nullptr;
}

wdm::PoolObject<URB> USBD_CreateConfigurationRequestEx(wdm::Kernel& kernel, const uint8_t* configuration,
                                                       const uint8_t* interfaceDescriptor) {
    const uint8_t endpoints = interfaceDescriptor[4];
    if (endpoints > kMaxPipes) return {};
    wdm::PoolObject<URB> urb = AllocateUrb(kernel, kUsbdTag);
    if (!urb) return urb;
    urb->Function = URB_FUNCTION_SELECT_CONFIGURATION;
    urb->Length =
        static_cast<uint16_t>(kUrbSelectConfigurationSize + kInterfaceHeaderBytes + kPipeBytes * endpoints);
    urb->ConfigurationDescriptor = configuration;
    urb->HasInterface = true;
    InterfaceInformation& info = urb->Interface;
    info.Length = static_cast<uint16_t>(kInterfaceHeaderBytes + kPipeBytes * endpoints);
    info.InterfaceNumber = interfaceDescriptor[2];
    info.AlternateSetting = interfaceDescriptor[3];
    info.NumberOfPipes = endpoints;
    for (size_t i = 0; i < endpoints; ++i)
        info.Pipes[i].MaximumTransferSize = 4096;
    return urb;
}

uint32_t USBD_GetUSBDIVersion(wdm::Kernel& kernel) {
    return kernel.UsbdiVersion();
}

} // namespace usb
