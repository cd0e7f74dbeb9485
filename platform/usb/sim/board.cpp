#include "board.h"

#include <algorithm>
#include <cstring>

namespace usb::sim {

namespace {

struct BoardExtension : wdm::DeviceExtension {
    Board* board = nullptr;
};

std::vector<uint8_t> Endpoint(uint8_t address, uint8_t attributes, uint16_t packet, uint8_t interval) {
    return {7,       5, address, attributes, static_cast<uint8_t>(packet), static_cast<uint8_t>(packet >> 8),
            interval};
}

std::vector<uint8_t> Interface(uint8_t number, uint8_t alternate, uint8_t endpoints) {
    return {9, 4, number, alternate, endpoints, 0xFF, 0, 0, 0};
}

std::vector<uint8_t> DefaultConfiguration() {
    std::vector<uint8_t> c = {9, 2, 0, 0, 1, 1, 0, 0x80, 50};
    auto add = [&](const std::vector<uint8_t>& d) { c.insert(c.end(), d.begin(), d.end()); };
    add(Interface(0, 0, 2));
    add(Endpoint(0x01, 2, 64, 0));
    add(Endpoint(0x81, 2, 64, 0));
    add(Interface(0, 1, 4));
    add(Endpoint(0x01, 2, 64, 0));
    add(Endpoint(0x81, 2, 64, 0));
    add(Endpoint(0x02, 2, 512, 0));
    add(Endpoint(0x83, 3, 16, 4));
    c[2] = static_cast<uint8_t>(c.size());
    c[3] = static_cast<uint8_t>(c.size() >> 8);
    return c;
}

std::vector<uint8_t> StringDescriptor(const std::string& text) {
    std::vector<uint8_t> d = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
    for (char ch : text) {
        d.push_back(static_cast<uint8_t>(ch));
        d.push_back(0);
    }
    return d;
}

} // namespace

Board::Board(wdm::Kernel& kernel) : kernel_(kernel) {
    deviceDescriptor = {18,   1,    0x00, 0x02, 0xFF, 0xFF, 0xFF, 64, 0x34,
                        0x12, 0x78, 0x56, 0x01, 0x00, 1,    2,    0,  1};
    configuration = DefaultConfiguration();
    strings[0] = {4, 3, 0x09, 0x04};
    strings[1] = StringDescriptor("Tarvo");
    strings[2] = StringDescriptor("Tarvo USB");
    commandHandler = [](const std::vector<uint8_t>& command) { return command; };
    driver_.Kernel = &kernel;
    driver_.MajorFunction[wdm::IRP_MJ_PNP] = &Board::DispatchPnp;
    driver_.MajorFunction[wdm::IRP_MJ_POWER] = &Board::DispatchPower;
    driver_.MajorFunction[wdm::IRP_MJ_INTERNAL_DEVICE_CONTROL] = &Board::DispatchInternal;
    auto extension = std::make_unique<BoardExtension>();
    extension->board = this;
    kernel.IoCreateDevice(&driver_, std::move(extension), "", wdm::FILE_DEVICE_UNKNOWN, &pdo_);
    pdo_->Flags &= ~wdm::DO_DEVICE_INITIALIZING;
}

Board::~Board() {
    kernel_.IoDeleteDevice(pdo_);
}

void Board::FailNext(uint16_t function, int32_t usbdStatus) {
    std::lock_guard lock(m_);
    failNext_[function] = usbdStatus;
}

void Board::QueueAnswer(uint8_t endpoint, std::vector<uint8_t> bytes) {
    std::lock_guard lock(m_);
    answers_[endpoint].push_back(std::move(bytes));
}

std::vector<UrbRecord> Board::Urbs() const {
    std::lock_guard lock(m_);
    return urbs_;
}

void Board::ClearUrbs() {
    std::lock_guard lock(m_);
    urbs_.clear();
}

size_t Board::PendingTransfers() const {
    std::lock_guard lock(m_);
    return pending_.size();
}

NTSTATUS Board::Complete(wdm::IRP* irp, NTSTATUS status) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = 0;
    kernel_.IoCompleteRequest(irp);
    return status;
}

NTSTATUS Board::DispatchPnp(wdm::DeviceObject* device, wdm::IRP* irp) {
    Board* board = device->ExtensionAs<BoardExtension>()->board;
    wdm::IO_STACK_LOCATION* loc = wdm::IoGetCurrentIrpStackLocation(irp);
    NTSTATUS status = wdm::STATUS_SUCCESS;
    if (loc->MinorFunction == wdm::IRP_MN_START_DEVICE) status = board->startStatus;
    if (loc->MinorFunction == wdm::IRP_MN_QUERY_CAPABILITIES && loc->Capabilities)
        loc->Capabilities->Removable = true;
    return board->Complete(irp, status);
}

NTSTATUS Board::DispatchPower(wdm::DeviceObject* device, wdm::IRP* irp) {
    return device->ExtensionAs<BoardExtension>()->board->Complete(irp, wdm::STATUS_SUCCESS);
}

NTSTATUS Board::DispatchInternal(wdm::DeviceObject* device, wdm::IRP* irp) {
    Board* board = device->ExtensionAs<BoardExtension>()->board;
    wdm::IO_STACK_LOCATION* loc = wdm::IoGetCurrentIrpStackLocation(irp);
    if (loc->IoControlCode == IOCTL_INTERNAL_USB_RESET_PORT) {
        {
            std::lock_guard lock(board->m_);
            ++board->resets;
        }
        return board->Complete(irp, wdm::STATUS_SUCCESS);
    }
    if (loc->IoControlCode != IOCTL_INTERNAL_USB_SUBMIT_URB || !loc->Argument1)
        return board->Complete(irp, wdm::STATUS_INVALID_PARAMETER);
    return board->Submit(irp, static_cast<URB*>(loc->Argument1));
}

uint8_t* Board::Buffer(URB* urb) {
    if (urb->TransferBufferMDL) return urb->TransferBufferMDL->address;
    return urb->TransferBuffer;
}

void Board::FillInterface(const uint8_t* d, InterfaceInformation& info) {
    const uint8_t* end = configuration.data() + configuration.size();
    info.InterfaceNumber = d[2];
    info.AlternateSetting = d[3];
    info.Class = d[5];
    info.SubClass = d[6];
    info.Protocol = d[7];
    info.InterfaceHandle = nextHandle_++;
    uint32_t filled = 0;
    for (const uint8_t* e = d + d[0]; e + 2 <= end && e[0] > 0 && filled < info.NumberOfPipes; e += e[0]) {
        if (e[1] == 4) break;
        if (e[1] != 5 || e + 7 > end) continue;
        PipeInformation& p = info.Pipes[filled++];
        p.EndpointAddress = e[2];
        p.PipeType = e[3] & 3;
        p.MaximumPacketSize = Le16(e + 4);
        p.Interval = e[6];
        p.PipeHandle = nextHandle_++;
        pipes_[p.PipeHandle] = p.EndpointAddress;
    }
    info.NumberOfPipes = filled;
    info.Length = static_cast<uint16_t>(kInterfaceHeaderBytes + kPipeBytes * filled);
}

void Board::AbortPipe(uint32_t handle) {
    std::vector<Pending> ended;
    {
        std::lock_guard lock(m_);
        auto endpoint = pipes_.find(handle);
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (endpoint != pipes_.end() && it->endpoint == endpoint->second) {
                ended.push_back(*it);
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Pending& p : ended) {
        wdm::IoSetCancelRoutine(p.irp, nullptr);
        p.urb->Status = USBD_STATUS_CANCELED;
        p.urb->TransferBufferLength = 0;
        Complete(p.irp, wdm::STATUS_CANCELLED);
    }
}

NTSTATUS Board::Submit(wdm::IRP* irp, URB* urb) {
    UrbRecord record;
    record.function = urb->Function;
    record.length = urb->Length;
    record.pipe = urb->PipeHandle;
    record.flags = urb->TransferFlags;
    record.transferLength = urb->TransferBufferLength;
    record.descriptorType = urb->DescriptorType;
    record.request = urb->Request;
    record.value = urb->Value;
    record.index = urb->Index;
    std::unique_lock lock(m_);
    if (auto it = pipes_.find(urb->PipeHandle); it != pipes_.end()) record.endpoint = it->second;
    bool out = !(urb->TransferFlags & USBD_TRANSFER_DIRECTION_IN);
    if (out && Buffer(urb) && urb->Function != URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE)
        record.data.assign(Buffer(urb), Buffer(urb) + urb->TransferBufferLength);
    int32_t usbd = USBD_STATUS_SUCCESS;
    if (auto fail = failNext_.find(urb->Function); fail != failNext_.end()) {
        usbd = fail->second;
        failNext_.erase(fail);
    }
    auto finish = [&](int32_t s) {
        urb->Status = s;
        record.status = s;
        urbs_.push_back(record);
        lock.unlock();
        return Complete(irp, USBD_ERROR(s) ? wdm::STATUS_UNSUCCESSFUL : wdm::STATUS_SUCCESS);
    };
    if (USBD_ERROR(usbd)) {
        urb->TransferBufferLength = 0;
        return finish(usbd);
    }
    uint8_t* buffer = Buffer(urb);
    switch (urb->Function) {
    case URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE: {
        std::vector<uint8_t> source;
        if (urb->DescriptorType == 1) {
            source = deviceDescriptor;
        } else if (urb->DescriptorType == 2) {
            source = configuration;
            if (configurationLimit >= 0 && source.size() > static_cast<size_t>(configurationLimit))
                source.resize(static_cast<size_t>(configurationLimit));
        } else if (urb->DescriptorType == 3 && strings.count(urb->DescriptorIndex)) {
            source = strings[urb->DescriptorIndex];
        } else {
            urb->TransferBufferLength = 0;
            return finish(USBD_STATUS_STALL_PID);
        }
        size_t n = std::min<size_t>(source.size(), urb->TransferBufferLength);
        if (buffer && n) std::memcpy(buffer, source.data(), n);
        urb->TransferBufferLength = static_cast<uint32_t>(n);
        return finish(USBD_STATUS_SUCCESS);
    }
    case URB_FUNCTION_SELECT_CONFIGURATION:
        if (!urb->ConfigurationDescriptor) return finish(USBD_STATUS_SUCCESS);
        urb->ConfigurationHandle = nextHandle_++;
        if (urb->HasInterface) {
            const uint8_t* d = USBD_ParseConfigurationDescriptorEx(
                configuration.data(), configuration.data(), urb->Interface.InterfaceNumber,
                urb->Interface.AlternateSetting, -1, -1, -1);
            if (!d) return finish(USBD_STATUS_INVALID_PARAMETER);
            FillInterface(d, urb->Interface);
        }
        return finish(USBD_STATUS_SUCCESS);
    case URB_FUNCTION_SELECT_INTERFACE: {
        const uint8_t* d = USBD_ParseConfigurationDescriptorEx(configuration.data(), configuration.data(),
                                                               urb->Interface.InterfaceNumber,
                                                               urb->Interface.AlternateSetting, -1, -1, -1);
        if (!d) return finish(USBD_STATUS_INVALID_PARAMETER);
        FillInterface(d, urb->Interface);
        return finish(USBD_STATUS_SUCCESS);
    }
    case URB_FUNCTION_ABORT_PIPE:
        urbs_.push_back(record);
        lock.unlock();
        AbortPipe(urb->PipeHandle);
        urb->Status = USBD_STATUS_SUCCESS;
        return Complete(irp, wdm::STATUS_SUCCESS);
    case URB_FUNCTION_RESET_PIPE:
    case URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT:
        return finish(USBD_STATUS_SUCCESS);
    case URB_FUNCTION_GET_CURRENT_FRAME_NUMBER:
        urb->FrameNumber = frameNumber;
        return finish(USBD_STATUS_SUCCESS);
    case URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER: {
        auto endpoint = pipes_.find(urb->PipeHandle);
        if (endpoint == pipes_.end()) return finish(USBD_STATUS_INVALID_PARAMETER);
        if (out) {
            if (endpoint->second == 0x01) {
                std::vector<uint8_t> answer = commandHandler(record.data);
                if (!answer.empty()) answers_[0x81].push_back(std::move(answer));
            }
            return finish(USBD_STATUS_SUCCESS);
        }
        auto& queue = answers_[endpoint->second];
        if (!queue.empty()) {
            std::vector<uint8_t> data = std::move(queue.front());
            queue.pop_front();
            size_t n = std::min<size_t>(data.size(), urb->TransferBufferLength);
            if (buffer && n) std::memcpy(buffer, data.data(), n);
            urb->TransferBufferLength = static_cast<uint32_t>(n);
            return finish(USBD_STATUS_SUCCESS);
        }
        // Nothing to send: the transfer waits for a cancel or an abort. The
        // cancel routine is in place before an abort can find the request.
        record.status = wdm::STATUS_PENDING;
        urbs_.push_back(record);
        bool installed = wdm::IoSetCancelRoutine(irp, [this](wdm::IRP* cancelled) {
            URB* u = nullptr;
            {
                std::lock_guard l(m_);
                for (auto it = pending_.begin(); it != pending_.end(); ++it)
                    if (it->irp == cancelled) {
                        u = it->urb;
                        pending_.erase(it);
                        break;
                    }
            }
            if (!u) return;
            u->Status = USBD_STATUS_CANCELED;
            u->TransferBufferLength = 0;
            Complete(cancelled, wdm::STATUS_CANCELLED);
        });
        if (!installed) {
            lock.unlock();
            urb->Status = USBD_STATUS_CANCELED;
            urb->TransferBufferLength = 0;
            return Complete(irp, wdm::STATUS_CANCELLED);
        }
        pending_.push_back({irp, urb, endpoint->second});
        lock.unlock();
        return wdm::STATUS_PENDING;
    }
    default:
        if (urb->Function == URB_FUNCTION_VENDOR_DEVICE && urb->Request == 0xA0 && out) {
            for (uint32_t i = 0; i < urb->TransferBufferLength && buffer; ++i)
                ram[static_cast<uint16_t>(urb->Value + i)] = buffer[i];
        } else if (!out && buffer) {
            for (uint32_t i = 0; i < urb->TransferBufferLength; ++i)
                buffer[i] = static_cast<uint8_t>(0xC0 + i);
        }
        return finish(USBD_STATUS_SUCCESS);
    }
}

} // namespace usb::sim
