// Driver entry, device objects, Plug and Play and power, the remove lock,
// synchronous URBs and the unit's configuration at start.
#include "tarvousb.h"

#include <cstring>

namespace tarvousb {

using namespace wdm;

NTSTATUS DriverEntry(DriverObject* driver, const std::string&) {
    driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchDeviceControl;
    driver->MajorFunction[IRP_MJ_POWER] = DispatchPower;
    driver->MajorFunction[IRP_MJ_PNP] = DispatchPnp;
    driver->DriverUnload = DriverUnload;
    driver->AddDevice = AddDevice;
    return STATUS_SUCCESS;
}

void DriverUnload(DriverObject*) {}

NTSTATUS AddDevice(DriverObject* driver, DeviceObject* physical) {
    DeviceObject* device = nullptr;
    NTSTATUS status = STATUS_UNSUCCESSFUL;
    for (int n = 0; n < kMaxUnits; ++n) {
        status = CreateUsbDeviceObject(driver, &device, n);
        if (NT_SUCCESS(status)) break;
    }
    if (!NT_SUCCESS(status)) return status;
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    device->Flags |= DO_DIRECT_IO | DO_POWER_PAGABLE;
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    ext->PhysicalDeviceObject = physical;
    ext->LowerDeviceObject = driver->Kernel->IoAttachDeviceToDeviceStack(device, physical);
    if (!ext->LowerDeviceObject) {
        // Nothing to attach to: the unit cannot work, so it is not kept.
        if (ext->LinkCreated) driver->Kernel->IoDeleteSymbolicLink(ext->LinkName);
        driver->Kernel->IoDeleteDevice(device);
        return STATUS_UNSUCCESSFUL;
    }
    ext->LastUsbdStatus = 0;
    ext->PendingIoCount = 1;
    KeInitializeEvent(ext->RemoveEvent);
    return STATUS_SUCCESS;
}

NTSTATUS CreateUsbDeviceObject(DriverObject* driver, DeviceObject** out, int number) {
    std::string deviceName = "\\Device\\Tarvousb-0";
    std::string linkName = "\\DosDevices\\Tarvousb-0";
    deviceName.back() = static_cast<char>('0' + number);
    linkName.back() = static_cast<char>('0' + number);
    DeviceObject* device = nullptr;
    NTSTATUS status = driver->Kernel->IoCreateDevice(driver, std::make_unique<TARVOUSB_DEVICE_EXTENSION>(),
                                                     deviceName, FILE_DEVICE_UNKNOWN, &device);
    if (!NT_SUCCESS(status)) return status;
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    status = driver->Kernel->IoCreateSymbolicLink(linkName, deviceName);
    ext->LinkName = linkName;
    ext->LinkCreated = NT_SUCCESS(status);
    ext->Started = false;
    ext->ConfigurationHandle = 0;
    ext->DeviceDescriptor.reset();
    ext->InterfaceInfo.store(nullptr);
    if (!NT_SUCCESS(status)) {
        driver->Kernel->IoDeleteDevice(device);
        return status;
    }
    *out = device;
    return STATUS_SUCCESS;
}

NTSTATUS CompleteIrp(IRP* irp, NTSTATUS status, uintptr_t information) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    Kernel* kernel = irp->Stack[static_cast<size_t>(irp->Current)].Device->Driver->Kernel;
    kernel->IoCompleteRequest(irp);
    return status;
}

NTSTATUS DispatchCreate(DeviceObject* device, IRP* irp) {
    if (!Extension(device)->Started) {
        CompleteIrp(irp, STATUS_DEVICE_NOT_READY, 0);
        return STATUS_UNSUCCESSFUL;
    }
    return CompleteIrp(irp, STATUS_SUCCESS, 0);
}

NTSTATUS DispatchClose(DeviceObject*, IRP* irp) {
    return CompleteIrp(irp, STATUS_SUCCESS, 0);
}

bool AcquireRemoveLock(DeviceObject* device) {
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    ++ext->PendingIoCount;
    if (ext->RemovePending) {
        if (--ext->PendingIoCount == 0) KeSetEvent(ext->RemoveEvent);
        return false;
    }
    return true;
}

void ReleaseRemoveLock(DeviceObject* device) {
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    if (--ext->PendingIoCount == 0) KeSetEvent(ext->RemoveEvent);
}

NTSTATUS ForwardIrpToLowerDevice(DeviceObject* device, IRP* irp) {
    IoSkipCurrentIrpStackLocation(irp);
    return KernelOf(device).IofCallDriver(Extension(device)->LowerDeviceObject, irp);
}

NTSTATUS SignalEventCompletion(DeviceObject*, IRP*, void* event) {
    KeSetEvent(*static_cast<KEVENT*>(event));
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS ForwardIrpAndWait(DeviceObject* device, IRP* irp) {
    KEVENT event;
    KeInitializeEvent(event);
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, device, SignalEventCompletion, &event);
    NTSTATUS status = KernelOf(device).IofCallDriver(Extension(device)->LowerDeviceObject, irp);
    if (status == STATUS_PENDING) {
        KeWaitForSingleObject(KernelOf(device), event, nullptr);
        status = irp->IoStatus.Status;
    }
    return status;
}

NTSTATUS SubmitUrbSync(DeviceObject* device, usb::URB* urb) {
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    Kernel& kernel = KernelOf(device);
    KEVENT event;
    KeInitializeEvent(event);
    IO_STATUS_BLOCK iosb;
    IRP* irp = kernel.IoBuildDeviceIoControlRequest(usb::IOCTL_INTERNAL_USB_SUBMIT_URB,
                                                    ext->LowerDeviceObject, true, &event, &iosb);
    if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
    IoGetNextIrpStackLocation(irp)->Argument1 = urb;
    NTSTATUS status = kernel.IofCallDriver(ext->LowerDeviceObject, irp);
    if (status == STATUS_PENDING) {
        KeWaitForSingleObject(kernel, event, nullptr);
        status = iosb.Status;
    }
    if (usb::USBD_ERROR(urb->Status)) ext->LastUsbdStatus = urb->Status;
    if (NT_SUCCESS(status) && usb::USBD_ERROR(urb->Status)) return STATUS_UNSUCCESSFUL;
    return status;
}

NTSTATUS DispatchPnp(DeviceObject* device, IRP* irp) {
    if (!AcquireRemoveLock(device)) return CompleteIrp(irp, STATUS_DELETE_PENDING, 0);
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    IO_STACK_LOCATION* loc = IoGetCurrentIrpStackLocation(irp);
    NTSTATUS status;
    switch (loc->MinorFunction) {
    case IRP_MN_START_DEVICE:
        status = StartUsbDevice(device, irp);
        if (status == STATUS_SUCCESS) ext->Started = true;
        ReleaseRemoveLock(device);
        break;
    case IRP_MN_REMOVE_DEVICE:
        status = RemoveUsbDevice(device, irp);
        break;
    case IRP_MN_STOP_DEVICE:
        status = ForwardIrpToLowerDevice(device, irp);
        UnconfigureUsbDevice(device);
        ReleaseRemoveLock(device);
        break;
    case IRP_MN_QUERY_CAPABILITIES: {
        DeviceCapabilities* caps = loc->Capabilities;
        if (caps && caps->Version >= 1) {
            status = ForwardIrpAndWait(device, irp);
            if (NT_SUCCESS(status)) caps->SurpriseRemovalOK = true;
            CompleteIrp(irp, status, irp->IoStatus.Information);
        } else {
            status = ForwardIrpToLowerDevice(device, irp);
        }
        ReleaseRemoveLock(device);
        break;
    }
    default:
        status = ForwardIrpToLowerDevice(device, irp);
        ReleaseRemoveLock(device);
        break;
    }
    return status;
}

NTSTATUS StartUsbDevice(DeviceObject* device, IRP* irp) {
    NTSTATUS status = ForwardIrpAndWait(device, irp);
    if (!NT_SUCCESS(status)) return CompleteIrp(irp, status, irp->IoStatus.Information);
    status = ConfigureUsbDevice(device);
    return CompleteIrp(irp, status, 0);
}

NTSTATUS ConfigureUsbDevice(DeviceObject* device) {
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    Kernel& kernel = KernelOf(device);
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(kernel, kPoolTag);
    Pool::Block descriptor = kernel.GetPool().Allocate(18, kPoolTag);
    if (!urb || !descriptor) return STATUS_NO_MEMORY;
    usb::UsbBuildGetDescriptorRequest(urb.get(), 1, 0, 0, descriptor.get(), 18);
    NTSTATUS status = SubmitUrbSync(device, urb.get());
    if (NT_SUCCESS(status)) {
        ext->DeviceDescriptor = std::move(descriptor);
    } else {
        ext->DeviceDescriptor.reset();
        return status;
    }
    urb.block.reset();
    return ReadConfigurationDescriptor(device);
}

NTSTATUS ReadConfigurationDescriptor(DeviceObject* device) {
    Kernel& kernel = KernelOf(device);
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(kernel, kPoolTag);
    Pool::Block header = kernel.GetPool().Allocate(9, kPoolTag);
    if (!urb || !header) return STATUS_NO_MEMORY;
    auto request = [&](uint8_t* buffer, uint32_t length) {
        usb::UsbBuildGetDescriptorRequest(urb.get(), 2, 0, 0, buffer, length);
        return SubmitUrbSync(device, urb.get());
    };
    NTSTATUS status = request(header.get(), 9);
    if (!NT_SUCCESS(status)) return status;
    // The device's own length is checked before it sizes anything.
    const uint16_t total = usb::Le16(header.get() + 2);
    if (urb->TransferBufferLength < 9 || total < 9) return STATUS_UNSUCCESSFUL;
    header.reset();
    Pool::Block configuration = kernel.GetPool().Allocate(size_t{total} + 16, kPoolTag);
    if (!configuration) return STATUS_NO_MEMORY;
    status = request(configuration.get(), uint32_t{total} + 16);
    if (!NT_SUCCESS(status)) return status;
    if (urb->TransferBufferLength < total || usb::Le16(configuration.get() + 2) != total)
        return STATUS_UNSUCCESSFUL;
    urb.block.reset();
    return SelectConfiguration(device, configuration.get());
}

NTSTATUS SelectConfiguration(DeviceObject* device, const uint8_t* configuration) {
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    Kernel& kernel = KernelOf(device);
    const uint8_t* interface =
        usb::USBD_ParseConfigurationDescriptorEx(configuration, configuration, -1, -1, -1, -1, -1);
    if (!interface) return STATUS_UNSUCCESSFUL;
    wdm::PoolObject<usb::URB> urb = usb::USBD_CreateConfigurationRequestEx(kernel, configuration, interface);
    if (!urb) return STATUS_UNSUCCESSFUL;
    for (uint32_t i = 0; i < interface[4]; ++i)
        urb->Interface.Pipes[i].MaximumTransferSize = 0xFFFF;
    NTSTATUS status = SubmitUrbSync(device, urb.get());
    if (!NT_SUCCESS(status)) return status;
    ext->ConfigurationHandle = urb->ConfigurationHandle;
    std::shared_ptr<const PipeTable> table = PipeTable::Copy(kernel, urb->Interface);
    ext->InterfaceInfo.store(table);
    return table ? STATUS_SUCCESS : STATUS_NO_MEMORY;
}

std::shared_ptr<const PipeTable> PipeTable::Copy(wdm::Kernel& kernel, const usb::InterfaceInformation& info) {
    std::vector<uint8_t> bytes = usb::SerializeInterface(info);
    Pool::Block block = kernel.GetPool().Allocate(bytes.size(), kPoolTag);
    if (!block) return nullptr;
    std::memcpy(block.get(), bytes.data(), bytes.size());
    return std::shared_ptr<const PipeTable>(
        new PipeTable(std::move(block), static_cast<uint32_t>(bytes.size())));
}

NTSTATUS UnconfigureUsbDevice(DeviceObject* device) {
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(KernelOf(device), kPoolTag);
    if (!urb) return STATUS_NO_MEMORY;
    urb->Length = usb::kUrbSelectConfigurationSize;
    urb->Function = usb::URB_FUNCTION_SELECT_CONFIGURATION;
    urb->ConfigurationDescriptor = nullptr;
    SubmitUrbSync(device, urb.get());
    return STATUS_SUCCESS;
}

uint16_t PipeRequestLength(DeviceObject* device) {
    return usb::USBD_GetUSBDIVersion(KernelOf(device)) <= 0x100 ? usb::kUrbPipeRequestSize - 4
                                                                : usb::kUrbPipeRequestSize;
}

NTSTATUS AbortPipe(DeviceObject* device, uint32_t pipeHandle) {
    wdm::PoolObject<usb::URB> urb = usb::AllocateUrb(KernelOf(device), kPoolTag);
    if (!urb) return STATUS_INSUFFICIENT_RESOURCES;
    urb->Length = PipeRequestLength(device);
    urb->Function = usb::URB_FUNCTION_ABORT_PIPE;
    urb->PipeHandle = pipeHandle;
    return SubmitUrbSync(device, urb.get());
}

NTSTATUS RemoveUsbDevice(DeviceObject* device, IRP* irp) {
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    ext->RemovePending = true;
    if (std::shared_ptr<const PipeTable> table = ext->InterfaceInfo.load())
        for (uint32_t i = 0; i < table->NumberOfPipes(); ++i)
            AbortPipe(device, table->PipeHandle(i));
    ReleaseRemoveLock(device);
    ReleaseRemoveLock(device);
    KeWaitForSingleObject(KernelOf(device), ext->RemoveEvent, nullptr);
    DeviceObject* lower = ext->LowerDeviceObject;
    Kernel& kernel = KernelOf(device);
    DeleteUsbDevice(device);
    IoSkipCurrentIrpStackLocation(irp);
    return kernel.IofCallDriver(lower, irp);
}

NTSTATUS DeleteUsbDevice(DeviceObject* device) {
    TARVOUSB_DEVICE_EXTENSION* ext = Extension(device);
    Kernel& kernel = KernelOf(device);
    ext->DeviceDescriptor.reset();
    ext->InterfaceInfo.store(nullptr);
    if (ext->LinkCreated) {
        ext->LinkCreated = false;
        kernel.IoDeleteSymbolicLink(ext->LinkName);
    }
    kernel.IoDetachDevice(ext->LowerDeviceObject);
    kernel.IoDeleteDevice(device);
    return STATUS_SUCCESS;
}

NTSTATUS DispatchPower(DeviceObject* device, IRP* irp) {
    irp->IoStatus.Status = STATUS_SUCCESS;
    irp->IoStatus.Information = 0;
    IoCopyCurrentIrpStackLocationToNext(irp);
    // PoStartNextPowerIrp has nothing to start here; PoCallDriver passes it on.
    return KernelOf(device).IofCallDriver(Extension(device)->LowerDeviceObject, irp);
}

} // namespace tarvousb
