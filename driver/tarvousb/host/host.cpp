#include "host.h"

#include "port.h"
#include "tarvousb_codes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace tarvousb::host {

Host::Host(std::shared_ptr<wdm::Clock> clock) : kernel_(std::move(clock)), user_(kernel_) {
    driver_.Kernel = &kernel_;
    DriverEntry(&driver_, "\\Registry\\Machine\\System\\CurrentControlSet\\Services\\tarvousb");
}

Host::~Host() {
    for (auto& handle : handles_)
        user_.Close(handle);
    for (size_t i = 0; i < boards_.size(); ++i)
        if (Fdo(static_cast<int>(i))) Remove(static_cast<int>(i));
    boards_.clear();
}

NTSTATUS Host::Attach(int& board) {
    boards_.push_back(std::make_unique<usb::sim::Board>(kernel_));
    board = static_cast<int>(boards_.size() - 1);
    return driver_.AddDevice(&driver_, boards_.back()->Pdo());
}

wdm::DeviceObject* Host::Fdo(int board) {
    if (board < 0 || static_cast<size_t>(board) >= boards_.size()) return nullptr;
    return boards_[static_cast<size_t>(board)]->Pdo()->AttachedDevice;
}

NTSTATUS Host::Start(int board) {
    wdm::DeviceObject* fdo = Fdo(board);
    return fdo ? user_.SendPnp(fdo, wdm::IRP_MN_START_DEVICE) : wdm::STATUS_INVALID_PARAMETER;
}

NTSTATUS Host::Stop(int board) {
    wdm::DeviceObject* fdo = Fdo(board);
    return fdo ? user_.SendPnp(fdo, wdm::IRP_MN_STOP_DEVICE) : wdm::STATUS_INVALID_PARAMETER;
}

NTSTATUS Host::Remove(int board) {
    wdm::DeviceObject* fdo = Fdo(board);
    return fdo ? user_.SendPnp(fdo, wdm::IRP_MN_REMOVE_DEVICE) : wdm::STATUS_INVALID_PARAMETER;
}

NTSTATUS Host::Capabilities(int board, wdm::DeviceCapabilities& caps) {
    wdm::DeviceObject* fdo = Fdo(board);
    return fdo ? user_.SendPnp(fdo, wdm::IRP_MN_QUERY_CAPABILITIES, &caps) : wdm::STATUS_INVALID_PARAMETER;
}

NTSTATUS Host::TarvousbOpen(const std::string& name, int& handle) {
    wdm::UserHandle h;
    NTSTATUS status = user_.Open(name, h);
    if (!h.Valid()) return status;
    handles_.push_back(h);
    handle = static_cast<int>(handles_.size() - 1);
    return status;
}

void Host::TarvousbClose(int handle) {
    if (handle >= 0 && static_cast<size_t>(handle) < handles_.size())
        user_.Close(handles_[static_cast<size_t>(handle)]);
}

wdm::IoctlResult Host::TarvousbIoctl(int handle, uint32_t code, const std::vector<uint8_t>& input,
                                     uint32_t outputLength, const std::vector<uint8_t>& outputInit) {
    if (handle < 0 || static_cast<size_t>(handle) >= handles_.size())
        return {wdm::STATUS_INVALID_PARAMETER, 0, {}};
    // The driver refuses such a request; its buffers are never made.
    if (input.size() > tarvousb::kMaxRequestLength || outputLength > tarvousb::kMaxRequestLength)
        return {wdm::STATUS_INVALID_PARAMETER, 0, {}};
    return user_.Ioctl(handles_[static_cast<size_t>(handle)], code, input, outputLength, outputInit);
}

std::string Hex(const uint8_t* bytes, size_t n) {
    std::string out;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
        out += b;
    }
    return out;
}

} // namespace tarvousb::host

namespace tarvousb::host {

namespace {

struct CodeName {
    uint32_t code;
    const char* name;
};

constexpr CodeName kCodes[] = {
    {IOCTL_TARVOUSB_GET_PIPE_INFO, "GET_PIPE_INFO"},
    {IOCTL_TARVOUSB_GET_DEVICE_DESCRIPTOR, "GET_DEVICE_DESCRIPTOR"},
    {IOCTL_TARVOUSB_GET_CONFIGURATION_DESCRIPTOR, "GET_CONFIGURATION_DESCRIPTOR"},
    {IOCTL_TARVOUSB_VENDOR_REQUEST, "VENDOR_REQUEST"},
    {IOCTL_TARVOUSB_NO_OPERATION, "NO_OPERATION"},
    {IOCTL_TARVOUSB_LOAD_RAM_IMAGE, "LOAD_RAM_IMAGE"},
    {IOCTL_TARVOUSB_RESET_PORT, "RESET_PORT"},
    {IOCTL_TARVOUSB_RESET_PIPE, "RESET_PIPE"},
    {IOCTL_TARVOUSB_ABORT_PIPE, "ABORT_PIPE"},
    {IOCTL_TARVOUSB_SELECT_INTERFACE, "SELECT_INTERFACE"},
    {IOCTL_TARVOUSB_GET_STRING_DESCRIPTOR, "GET_STRING_DESCRIPTOR"},
    {IOCTL_TARVOUSB_BULK_READ, "BULK_READ"},
    {IOCTL_TARVOUSB_BULK_WRITE, "BULK_WRITE"},
    {IOCTL_TARVOUSB_GET_FRAME_NUMBER, "GET_FRAME_NUMBER"},
    {IOCTL_TARVOUSB_CONTROL_REQUEST, "CONTROL_REQUEST"},
    {IOCTL_TARVOUSB_GET_LAST_USBD_STATUS, "GET_LAST_USBD_STATUS"},
    {IOCTL_TARVOUSB_CLEAR_HALT, "CLEAR_HALT"},
    {IOCTL_TARVOUSB_WRITE_RAM, "WRITE_RAM"},
    {IOCTL_TARVOUSB_GET_VERSION, "GET_VERSION"},
    {IOCTL_TARVOUSB_COMMAND_TRANSACTION, "COMMAND_TRANSACTION"},
    {IOCTL_TARVOUSB_GET_REMOVAL_STATE, "GET_REMOVAL_STATE"},
};

constexpr CodeName kFunctions[] = {
    {usb::URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE, "GET_DESCRIPTOR"},
    {usb::URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER, "BULK"},
    {usb::URB_FUNCTION_SELECT_CONFIGURATION, "SELECT_CONFIGURATION"},
    {usb::URB_FUNCTION_SELECT_INTERFACE, "SELECT_INTERFACE"},
    {usb::URB_FUNCTION_ABORT_PIPE, "ABORT_PIPE"},
    {usb::URB_FUNCTION_RESET_PIPE, "RESET_PIPE"},
    {usb::URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT, "CLEAR_FEATURE"},
    {usb::URB_FUNCTION_GET_CURRENT_FRAME_NUMBER, "FRAME_NUMBER"},
    {usb::URB_FUNCTION_VENDOR_DEVICE, "VENDOR_DEVICE"},
    {usb::URB_FUNCTION_VENDOR_INTERFACE, "VENDOR_INTERFACE"},
    {usb::URB_FUNCTION_VENDOR_ENDPOINT, "VENDOR_ENDPOINT"},
    {usb::URB_FUNCTION_VENDOR_OTHER, "VENDOR_OTHER"},
    {usb::URB_FUNCTION_CLASS_DEVICE, "CLASS_DEVICE"},
    {usb::URB_FUNCTION_CLASS_INTERFACE, "CLASS_INTERFACE"},
    {usb::URB_FUNCTION_CLASS_ENDPOINT, "CLASS_ENDPOINT"},
    {usb::URB_FUNCTION_CLASS_OTHER, "CLASS_OTHER"},
};

std::string Hex32(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

const char* CodeText(uint32_t code) {
    for (const CodeName& c : kCodes)
        if (c.code == code) return c.name;
    return "unknown code";
}

// Why `text` is no unsigned 32-bit number (decimal, 0x.. or 0..), or
// empty when it is one.
std::string NumberFault(const std::string& text, uint32_t& v) {
    size_t used = 0;
    v = port::StrToUL32(text, 0, &used);
    if (used == 0 || used != text.size()) return text + " is not a number";
    if (text[0] == '-') return text + " is negative";
    errno = 0;
    const unsigned long long wide = std::strtoull(text.c_str(), nullptr, 0);
    if (errno == ERANGE || wide > 0xFFFFFFFFull) return text + " is above 4294967295";
    return {};
}

bool Number(const std::string& text, uint32_t& v) {
    return NumberFault(text, v).empty();
}

bool ParseCode(const std::string& text, uint32_t& code) {
    std::string name = text.rfind("IOCTL_TARVOUSB_", 0) == 0 ? text.substr(15) : text;
    for (const CodeName& c : kCodes)
        if (name == c.name) {
            code = c.code;
            return true;
        }
    return Number(text, code);
}

void PrintUrbs(usb::sim::Board& board, std::ostream& out) {
    for (const usb::sim::UrbRecord& u : board.Urbs()) {
        const char* name = "URB";
        for (const CodeName& f : kFunctions)
            if (f.code == u.function) name = f.name;
        char line[200];
        std::snprintf(
            line, sizeof line,
            "  urb 0x%04X %s length %u pipe 0x%X endpoint 0x%02X flags %u transfer %u request 0x%02X "
            "value 0x%04X index 0x%04X status %s",
            u.function, name, u.length, u.pipe, u.endpoint, u.flags, u.transferLength, u.request, u.value,
            u.index, Hex32(static_cast<uint32_t>(u.status)).c_str());
        out << line;
        if (!u.data.empty() && u.data.size() <= 16) out << " data " << Hex(u.data.data(), u.data.size());
        out << "\n";
    }
    board.ClearUrbs();
}

} // namespace

bool RunScript(Host& host, std::FILE* in, std::ostream& out) {
    const std::string limitText = std::to_string(tarvousb::kMaxRequestLength);
    std::string line;
    int number = 0;
    std::vector<uint8_t> lastImage;
    for (port::LineRead got; (got = port::ReadLine(in, line)) != port::LineRead::End;) {
        ++number;
        if (got != port::LineRead::Line) {
            out << "line " << number << ": "
                << (got == port::LineRead::TooLong
                        ? "longer than " + std::to_string(port::kMaxTextLineBytes) + " bytes"
                        : std::string("read error"))
                << "\n";
            return false;
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string t; words >> t;)
            w.push_back(t);
        if (w.empty() || w[0][0] == '#') continue;
        // What was wrong with the line's first bad word, told after what the verb needs.
        std::string fault;
        auto fail = [&](const std::string& why) {
            out << "line " << number << ": " << why << (fault.empty() ? "" : ": " + fault) << "\n";
            return false;
        };
        auto Number = [&](const std::string& text, uint32_t& v) {
            std::string why = NumberFault(text, v);
            if (fault.empty()) fault = why;
            return why.empty();
        };
        uint32_t a = 0, b = 0;
        auto board = [&](size_t at, uint32_t& v) {
            if (at >= w.size() || !Number(w[at], v)) return false;
            if (v < host.Boards()) return true;
            const size_t n = host.Boards();
            fault = "there is no board " + w[at] +
                    (n == 0   ? " (none is attached)"
                     : n == 1 ? " (only board 0 is attached)"
                              : " (boards 0 to " + std::to_string(n - 1) + " are attached)");
            return false;
        };
        const std::string& verb = w[0];
        if (verb == "attach") {
            int index = -1;
            NTSTATUS s = host.Attach(index);
            out << "attach board " << index << ": " << Hex32(static_cast<uint32_t>(s));
            if (wdm::DeviceObject* fdo = host.Fdo(index)) {
                out << " " << fdo->Name << " " << tarvousb::Extension(fdo)->LinkName;
            }
            out << "\n";
        } else if (verb == "start" || verb == "stop" || verb == "remove") {
            if (!board(1, a)) return fail(verb + " needs a board number");
            int i = static_cast<int>(a);
            NTSTATUS s = verb == "start" ? host.Start(i) : verb == "stop" ? host.Stop(i) : host.Remove(i);
            out << verb << " board " << a << ": " << Hex32(static_cast<uint32_t>(s)) << "\n";
            PrintUrbs(host.BoardAt(i), out);
        } else if (verb == "caps") {
            if (!board(1, a) || w.size() < 3 || !Number(w[2], b))
                return fail("caps needs a board and a version");
            wdm::DeviceCapabilities caps;
            caps.Version = static_cast<uint16_t>(b);
            NTSTATUS s = host.Capabilities(static_cast<int>(a), caps);
            out << "caps board " << a << " version " << b << ": " << Hex32(static_cast<uint32_t>(s))
                << " SurpriseRemovalOK " << caps.SurpriseRemovalOK << "\n";
        } else if (verb == "open") {
            if (w.size() < 2) return fail("open needs a name");
            int handle = -1;
            NTSTATUS s = host.TarvousbOpen(w[1], handle);
            out << "open " << w[1] << ": " << Hex32(static_cast<uint32_t>(s));
            if (handle >= 0) out << " handle " << handle;
            out << "\n";
        } else if (verb == "close") {
            if (w.size() < 2 || !Number(w[1], a)) return fail("close needs a handle");
            host.TarvousbClose(static_cast<int>(a));
        } else if (verb == "ioctl") {
            // ioctl HANDLE CODE [in HEX... | in pattern N] [out N [init HEX...]]
            uint32_t handle = 0, code = 0, length = 0;
            if (w.size() < 3 || !Number(w[1], handle) || !ParseCode(w[2], code))
                return fail("ioctl needs a handle and a code");
            std::vector<uint8_t> input;
            size_t i = 3;
            if (i < w.size() && w[i] == "in") {
                ++i;
                if (i + 1 < w.size() && w[i] == "pattern") {
                    if (!Number(w[i + 1], a)) return fail("pattern needs a length");
                    if (a > tarvousb::kMaxRequestLength)
                        return fail("pattern length " + w[i + 1] + " is above " + limitText);
                    for (uint32_t k = 0; k < a; ++k)
                        input.push_back(static_cast<uint8_t>(k * 31 + 7));
                    lastImage = input;
                    i += 2;
                } else {
                    for (; i < w.size() && w[i] != "out"; ++i) {
                        if (!NumberFault("0x" + w[i], a).empty() || a > 255)
                            return fail("not a hex byte: " + w[i]);
                        input.push_back(static_cast<uint8_t>(a));
                    }
                }
            }
            std::vector<uint8_t> init;
            if (i < w.size() && w[i] == "out") {
                if (i + 1 >= w.size() || !Number(w[i + 1], length)) return fail("out needs a length");
                if (length > tarvousb::kMaxRequestLength)
                    return fail("out length " + w[i + 1] + " is above " + limitText);
                i += 2;
                if (i < w.size() && w[i] == "init")
                    for (++i; i < w.size(); ++i) {
                        if (!NumberFault("0x" + w[i], a).empty() || a > 255)
                            return fail("not a hex byte: " + w[i]);
                        init.push_back(static_cast<uint8_t>(a));
                    }
            }
            if (i != w.size()) return fail("unexpected " + w[i]);
            const int64_t before = host.Kernel().GetClock().Now100ns();
            wdm::IoctlResult r = host.TarvousbIoctl(static_cast<int>(handle), code, input, length, init);
            const int64_t waited = host.Kernel().GetClock().Now100ns() - before;
            out << "ioctl " << Hex32(code) << " " << CodeText(code) << ": "
                << Hex32(static_cast<uint32_t>(r.status)) << " information " << r.information;
            if (waited > 0) {
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, " after %.3f s", static_cast<double>(waited) / 1e7);
                out << seconds;
            }
            // A buffered answer is what was copied back; a direct one the whole buffer.
            size_t shown = (code & 3) == wdm::METHOD_BUFFERED
                               ? std::min<size_t>(r.information, r.output.size())
                               : r.output.size();
            if (shown) out << " output " << Hex(r.output.data(), shown);
            out << "\n";
            for (size_t k = 0; k < host.Boards(); ++k)
                PrintUrbs(host.BoardAt(static_cast<int>(k)), out);
        } else if (verb == "fail") {
            // fail BOARD FUNCTION USBDSTATUS: the next URB of that function
            if (!board(1, a) || w.size() < 4 || !Number(w[2], b))
                return fail("fail needs a board, a function and a status");
            uint32_t status = 0;
            if (!Number(w[3], status)) return fail("not a status: " + w[3]);
            host.BoardAt(static_cast<int>(a))
                .FailNext(static_cast<uint16_t>(b), static_cast<int32_t>(status));
        } else if (verb == "silent") {
            if (!board(1, a)) return fail("silent needs a board");
            host.BoardAt(static_cast<int>(a)).commandHandler = [](const std::vector<uint8_t>&) {
                return std::vector<uint8_t>{};
            };
        } else if (verb == "invert") {
            if (!board(1, a)) return fail("invert needs a board");
            host.BoardAt(static_cast<int>(a)).commandHandler = [](const std::vector<uint8_t>& command) {
                std::vector<uint8_t> answer = command;
                for (uint8_t& byte : answer)
                    byte = static_cast<uint8_t>(~byte);
                return answer;
            };
        } else if (verb == "answer") {
            // answer BOARD ENDPOINT HEX...: bytes the board sends on that endpoint
            if (!board(1, a) || w.size() < 3 || !Number(w[2], b))
                return fail("answer needs a board and an endpoint");
            std::vector<uint8_t> bytes;
            for (size_t k = 3; k < w.size(); ++k) {
                uint32_t v = 0;
                if (!Number("0x" + w[k], v) || v > 255) return fail("not a hex byte: " + w[k]);
                bytes.push_back(static_cast<uint8_t>(v));
            }
            host.BoardAt(static_cast<int>(a)).QueueAnswer(static_cast<uint8_t>(b), bytes);
        } else if (verb == "configuration") {
            // configuration BOARD total N | limit N | pad N | none
            if (!board(1, a) || w.size() < 3) return fail("configuration needs a board and a change");
            usb::sim::Board& target = host.BoardAt(static_cast<int>(a));
            uint32_t v = 0;
            if (w[2] == "none") {
                target.configuration = {9, 2, 9, 0, 0, 1, 0, 0x80, 50};
            } else if (w.size() == 4 && Number(w[3], v) && v <= 0xFFFF) {
                if (w[2] == "total") {
                    target.configuration[2] = static_cast<uint8_t>(v);
                    target.configuration[3] = static_cast<uint8_t>(v >> 8);
                } else if (w[2] == "limit") {
                    target.configurationLimit = static_cast<int>(v);
                } else if (w[2] == "pad") {
                    // Vendor descriptors up to v bytes, with the length to match.
                    while (target.configuration.size() < v) {
                        size_t n = std::min<size_t>(v - target.configuration.size(), 60);
                        std::vector<uint8_t> d(n < 2 ? 2 : n, 0);
                        d[0] = static_cast<uint8_t>(d.size());
                        d[1] = 0x41;
                        target.configuration.insert(target.configuration.end(), d.begin(), d.end());
                    }
                    target.configuration[2] = static_cast<uint8_t>(target.configuration.size());
                    target.configuration[3] = static_cast<uint8_t>(target.configuration.size() >> 8);
                } else {
                    return fail("unknown configuration change " + w[2]);
                }
            } else {
                return fail("configuration needs total N, limit N, pad N or none");
            }
        } else if (verb == "pool") {
            // pool fail N | pool live
            if (w.size() == 3 && w[1] == "fail" && Number(w[2], a)) {
                host.Kernel().GetPool().FailRequest(a);
            } else if (w.size() == 2 && w[1] == "live") {
                out << "pool Wdm live " << host.Kernel().GetPool().Live(kPoolTag) << "\n";
            } else {
                return fail("pool needs fail N or live");
            }
        } else if (verb == "usbdi") {
            if (w.size() < 2 || !Number(w[1], a)) return fail("usbdi needs a version");
            host.Kernel().SetUsbdiVersion(a);
        } else if (verb == "mapping") {
            if (w.size() < 2 || (w[1] != "fail" && w[1] != "ok")) return fail("mapping needs fail or ok");
            host.Kernel().FailMdlMapping(w[1] == "fail");
        } else if (verb == "ram") {
            // ram BOARD image: compares the board's RAM with the last pattern sent
            if (!board(1, a) || w.size() < 3) return fail("ram needs a board and image or ADDRESS LENGTH");
            const auto& ram = host.BoardAt(static_cast<int>(a)).ram;
            if (w[2] == "clear") {
                host.BoardAt(static_cast<int>(a)).ram.fill(0);
            } else if (w[2] == "image") {
                bool same = std::equal(lastImage.begin(), lastImage.end(), ram.begin());
                out << "ram board " << a << " equals the image of " << lastImage.size()
                    << " bytes: " << (same ? "yes" : "no") << "\n";
            } else if (uint32_t length = 0; w.size() == 4 && Number(w[2], b) && Number(w[3], length) &&
                                            b + uint64_t{length} <= ram.size()) {
                out << "ram " << Hex32(b) << ": " << Hex(ram.data() + b, length) << "\n";
            } else {
                return fail("ram needs a board and image or ADDRESS LENGTH");
            }
        } else {
            return fail("unknown command " + verb);
        }
    }
    return true;
}

} // namespace tarvousb::host
