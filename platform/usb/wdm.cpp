#include "wdm.h"

#include <chrono>
#include <cstring>

namespace wdm {

bool SystemClock::WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          const std::function<bool()>& ready, int64_t relative100ns) {
    return cv.wait_for(lock, std::chrono::nanoseconds(relative100ns * 100), ready);
}

int64_t SystemClock::Now100ns() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           100;
}

bool VirtualClock::WaitFor(std::unique_lock<std::mutex>&, std::condition_variable&,
                           const std::function<bool()>& ready, int64_t relative100ns) {
    if (ready()) return true;
    now_ += relative100ns;
    return false;
}

void KeInitializeEvent(KEVENT& event) {
    std::lock_guard lock(event.m);
    event.signalled = false;
}

void KeSetEvent(KEVENT& event) {
    std::lock_guard lock(event.m);
    event.signalled = true;
    event.cv.notify_all();
}

NTSTATUS KeWaitForSingleObject(Kernel& kernel, KEVENT& event, const int64_t* timeout100ns) {
    std::unique_lock lock(event.m);
    auto ready = [&] { return event.signalled; };
    if (!timeout100ns) {
        event.cv.wait(lock, ready);
        return STATUS_SUCCESS;
    }
    int64_t relative = *timeout100ns < 0 ? -*timeout100ns : *timeout100ns - kernel.GetClock().Now100ns();
    return kernel.GetClock().WaitFor(lock, event.cv, ready, relative) ? STATUS_SUCCESS : STATUS_TIMEOUT;
}

void Pool::Deleter::operator()(uint8_t* p) const {
    if (!p) return;
    delete[] p;
    std::lock_guard lock(pool->m_);
    --pool->live_[tag];
}

Pool::Block Pool::Allocate(size_t size, uint32_t tag) {
    uint64_t n = ++requests_;
    uint64_t failAt = failAt_.load();
    if (failAt != 0 && n == failAt) return Block(nullptr, Deleter{this, tag});
    Block b(new uint8_t[size == 0 ? 1 : size](), Deleter{this, tag});
    std::lock_guard lock(m_);
    ++live_[tag];
    return b;
}

void Pool::FailRequest(uint64_t n) {
    failAt_ = n == 0 ? 0 : requests_.load() + n;
}

int64_t Pool::Live(uint32_t tag) const {
    std::lock_guard lock(m_);
    auto it = live_.find(tag);
    return it == live_.end() ? 0 : it->second;
}

IO_STACK_LOCATION* IoGetCurrentIrpStackLocation(IRP* irp) {
    return &irp->Stack[static_cast<size_t>(irp->Current)];
}

IO_STACK_LOCATION* IoGetNextIrpStackLocation(IRP* irp) {
    return &irp->Stack[static_cast<size_t>(irp->Current - 1)];
}

void IoSkipCurrentIrpStackLocation(IRP* irp) {
    ++irp->Current;
}

void IoCopyCurrentIrpStackLocationToNext(IRP* irp) {
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    *next = *IoGetCurrentIrpStackLocation(irp);
    next->Completion = nullptr;
    next->Context = nullptr;
    next->CompletionDevice = nullptr;
}

void IoSetCompletionRoutine(IRP* irp, DeviceObject* self, CompletionRoutine routine, void* context) {
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    next->Completion = std::move(routine);
    next->Context = context;
    next->CompletionDevice = self;
}

bool IoSetCancelRoutine(IRP* irp, std::function<void(IRP*)> routine) {
    std::lock_guard lock(irp->CancelLock);
    if (routine && irp->Cancel) return false;
    irp->CancelRoutine = std::move(routine);
    return true;
}

Kernel::Kernel(std::shared_ptr<wdm::Clock> clock) : clock_(std::move(clock)) {}

Kernel::~Kernel() = default;

NTSTATUS Kernel::IoCreateDevice(DriverObject* driver, std::unique_ptr<DeviceExtension> extension,
                                const std::string& name, uint32_t type, DeviceObject** out) {
    auto device = std::make_shared<DeviceObject>();
    device->Driver = driver;
    device->Name = name;
    device->DeviceType = type;
    device->Flags = DO_DEVICE_INITIALIZING;
    device->Extension = std::move(extension);
    std::lock_guard lock(m_);
    if (!name.empty()) {
        if (devices_.count(name)) return STATUS_OBJECT_NAME_COLLISION;
        devices_[name] = device;
    } else {
        unnamed_.push_back(device);
    }
    ++live_;
    *out = device.get();
    return STATUS_SUCCESS;
}

void Kernel::IoDeleteDevice(DeviceObject* device) {
    std::shared_ptr<DeviceObject> keep;
    {
        std::lock_guard lock(m_);
        device->Deleted = true;
        if (auto it = devices_.find(device->Name); it != devices_.end() && it->second.get() == device) {
            keep = it->second;
            devices_.erase(it);
        }
        for (auto it = unnamed_.begin(); it != unnamed_.end(); ++it)
            if (it->get() == device) {
                keep = *it;
                unnamed_.erase(it);
                break;
            }
        --live_;
    }
    // A handle or a dispatch that still holds the object keeps it alive.
    keep.reset();
}

NTSTATUS Kernel::IoCreateSymbolicLink(const std::string& link, const std::string& target) {
    std::lock_guard lock(m_);
    if (links_.count(link)) return STATUS_OBJECT_NAME_COLLISION;
    links_[link] = target;
    return STATUS_SUCCESS;
}

NTSTATUS Kernel::IoDeleteSymbolicLink(const std::string& link) {
    std::lock_guard lock(m_);
    return links_.erase(link) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

DeviceObject* Kernel::IoAttachDeviceToDeviceStack(DeviceObject* source, DeviceObject* target) {
    if (failAttach_.exchange(false)) return nullptr;
    std::lock_guard lock(m_);
    DeviceObject* top = target;
    while (top->AttachedDevice)
        top = top->AttachedDevice;
    top->AttachedDevice = source;
    source->StackSize = top->StackSize + 1;
    return top;
}

void Kernel::IoDetachDevice(DeviceObject* target) {
    std::lock_guard lock(m_);
    target->AttachedDevice = nullptr;
}

NTSTATUS Kernel::IofCallDriver(DeviceObject* device, IRP* irp) {
    --irp->Current;
    IO_STACK_LOCATION* loc = IoGetCurrentIrpStackLocation(irp);
    loc->Device = device;
    DispatchRoutine routine = device->Driver->MajorFunction[loc->MajorFunction];
    if (!routine) {
        irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
        irp->IoStatus.Information = 0;
        IoCompleteRequest(irp);
        return STATUS_INVALID_DEVICE_REQUEST;
    }
    return routine(device, irp);
}

void Kernel::IoCompleteRequest(IRP* irp) {
    {
        std::lock_guard lock(irp->CancelLock);
        irp->CancelRoutine = nullptr;
    }
    while (irp->Current < static_cast<int>(irp->Stack.size())) {
        IO_STACK_LOCATION* loc = IoGetCurrentIrpStackLocation(irp);
        ++irp->Current;
        if (loc->Completion) {
            CompletionRoutine routine = std::move(loc->Completion);
            loc->Completion = nullptr;
            if (routine(loc->CompletionDevice, irp, loc->Context) == STATUS_MORE_PROCESSING_REQUIRED) return;
        }
    }
    if (irp->Built) {
        if (irp->UserIosb) *irp->UserIosb = irp->IoStatus;
        KEVENT* event = irp->UserEvent;
        {
            std::lock_guard lock(m_);
            built_.erase(irp);
            delete irp;
        }
        if (event) KeSetEvent(*event);
    }
}

IRP* Kernel::IoBuildDeviceIoControlRequest(uint32_t code, DeviceObject* device, bool internal, KEVENT* event,
                                           IO_STATUS_BLOCK* iosb) {
    IRP* irp = new IRP(device->StackSize);
    irp->Built = true;
    irp->Owner = this;
    irp->UserEvent = event;
    irp->UserIosb = iosb;
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = internal ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL;
    next->IoControlCode = code;
    std::lock_guard lock(m_);
    built_.insert(irp);
    return irp;
}

bool Kernel::IoCancelIrp(IRP* irp) {
    std::function<void(IRP*)> routine;
    {
        // Only built requests are cancelled here; one may have completed and gone.
        std::lock_guard kernelLock(m_);
        if (!built_.count(irp)) return false;
        std::lock_guard lock(irp->CancelLock);
        irp->Cancel = true;
        routine = std::move(irp->CancelRoutine);
        irp->CancelRoutine = nullptr;
    }
    if (!routine) return false;
    routine(irp);
    return true;
}

uint8_t* Kernel::MmGetSystemAddressForMdl(MDL* mdl) {
    if (!mdl || failMapping_) return nullptr;
    return mdl->address;
}

std::shared_ptr<DeviceObject> Kernel::Find(const std::string& name) const {
    std::lock_guard lock(m_);
    std::string target = name;
    if (auto link = links_.find(name); link != links_.end()) target = link->second;
    auto it = devices_.find(target);
    return it == devices_.end() ? nullptr : it->second;
}

std::vector<std::string> Kernel::Names() const {
    std::lock_guard lock(m_);
    std::vector<std::string> out;
    for (const auto& [name, device] : devices_)
        out.push_back(name);
    return out;
}

std::map<std::string, std::string> Kernel::Links() const {
    std::lock_guard lock(m_);
    return links_;
}

DeviceObject* UserSide::Top(DeviceObject* device) {
    while (device->AttachedDevice)
        device = device->AttachedDevice;
    return device;
}

NTSTATUS UserSide::Open(const std::string& name, UserHandle& handle) {
    std::shared_ptr<DeviceObject> device = kernel_.Find("\\DosDevices\\" + name);
    if (!device) return STATUS_OBJECT_NAME_NOT_FOUND;
    IRP irp(Top(device.get())->StackSize);
    IoGetNextIrpStackLocation(&irp)->MajorFunction = IRP_MJ_CREATE;
    kernel_.IofCallDriver(Top(device.get()), &irp);
    if (NT_SUCCESS(irp.IoStatus.Status)) handle.device_ = device;
    return irp.IoStatus.Status;
}

void UserSide::Close(UserHandle& handle) {
    if (!handle.device_) return;
    if (!handle.device_->Deleted) {
        IRP irp(Top(handle.device_.get())->StackSize);
        IoGetNextIrpStackLocation(&irp)->MajorFunction = IRP_MJ_CLOSE;
        kernel_.IofCallDriver(Top(handle.device_.get()), &irp);
    }
    handle.device_.reset();
}

IoctlResult UserSide::Ioctl(const UserHandle& handle, uint32_t code, const std::vector<uint8_t>& input,
                            uint32_t outputLength, const std::vector<uint8_t>& outputInit) {
    IoctlResult result;
    std::shared_ptr<DeviceObject> device = handle.device_;
    if (!device || device->Deleted) {
        result.status = STATUS_DELETE_PENDING;
        return result;
    }
    result.output = outputInit;
    result.output.resize(outputLength, 0);
    const uint32_t method = code & 3;
    const uint32_t inputLength = static_cast<uint32_t>(input.size());
    std::vector<uint8_t> system;
    MDL mdl;
    IRP irp(Top(device.get())->StackSize);
    if (method == METHOD_BUFFERED) {
        system.assign(std::max(inputLength, outputLength), 0);
        std::copy(input.begin(), input.end(), system.begin());
    } else {
        system = input;
        if (outputLength > 0) {
            mdl.address = result.output.data();
            mdl.length = outputLength;
            irp.MdlAddress = &mdl;
        }
    }
    // Without a length there is no system buffer.
    irp.SystemBuffer = system.empty() ? nullptr : system.data();
    IO_STACK_LOCATION* loc = IoGetNextIrpStackLocation(&irp);
    loc->MajorFunction = IRP_MJ_DEVICE_CONTROL;
    loc->IoControlCode = code;
    loc->InputBufferLength = inputLength;
    loc->OutputBufferLength = outputLength;
    kernel_.IofCallDriver(Top(device.get()), &irp);
    result.status = irp.IoStatus.Status;
    result.information = irp.IoStatus.Information;
    if (method == METHOD_BUFFERED && NT_SUCCESS(result.status)) {
        size_t n = std::min<size_t>(result.information, outputLength);
        std::copy(system.begin(), system.begin() + static_cast<std::ptrdiff_t>(n), result.output.begin());
    }
    return result;
}

NTSTATUS UserSide::SendPnp(DeviceObject* device, uint8_t minor, DeviceCapabilities* caps,
                           IO_STATUS_BLOCK* iosb) {
    IRP irp(Top(device)->StackSize);
    IO_STACK_LOCATION* loc = IoGetNextIrpStackLocation(&irp);
    loc->MajorFunction = IRP_MJ_PNP;
    loc->MinorFunction = minor;
    loc->Capabilities = caps;
    NTSTATUS s = kernel_.IofCallDriver(Top(device), &irp);
    if (iosb) *iosb = irp.IoStatus;
    return s;
}

NTSTATUS UserSide::SendPower(DeviceObject* device) {
    IRP irp(Top(device)->StackSize);
    IoGetNextIrpStackLocation(&irp)->MajorFunction = IRP_MJ_POWER;
    return kernel_.IofCallDriver(Top(device), &irp);
}

} // namespace wdm
