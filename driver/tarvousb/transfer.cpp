// Bulk transfers, the command transaction, vendor and class requests and the
// writes of the board's RAM.
#include "tarvousb.h"
#include "tarvousb_codes.h"

#include <cstring>

namespace tarvousb {

using namespace wdm;

namespace {

constexpr int64_t kTransferTimeout = -20000000; // 2 s in 100 ns units, relative

// One timed stage: the URB goes down in its own request.
struct Stage {
    KEVENT event;
    IO_STATUS_BLOCK iosb;
    IRP* irp = nullptr;
    NTSTATUS called = STATUS_SUCCESS;
};

bool Send(DeviceObject* device, Stage& stage, usb::URB* urb) {
    Kernel& kernel = KernelOf(device);
    KeInitializeEvent(stage.event);
    stage.irp = kernel.IoBuildDeviceIoControlRequest(usb::IOCTL_INTERNAL_USB_SUBMIT_URB,
                                                     Extension(device)->LowerDeviceObject, true, &stage.event,
                                                     &stage.iosb);
    if (!stage.irp) return false;
    IoGetNextIrpStackLocation(stage.irp)->Argument1 = urb;
    stage.called = kernel.IofCallDriver(Extension(device)->LowerDeviceObject, stage.irp);
    return true;
}

// The stage's status; a stage that does not end in time is cancelled and
// waited for, and counts as unsuccessful.
NTSTATUS Await(DeviceObject* device, Stage& stage, bool checkWait) {
    if (stage.called != STATUS_PENDING) return stage.called;
    Kernel& kernel = KernelOf(device);
    NTSTATUS wait = KeWaitForSingleObject(kernel, stage.event, &kTransferTimeout);
    if (wait == STATUS_TIMEOUT) {
        kernel.IoCancelIrp(stage.irp);
        KeWaitForSingleObject(kernel, stage.event, nullptr);
        return STATUS_UNSUCCESSFUL;
    }
    if (checkWait && wait != STATUS_SUCCESS && wait != STATUS_ALERTED) return STATUS_UNSUCCESSFUL;
    return stage.iosb.Status;
}

void Bulk(usb::URB* urb, uint32_t pipe, uint32_t flags, uint32_t length, MDL* mdl) {
    urb->Length = usb::kUrbBulkOrInterruptSize;
    urb->Function = usb::URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    urb->PipeHandle = pipe;
    urb->TransferFlags = flags;
    urb->TransferBufferLength = length;
    // Without an output there is no MDL: a zero-length transfer.
    urb->TransferBufferMDL = mdl;
}

} // namespace

NTSTATUS DoBulkTransfer(DeviceObject* device, IRP* irp) {
    std::shared_ptr<const PipeTable> table = Extension(device)->InterfaceInfo.load();
    if (!table) return STATUS_UNSUCCESSFUL;
    const uint32_t index = usb::Le32(irp->SystemBuffer);
    if (index >= table->NumberOfPipes()) return STATUS_INVALID_PARAMETER;
    const uint32_t handle = table->PipeHandle(index);
    if (handle == 0) return STATUS_UNSUCCESSFUL;
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(KernelOf(device), kPoolTag);
    if (!urb) return STATUS_NO_MEMORY;
    const uint32_t out = IoGetCurrentIrpStackLocation(irp)->OutputBufferLength;
    const uint32_t flags = usb::USBD_SHORT_TRANSFER_OK |
                           ((table->EndpointAddress(index) & 0x80) ? usb::USBD_TRANSFER_DIRECTION_IN : 0);
    Bulk(urb.get(), handle, flags, irp->MdlAddress ? out : 0, irp->MdlAddress);
    Stage stage;
    if (!Send(device, stage, urb.get())) return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS status = Await(device, stage, false);
    if (NT_SUCCESS(status)) irp->IoStatus.Information = urb->TransferBufferLength;
    return status;
}

NTSTATUS DoTwoStageBulkTransaction(DeviceObject* device, IRP* irp) {
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    std::shared_ptr<const PipeTable> table = ext->InterfaceInfo.load();
    if (!table || table->NumberOfPipes() < 2 || table->PipeHandle(0) == 0 || table->PipeHandle(1) == 0)
        return STATUS_UNSUCCESSFUL;
    const uint32_t out = IoGetCurrentIrpStackLocation(irp)->OutputBufferLength;
    // The command is the first eight bytes of the caller's buffer.
    if (out < TARVOUSB_COMMAND_SIZE || !irp->MdlAddress) return STATUS_INVALID_PARAMETER;
    Kernel& kernel = KernelOf(device);
    wdm::PoolObject<usb::URB> answer = usb::AllocateUrb(kernel, kPoolTag);
    wdm::PoolObject<usb::URB> command = usb::AllocateUrb(kernel, kPoolTag);
    if (!answer || !command) return STATUS_NO_MEMORY;
    Bulk(answer.get(), table->PipeHandle(1), usb::USBD_TRANSFER_DIRECTION_IN | usb::USBD_SHORT_TRANSFER_OK,
         out, irp->MdlAddress);
    Bulk(command.get(), table->PipeHandle(0), usb::USBD_SHORT_TRANSFER_OK, TARVOUSB_COMMAND_SIZE,
         irp->MdlAddress);
    Stage commandStage, answerStage;
    if (!Send(device, commandStage, command.get())) return STATUS_INSUFFICIENT_RESOURCES;
    const bool answerSent = Send(device, answerStage, answer.get());
    NTSTATUS status = Await(device, commandStage, true);
    if (answerSent) Await(device, answerStage, false);
    if (usb::USBD_ERROR(command->Status)) ext->LastUsbdStatus = command->Status;
    if (NT_SUCCESS(status) && usb::USBD_ERROR(command->Status)) status = STATUS_UNSUCCESSFUL;
    if (NT_SUCCESS(status)) irp->IoStatus.Information = command->TransferBufferLength;
    return status;
}

uint32_t VendorDeviceRequest(DeviceObject* device, uint8_t* buffer, uint32_t bufferLength) {
    Kernel& kernel = KernelOf(device);
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(kernel, kPoolTag);
    if (!urb) return 0;
    const uint16_t length = usb::Le16(buffer + 6);
    const bool in = buffer[8] != 0;
    // The data of a device-to-host request lands over the record: it must fit.
    if (in && length > bufferLength) return 0;
    urb->Length = usb::kUrbVendorOrClassSize;
    urb->Function = usb::URB_FUNCTION_VENDOR_DEVICE;
    urb->TransferBufferLength = length;
    urb->Request = buffer[0];
    urb->Value = usb::Le16(buffer + 2);
    urb->Index = usb::Le16(buffer + 4);
    Pool::Block data(nullptr, {&kernel.GetPool(), kPoolTag});
    if (in) {
        urb->TransferFlags = usb::USBD_TRANSFER_DIRECTION_IN;
        urb->TransferBuffer = buffer;
    } else {
        data = kernel.GetPool().Allocate(length, kPoolTag);
        if (!data) return 0;
        for (uint32_t i = 0; i < length; ++i)
            data[i] = length == 1 ? buffer[9] : static_cast<uint8_t>(i % 256);
        urb->TransferFlags = 0;
        urb->TransferBuffer = data.get();
    }
    SubmitUrbSync(device, urb.get());
    return in ? urb->TransferBufferLength : 0;
}

NTSTATUS ClassOrVendorRequest(DeviceObject* device, IRP* irp) {
    IO_STACK_LOCATION* loc = IoGetCurrentIrpStackLocation(irp);
    if (loc->InputBufferLength != TARVOUSB_CONTROL_REQUEST_SIZE || !irp->SystemBuffer)
        return STATUS_INVALID_PARAMETER;
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(KernelOf(device), kPoolTag);
    if (!urb) return STATUS_NO_MEMORY;
    const uint8_t* record = irp->SystemBuffer;
    static constexpr uint16_t kFunctions[] = {
        usb::URB_FUNCTION_CLASS_DEVICE,    usb::URB_FUNCTION_CLASS_INTERFACE,
        usb::URB_FUNCTION_CLASS_ENDPOINT,  usb::URB_FUNCTION_CLASS_OTHER,
        usb::URB_FUNCTION_VENDOR_DEVICE,   usb::URB_FUNCTION_VENDOR_INTERFACE,
        usb::URB_FUNCTION_VENDOR_ENDPOINT, usb::URB_FUNCTION_VENDOR_OTHER};
    const uint32_t selector = static_cast<uint32_t>(record[1]) << 2 | record[2];
    if (selector < 4 || selector > 11) return STATUS_INVALID_PARAMETER;
    urb->Length = usb::kUrbVendorOrClassSize;
    urb->Function = kFunctions[selector - 4];
    urb->TransferFlags = record[0] ? usb::USBD_TRANSFER_DIRECTION_IN | usb::USBD_SHORT_TRANSFER_OK
                                   : usb::USBD_SHORT_TRANSFER_OK;
    urb->TransferBufferLength = irp->MdlAddress ? loc->OutputBufferLength : 0;
    urb->TransferBufferMDL = irp->MdlAddress;
    urb->Request = record[4];
    urb->Value = usb::Le16(record + 6);
    urb->Index = usb::Le16(record + 8);
    urb->RequestTypeReservedBits = 0;
    NTSTATUS status = SubmitUrbSync(device, urb.get());
    if (NT_SUCCESS(status)) irp->IoStatus.Information = urb->TransferBufferLength;
    return status;
}

namespace {

void RamUrb(usb::URB* urb, uint8_t* data, uint32_t length, uint16_t address) {
    new (urb) usb::URB{};
    urb->Length = usb::kUrbVendorOrClassSize;
    urb->Function = usb::URB_FUNCTION_VENDOR_DEVICE;
    urb->TransferFlags = 0;
    urb->TransferBufferLength = length;
    urb->TransferBuffer = data;
    urb->Request = 0xA0;
    urb->Value = address;
    urb->Index = 0;
}

} // namespace

void LoadDeviceRamImage(DeviceObject* device, uint8_t* buffer, uint32_t inputLength) {
    const uint32_t blocks = inputLength / 512;
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(KernelOf(device), kPoolTag);
    if (!urb) return;
    for (uint32_t i = 0; i < blocks; ++i) {
        RamUrb(urb.get(), buffer + 512 * i, 512, static_cast<uint16_t>(512 * i));
        SubmitUrbSync(device, urb.get());
    }
}

NTSTATUS WriteDeviceRam(DeviceObject* device, uint16_t address, const uint8_t* data, uint32_t length) {
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(KernelOf(device), kPoolTag);
    if (!urb) return STATUS_NO_MEMORY;
    const uint32_t chunks = (length + 63) / 64;
    NTSTATUS status = STATUS_SUCCESS;
    for (uint32_t i = 0; i < chunks; ++i) {
        uint32_t n = (i == chunks - 1 && length % 64) ? length % 64 : 64;
        RamUrb(urb.get(), const_cast<uint8_t*>(data) + 64 * i, n, static_cast<uint16_t>(address + 64 * i));
        status = SubmitUrbSync(device, urb.get());
        if (!NT_SUCCESS(status)) break;
    }
    return status;
}

} // namespace tarvousb
