// sedna and orvelload as a user runs them: one simulated card kept between
// the runs, its port accesses traced, the texts in the terminal's codeset.
#include "orvel_run.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// XDG_RUNTIME_DIR points into the test's own folder, so the card's state passes from one Run to
// the next within a test.
class LinkCardPrograms : public OrvelRun {
protected:
    // Runs a program of build/bin in `dir` with no input; stdout and stderr in
    // `out`. One that hangs is killed (exit code 137).
    int Run(const std::string& program, const std::string& args, std::string& out,
            const std::string& env = "LC_ALL=C") {
        // The caller's TARVO_LINKCARD is removed before `env` is applied, so a test can still set
        // its own. Passing `env` replaces the default, so LC_ALL must then be given again.
        return RunShell("cd '" + dir.string() + "' && env -u TARVO_LINKCARD " + env + " XDG_RUNTIME_DIR='" +
                            dir.string() + "' TARVO_LINKCARD_TRACE='" + (dir / "trace.txt").string() +
                            "' timeout -s KILL 60 '" + (orvel.parent_path() / program).string() + "' " +
                            args + " </dev/null 2>&1",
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
    // An unknown switch gives 2 where a call without arguments gives 0, and its text lacks the
    // blank before the closing bracket.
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
    // Four trace lines of 12 characters each, newline included, make the 48. The ports are in hex:
    // 0160 is 16 above 0150, which is the 336 of the usage text.
    EXPECT_EQ(trace.substr(0, 48), "OUT 0161 00\nOUT 0160 00\nOUT 0160 01\nOUT 0160 00\n");
    EXPECT_NE(trace.find("OUT 0151 60\nIN 0153 01\nOUT 0151 21\n"), std::string::npos);

    EXPECT_EQ(Run("orvelload", data + "/p1.bin", out), 0);
    EXPECT_EQ(out, "Die Datei ist erfolgreich geladen worden.\n");
    std::string state;
    // This one file shows both the boot and the load, though two separate processes did them.
    ASSERT_TRUE(port::ReadFileBytes(dir / "tarvo-linkcard" / "state", state));
    EXPECT_NE(state.find("booted=1\nboardsize=1000000\nload=1 1 -1 2043 0 0 1 2\n"), std::string::npos)
        << state;
    EXPECT_NE(state.find("code=11223300\n"), std::string::npos);
    EXPECT_NE(state.find("param=911 1000\nparam=921 0\n"), std::string::npos);
}

TEST_F(LinkCardPrograms, TextsFollowTheCodeset) {
    std::string out;
    EXPECT_EQ(Run("sedna", "/sb=none.b4", out, "LC_ALL=C"), 1);
    // The message is expected twice in a row without a line end; under LC_ALL=C the umlaut is the
    // single byte FC.
    EXPECT_EQ(out,
              "Die gew\xFCnschte Datei none.b4 konnte nicht gefunden werden.Die gew\xFCnschte Datei none.b4 "
              "konnte nicht gefunden werden.");
    EXPECT_EQ(Run("sedna", "/sb=none.b4", out, "LC_ALL=C.UTF-8"), 1);
    // In UTF-8 the umlaut takes two bytes, so these 34 bytes end after "konn".
    EXPECT_EQ(out.substr(0, 34), "Die gew\xC3\xBCnschte Datei none.b4 konn");
}

TEST_F(LinkCardPrograms, APipeOrAFolderIsNoFileAndABadBaseIsShownAsGiven) {
    // Nobody writes to this pipe, so a program that opened it for plain reading would block until
    // the timeout and return 137 instead of 1.
    ASSERT_EQ(::mkfifo((dir / "pipe.b4").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.b4");
    std::string out;
    for (const char* name : {"pipe.b4", "folder.b4"}) {
        EXPECT_EQ(Run("sedna", std::string("/sb=") + name, out), 1) << name;
        EXPECT_EQ(out, std::string("Die gew\xFCnschte Datei ") + name +
                           " konnte nicht gefunden werden.Die gew\xFCnschte Datei " + name +
                           " konnte nicht gefunden werden.");
    }
    // Once the card is booted, the loader refuses them the same way.
    EXPECT_EQ(Run("sedna", "/sb=" + data + "/boot.b4", out), 0) << out;
    for (const char* name : {"pipe.b4", "folder.b4"}) {
        EXPECT_EQ(Run("orvelload", name, out), 1) << name;
        // Unlike sedna, orvelload spells the umlaut as "ue", says it once and ends the line.
        EXPECT_EQ(out, "Die gewuenschte Datei konnte nicht gefunden werden.\n") << name;
    }
    // A link base beyond 16 bits is said as it was written, not wrapped.
    for (const char* base : {"99999999999", "65872", "-3"}) {
        // 65872 is 65536 + 336, so cut to 16 bits it would pass as the valid base 336; 99999999999
        // does not fit 32 bits either.
        EXPECT_EQ(Run("sedna", "/sb=" + data + "/boot.b4 /sl=" + base, out), 1) << base;
        EXPECT_EQ(out, std::string("Die Linkadresse ") + base + " ist ung\xFCltig.\n");
    }
    // The number ends at the first character that is no digit, so the message shows 70000 without
    // the x. Here /sl also comes before /sb.
    EXPECT_EQ(Run("sedna", "/sl=70000x /sb=" + data + "/boot.b4", out), 1);
    EXPECT_EQ(out, "Die Linkadresse 70000 ist ung\xFCltig.\n");
}

TEST_F(LinkCardPrograms, ABadCardFileIsReported) {
    ASSERT_TRUE(port::WriteFileBytes(dir / "card.ini", "Type=300\n"));
    std::string out;
    // The relative name card.ini works because Run changes into `dir` first. 300 is above the
    // limit of 255, and the card file is reported although x.b4 does not exist either.
    EXPECT_EQ(Run("sedna", "/sb=x.b4", out, "LC_ALL=C TARVO_LINKCARD=card.ini"), 1);
    // Searched for rather than compared whole, as the program's path is printed in front of the
    // error.
    EXPECT_NE(out.find("card.ini: line 1: Type needs a number from 0 to 255"), std::string::npos) << out;
}

} // namespace
