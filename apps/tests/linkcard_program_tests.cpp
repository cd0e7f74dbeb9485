// sedna and orvelload as a user runs them: one simulated card kept between
// the runs, its port accesses traced, the texts in the terminal's codeset.
#include "orvel_run.h"

namespace fs = std::filesystem;

namespace {

class LinkCardPrograms : public OrvelRun {
protected:
    // Runs a program of build/bin in `dir` with no input; stdout and stderr in `out`.
    int Run(const std::string& program, const std::string& args, std::string& out,
            const std::string& env = "LC_ALL=C") {
        return RunShell("cd '" + dir.string() + "' && env -u TARVO_LINKCARD " + env + " XDG_RUNTIME_DIR='" +
                            dir.string() + "' TARVO_LINKCARD_TRACE='" + (dir / "trace.txt").string() + "' '" +
                            (orvel.parent_path() / program).string() + "' " + args + " </dev/null 2>&1",
                        out);
    }
    std::string Trace() {
        std::string t;
        EXPECT_TRUE(port::ReadFileBytes(dir / "trace.txt", t));
        return t;
    }

    const std::string data = TARVO_DOS_DATA;
};

TEST_F(LinkCardPrograms, Usage) {
    std::string out;
    EXPECT_EQ(Run("orvelload", "", out), 0);
    EXPECT_EQ(out, "ORVELLOAD DATEINAME [/sl = Linkadresse (z.B.: /sl=336) ]\n");
    EXPECT_EQ(Run("orvelload", "p1.bin /x", out), 2);
    EXPECT_EQ(out, "ORVELLOAD DATEINAME [/sl = Linkadresse (z.B.: /sl=336)]\n");
    EXPECT_EQ(Run("sedna", "", out), 0);
    EXPECT_EQ(out, "Sedna /sb=DATEINAME [/sl = Linkadresse (z.B.: /sl=336) ]\n");
}

TEST_F(LinkCardPrograms, BootThenLoad) {
    std::string out;
    // Before the card is booted its driver does not answer.
    EXPECT_EQ(Run("orvelload", data + "/p1.bin", out), 1);
    EXPECT_EQ(out, "Der Transputer meldet sich nicht.\n Bitte laden Sie zuerst den Treiber der Karte.\n");

    EXPECT_EQ(Run("sedna", "/sb=" + data + "/boot.b4", out), 0);
    EXPECT_EQ(out, "Transputer gestartetTreiber bereit\n");
    const std::string trace = Trace();
    EXPECT_EQ(trace.substr(0, 48), "OUT 0161 00\nOUT 0160 00\nOUT 0160 01\nOUT 0160 00\n");
    EXPECT_NE(trace.find("OUT 0151 60\nIN 0153 01\nOUT 0151 21\n"), std::string::npos);

    EXPECT_EQ(Run("orvelload", data + "/p1.bin", out), 0);
    EXPECT_EQ(out, "Die Datei ist erfolgreich geladen worden.\n");
    std::string state;
    ASSERT_TRUE(port::ReadFileBytes(dir / "tarvo-linkcard" / "state", state));
    EXPECT_NE(state.find("booted=1\nboardsize=1000000\nload=1 1 -1 2043 0 0 1 2\n"), std::string::npos)
        << state;
    EXPECT_NE(state.find("code=11223300\n"), std::string::npos);
    EXPECT_NE(state.find("param=911 1000\nparam=921 0\n"), std::string::npos);
}

TEST_F(LinkCardPrograms, TextsFollowTheCodeset) {
    std::string out;
    EXPECT_EQ(Run("sedna", "/sb=none.b4", out, "LC_ALL=C"), 1);
    EXPECT_EQ(out,
              "Die gew\xFCnschte Datei none.b4 konnte nicht gefunden werden.Die gew\xFCnschte Datei none.b4 "
              "konnte nicht gefunden werden.");
    EXPECT_EQ(Run("sedna", "/sb=none.b4", out, "LC_ALL=C.UTF-8"), 1);
    EXPECT_EQ(out.substr(0, 34), "Die gew\xC3\xBCnschte Datei none.b4 konn");
}

TEST_F(LinkCardPrograms, ABadCardFileIsReported) {
    ASSERT_TRUE(port::WriteFileBytes(dir / "card.ini", "Type=300\n"));
    std::string out;
    EXPECT_EQ(Run("sedna", "/sb=x.b4", out, "LC_ALL=C TARVO_LINKCARD=card.ini"), 1);
    EXPECT_NE(out.find("card.ini: line 1: Type needs a number from 0 to 255"), std::string::npos) << out;
}

} // namespace
