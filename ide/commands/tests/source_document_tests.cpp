/*
 * Checks that a source file's options header survives being read, edited and written back without
 * disturbing the program text behind it. The header tests feed text to ReadOptionsHeader, which
 * cuts the header off the string in place and fills a ProcessSettings, and compare it with what
 * WriteOptionsHeader produces for the Orvel and Zentrel flavors. The SourceDocument tests run the
 * same path through real files in the temporary directory: Load, change a setting, Serialize or
 * SaveTo, Load again. They also cover refused loads and a save that fails halfway. The last test
 * compares HoldsBinaryBytes with a slow reference written here.
 */
#include "source_document.h"

#include "port.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace {

// The frame line is exactly forty stars; the edge cases show that forty-one are not taken as one.
const std::string kStars(40, '*');

// Frames the given lines as a header with CR LF line ends. The result ends with the closing star
// line and its line end, 42 bytes, which is the length some edge cases chop off to get a damaged
// header.
std::string Header(const std::vector<std::string>& lines) {
    std::string out = kStars + "\r\n";
    for (const auto& l : lines)
        out += "*\t " + l + "\r\n";
    return out + kStars + "\r\n";
}

// Eleven value lines between two star lines make the thirteen. The comparison is byte for byte, so
// it also pins the defaults of the fields left unset here, such as Delay 1000 and OPT_LEVEL 1. The
// umlauts are single Latin-1 bytes; their hex escapes end correctly because the next letter is no
// hex digit.
TEST(OptionsHeader, WritesTheThirteenLines) {
    ProcessSettings s;
    s.processNumber = 3;
    s.priority = 1;
    s.level = 2;
    s.eventSource = 1;
    const std::string h = WriteOptionsHeader(s);
    EXPECT_EQ(h, kStars +
                     "\r\n"
                     "*\t Proze\xDFnummer = 3\r\n"
                     "*\t Delay = 1000\r\n"
                     "*\t Eventsource = 1\r\n"
                     "*\t Number of Loops = 0\r\n"
                     "*\t Priorit\xE4t = 1\tLevel 2\r\n"
                     "*\t Version = 1\r\n"
                     "*\t FastStop = 0\r\n"
                     "*\t OrvelVersion = 4000001\r\n"
                     "*\t ATSRAM = 0\r\n"
                     "*\t OPT_LEVEL = 1\r\n"
                     "*\t SAVECOMPIL = 0\r\n" +
                     kStars + "\r\n");
    // Zentrel's form: " Mibo" and the event parameters with event source 1.
    s.extEventSource = 256;
    // Without a flavor argument the writer uses the Orvel form, which leaves the event parameters
    // out even though event source 1 is set.
    const std::string z = WriteOptionsHeader(s, HeaderFlavor::Zentrel);
    EXPECT_NE(z.find("*\t Proze\xDFnummer = 3 Mibo\r\n"), std::string::npos);
    EXPECT_NE(z.find("*\t Eventsource = 1\tSource=256\tMask=1\tValue=0\tOption=1\r\n"), std::string::npos);
}

TEST(OptionsHeader, RoundTrip) {
    ProcessSettings s;
    s.processNumber = 12;
    s.delay = -5;
    s.eventSource = 2;
    s.loops = 7;
    s.priority = 1;
    s.level = 3;
    s.version = 2;
    s.fastStop = 1;
    s.atsram = 1;
    s.optLevel = 2;
    s.saveCompil = 1;
    // The program holds a star line of its own, so a reader that searched for the last star line
    // instead of the header's closing one would swallow code.
    const std::string program = "INIT:\r\n  PAR_1 = 0\r\n" + kStars + "\r\n";
    std::string text = WriteOptionsHeader(s) + program;
    ProcessSettings r;
    // The reader removes the header from the string it is given, so what is left must be the
    // program alone.
    ASSERT_TRUE(ReadOptionsHeader(text, r));
    EXPECT_EQ(text, program);
    // Writing both settings out and comparing the text checks all written fields at once.
    EXPECT_EQ(WriteOptionsHeader(r), WriteOptionsHeader(s));
    // The flag is derived while reading: a loop count of 7 switches it on.
    EXPECT_EQ(r.loopsSet, 1);

    // The level is read only with priority 1's "\tLevel ".
    s.priority = 0;
    text = WriteOptionsHeader(s);
    r = ProcessSettings{};
    ASSERT_TRUE(ReadOptionsHeader(text, r));
    // The level was 3 when written, but with priority 0 it never reaches the text, so the fresh
    // settings keep their default of 1.
    EXPECT_EQ(r.level, 1);
    EXPECT_TRUE(text.empty());
}

// One damaged or unusual header with the expected outcome. The loop presets the process number to
// 9, so a 9 in a row means the reader refused the header and left the settings alone.
struct EdgeCase {
    const char* what;
    std::string input;
    bool header;
    std::string text; // left as program text
    int processNumber;
    int optLevel;
    int fastStop;
};

TEST(OptionsHeader, EdgeCases) {
    // The five lines a header cannot do without, in their order. The rows build on them by
    // appending optional lines or by spoiling one entry.
    const std::vector<std::string> fixed = {"Proze\xDFnummer = 0", "Delay = 200", "Eventsource = 0",
                                            "Number of Loops = 0", "Priorit\xE4t = 0"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> l = fixed;
        l.insert(l.end(), more.begin(), more.end());
        return l;
    };
    std::vector<std::string> big = fixed;
    big[0] = "Proze\xDFnummer = 300";
    std::vector<std::string> missingDelay = fixed;
    // Drops the Delay line, which makes the header invalid as a whole, so the text has to come
    // back unchanged.
    missingDelay.erase(missingDelay.begin() + 1);
    std::vector<std::string> unix = with({"Version = 1"});
    std::string unixText = Header(unix);
    // Erasing one character at the match takes the CR and leaves the LF; the loop ends when no
    // pair is left.
    for (size_t p; (p = unixText.find("\r\n")) != std::string::npos;)
        unixText.erase(p, 1);
    std::vector<std::string> negative = fixed;
    negative[0] = "Proze\xDFnummer = -1";
    std::vector<std::string> longer = fixed;
    // The key Delay is a prefix of this word, so a plain prefix match would wrongly accept the
    // line.
    longer[1] = "Delayed = 200";
    std::string noClose = Header(with({"Version = 1", "OPT_LEVEL = 2"}));
    // Takes off the closing star line with its CR LF, 40 + 2 bytes, so the header runs straight
    // into the program text.
    noClose.erase(noClose.size() - kStars.size() - 2);
    std::string cut = Header(fixed);
    // Here the header stops after the priority line, and the program line that follows in the row
    // contains the word Version as a trap.
    cut.erase(cut.size() - kStars.size() - 2);
    std::string crText = Header(unix);
    // The counterpart of the loop above: the erase at p + 1 takes the LF and leaves a lone CR.
    for (size_t p; (p = crText.find("\r\n")) != std::string::npos;)
        crText.erase(p + 1, 1);
    std::string loneCr = Header(with({"Version = 1", "Comment"})) + "\nEND\r\n";
    // "*\t Comment" is 10 characters, so the CR sits at offset 10 and the LF erased here at 11.
    // Once the star line is cut out, that lone CR would meet the LF of the empty line behind it
    // and the two would become a single line end. The expected text therefore has a full CR LF and
    // then the empty line's LF.
    loneCr.erase(loneCr.find("*\t Comment\r\n") + 11, 1);
    std::vector<std::string> utf8 = with({"Version = 1"});
    // The two key words with umlauts in their two-byte UTF-8 form, as an editor leaves them after
    // converting the file.
    utf8[0] = "Proze\xC3\x9Fnummer = 5";
    utf8[4] = "Priorit\xC3\xA4t = 0";

    const EdgeCase cases[] = {
        // Numbers are kept as written: the build says when one is out of range.
        {"process 0 stays 0", Header(with({"Version = 1"})) + "END\r\n", true, "END\r\n", 0, 1, 0},
        {"process 300 stays 300", Header(big), true, "", 300, 1, 0},
        {"process -1 stays -1", Header(negative), true, "", -1, 1, 0},
        // Damaged headers: only header lines go, every program line stays.
        {"no closing star line: a later banner stays", noClose + "INIT:\r\n" + kStars + "\r\nEND\r\n", true,
         "INIT:\r\n" + kStars + "\r\nEND\r\n", 0, 2, 0},
        {"cut after the priority: a program line is no Version line",
         cut + "' Version 2 of the loop\r\nINIT:\r\n", true, "' Version 2 of the loop\r\nINIT:\r\n", 0, 1, 0},
        {"OrvelVersion is not Version", Header(with({"OrvelVersion = 4000001", "OPT_LEVEL = 2"})), true,
         "*\t OrvelVersion = 4000001\r\n*\t OPT_LEVEL = 2\r\n", 0, 1, 0},
        {"a longer word is not the key", Header(longer) + "END\r\n", false, Header(longer) + "END\r\n", 9, 1,
         0},
        {"carriage returns alone", crText + "END\r", true, "END\r", 0, 1, 0},
        {"without Version the later lines stay", Header(with({"FastStop = 1", "OPT_LEVEL = 0"})) + "X\r\n",
         true, "*\t FastStop = 1\r\n*\t OPT_LEVEL = 0\r\nX\r\n", 0, 1, 0},
        {"a missing optional line is skipped", Header(with({"Version = 1", "OPT_LEVEL = 2"})), true, "", 0, 2,
         0},
        {"other lines after the fixed ones stay", Header(with({"Version = 1", "FastStop = 1", "Comment"})),
         true, "*\t Comment\r\n", 0, 1, 1},
        {"no star line at the start", "INIT:\r\n" + Header(fixed), false, "INIT:\r\n" + Header(fixed), 9, 1,
         0},
        {"a fixed line missing keeps everything", Header(missingDelay) + "END\r\n", false,
         Header(missingDelay) + "END\r\n", 9, 1, 0},
        {"line feeds alone", unixText + "END\n", true, "END\n", 0, 1, 0},
        {"a header in UTF-8", Header(utf8), true, "", 5, 1, 0},
        {"a CR alone before the closing star line keeps the empty line after it", loneCr, true,
         "*\t Comment\r\n\nEND\r\n", 0, 1, 0},
        {"forty-one stars are no star line", std::string(41, '*') + "\r\nEND\r\n", false,
         std::string(41, '*') + "\r\nEND\r\n", 9, 1, 0},
        {"empty file", "", false, "", 9, 1, 0},
    };
    for (const EdgeCase& c : cases) {
        std::string text = c.input;
        ProcessSettings s;
        // A value that none of the headers hold, so an untouched setting can be told from one read
        // as 0.
        s.processNumber = 9;
        EXPECT_EQ(ReadOptionsHeader(text, s), c.header) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(s.processNumber, c.processNumber) << c.what;
        EXPECT_EQ(s.optLevel, c.optLevel) << c.what;
        EXPECT_EQ(s.fastStop, c.fastStop) << c.what;
    }
}

TEST(OptionsHeader, ZentrelEventParameters) {
    ProcessSettings view;
    view.extEventMask = 9;
    // Event source 1 without parameters keeps the view's values.
    std::string text =
        Header({"Proze\xDFnummer = 1 Mibo", "Delay = 1", "Eventsource = 1", "Number of Loops = 0",
                "Priorit\xE4t = 0", "Version = 1", "SAVECOMPIL = 0", "EventMask = 4"});
    // Starts from the view's settings because the reader changes just what the header names; the
    // mask of 9 must come from here if the header is silent.
    ProcessSettings s = view;
    ASSERT_TRUE(ReadOptionsHeader(text, s, HeaderFlavor::Zentrel));
    EXPECT_EQ(s.extEventMask, 4); // the separate line wins
    // Neither the Eventsource line nor a separate line names a source, so the default 256 stays.
    EXPECT_EQ(s.extEventSource, 256);
    // Orvel does not read the separate lines: they stay in the text.
    text = Header({"Proze\xDFnummer = 1", "Delay = 1", "Eventsource = 1\tSource=3\tMask=5",
                   "Number of Loops = 0", "Priorit\xE4t = 0", "Version = 1", "EventMask = 4"});
    // The copy is taken before the first read, which strips the header from the string.
    std::string zt = text;
    s = view;
    ASSERT_TRUE(ReadOptionsHeader(text, s));
    // The Orvel reader ignores Mask=5 behind the event source as well as the separate line, so the
    // view's 9 survives.
    EXPECT_EQ(s.extEventMask, 9);
    EXPECT_EQ(text, "*\t EventMask = 4\r\n");
    s = view;
    ASSERT_TRUE(ReadOptionsHeader(zt, s, HeaderFlavor::Zentrel));
    EXPECT_EQ(s.extEventSource, 3);
    // Both forms are present: Mask=5 is read first and the separate EventMask = 4 then replaces
    // it.
    EXPECT_EQ(s.extEventMask, 4);
    EXPECT_EQ(s.extEventValue, 0);
    // Zentrel loads process 0 as process 1; Orvel keeps it for the build to refuse.
    for (const auto& [flavor, process] : {std::pair{HeaderFlavor::Zentrel, 1}, {HeaderFlavor::Orvel, 0}}) {
        // The co-processor word behind the number does not stop the Orvel reader from taking the
        // 0.
        text = Header({"Proze\xDFnummer = 0 Mibo", "Delay = 1", "Eventsource = 0", "Number of Loops = 0",
                       "Priorit\xE4t = 0"});
        s = view;
        ASSERT_TRUE(ReadOptionsHeader(text, s, flavor));
        EXPECT_EQ(s.processNumber, process);
    }
}

// A file without a header loads with its whole content as program text, and saving it adds one.
// The second document proves that the process number travels through that new header while the
// text stays the same.
TEST(SourceDocument, LoadSaveAndHandOffCheck) {
    const auto dir = std::filesystem::temp_directory_path() / "tarvo-doc-test";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "x.bas").string();
    ASSERT_TRUE(port::WriteFileBytes(file, "INIT:\n  PAR_1 = 1\n"));
    SourceDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Load(file, error));
    EXPECT_FALSE(doc.hadHeader);
    EXPECT_EQ(doc.text, "INIT:\n  PAR_1 = 1\n");
    doc.process.processNumber = 2;
    ASSERT_TRUE(doc.SaveTo(file, error));
    SourceDocument again;
    ASSERT_TRUE(again.Load(file, error));
    EXPECT_TRUE(again.hadHeader);
    EXPECT_EQ(again.text, doc.text);
    EXPECT_EQ(again.process.processNumber, 2);
    // The Orvel flavor writes no co-processor word, so the file is not recognised as Zentrel's;
    // the next document, saved with the other flavor, is.
    EXPECT_FALSE(IsCoprocessorSource(file));

    SourceDocument z;
    z.flavor = HeaderFlavor::Zentrel;
    ASSERT_TRUE(z.SaveTo((dir / "z.bas").string(), error));
    EXPECT_TRUE(IsCoprocessorSource((dir / "z.bas").string()));

    EXPECT_FALSE(again.Load((dir / "missing.bas").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(again.process.processNumber, 2); // nothing changed
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// A scratch folder that lives as long as the test's scope, so it is also removed when a failed
// ASSERT returns early. The process id in the name keeps test programs running at the same time
// apart.
struct DocDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tarvo-doc-files-" + std::to_string(::getpid()));
    DocDir() { std::filesystem::create_directories(path); }
    ~DocDir() {
        std::error_code ec;
        // The overload with an error code does not throw on a file system error, which matters in
        // a destructor.
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const char* name) const { return (path / name).string(); }
};

} // namespace

TEST(SourceDocument, SaveWritesBackTheHeaderLinesItDidNotChange) {
    DocDir dir;
    const std::string file = dir.File("notes.bas");
    // A hand-kept header: notes after values, process 257 that no build takes,
    // line feeds alone on two lines.
    const std::string header = kStars +
                               "\r\n"
                               "*\t Proze\xDFnummer = 257\r\n"
                               "*\t Delay = 1000   ' 1 kHz\r\n"
                               "*\t Eventsource = 0\n"
                               "*\t Number of Loops = 0\r\n"
                               "*\t Priorit\xE4t = 1\tLevel 2 ' slow\r\n"
                               "*\t Version = 1\r\n"
                               "*\t FastStop = 0\r\n"
                               "*\t OrvelVersion = 3999999\r\n"
                               "*\t ATSRAM = 0\r\n"
                               "*\t OPT_LEVEL = 2 ' fast\r\n"
                               "*\t SAVECOMPIL = 0\r\n" +
                               kStars + "\n";
    const std::string program = "INIT:\r\n  PAR_1 = 1\r\n";
    ASSERT_TRUE(port::WriteFileBytes(file, header + program));
    SourceDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Load(file, error)) << error;
    EXPECT_EQ(doc.process.processNumber, 257);
    EXPECT_EQ(doc.process.delay, 1000);
    EXPECT_EQ(doc.process.level, 2);
    EXPECT_EQ(doc.text, program);
    // With no setting changed the output must equal the input byte for byte, including the notes,
    // the mixed line ends and the older OrvelVersion number, which is not brought up to date.
    EXPECT_EQ(doc.Serialize(), header + program);

    // A changed one-value line keeps its note; a changed structured line is rewritten.
    doc.process.delay = 250;
    doc.process.optLevel = 0;
    doc.process.priority = 0;
    const std::string saved = doc.Serialize();
    // Just the number is replaced: the three blanks and the note behind it stay where they were.
    EXPECT_NE(saved.find("*\t Delay = 250   ' 1 kHz\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("*\t OPT_LEVEL = 0 ' fast\r\n"), std::string::npos) << saved;
    // The priority line can carry a level, so it is built afresh; going from 1 to 0 drops both
    // "Level 2" and its note.
    EXPECT_NE(saved.find("*\t Priorit\xE4t = 0\r\n"), std::string::npos) << saved;
    ASSERT_TRUE(doc.SaveTo(file, error)) << error;
    SourceDocument again;
    ASSERT_TRUE(again.Load(file, error));
    EXPECT_EQ(again.process.delay, 250);
    EXPECT_EQ(again.process.optLevel, 0);
    EXPECT_EQ(again.process.priority, 0);
    EXPECT_EQ(again.text, program);

    // A file that ends with the closing star line and no line end: new text starts on a line of its own.
    ASSERT_TRUE(port::WriteFileBytes(file, header.substr(0, header.size() - 1)));
    ASSERT_TRUE(doc.Load(file, error));
    EXPECT_EQ(doc.text, "");
    doc.text = program;
    // The text begins right behind the last star. Without the inserted CR LF the first program
    // line would be glued to the star line, and the header would no longer close.
    EXPECT_EQ(doc.Serialize(), header.substr(0, header.size() - 1) + "\r\n" + program);

    // Zentrel owns a file only with its co-processor word: an Orvel line is rewritten.
    SourceDocument z = again;
    z.flavor = HeaderFlavor::Zentrel;
    // The process number is still 257, so the flavor alone has to force the rewrite of this line.
    EXPECT_NE(z.Serialize().find("*\t Proze\xDFnummer = 257 Mibo\r\n"), std::string::npos);

    // Lines written anew end as the file's lines did: a file of line feeds
    // gets no carriage return from Zentrel's co-processor word or a rewritten
    // priority.
    std::string lf = header + program;
    for (size_t p; (p = lf.find("\r\n")) != std::string::npos;)
        lf.erase(p, 1);
    ASSERT_TRUE(port::WriteFileBytes(file, lf));
    ASSERT_TRUE(z.Load(file, error)) << error;
    // The file says priority 1, so this change makes the writer build a new line whose ending has
    // to follow the file's.
    z.process.priority = 0;
    const std::string unix = z.Serialize();
    EXPECT_EQ(unix.find('\r'), std::string::npos) << unix;
    EXPECT_NE(unix.find("*\t Proze\xDFnummer = 257 Mibo\n"), std::string::npos) << unix;
    EXPECT_NE(unix.find("*\t Priorit\xE4t = 0\n"), std::string::npos) << unix;
}

// SaveTo has to report the failure and leave the previous content in place, so a source is never
// cut short by a save that runs out of room.
TEST(SourceDocument, AFailedSaveLeavesTheSourceWhole) {
    DocDir dir;
    const std::string file = dir.File("prog.bas");
    // 7 + 3990 + 2 bytes give 3999, which is above the limit set below; the new version is longer
    // still, so writing it cannot succeed.
    const std::string old = "INIT:\r\n" + std::string(3990, 'x') + "\r\n";
    ASSERT_TRUE(port::WriteFileBytes(file, old));
    SourceDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Load(file, error));
    doc.text += "' one more line\r\n";
    // A file-size limit stands in for a full disk.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignoring it lets the
    // write fail with an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering the soft limit alone leaves the hard one as it was, so the old value can be put
    // back afterwards.
    small.rlim_cur = 3770;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored rather than asserted here, because an ASSERT would return before the
    // limit and the signal handler are restored.
    const bool ok = doc.SaveTo(file, error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("prog.bas"), std::string::npos) << error;
    std::string bytes;
    ASSERT_TRUE(port::ReadFileBytes(file, bytes));
    EXPECT_EQ(bytes, old);
}

TEST(SourceDocument, RefusesPipesAndHugeFilesAtOnce) {
    DocDir dir;
    const std::string pipe = dir.File("pipe.bas"), huge = dir.File("huge.bas");
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that did not
    // check the file type first would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(port::WriteFileBytes(huge, ""));
    // The cast comes before the shift because 64 << 30, which is 64 GiB, does not fit in an int.
    std::filesystem::resize_file(huge, std::uintmax_t(64) << 30); // sparse
    struct Case {
        std::string file;
        const char* reason;
    } cases[] = {
        {pipe, "not a regular file"}, {huge, "larger than 64 MB"}, {dir.File("none.bas"), "no such file"}};
    for (const Case& c : cases) {
        SourceDocument doc;
        doc.text = "kept";
        std::string error;
        EXPECT_FALSE(doc.Load(c.file, error)) << c.file;
        // The whole message is compared, so its wording and the file name in it are part of what
        // callers see.
        EXPECT_EQ(error, "cannot read " + c.file + ": " + c.reason);
        EXPECT_EQ(doc.text, "kept");
    }
    // This check reads a file too and has to turn the pipe down without waiting.
    EXPECT_FALSE(IsCoprocessorSource(pipe));
}

TEST(OptionsHeader, EveryValueLoadsBackAsSaved) {
    // The extremes of a 32-bit int are included because the header keeps numbers as written,
    // without clamping them to a valid range.
    const int values[] = {INT32_MIN, -1, 0, 1, 2, 257, INT32_MAX};
    for (HeaderFlavor flavor : {HeaderFlavor::Orvel, HeaderFlavor::Zentrel})
        for (int v : values) {
            ProcessSettings s;
            for (int* f : {&s.processNumber, &s.delay, &s.loops, &s.level, &s.version, &s.fastStop, &s.atsram,
                           &s.optLevel, &s.saveCompil, &s.extEventSource, &s.extEventMask, &s.extEventValue,
                           &s.extEventOption})
                *f = v;
            // Event source 1 and priority 1 are fixed because the event parameters and the level
            // are written with those values; otherwise they would drop out of the comparison.
            s.eventSource = 1;
            s.priority = 1;
            s.loopsSet = v > 0 ? 1 : 0;
            std::string text = WriteOptionsHeader(s, flavor) + "END\r\n";
            ProcessSettings r;
            // Collects the header's lines during the read, so the writer can later reuse those
            // whose values did not change.
            OptionsHeaderLines lines;
            ASSERT_TRUE(ReadOptionsHeader(text, r, flavor, &lines)) << v;
            EXPECT_EQ(text, "END\r\n");
            // Zentrel loads process 0 as process 1.
            ProcessSettings loaded = s;
            if (flavor == HeaderFlavor::Zentrel && v == 0) loaded.processNumber = 1;
            EXPECT_EQ(WriteOptionsHeader(r, flavor), WriteOptionsHeader(loaded, flavor)) << v;
            EXPECT_EQ(r.loopsSet, s.loopsSet);
            // Kept lines with new values read back as the new values.
            ProcessSettings changed = r;
            // Always differs from the value just read: 2 when that was 1, and 1 in all other
            // cases.
            changed.delay = v == 1 ? 2 : 1;
            changed.priority = 0;
            std::string again = WriteOptionsHeader(changed, flavor, &lines);
            ProcessSettings back;
            ASSERT_TRUE(ReadOptionsHeader(again, back, flavor));
            // Compares against a header written without kept lines, so reusing the old lines must
            // not bring an old value back.
            EXPECT_EQ(WriteOptionsHeader(back, flavor), WriteOptionsHeader(changed, flavor)) << v;
        }
}

namespace {

// Whether a text is binary, a byte at a time: a NUL, or more than one in a
// hundred control bytes that sources do not hold.
bool BinaryByteByByte(const std::string& text) {
    size_t controls = 0;
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
        // bytes below.
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) return true;
        // Seven control characters are allowed: tab, line feed, carriage return, vertical tab,
        // form feed, 0x1A and escape.
        if (c < 0x20 &&
            std::string_view("\t\n\r\v\f\x1A\x1B").find(static_cast<char>(c)) == std::string_view::npos)
            ++controls;
    }
    // Multiplying avoids the rounding of a division. One control byte in 100 gives 100 > 100, not
    // binary; two give 200 > 100, binary; one in a text of 7 gives 100 > 7, binary. An empty text
    // gives 0 > 0 and is not binary.
    return controls * 100 > text.size();
}

TEST(SourceDocument, BinaryBytesAtEveryPlaceOfAWord) {
    // Each byte value at each place of texts that end inside, at and behind
    // a whole word, among printable neighbours and among line ends; a text
    // of a hundred characters with one control byte is none, with two it is.
    for (const char filler : {'A', '\n', '\xe4'})
        for (const size_t length : {1, 7, 8, 9, 16, 17, 100, 101})
            for (size_t at = 0; at < length; ++at)
                for (int byte = 0; byte < 256; ++byte) {
                    std::string text(length, filler);
                    text[at] = static_cast<char>(byte);
                    ASSERT_EQ(HoldsBinaryBytes(text), BinaryByteByByte(text))
                        << "length " << length << ", byte " << byte << " at " << at;
                    // Puts a second control byte at the mirrored place, which takes texts of 100
                    // and 101 over the one-in-a-hundred mark when the first is one as well. In the
                    // middle of an odd length both places coincide and this byte replaces the
                    // first.
                    text[length - 1 - at] = '\x02';
                    ASSERT_EQ(HoldsBinaryBytes(text), BinaryByteByByte(text))
                        << "length " << length << ", byte " << byte << " at " << at << " and a control byte";
                }
}

} // namespace
