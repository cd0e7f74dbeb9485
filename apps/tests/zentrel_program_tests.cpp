// Zentrel's batch builds of sources a user gets wrong, or right in a way the
// compiler once refused: the message names the line at fault, or the build
// goes through.
#include "orvel_run.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class ZentrelProgram : public OrvelRun {
protected:
    // Runs zentrel with `args` in the test's folder.
    int Zentrel(const std::string& args, std::string& out) {
        std::string command = Command(args);
        command.replace(command.find(orvel.string()), orvel.string().size(),
                        (orvel.parent_path() / "zentrel").string());
        return RunShell("cd '" + dir.string() + "' && " + command + " 2>&1", out);
    }
};

// The header Zentrel writes, with process number `process`.
std::string Header(int process) {
    const std::string stars(40, '*');
    std::string text = stars + "\r\n*\t Proze\xDFnummer = " + std::to_string(process) + " Mibo\r\n";
    for (const char* line :
         {"Delay = 1000", "Eventsource = 0", "Number of Loops = 0", "Priorit\xE4t = 0", "Version = 1",
          "FastStop = 0", "OrvelVersion = 4000001", "ATSRAM = 0", "OPT_LEVEL = 0", "SAVECOMPIL = 0"})
        text += std::string("*\t ") + line + "\r\n";
    return text + stars + "\r\n";
}

TEST_F(ZentrelProgram, FaultsNameTheirLinesAndSoundSourcesBuild) {
    std::string big = "DIM COUNT AS LONG\r\nINIT:\r\n";
    for (int i = 0; i < 16400; ++i)
        big += "COUNT = COUNT + 1\r\n";
    const struct {
        const char* what;
        std::string source; // the build puts the 13-line header in front of one without
        const char* args;
        int exitCode;
        const char* message;
    } cases[] = {
        {"a GOTO to no label", "INIT:\r\nPAR_1 = 1\r\nGOTO NOWHERE\r\n", "/M", 1, "s.bas:16: error 44:"},
        {"a GOTO to a label of inline assembly", "INIT:\r\nGOTO L1\r\nASM{\r\nMAL1:\r\n}END_ASM\r\n", "/M", 0,
         "Process compiled."},
        {"far too much code", big, "/M", 1, "s.bas: error 40:"},
        {"a define of the command line in a source without directives",
         "DIM Q AS LONG\r\nINIT:\r\nQ = AA\r\n", "/M /C AA=11", 0, "Process compiled."},
        {"a comparison =<", "DIM A AS LONG\r\nINIT:\r\nIF (A=<1) THEN\r\nA = 1\r\nENDIF\r\n", "/M", 1,
         "s.bas:16: error 37:"},
        {"an index without its ]", "DIM X AS LONG\r\nDIM T[10] AS LONG\r\nINIT:\r\nX = T[1+2\r\n", "/M", 1,
         "s.bas:17: error 8:"},
        {"a PRECALC line", "DIM X AS LONG\r\nINIT:\r\nPRECALC\r\nX = 2 * 3\r\n", "/M", 0,
         "Process compiled."},
        {"a header's process 0", Header(0) + "PAR_1 = 1\r\n", "/M", 0, "Process compiled."},
        {"the address of a DATA element",
         "DIM X AS LONG\r\nGLOBAL DATA_3[100] AS LONG\r\nINIT:\r\nX = GLOBAL_ADR_POINTER(DATA_3[5])\r\n"
         "X = GLOBAL_ADR_POINTER(DATA_3)\r\n",
         "/M", 0, "Process compiled."},
        {"a library routine's faulty line",
         "LIB_SUB FOO(BYREF X AS LONG)\r\nDIM A AS LONG\r\nA = 1 REM c\r\n"
         "LIB_ENDSUB\r\n",
         "/L", 1, "s.bas:16: error 8:"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(port::WriteFileBytes(dir / "s.bas", c.source));
        std::string out;
        EXPECT_EQ(Zentrel(std::string(c.args) + " s.bas", out), c.exitCode) << c.what << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << "\n" << out;
    }
}

} // namespace
