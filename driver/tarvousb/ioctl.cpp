// The control interface: the dispatch of the 21 codes and the operations that
// describe, reset or select things on the USB side.
#include "tarvousb.h"
#include "tarvousb_codes.h"

#include "le_words.h"

#include <cstring>

namespace tarvousb {

using namespace wdm;

namespace {

uint32_t DescriptorRead(DeviceObject* device, uint8_t type, uint8_t index, uint16_t language, uint8_t* buffer,
                        uint32_t length) {
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(KernelOf(device), kPoolTag);
    if (!urb || !buffer) return 0;
    usb::UsbBuildGetDescriptorRequest(urb.get(), type, index, language, buffer, length);
    return NT_SUCCESS(SubmitUrbSync(device, urb.get())) ? urb->TransferBufferLength : 0;
}

// A pipe-request URB on the pipe at `index` of the current table.
NTSTATUS PipeRequest(DeviceObject* device, uint32_t index, uint16_t function) {
    std::shared_ptr<const PipeTable> table = Extension(device)->InterfaceInfo.load();
    if (!table) return STATUS_UNSUCCESSFUL;
    if (index >= table->NumberOfPipes()) return STATUS_INVALID_PARAMETER;
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(KernelOf(device), kPoolTag);
    if (!urb) return STATUS_INSUFFICIENT_RESOURCES;
    urb->Length = PipeRequestLength(device);
    urb->Function = function;
    urb->PipeHandle = table->PipeHandle(index);
    return SubmitUrbSync(device, urb.get());
}

NTSTATUS Serve(DeviceObject* device, IRP* irp, uint32_t code, uint8_t* buffer, uint32_t in, uint32_t out) {
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    auto info = [&](uintptr_t n) { irp->IoStatus.Information = n; };
    // Inputs shorter than their record are refused before anything is read.
    auto needs = [&](uint32_t length) { return in >= length && buffer; };
    switch (code) {
    case IOCTL_TARVOUSB_GET_PIPE_INFO: {
        std::shared_ptr<const PipeTable> table = ext->InterfaceInfo.load();
        if (!table) return STATUS_SUCCESS;
        if (out < table->Length() || !buffer) return STATUS_INVALID_PARAMETER;
        std::memcpy(buffer, table->Bytes(), table->Length());
        info(table->Length());
        return STATUS_SUCCESS;
    }
    case IOCTL_TARVOUSB_GET_DEVICE_DESCRIPTOR:
        if (out >= 18) info(GetDeviceDescriptor(device, buffer));
        return STATUS_SUCCESS;
    case IOCTL_TARVOUSB_GET_CONFIGURATION_DESCRIPTOR:
        info(GetConfigurationDescriptor(device, buffer, out));
        return STATUS_SUCCESS;
    case IOCTL_TARVOUSB_NO_OPERATION:
        return STATUS_SUCCESS;
    case IOCTL_TARVOUSB_RESET_PORT:
        ResetUsbPort(device);
        return STATUS_SUCCESS;
    case IOCTL_TARVOUSB_RESET_PIPE:
        if (!needs(TARVOUSB_PIPE_INDEX_SIZE)) return STATUS_INVALID_PARAMETER;
        return ResetPipe(device, usb::Le32(buffer));
    case IOCTL_TARVOUSB_ABORT_PIPE: {
        if (!needs(TARVOUSB_PIPE_INDEX_SIZE)) return STATUS_INVALID_PARAMETER;
        std::shared_ptr<const PipeTable> table = ext->InterfaceInfo.load();
        if (!table) return STATUS_UNSUCCESSFUL;
        uint32_t index = usb::Le32(buffer);
        if (index >= table->NumberOfPipes()) return STATUS_INVALID_PARAMETER;
        AbortPipe(device, table->PipeHandle(index));
        return STATUS_SUCCESS;
    }
    case IOCTL_TARVOUSB_SELECT_INTERFACE:
        if (needs(TARVOUSB_INTERFACE_CHOICE_SIZE)) SelectInterface(device, buffer[0], buffer[1]);
        return STATUS_SUCCESS;
    case IOCTL_TARVOUSB_GET_STRING_DESCRIPTOR: {
        if (out == 0 || !needs(TARVOUSB_STRING_REQUEST_SIZE)) return STATUS_INVALID_PARAMETER;
        uint32_t n = GetStringDescriptor(device, buffer[0], usb::Le16(buffer + 2), buffer, out);
        if (n == 0) return STATUS_UNSUCCESSFUL;
        info(n);
        return STATUS_SUCCESS;
    }
    case IOCTL_TARVOUSB_GET_FRAME_NUMBER: {
        if (out < 4) return STATUS_INVALID_PARAMETER;
        uint32_t frame = GetCurrentFrameNumber(device);
        if (frame == 0) return STATUS_UNSUCCESSFUL;
        port::PutLE32(buffer, frame);
        info(4);
        return STATUS_SUCCESS;
    }
    case IOCTL_TARVOUSB_GET_LAST_USBD_STATUS:
        if (out < 4) return STATUS_UNSUCCESSFUL;
        port::PutLE32(buffer, static_cast<uint32_t>(ext->LastUsbdStatus.load()));
        info(4);
        return STATUS_SUCCESS;
    case IOCTL_TARVOUSB_CLEAR_HALT:
        if (!needs(TARVOUSB_ENDPOINT_WORD_SIZE)) return STATUS_INVALID_PARAMETER;
        return ClearEndpointHalt(device, usb::Le32(buffer));
    case IOCTL_TARVOUSB_GET_VERSION:
        if (out < TARVOUSB_DRIVER_VERSION_SIZE) return STATUS_UNSUCCESSFUL;
        for (int i = 0; i < 3; ++i) {
            buffer[2 * i] = 1;
            buffer[2 * i + 1] = 0;
        }
        info(6);
        return STATUS_SUCCESS;
    case IOCTL_TARVOUSB_GET_REMOVAL_STATE:
        if (out < 4) return STATUS_UNSUCCESSFUL;
        info(ext->RemovePending ? 3 : 4);
        return STATUS_SUCCESS;
    case IOCTL_TARVOUSB_VENDOR_REQUEST:
        if (needs(TARVOUSB_VENDOR_REQUEST_SIZE)) {
            uint32_t n = VendorDeviceRequest(device, buffer, in > out ? in : out);
            if (n) info(n);
        }
        return STATUS_SUCCESS;
    case IOCTL_TARVOUSB_LOAD_RAM_IMAGE:
        if (buffer) LoadDeviceRamImage(device, buffer, in);
        return STATUS_SUCCESS;
    case IOCTL_TARVOUSB_BULK_READ:
    case IOCTL_TARVOUSB_BULK_WRITE:
        if (!needs(TARVOUSB_PIPE_INDEX_SIZE)) return STATUS_INVALID_PARAMETER;
        return DoBulkTransfer(device, irp);
    case IOCTL_TARVOUSB_CONTROL_REQUEST:
        return ClassOrVendorRequest(device, irp);
    case IOCTL_TARVOUSB_WRITE_RAM:
        if (in == 2 && out != 0 && buffer && irp->MdlAddress) {
            MDL* mdl = irp->MdlAddress;
            uint8_t* data = mdl->mapped ? mdl->address : KernelOf(device).MmGetSystemAddressForMdl(mdl);
            // Pages that cannot be mapped are not written.
            if (data) WriteDeviceRam(device, usb::Le16(buffer), data, out);
        }
        return STATUS_SUCCESS;
    default:
        return STATUS_INVALID_PARAMETER;
    }
}

} // namespace

NTSTATUS DispatchDeviceControl(DeviceObject* device, IRP* irp) {
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    if (!ext->Started) {
        CompleteIrp(irp, STATUS_DEVICE_NOT_READY, 0);
        return STATUS_UNSUCCESSFUL;
    }
    if (!AcquireRemoveLock(device)) return CompleteIrp(irp, STATUS_DELETE_PENDING, 0);
    irp->IoStatus.Status = STATUS_SUCCESS;
    irp->IoStatus.Information = 0;
    IO_STACK_LOCATION* loc = IoGetCurrentIrpStackLocation(irp);
    const uint32_t code = loc->IoControlCode;
    NTSTATUS status;
    if (loc->InputBufferLength > kMaxRequestLength || loc->OutputBufferLength > kMaxRequestLength) {
        status = STATUS_INVALID_PARAMETER;
    } else if (code == IOCTL_TARVOUSB_COMMAND_TRANSACTION) {
        if (!AcquireRemoveLock(device)) {
            ReleaseRemoveLock(device);
            return CompleteIrp(irp, STATUS_DELETE_PENDING, 0);
        }
        status = DoTwoStageBulkTransaction(device, irp);
        ReleaseRemoveLock(device);
    } else {
        status = Serve(device, irp, code, irp->SystemBuffer, loc->InputBufferLength, loc->OutputBufferLength);
    }
    irp->IoStatus.Status = status;
    if (!NT_SUCCESS(status)) irp->IoStatus.Information = 0;
    ReleaseRemoveLock(device);
    KernelOf(device).IoCompleteRequest(irp);
    return status;
}

uint32_t GetDeviceDescriptor(DeviceObject* device, uint8_t* buffer) {
    return DescriptorRead(device, 1, 0, 0, buffer, 18);
}

uint32_t GetConfigurationDescriptor(DeviceObject* device, uint8_t* buffer, uint32_t length) {
    return DescriptorRead(device, 2, 0, 0, buffer, length);
}

uint32_t GetStringDescriptor(DeviceObject* device, uint8_t index, uint16_t language, uint8_t* buffer,
                             uint32_t length) {
    return DescriptorRead(device, 3, index, language, buffer, length);
}

NTSTATUS ResetUsbPort(DeviceObject* device) {
    Kernel& kernel = KernelOf(device);
    KEVENT event;
    KeInitializeEvent(event);
    IO_STATUS_BLOCK iosb;
    IRP* irp = kernel.IoBuildDeviceIoControlRequest(
        usb::IOCTL_INTERNAL_USB_RESET_PORT, Extension(device)->LowerDeviceObject, true, &event, &iosb);
    if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS status = kernel.IofCallDriver(Extension(device)->LowerDeviceObject, irp);
    if (status == STATUS_PENDING) {
        KeWaitForSingleObject(kernel, event, nullptr);
        status = iosb.Status;
    }
    return status;
}

NTSTATUS ResetPipe(DeviceObject* device, uint32_t pipeIndex) {
    return PipeRequest(device, pipeIndex, usb::URB_FUNCTION_RESET_PIPE);
}

NTSTATUS ClearEndpointHalt(DeviceObject* device, uint32_t endpointWord) {
    if (!Extension(device)->InterfaceInfo.load()) return STATUS_UNSUCCESSFUL;
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(KernelOf(device), kPoolTag);
    if (!urb) return STATUS_INSUFFICIENT_RESOURCES;
    urb->Length = usb::kUrbFeatureRequestSize;
    urb->Function = usb::URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT;
    urb->FeatureSelector = 0;
    urb->Index = static_cast<uint16_t>(endpointWord & 0xFFFF);
    return SubmitUrbSync(device, urb.get());
}

uint32_t GetCurrentFrameNumber(DeviceObject* device) {
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(KernelOf(device), kPoolTag);
    if (!urb) return 0;
    urb->Length = usb::kUrbFrameNumberSize;
    urb->Function = usb::URB_FUNCTION_GET_CURRENT_FRAME_NUMBER;
    return NT_SUCCESS(SubmitUrbSync(device, urb.get())) ? urb->FrameNumber : 0;
}

Pool::Block FetchConfigurationDescriptor(DeviceObject* device) {
    Kernel& kernel = KernelOf(device);
    Pool::Block none(nullptr, {&kernel.GetPool(), kPoolTag});
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(kernel, kPoolTag);
    if (!urb) return none;
    uint32_t size = 265;
    for (;;) {
        Pool::Block buffer = kernel.GetPool().Allocate(size, kPoolTag);
        if (!buffer) return none;
        usb::UsbBuildGetDescriptorRequest(urb.get(), 2, 0, 0, buffer.get(), size);
        if (!NT_SUCCESS(SubmitUrbSync(device, urb.get())) || urb->TransferBufferLength < 9) return none;
        const uint16_t total = usb::Le16(buffer.get() + 2);
        if (total < 9) return none;
        if (total > size) {
            size = total;
            continue;
        }
        if (total > urb->TransferBufferLength) return none;
        return buffer;
    }
}

NTSTATUS SelectInterface(DeviceObject* device, uint8_t interfaceNumber, uint8_t alternateSetting) {
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    Kernel& kernel = KernelOf(device);
    Pool::Block configuration = FetchConfigurationDescriptor(device);
    if (!configuration) return STATUS_UNSUCCESSFUL;
    const uint8_t* interface = usb::USBD_ParseConfigurationDescriptorEx(
        configuration.get(), configuration.get(), interfaceNumber, alternateSetting, -1, -1, -1);
    if (!interface) return STATUS_UNSUCCESSFUL;
    const uint32_t n = interface[4];
    if (n > usb::kMaxPipes) return STATUS_UNSUCCESSFUL;
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(kernel, kPoolTag);
    if (!urb) return STATUS_NO_MEMORY;
    urb->Length = static_cast<uint16_t>(36 + 20 * n);
    urb->Function = usb::URB_FUNCTION_SELECT_INTERFACE;
    urb->ConfigurationHandle = ext->ConfigurationHandle;
    urb->HasInterface = true;
    urb->Interface.Length = static_cast<uint16_t>(16 + 20 * n);
    urb->Interface.InterfaceNumber = interfaceNumber;
    urb->Interface.AlternateSetting = alternateSetting;
    urb->Interface.NumberOfPipes = n;
    for (uint32_t i = 0; i < n; ++i)
        urb->Interface.Pipes[i].MaximumTransferSize = 0xFFFF;
    NTSTATUS status = SubmitUrbSync(device, urb.get());
    if (!NT_SUCCESS(status)) return status;
    // Requests under way keep the table they started with.
    std::shared_ptr<const PipeTable> table = PipeTable::Copy(kernel, urb->Interface);
    ext->InterfaceInfo.store(table);
    return table ? STATUS_SUCCESS : STATUS_NO_MEMORY;
}

} // namespace tarvousb
