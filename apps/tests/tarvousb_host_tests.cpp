// tarvousb-host over the example scripts, read as golden traces.
#include "orvel_run.h"

#include <sys/stat.h>

#include <sstream>

namespace {

// Runs tarvousb-host on the example scripts and on small scripts written on the spot, and compares
// what it prints with expected text. Host returns the exit code and the joined output, Script adds
// the demand that an example ends with 0, and HasInOrder looks for fragments one after the other.
// The traces are therefore pinned at chosen places and not as a whole. The remaining tests cover
// refusals: exit code 1 goes with a bad script line, 2 with a script that is not a regular file or
// not given.
class TarvousbHost : public OrvelRun {
protected:
    // One that hangs is killed (exit code 137).
    int Host(const std::string& args, std::string& out) {
        // The program is expected in the same folder as orvel. KILL cannot be caught or ignored,
        // and joining stderr to stdout puts error messages into `out` as well.
        return RunShell("timeout -s KILL 60 '" + (orvel.parent_path() / "tarvousb-host").string() + "' " +
                            args + " 2>&1",
                        out);
    }
    // A failed run is only noted and its output still returned, since a gtest ASSERT cannot be
    // used in a function that returns a value.
    std::string Script(const char* name) {
        std::string out;
        EXPECT_EQ(Host(std::string("'") + TARVOUSB_EXAMPLES + "/" + name + "'", out), 0) << out;
        return out;
    }
    // The lines in this order, each found after the one before.
    static void HasInOrder(const std::string& out, const std::vector<std::string>& lines) {
        // The search position moves past each match: a line of 27 characters found at 100 makes
        // the next search start at 127. A fragment listed twice must therefore occur twice. A
        // missing one leaves the position alone, so the later ones are still checked; other text
        // may lie between matches.
        size_t at = 0;
        for (const std::string& line : lines) {
            size_t found = out.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << "\n"
                                                << out;
            if (found != std::string::npos) at = found + line.size();
        }
    }
};

TEST_F(TarvousbHost, Version) {
    std::string out;
    EXPECT_EQ(Host("--version", out), 0);
    EXPECT_EQ(out, "FileVersion 1.23.0.0\nFileVersionText 1.23.0000\nProductVersion 1.23\nFileDescription "
                   "tarvousb\nInternalName tarvousb\nOriginalFilename tarvousb.sys\n");
    EXPECT_EQ(Host("", out), 2);
}

TEST_F(TarvousbHost, OnlyARegularFileIsAScript) {
    // Opening a pipe that has no writer blocks and /dev/zero never ends, so a program that read
    // before checking the file type would hang here until it is killed.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::string out;
    for (const std::string& script : {(dir / "pipe").string(), dir.string(), std::string("/dev/zero")}) {
        EXPECT_EQ(Host("'" + script + "'", out), 2) << script;
        EXPECT_EQ(out, "tarvousb-host: cannot read " + script + ": not a regular file\n");
    }
    // A line without end is bounded.
    ASSERT_TRUE(port::WriteFileBytes(dir / "long.txt", "attach\n" + std::string(size_t(2) << 20, ' ')));
    // The second line is 2 << 20 = 2097152 spaces with no line end, twice the bound of 1048576. A
    // failure prints just the first 200 characters of the output.
    EXPECT_EQ(Host("'" + (dir / "long.txt").string() + "'", out), 1);
    EXPECT_NE(out.find("line 2: longer than 1048576 bytes\n"), std::string::npos) << out.substr(0, 200);
}

TEST_F(TarvousbHost, Units) {
    // Board numbers and device names go separate ways: after board 0 is removed, board 2 gets the
    // name Tarvousb-0 again, board 8 gets Tarvousb-7, and board 9 is refused.
    const std::string out = Script("units.txt");
    HasInOrder(out, {
                        "attach board 0: 0x00000000 \\Device\\Tarvousb-0 \\DosDevices\\Tarvousb-0\n",
                        "attach board 1: 0x00000000 \\Device\\Tarvousb-1 \\DosDevices\\Tarvousb-1\n",
                        "remove board 0: 0x00000000\n",
                        "attach board 2: 0x00000000 \\Device\\Tarvousb-0 \\DosDevices\\Tarvousb-0\n",
                        "attach board 8: 0x00000000 \\Device\\Tarvousb-7",
                        "attach board 9: 0xC0000035\n",
                        "open Tarvousb-1: 0xC00000A3\n",
                        "caps board 1 version 0: 0x00000000 SurpriseRemovalOK 0\n",
                        "caps board 1 version 1: 0x00000000 SurpriseRemovalOK 1\n",
                        "open Tarvousb-1: 0x00000000 handle 0\n",
                        "GET_PIPE_INFO: 0x00000000 information 56 output 38 00 00 00 FF 00 00 00 01 01",
                        "stop board 1: 0x00000000\n  urb 0x0000 SELECT_CONFIGURATION length 24",
                        "GET_PIPE_INFO: 0x00000000 information 56 output 38 00 00 00 FF 00 00 00 05 01",
                        "pool Wdm live 2\n",
                    });
}

TEST_F(TarvousbHost, ControlCodes) {
    // Outputs are dumped bytewise, lowest byte first: D2 04 00 00 is 0x04D2, or 1234.
    // GET_PIPE_INFO starts with its own size, so 38 goes with information 56 and 60 with
    // information 96. Where a fragment runs on over a line end into "urb", that request must
    // follow its result directly.
    const std::string out = Script("ioctls.txt");
    HasInOrder(
        out, {
                 "GET_VERSION: 0x00000000 information 6 output 01 00 01 00 01 00\n",
                 "GET_PIPE_INFO: 0x00000000 information 56 output 38 00",
                 "SELECT_INTERFACE: 0x00000000 information 0\n",
                 "GET_PIPE_INFO: 0x00000000 information 96 output 60 00",
                 "SELECT_INTERFACE: 0x00000000 information 0\n  urb 0x000B GET_DESCRIPTOR length 80 pipe 0x0 "
                 "endpoint 0x00 flags 0 transfer 265",
                 "GET_PIPE_INFO: 0x00000000 information 96 output 60 00",
                 "ioctl 0x00222010 unknown code: 0xC000000D information 0\n",
                 "GET_FRAME_NUMBER: 0xC000000D information 0\n",
                 "GET_FRAME_NUMBER: 0x00000000 information 4 output D2 04 00 00\n",
                 "GET_LAST_USBD_STATUS: 0xC0000001 information 0\n",
                 "RESET_PIPE: 0xC000000D information 0\n",
                 "RESET_PIPE: 0x00000000 information 0\n  urb 0x001E RESET_PIPE length 24",
                 "GET_STRING_DESCRIPTOR: 0xC0000001 information 0\n",
                 "GET_LAST_USBD_STATUS: 0x00000000 information 4 output 04 00 00 C0\n",
                 "transfer 265 request 0x00 value 0x0000 index 0x0000 status 0x00000000\n  urb 0x000B "
                 "GET_DESCRIPTOR length 80 pipe 0x0 endpoint 0x00 flags 0 transfer 300",
                 "GET_REMOVAL_STATE: 0x00000000 information 4 output AA BB CC DD\n",
                 "remove board 0: 0x00000000\n  urb 0x0002 ABORT_PIPE length 24",
                 "GET_VERSION: 0xC0000056 information 0\n",
                 "pool Wdm live 0\n",
             });
}

TEST_F(TarvousbHost, RamAndTransfers) {
    const std::string out = Script("ram.txt");
    std::vector<std::string> lines = {"LOAD_RAM_IMAGE: 0x00000000 information 0\n"};
    // The image of 8192 bytes goes out as 16 requests of 512 bytes. Their values run from 0x0000
    // to 512 * 15 = 7680, which is 0x1E00.
    for (int i = 0; i < 16; ++i) {
        // The finished text is 104 characters, so it fits with its end mark; a longer one would be
        // cut by snprintf and match as a mere prefix.
        char line[128];
        std::snprintf(line, sizeof line,
                      "urb 0x0017 VENDOR_DEVICE length 80 pipe 0x0 endpoint 0x00 flags 0 transfer "
                      "512 request 0xA0 value 0x%04X",
                      512 * i);
        lines.push_back(line);
    }
    // The pairs of transfers show writes cut into pieces of at most 64 bytes: 64 at 0x1000 are
    // followed by 36 at 0x1040, 100 in all. An address wraps at 16 bits, so after 64 bytes at
    // 0xFFF0 the next piece is at 0x0030 and not at 0x10030.
    for (const char* line : {
             "ram board 0 equals the image of 8192 bytes: yes\n",
             "LOAD_RAM_IMAGE: 0x00000000 information 0\n  urb 0x0017 VENDOR_DEVICE length 80 pipe 0x0 "
             "endpoint 0x00 "
             "flags 0 transfer 512 request 0xA0 value 0x0000 index 0x0000 status 0x00000000\n",
             "ram 0x000001FE: C9 E8 00 00\n",
             "transfer 64 request 0xA0 value 0x1000",
             "transfer 36 request 0xA0 value 0x1040",
             "transfer 64 request 0xA0 value 0xFFF0",
             "transfer 64 request 0xA0 value 0x0030",
             "WRITE_RAM: 0x00000000 information 0 output",
             "WRITE_RAM: 0x00000000 information 0 output",
             "VENDOR_REQUEST: 0x00000000 information 0\n  urb 0x0017 VENDOR_DEVICE length 80 pipe 0x0 "
             "endpoint 0x00 "
             "flags 0 transfer 1 request 0x42 value 0x0000 index 0x0000 status 0x00000000 data 09\n",
             "data 00 01 02\n",
             "VENDOR_REQUEST: 0x00000000 information 4 output C0 C1 C2 C3\n",
             "CONTROL_REQUEST: 0xC000000D information 0",
             "urb 0x001C CLASS_ENDPOINT",
             "urb 0x0020 VENDOR_OTHER",
             "urb 0x0017 VENDOR_DEVICE length 80 pipe 0x0 endpoint 0x00 flags 3",
             "CONTROL_REQUEST: 0xC000000D information 0",
             "BULK_READ: 0x00000000 information 3 output 01 02 03 00",
             "flags 3 transfer 64",
             "BULK_WRITE: 0x00000000 information 8",
             "flags 2 transfer 8",
             "BULK_READ: 0xC0000001 information 0 after 2.000 s",
             "COMMAND_TRANSACTION: 0x00000000 information 8 output FE FD FC FB FA F9 F8 F7 00 00 00 00\n  "
             "urb 0x0009 "
             "BULK length 72 pipe 0x102 endpoint 0x01 flags 2 transfer 8",
             "endpoint 0x81 flags 3 transfer 12",
             "COMMAND_TRANSACTION: 0x00000000 information 8 after 2.000 s output 01 02 03 04 05 06 07 08\n",
             "pool Wdm live 2\n",
         })
        lines.push_back(line);
    HasInOrder(out, lines);
    // Between the two WRITE_RAM lines of the short input and the failed
    // mapping no URB is sent.
    size_t shortInput = out.find("WRITE_RAM", out.find("value 0x0030"));
    // HasInOrder cannot show that something is absent, so the stretch is cut out and searched. It
    // begins at the first WRITE_RAM after the wrapped piece and stops before VENDOR_REQUEST, whose
    // own urb line comes later and does not count.
    size_t vendor = out.find("VENDOR_REQUEST", shortInput);
    EXPECT_EQ(out.substr(shortInput, vendor - shortInput).find("urb"), std::string::npos);
}

TEST_F(TarvousbHost, BadScriptLines) {
    // A length beyond the driver's bound is refused before anything is made.
    for (const char* line :
         {"frobnicate", "start", "ioctl 0", "ioctl 0 GET_VERSION out", "ioctl 0 LOAD_RAM_IMAGE in zz",
          "ioctl 0 GET_PIPE_INFO out -1", "ioctl 0 GET_PIPE_INFO out 65537",
          "ioctl 0 LOAD_RAM_IMAGE in pattern 4294967295"}) {
        ASSERT_TRUE(port::WriteFileBytes(dir / "bad.txt", std::string("attach\n") + line + "\n"));
        std::string out;
        EXPECT_EQ(Host("'" + (dir / "bad.txt").string() + "'", out), 1) << line;
        EXPECT_NE(out.find("line 2: "), std::string::npos) << out;
    }
    // A word that is there but wrong is named with what is wrong with it.
    const struct {
        const char* line;
        // The text includes the line end, so nothing may follow the message on its line. Two
        // limits are told apart: 99999999999 does not fit a 32-bit number, while 65537 is a valid
        // number but one above the largest output length.
        const char* said;
    } told[] = {
        {"start 1", "line 2: start needs a board number: there is no board 1 (only board 0 is attached)\n"},
        {"start 99999999999", "line 2: start needs a board number: 99999999999 is above 4294967295\n"},
        {"stop -1", "line 2: stop needs a board number: -1 is negative\n"},
        {"caps x 1", "line 2: caps needs a board and a version: x is not a number\n"},
        {"ioctl 0 GET_PIPE_INFO out -1", "line 2: out needs a length: -1 is negative\n"},
        {"ioctl 0 GET_PIPE_INFO out 65537", "line 2: out length 65537 is above 65536\n"},
        {"ioctl 0 LOAD_RAM_IMAGE in zz", "line 2: not a hex byte: zz\n"},
    };
    for (const auto& k : told) {
        ASSERT_TRUE(port::WriteFileBytes(dir / "bad.txt", std::string("attach\n") + k.line + "\n"));
        std::string out;
        EXPECT_EQ(Host("'" + (dir / "bad.txt").string() + "'", out), 1) << k.line;
        EXPECT_NE(out.find(k.said), std::string::npos) << out;
    }
}

} // namespace
