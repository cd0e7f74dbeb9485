#include "ioctl_fuzz.h"

#include "host.h"
#include "tarvousb_codes.h"

#include <algorithm>

namespace tarvousb {

namespace {

constexpr uint32_t kCodes[] = {IOCTL_TARVOUSB_GET_PIPE_INFO,
                               IOCTL_TARVOUSB_GET_DEVICE_DESCRIPTOR,
                               IOCTL_TARVOUSB_GET_CONFIGURATION_DESCRIPTOR,
                               IOCTL_TARVOUSB_VENDOR_REQUEST,
                               IOCTL_TARVOUSB_NO_OPERATION,
                               IOCTL_TARVOUSB_LOAD_RAM_IMAGE,
                               IOCTL_TARVOUSB_RESET_PORT,
                               IOCTL_TARVOUSB_RESET_PIPE,
                               IOCTL_TARVOUSB_ABORT_PIPE,
                               IOCTL_TARVOUSB_SELECT_INTERFACE,
                               IOCTL_TARVOUSB_GET_STRING_DESCRIPTOR,
                               IOCTL_TARVOUSB_BULK_READ,
                               IOCTL_TARVOUSB_BULK_WRITE,
                               IOCTL_TARVOUSB_GET_FRAME_NUMBER,
                               IOCTL_TARVOUSB_CONTROL_REQUEST,
                               IOCTL_TARVOUSB_GET_LAST_USBD_STATUS,
                               IOCTL_TARVOUSB_CLEAR_HALT,
                               IOCTL_TARVOUSB_WRITE_RAM,
                               IOCTL_TARVOUSB_GET_VERSION,
                               IOCTL_TARVOUSB_COMMAND_TRANSACTION,
                               IOCTL_TARVOUSB_GET_REMOVAL_STATE,
                               0x222010};

struct Unit {
    host::Host host;
    int board = -1;
    int handle = -1;
    Unit() {
        host.Attach(board);
        host.Start(board);
        host.TarvousbOpen("Tarvousb-0", handle);
    }
};

} // namespace

bool FuzzIoctlOnce(const uint8_t* data, size_t size) {
    if (size < 3) return true;
    static Unit unit;
    const uint32_t code = kCodes[data[0] % std::size(kCodes)];
    const uint32_t out = static_cast<uint32_t>(data[1] | data[2] << 8);
    const std::vector<uint8_t> input(data + 3, data + size);
    wdm::IoctlResult r = unit.host.TarvousbIoctl(unit.handle, code, input, out);
    unit.host.BoardAt(unit.board).ClearUrbs();
    if (r.information > std::max<size_t>(input.size(), out)) return false;
    // What a request allocates it frees: the unit keeps its descriptor and table.
    return unit.host.Kernel().GetPool().Live(kPoolTag) == 2;
}

} // namespace tarvousb
