// Parts of the window side that need no window: line colouring, the
// recent-file list and project files.
#include "device_commands.h"
#include "frame_globals.h"
#include "gui_texts.h"
#include "port.h"
#include "project_file.h"
#include "recent_files.h"
#include "syntax_highlighter.h"

#include <QString>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The entries must be upper case, because ClassifyLine raises a word to upper case before looking
// it up. "PAR_1" covers a digit and an underscore within a word, "#INCLUDE" the "#" as a first
// character.
const std::unordered_set<std::string> kWords = {"REM",   "IF",  "THEN", "ENDIF",
                                                "PAR_1", "FOR", "NEXT", "#INCLUDE"};
const std::unordered_set<std::string> kNoLibrary;

// Runs the classifier with the fixed keyword set. The spans come back in line order, with
// positions counted in UTF-16 units of the converted text.
std::vector<SyntaxSpan> Classify(const char* line,
                                 const std::unordered_set<std::string>& library = kNoLibrary) {
    std::vector<SyntaxSpan> spans;
    ClassifyLine(QString::fromUtf8(line), kWords, library, spans);
    return spans;
}

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/gui_pure_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        // With the error code a failed removal is ignored; an exception leaving a destructor would
        // end the whole test run.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

} // namespace

// Each span reads start, length, class. In "if par_1 then" the words begin at 0, 3 and 9, and the
// blanks between them keep the three keyword spans from merging into one. Words outside kWords,
// such as PRINT or x, give no span, and an unclosed string runs to the end of the line.
TEST(SyntaxColouring, LineTable) {
    struct Case {
        const char* line;
        std::vector<SyntaxSpan> spans;
    } cases[] = {
        {"if par_1 then", {{0, 2, SyntaxKeyword}, {3, 5, SyntaxKeyword}, {9, 4, SyntaxKeyword}}},
        {"  REM all of this", {{2, 15, SyntaxComment}}},
        {"x = 1 ' note", {{6, 6, SyntaxComment}}},
        // A quote inside a string is no comment, and a keyword in a string stays text.
        {"PRINT \"it's IF\" 'c", {{6, 9, SyntaxString}, {16, 2, SyntaxComment}}},
        {"a = \"open", {{4, 5, SyntaxString}}},
        // REMARK is a word of its own; REM only as a whole word starts a comment.
        {"REMARK = 1", {}},
        {"x=1:rem c", {{4, 5, SyntaxComment}}},
        // Words glued to a number are no keywords ("1E5", "0IFh").
        {"y = 1E5 + 0IF", {}},
        {"#include \"a.inc\"", {{0, 8, SyntaxKeyword}, {9, 7, SyntaxString}}},
        {"FOR1 = 2", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Classify(c.line), c.spans) << c.line;
}

TEST(SyntaxColouring, LibraryRoutinesAndProfileColours) {
    std::unordered_set<std::string> library = {"MYSUB"};
    EXPECT_EQ(Classify("mysub(1)", library), (std::vector<SyntaxSpan>{{0, 5, SyntaxLibrary}}));
    // Profile colours are stored as 0x00BBGGRR.
    EXPECT_EQ(ColorFromRgbValue(0x8000), QColor(0, 0x80, 0));
    // The lowest byte is red and the third one blue, so 0x800000 is a dark blue; reading it as
    // 0xRRGGBB would give red.
    EXPECT_EQ(ColorFromRgbValue(0x800000), QColor(0, 0, 0x80));
    // The defaults are indexed by SyntaxClass: entry 1 is the comment colour, entry 2 the bold
    // flag of keywords and entry 4 that of strings.
    SyntaxColours d;
    EXPECT_EQ(d.color[1], 0x8000u);
    EXPECT_EQ(d.bold[2], 1);
    EXPECT_EQ(d.bold[4], 0);
}

// Windows-1252 bytes as the editor shows them: 0x80-0x9F are its own
// characters (an unassigned one stays as it is), the rest Latin-1.
TEST(SourceText, WindowsBytesBecomeTheirCharacters) {
    EXPECT_EQ(FromAnsi("a\x80\xE4\x9F\x81z\xFF"), QString::fromUtf16(u"a\u20AC\u00E4\u0178\u0081z\u00FF"));
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    // Getting all 255 byte values back proves that no two of them share a character, the
    // unassigned ones included.
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
    // One UTF-16 unit per byte, so a column in the editor equals the byte offset in the source
    // line.
    EXPECT_EQ(FromAnsi(all).size(), 255);
}

TEST(RecentFiles, NewestFirstTenEntriesNoDuplicates) {
    CRecentFileList list;
    // Twelve paths go into ten places: f0 and f1 fall off the end, which leaves f2 as the oldest.
    for (int i = 0; i < 12; ++i)
        list.Add("/p/f" + std::to_string(i) + ".bas");
    ASSERT_EQ(list.Entries().size(), 10u);
    EXPECT_EQ(list.Entries().front(), "/p/f11.bas");
    EXPECT_EQ(list.Entries().back(), "/p/f2.bas");
    // f5 is already in the list, so it moves to the front and the count stays at ten.
    list.Add("/p/f5.bas");
    EXPECT_EQ(list.Entries().front(), "/p/f5.bas");
    EXPECT_EQ(list.Entries().size(), 10u);
    EXPECT_EQ(CRecentFileList::EntryName(0), "File1");
    EXPECT_EQ(CRecentFileList::EntryName(9), "File10");
    list.SetEntries({"", "/a.bas", "", "/b.bas"});
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/a.bas", "/b.bas"}));
    // A long path is shortened in the middle and keeps its file name.
    CRecentFileList shortList(10, 20);
    shortList.Add("/very/long/folder/name/with/parts/prog.bas");
    std::string shown = shortList.DisplayName(0);
    EXPECT_LE(shown.size(), 20u);
    EXPECT_NE(shown.find("..."), std::string::npos);
    // The nine characters are the file name with its slash, which must survive the shortening
    // whole.
    EXPECT_EQ(shown.substr(shown.size() - 9), "/prog.bas");
}

TEST(ProjectFile, RoundTripKeepsEntriesAndPlacements) {
    TempDir dir;
    fs::create_directories(dir.path / "sub");
    COrvel2Projekt p;
    p.AddFile((dir.path / "main.bas").string());
    p.AddFile((dir.path / "sub" / "my file.inc").string());
    p.AddFile("/elsewhere/lib.bas");
    // Adding a known path returns the index of the entry that is there, here 0, and leaves the
    // list as it was.
    EXPECT_EQ(p.AddFile((dir.path / "main.bas").string()), 0u); // no duplicate
    p.Entries()[0].open = true;
    p.Entries()[0].placement = {10, 20, 300, 200, 2};
    p.Windows().emplace_back("Frame", WindowPlacement{0, 0, 1000, 700, 0});
    std::string error;
    const std::string file = (dir.path / "proj.RUV").string();
    ASSERT_TRUE(p.Save(file, error)) << error;

    std::string text;
    {
        // Binary mode keeps the line ends as they are on disk, since the comparison below is exact
        // to the byte.
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Windows come before files. Paths below the project's folder are written relative to it, the
    // one elsewhere stays absolute, and the blank in "my file.inc" needs no quoting because the
    // path is the rest of the line.
    EXPECT_EQ(text, "Orvel Project Version 1\n"
                    "Window Frame 0 0 1000 700 0\n"
                    "File 1 10 20 300 200 2 main.bas\n"
                    "File 0 0 0 0 0 0 sub/my file.inc\n"
                    "File 0 0 0 0 0 0 /elsewhere/lib.bas\n");

    // A fresh object, so that what compares equal can only have come from the file.
    COrvel2Projekt q;
    ASSERT_TRUE(q.Load(file, error)) << error;
    EXPECT_EQ(q.Entries(), p.Entries());
    EXPECT_EQ(q.Windows(), p.Windows());
    // The relative path has been joined to the project's folder again.
    EXPECT_EQ(q.GetFileList()[1], (dir.path / "sub" / "my file.inc").string());
}

TEST(ProjectFile, MalformedFilesAreRefusedWhole) {
    struct Case {
        const char* text;
        const char* errorPart;
    } cases[] = {
        {"", "empty"},
        {"Some other file\n", "line 1: not an Orvel project"},
        {"Orvel Project Version 9\n", "newer"},
        {"Orvel Project Version 1\r\nFile 1 0 0 10 10 0 a.bas\r\nFile 2 0 0 0 0 0 b.bas\r\n",
         "line 3: bad open flag"},
        {"Orvel Project Version 1\nFile 1 0 0 10 a.bas\n", "line 2: bad file entry"},
        {"Orvel Project Version 1\nWindow Frame 1 2 3 4 7\n", "line 2: bad window placement"},
        {"Orvel Project Version 1\nGarbage\n", "line 2: unknown line"},
        // A name a save would refuse: a CR left after the line's own CR.
        {"Orvel Project Version 1\r\nFile 1 0 0 10 10 0 a.bas\r\r\n", "line 2: bad file entry"},
        {"Orvel Project Version 1\nFile 1 0 0 10 10 0 \r\n", "line 2: bad file entry"},
        {"Orvel Project Version 1\nWindow Fr\rame 1 2 3 4 0\n", "line 2: bad window name"},
    };
    // The entry added before parsing shows whether a refused text has touched the project. The
    // faults stand in different lines, so a parser that stored entries as it read them would be
    // caught by the CRLF case, where a good entry comes before the bad one.
    for (const Case& c : cases) {
        COrvel2Projekt p;
        p.AddFile("/keep/me.bas");
        std::string error;
        EXPECT_FALSE(p.Parse(c.text, "/x", error)) << c.text;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // Nothing of the old project is lost.
        ASSERT_EQ(p.Entries().size(), 1u);
    }
    // Comments, empty lines and CRLF are accepted.
    COrvel2Projekt ok;
    std::string error;
    // The version line has to be the first line that counts, not the first of the text: the note
    // before it is skipped.
    EXPECT_TRUE(ok.Parse("# note\r\nOrvel Project Version 1\r\n\r\nFile 0 0 0 0 0 0 a.bas\r\n", "/x", error))
        << error;
    EXPECT_EQ(ok.GetFileList(), (std::vector<std::string>{"/x/a.bas"}));
}

TEST(ProjectFile, NamesALineCannotHoldAreRefusedAndTheOldFileStays) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tarvo-ruv-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "p.RUV").string();
    COrvel2Projekt good;
    good.AddFile((dir / "a.bas").string());
    std::string error;
    ASSERT_TRUE(good.Save(file, error)) << error;
    std::string saved;
    ASSERT_TRUE(port::ReadFileBytes(file, saved));
    struct Case {
        std::string path;
        std::string window;
        const char* shown;
    } cases[] = {
        {(dir / "two\nlines.bas").string(), "Frame", "two\\nlines.bas"},
        {(dir / "ends.bas\r").string(), "Frame", "ends.bas\\r"},
        {(dir / "b.bas").string(), "Out put", "Out put"},
    };
    // Every case carries a single fault: the first two a line break in the path, the third a blank
    // in the window name. The message must show the break escaped, as a backslash and a letter, so
    // that it stays on one line.
    for (const Case& c : cases) {
        COrvel2Projekt p = good;
        p.AddFile(c.path);
        p.Windows().emplace_back(c.window, WindowPlacement{});
        EXPECT_FALSE(p.Save(file, error)) << c.shown;
        EXPECT_NE(error.find(c.shown), std::string::npos) << error;
        std::string now;
        ASSERT_TRUE(port::ReadFileBytes(file, now));
        // Comparing the bytes shows that a refused save has neither emptied nor partly rewritten
        // the earlier file.
        EXPECT_EQ(now, saved);
    }
    // Blanks at either end of a path are kept: it is the rest of the line.
    COrvel2Projekt blanks;
    // Relative to the folder this path starts with a blank, so its line holds two blanks after the
    // state. A reader that skipped them all would load another name.
    blanks.AddFile((dir / " spaced .bas").string());
    ASSERT_TRUE(blanks.Save(file, error)) << error;
    COrvel2Projekt back;
    ASSERT_TRUE(back.Load(file, error)) << error;
    EXPECT_EQ(back.Entries(), blanks.Entries());
    fs::remove_all(dir);
}

TEST(ProjectFile, UnreadableFileKeepsProject) {
    COrvel2Projekt p;
    std::string error;
    EXPECT_FALSE(p.Load("/nonexistent/dir/p.RUV", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    // Save does not create a missing folder; it reports failure.
    EXPECT_FALSE(p.Save("/nonexistent/dir/p.RUV", error));
}

TEST(StatusPanes, DeviceFiguresArePadded) {
    char b[16];
    // The number is padded to three places before the percent sign, and the memory figure to
    // eight, so the text keeps its width as values change. A negative value gives an empty pane.
    EXPECT_STREQ(WorkloadPaneText(5, b), "  5%");
    EXPECT_STREQ(WorkloadPaneText(100, b), "100%");
    EXPECT_STREQ(WorkloadPaneText(-1, b), "");
    EXPECT_STREQ(MemoryPaneText(4096, b), "    4096");
    EXPECT_STREQ(MemoryPaneText(-1, b), "");
}

TEST(DeviceCommands, BootFileOfProcessor) {
    EXPECT_EQ(BootFileName(200), "Tarvo2.BTL");
    EXPECT_EQ(BootFileName(21062), "Tarvo9.BTL");
    EXPECT_EQ(BootFileName(21160), "Tarvo10.BTL");
    EXPECT_EQ(BootFileName(0x6000), "Tarvo11.BTL");
    // A processor number without a boot file gives an empty name, which a caller has to check for.
    EXPECT_EQ(BootFileName(12345), "");
}
