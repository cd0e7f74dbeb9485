// The user side of tarvousb in place of the Win32 name space: units are
// simulated boards that the Plug and Play manager of the driver model adds,
// starts, stops and removes; programs open "Tarvousb-n" and send control
// codes.
#pragma once

#include "board.h"
#include "tarvousb.h"
#include "wdm.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tarvousb::host {

class Host {
public:
    explicit Host(std::shared_ptr<wdm::Clock> clock = std::make_shared<wdm::VirtualClock>());
    ~Host();

    wdm::Kernel& Kernel() { return kernel_; }
    // A new board and the driver's AddDevice for it; `board` is its index.
    NTSTATUS Attach(int& board);
    usb::sim::Board& BoardAt(int board) { return *boards_.at(static_cast<size_t>(board)); }
    size_t Boards() const { return boards_.size(); }
    // The driver's device object above the board, or null once removed.
    wdm::DeviceObject* Fdo(int board);
    NTSTATUS Start(int board);
    NTSTATUS Stop(int board);
    NTSTATUS Remove(int board);
    NTSTATUS Capabilities(int board, wdm::DeviceCapabilities& caps);

    // "Tarvousb-n": the create request's status; `handle` names the open unit.
    NTSTATUS TarvousbOpen(const std::string& name, int& handle);
    void TarvousbClose(int handle);
    // `outputInit` is what the caller's output buffer holds before the request.
    wdm::IoctlResult TarvousbIoctl(int handle, uint32_t code, const std::vector<uint8_t>& input,
                                   uint32_t outputLength, const std::vector<uint8_t>& outputInit = {});

private:
    wdm::Kernel kernel_;
    wdm::DriverObject driver_;
    wdm::UserSide user_;
    std::vector<std::unique_ptr<usb::sim::Board>> boards_;
    std::vector<wdm::UserHandle> handles_;
};

// Runs a script of host commands, one a line, and writes one line per
// request and per URB. False on a line it cannot read (with its message).
bool RunScript(Host& host, std::FILE* in, std::ostream& out);

std::string Hex(const uint8_t* bytes, size_t n);

} // namespace tarvousb::host
