// The 21065L through the orvel program: the processor comes from the profile,
// libraries are the 21062's, and the device's reader takes the boot image.
#include "orvel_run.h"
#include "process_image.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The options header of a source: process 1, timer-driven, the priority given.
std::string Header(int priority) {
    return "****************************************\r\n*\t Prozessnummer = 1\r\n*\t Delay = 1000\r\n"
           "*\t Eventsource = 0\r\n*\t Number of Loops = 0\r\n*\t Prioritaet = " +
           std::to_string(priority) +
           "\r\n*\t Version = 1\r\n*\t FastStop = 0\r\n*\t OrvelVersion = 4000001\r\n*\t ATSRAM = 0\r\n"
           "*\t OPT_LEVEL = 0\r\n*\t SAVECOMPIL = 0\r\n****************************************\r\n";
}

// TWICE calls HALF, which the process never names: linking TWICE pulls HALF in
// (a call left without its routine would stop the build).
const char kLibrary[] =
    "LIB_FUNCTION HALF(BYVAL X AS INTEGER) AS INTEGER\r\n  HALF = X - 1\r\nLIB_ENDFUNCTION\r\n"
    "LIB_FUNCTION TWICE(BYVAL X AS INTEGER) AS INTEGER\r\n  TWICE = HALF(X) + X\r\n"
    "LIB_ENDFUNCTION\r\n";

class Program21065 : public OrvelRun {
protected:
    void SetUp() override {
        OrvelRun::SetUp();
        Profile("[Prozessor]\nProzessor=21065\n[Directory]\nLIB=" + dir.string() + "/\n");
    }
    void Write(const std::string& name, const std::string& body) {
        ASSERT_TRUE(port::WriteFileBytes(dir / name, body));
    }
    // Builds proc.bas; the exit code, the output in `out`.
    int Make(const std::string& body, int priority, std::string& out) {
        fs::remove(dir / "proc.T91");
        Write("proc.bas", Header(priority) + body);
        return Run("/M proc.bas", out);
    }
};

TEST_F(Program21065, BootImageWithAndWithoutLibraries) {
    std::string out;
    Write("mylib.bas", std::string(Header(0)) + kLibrary);
    ASSERT_EQ(Run("/L mylib.bas /P9", out), 0) << out;
    ASSERT_TRUE(fs::exists(dir / "mylib.LI9")) << out;
    const std::string body = "DIM K AS INTEGER\r\nEVENT:\r\n  K = TWICE(K)\r\n";
    for (int priority : {0, 1}) {
        SCOPED_TRACE(priority);
        ASSERT_EQ(Make("IMPORT mylib.LI9\r\n" + body, priority, out), 0) << out;
        std::string data;
        ASSERT_TRUE(port::ReadFileBytes(dir / "proc.T91", data)) << out;
        tarvo32sim::ProcessImage image;
        std::string why;
        ASSERT_TRUE(tarvo32sim::ReadSharc21065ImageFile(data, 21065, image, why)) << why;
        EXPECT_GT(image.codeWords, 125);
    }
    // The same library twice; a library under another processor's letter.
    ASSERT_NE(Make("IMPORT mylib.LI9\r\nIMPORT mylib.LI9\r\n" + body, 0, out), 0);
    EXPECT_NE(out.find("error 70"), std::string::npos) << out;
    fs::copy_file(dir / "mylib.LI9", dir / "mylib.LIA");
    ASSERT_NE(Make("IMPORT mylib.LIA\r\n" + body, 0, out), 0);
    EXPECT_NE(out.find("error 100"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "proc.T91"));

    // A library routine calling into a library the process does not import:
    // error 98, at no line of the source.
    Write("outer.bas", Header(0) + "IMPORT mylib.LI9\r\nLIB_FUNCTION QUAD(BYVAL X AS INTEGER) AS INTEGER\r\n"
                                   "  QUAD = TWICE(X) + 1\r\nLIB_ENDFUNCTION\r\n");
    ASSERT_EQ(Run("/L outer.bas /P9", out), 0) << out;
    const std::string quad = "DIM K AS INTEGER\r\nEVENT:\r\n  K = QUAD(K)\r\n";
    ASSERT_NE(Make("IMPORT outer.LI9\r\n" + quad, 0, out), 0);
    EXPECT_NE(out.find("proc.bas: error 98"), std::string::npos) << out;
    EXPECT_EQ(Make("IMPORT mylib.LI9\r\nIMPORT outer.LI9\r\n" + quad, 0, out), 0) << out;

    // Without a library: no kernel below 256 words.
    ASSERT_EQ(Make("DIM A AS INTEGER\r\nEVENT:\r\n  A = A + 1\r\n", 0, out), 0) << out;
    EXPECT_EQ(fs::file_size(dir / "proc.T91") % 6, 0u);
    EXPECT_LE(fs::file_size(dir / "proc.T91"), 1530u);
}

// The sizes of Make Bin File's message are bytes, four per data word.
TEST_F(Program21065, SizesAreReportedInBytes) {
    std::string out;
    Write("mylib.bas", std::string(Header(0)) + kLibrary);
    ASSERT_EQ(Run("/L mylib.bas /P9", out), 0) << out;
    const struct {
        const char* body;
        const char* sizes;
    } cases[] = {
        {"DIM K AS INTEGER\r\nINIT:\r\nEVENT:\r\n  K = K + 1\r\nFINISH:\r\n",
         " Wkspcsize: 20 Stacksize: 16 Byte"},
        {"IMPORT mylib.LI9\r\nDIM K AS INTEGER\r\nEVENT:\r\n  K = TWICE(K)\r\n",
         " Wkspcsize: 20 Stacksize: 56 Byte"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Make(c.body, 0, out), 0) << out;
        EXPECT_NE(out.find(c.sizes), std::string::npos) << out;
    }
}

} // namespace
