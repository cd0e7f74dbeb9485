// A small driver model in user space, shaped like the one a kernel USB
// function driver is written against: device objects with extensions, a name
// space with links, requests with stack locations and completion routines,
// events with waits in 100 ns units, a tagged pool and MDLs. The values the
// platform leaves open (success, pending, cancelled, the taken-name status)
// are ours and stand in this header.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wdm {

using NTSTATUS = int32_t;

constexpr NTSTATUS Status(uint32_t v) {
    return static_cast<NTSTATUS>(v);
}
constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_ALERTED = 0x101;
constexpr NTSTATUS STATUS_TIMEOUT = 0x102;
constexpr NTSTATUS STATUS_PENDING = 0x103;
constexpr NTSTATUS STATUS_UNSUCCESSFUL = Status(0xC0000001);
constexpr NTSTATUS STATUS_INVALID_PARAMETER = Status(0xC000000D);
constexpr NTSTATUS STATUS_INVALID_DEVICE_REQUEST = Status(0xC0000010);
constexpr NTSTATUS STATUS_MORE_PROCESSING_REQUIRED = Status(0xC0000016);
constexpr NTSTATUS STATUS_NO_MEMORY = Status(0xC0000017);
constexpr NTSTATUS STATUS_OBJECT_NAME_COLLISION = Status(0xC0000035);
constexpr NTSTATUS STATUS_DELETE_PENDING = Status(0xC0000056);
constexpr NTSTATUS STATUS_INSUFFICIENT_RESOURCES = Status(0xC000009A);
constexpr NTSTATUS STATUS_DEVICE_NOT_READY = Status(0xC00000A3);
constexpr NTSTATUS STATUS_OBJECT_NAME_NOT_FOUND = Status(0xC0000034);
constexpr NTSTATUS STATUS_CANCELLED = Status(0xC0000120);
inline bool NT_SUCCESS(NTSTATUS s) {
    return s >= 0;
}

enum Major : uint8_t {
    IRP_MJ_CREATE = 0x00,
    IRP_MJ_CLOSE = 0x02,
    IRP_MJ_DEVICE_CONTROL = 0x0E,
    IRP_MJ_INTERNAL_DEVICE_CONTROL = 0x0F,
    IRP_MJ_POWER = 0x16,
    IRP_MJ_PNP = 0x1B,
    IRP_MJ_MAXIMUM_FUNCTION = 0x1B
};
enum Minor : uint8_t {
    IRP_MN_START_DEVICE = 0,
    IRP_MN_REMOVE_DEVICE = 2,
    IRP_MN_STOP_DEVICE = 4,
    IRP_MN_QUERY_CAPABILITIES = 9
};

constexpr uint32_t FILE_DEVICE_UNKNOWN = 0x22;
constexpr uint32_t DO_DIRECT_IO = 0x10;
constexpr uint32_t DO_DEVICE_INITIALIZING = 0x80;
constexpr uint32_t DO_POWER_PAGABLE = 0x2000;
constexpr uint32_t METHOD_BUFFERED = 0, METHOD_IN_DIRECT = 1, METHOD_OUT_DIRECT = 2;

// Waits are in 100 ns units; a negative value is relative, as the platform has it.
class Clock {
public:
    virtual ~Clock() = default;
    // Waits until `ready` holds or the relative time has passed; true when ready.
    virtual bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                         const std::function<bool()>& ready, int64_t relative100ns) = 0;
    virtual int64_t Now100ns() const = 0;
};

// Real time.
class SystemClock : public Clock {
public:
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 const std::function<bool()>& ready, int64_t relative100ns) override;
    int64_t Now100ns() const override;
};

// Virtual time: a wait that is not already satisfied times out at once and
// moves the time on by its length, so no test sleeps.
class VirtualClock : public Clock {
public:
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 const std::function<bool()>& ready, int64_t relative100ns) override;
    int64_t Now100ns() const override { return now_.load(); }

private:
    std::atomic<int64_t> now_{0};
};

class Kernel;

struct KEVENT {
    std::mutex m;
    std::condition_variable cv;
    bool signalled = false;
};
void KeInitializeEvent(KEVENT& event);
void KeSetEvent(KEVENT& event);
// Without a timeout the wait has no limit. STATUS_SUCCESS or STATUS_TIMEOUT.
NTSTATUS KeWaitForSingleObject(Kernel& kernel, KEVENT& event, const int64_t* timeout100ns);

// The tagged pool: counts live blocks per tag and can fail the n-th request.
class Pool {
public:
    struct Deleter {
        Pool* pool;
        uint32_t tag;
        void operator()(uint8_t* p) const;
    };
    using Block = std::unique_ptr<uint8_t[], Deleter>;

    // Zeroed bytes, or null when the request fails.
    Block Allocate(size_t size, uint32_t tag);
    // Request number n from now on (1 = the next) fails; 0 fails none.
    void FailRequest(uint64_t n);
    int64_t Live(uint32_t tag) const;
    uint64_t Requests() const { return requests_.load(); }

private:
    friend struct Deleter;
    mutable std::mutex m_;
    std::map<uint32_t, int64_t> live_;
    std::atomic<uint64_t> requests_{0};
    std::atomic<uint64_t> failAt_{0};
};

constexpr uint32_t PoolTag(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// Pool-backed object: the object lives in a block of the pool.
template <typename T> struct PoolObject {
    Pool::Block block;
    T* get() const { return reinterpret_cast<T*>(block.get()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return block != nullptr; }
};

// A locked caller buffer.
struct MDL {
    uint8_t* address = nullptr;
    size_t length = 0;
    bool mapped = false; // already has a system address
};

struct DeviceObject;
struct IRP;
struct DriverObject;

struct DeviceCapabilities {
    uint16_t Size = 64;
    uint16_t Version = 1;
    bool SurpriseRemovalOK = false;
    bool Removable = false;
    bool operator==(const DeviceCapabilities&) const = default;
};

using CompletionRoutine = std::function<NTSTATUS(DeviceObject*, IRP*, void*)>;

struct IO_STACK_LOCATION {
    uint8_t MajorFunction = 0;
    uint8_t MinorFunction = 0;
    uint32_t IoControlCode = 0;
    uint32_t InputBufferLength = 0;
    uint32_t OutputBufferLength = 0;
    void* Argument1 = nullptr; // the URB of an internal request
    DeviceCapabilities* Capabilities = nullptr;
    struct DeviceObject* Device = nullptr;
    CompletionRoutine Completion;
    void* Context = nullptr;
    struct DeviceObject* CompletionDevice = nullptr;
};

struct IO_STATUS_BLOCK {
    NTSTATUS Status = 0;
    uintptr_t Information = 0;
};

struct IRP {
    explicit IRP(int stackSize) : Stack(static_cast<size_t>(stackSize)), Current(stackSize) {}
    std::vector<IO_STACK_LOCATION> Stack;
    int Current; // index of the current location; Stack.size() before the first call
    IO_STATUS_BLOCK IoStatus;
    uint8_t* SystemBuffer = nullptr;
    MDL* MdlAddress = nullptr;
    std::atomic<bool> Cancel{false};
    std::mutex CancelLock;
    std::function<void(IRP*)> CancelRoutine;
    // A request built by IoBuildDeviceIoControlRequest: its event and status
    // block, and it is freed at its completion.
    KEVENT* UserEvent = nullptr;
    IO_STATUS_BLOCK* UserIosb = nullptr;
    bool Built = false;
    Kernel* Owner = nullptr;
};

IO_STACK_LOCATION* IoGetCurrentIrpStackLocation(IRP* irp);
IO_STACK_LOCATION* IoGetNextIrpStackLocation(IRP* irp);
void IoSkipCurrentIrpStackLocation(IRP* irp);
void IoCopyCurrentIrpStackLocationToNext(IRP* irp);
void IoSetCompletionRoutine(IRP* irp, DeviceObject* self, CompletionRoutine routine, void* context);
// Installs (or with null removes) the cancel routine; false when the request
// was cancelled already.
bool IoSetCancelRoutine(IRP* irp, std::function<void(IRP*)> routine);

using DispatchRoutine = NTSTATUS (*)(DeviceObject*, IRP*);

struct DriverObject {
    class Kernel* Kernel = nullptr;
    DispatchRoutine MajorFunction[IRP_MJ_MAXIMUM_FUNCTION + 1] = {};
    void (*DriverUnload)(DriverObject*) = nullptr;
    NTSTATUS (*AddDevice)(DriverObject*, DeviceObject*) = nullptr;
};

struct DeviceExtension {
    virtual ~DeviceExtension() = default;
};

struct DeviceObject {
    struct DriverObject* Driver = nullptr;
    std::string Name;
    uint32_t Flags = 0;
    uint32_t DeviceType = 0;
    std::unique_ptr<DeviceExtension> Extension;
    DeviceObject* AttachedDevice = nullptr; // the one above in the stack
    int StackSize = 1;
    std::atomic<bool> Deleted{false};
    template <typename T> T* ExtensionAs() const { return static_cast<T*>(Extension.get()); }
};

// The I/O, Plug and Play and memory managers and the user-side name space.
class Kernel {
public:
    explicit Kernel(std::shared_ptr<Clock> clock = std::make_shared<SystemClock>());
    ~Kernel();

    wdm::Pool& GetPool() { return pool_; }
    wdm::Clock& GetClock() { return *clock_; }

    NTSTATUS IoCreateDevice(DriverObject* driver, std::unique_ptr<DeviceExtension> extension,
                            const std::string& name, uint32_t type, DeviceObject** out);
    void IoDeleteDevice(DeviceObject* device);
    NTSTATUS IoCreateSymbolicLink(const std::string& link, const std::string& target);
    NTSTATUS IoDeleteSymbolicLink(const std::string& link);
    DeviceObject* IoAttachDeviceToDeviceStack(DeviceObject* source, DeviceObject* target);
    void IoDetachDevice(DeviceObject* target);

    NTSTATUS IofCallDriver(DeviceObject* device, IRP* irp);
    void IoCompleteRequest(IRP* irp);
    IRP* IoBuildDeviceIoControlRequest(uint32_t code, DeviceObject* device, bool internal, KEVENT* event,
                                       IO_STATUS_BLOCK* iosb);
    bool IoCancelIrp(IRP* irp);
    // The system address of an MDL's pages, or null when mapping fails.
    uint8_t* MmGetSystemAddressForMdl(MDL* mdl);
    void FailMdlMapping(bool fail) { failMapping_ = fail; }
    // The next attach to a device stack fails (returns null).
    void FailNextAttach() { failAttach_ = true; }
    // What USBD_GetUSBDIVersion reports.
    uint32_t UsbdiVersion() const { return usbdiVersion_; }
    void SetUsbdiVersion(uint32_t v) { usbdiVersion_ = v; }

    // Drivers and devices by name, for the managers and the user side.
    std::shared_ptr<DeviceObject> Find(const std::string& name) const;
    std::vector<std::string> Names() const;
    std::map<std::string, std::string> Links() const;

private:
    friend class UserSide;
    std::shared_ptr<wdm::Clock> clock_;
    wdm::Pool pool_;
    mutable std::mutex m_;
    std::map<std::string, std::shared_ptr<DeviceObject>> devices_;
    std::vector<std::shared_ptr<DeviceObject>> unnamed_;
    std::map<std::string, std::string> links_;
    std::set<IRP*> built_; // requests built here and not yet freed
    std::atomic<bool> failMapping_{false};
    std::atomic<bool> failAttach_{false};
    std::atomic<uint32_t> usbdiVersion_{0x500};
    std::atomic<int64_t> live_{0};
};

// The user side: handles that keep a device object alive, and create, close
// and device-control requests as the I/O manager builds them.
struct IoctlResult {
    NTSTATUS status = 0;
    uintptr_t information = 0;
    std::vector<uint8_t> output;
};

class UserHandle {
public:
    UserHandle() = default;
    bool Valid() const { return device_ != nullptr; }

private:
    friend class UserSide;
    std::shared_ptr<DeviceObject> device_;
};

class UserSide {
public:
    explicit UserSide(Kernel& kernel) : kernel_(kernel) {}
    // Opens "\DosDevices\<name>": the create request's own status.
    NTSTATUS Open(const std::string& name, UserHandle& handle);
    void Close(UserHandle& handle);
    // Method 0 shares one system buffer of max(in, out) and copies back the
    // information's bytes; methods 1 and 2 copy the input and hand the
    // output over as an MDL; `output` starts as `outputInit` (zero-filled).
    IoctlResult Ioctl(const UserHandle& handle, uint32_t code, const std::vector<uint8_t>& input,
                      uint32_t outputLength, const std::vector<uint8_t>& outputInit = {});
    // A request to the top of a device's stack (Plug and Play, power).
    NTSTATUS SendPnp(DeviceObject* device, uint8_t minor, DeviceCapabilities* caps = nullptr,
                     IO_STATUS_BLOCK* iosb = nullptr);
    NTSTATUS SendPower(DeviceObject* device);

private:
    DeviceObject* Top(DeviceObject* device);
    Kernel& kernel_;
};

} // namespace wdm
