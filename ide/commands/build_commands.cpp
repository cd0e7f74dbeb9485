/*
 * Runs the three build commands on a document: a trial compile, a binary image and a library. Each
 * one checks the document, saves it with its options header, picks the compiler for the current
 * processor code, fills a request and calls the compiler, then reports message counts and, for
 * compile and binary, sizes. The trial compile works on a scratch copy in a folder of this
 * process, while the other two save to the document's own path. Compiler exceptions end in
 * CallCompiler, which turns them into reported errors and resets the target. The debug, batch and
 * processor globals are read at several steps, so they must not change during a build.
 */
#include "build_commands.h"

#include "ide_variant.h"

#include "compile_error.h"
#include "ide_globals.h"
#include "port.h"
#include "preprocessor.h"
#include "progress_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace {

const char* Cancelled() {
    // The German literal is split behind \xDC because a hex escape takes in every hex digit that
    // follows, and the "be" of the next word would count as such.
    return BuildText("compilation cancelled!", "\xDC"
                                               "bersetzung abgebrochen!");
}
const char* CancelledLib() {
    return BuildText("compilation cancelled!!", "\xDC"
                                                "bersetzung abgebrochen!");
}
const char* BinaryNotCreated() {
    return BuildText("The binary file cannot be created!", "Die Bin\xE4rdatei konnte nicht erstellt werden!");
}

// The optimisation level a build runs at: debug mode builds without the
// optimiser. The document keeps its own level.
int BuildOptLevel(const SourceDocument& doc) {
    return g_DebugMode ? 0 : doc.process.optLevel;
}

void NoteDebugMode(const SourceDocument& doc, BuildOutput& out) {
    // A document already at level 0 loses nothing in debug mode, so nothing is noted for it.
    if (g_DebugMode && doc.process.optLevel > 0)
        out.AppendOutput(
            std::string(BuildText("Debug Mode -> no Optimize.", "Debug Mode -> keine Optimierung.")) +
            "\r\n ");
}

// `what` must be given in upper case, since only `text` is folded.
bool ContainsNoCase(const std::string& text, const char* what) {
    return port::ToUpperAscii(text).find(what) != std::string::npos;
}

// The path an untitled document is built under.
std::string BuildPath(const SourceDocument& doc) {
    // With default names on, the title "Work " gives "Work.BAS" and "test.bas" stays as it is.
    // With them off, or without a title, the name is ORVEL.BAS.
    if (!doc.path.empty()) return doc.path;
    if (!g_ExtDefaultName || doc.title.empty()) return "ORVEL.BAS";
    if (ContainsNoCase(doc.title, ".BAS")) return doc.title;
    std::string t = doc.title;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.pop_back();
    return t + ".BAS";
}

void ReportError(BuildOutput& out, const std::string& text, const std::string& file) {
    // Line -1 and an empty line text mark a message about the file as a whole.
    out.ReportCompileError(text, "", file, -1);
}

// The target that builds `kind` for the current processor code and its
// build; reports plainly when there is none.
bool FindBuild(BuildOutput& out, BuildKind kind, const std::string& file, const CompilerTarget*& target,
               BuildFunction& fn) {
    char text[200];
    CompilerFamily family;
    // `family` is filled here and used twice below: to redirect 21065 libraries and to name the
    // family in the final message.
    if (!FamilyOfProcessor(g_ProcessorCode, family)) {
        std::snprintf(text, sizeof text,
                      BuildText("Unknown processor code %d.", "Unbekannter Prozessorcode %d."),
                      g_ProcessorCode);
        ReportError(out, text, file);
        return false;
    }
    // Libraries of the 21065 are SHARC libraries.
    if (kind == BuildKind::MakeLibFile && family == CompilerFamily::Sharc21065) {
        family = CompilerFamily::Sharc;
        target = FindTarget(family);
    } else {
        target = FindTargetByProcessor(g_ProcessorCode);
    }
    // A target can exist and still have no function for this kind; that is reported just like a
    // missing target. On success both `target` and `fn` are set, and callers may use them only
    // then.
    if (target) fn = kind == BuildKind::MakeLibFile ? target->buildLibrary : target->build;
    if (target && fn) return true;
    std::snprintf(
        text, sizeof text,
        BuildText("No compiler for processor code %d (%s) is built into this program yet.",
                  "F\xFCr den Prozessorcode %d (%s) ist in dieses Programm noch kein Compiler eingebaut."),
        g_ProcessorCode, CompilerFamilyName(family));
    ReportError(out, text, file);
    return false;
}

// What one build reads: the request and the settings as they are now; it
// reports to `out` and its progress to the window's dialog.
BuildContext ContextFor(const BuildRequest& request, BuildOutput& out) {
    // A snapshot of its own, so its strings and define lists can be moved into the context without
    // touching the global settings.
    CompilerSettings settings = CompilerSettings::Current();
    BuildContext context;
    context.request = request;
    context.extendedOutput = settings.extendedOutput;
    context.libraryDirectory = std::move(settings.libraryDirectory);
    context.includeDirectory = std::move(settings.includeDirectory);
    context.systemModel = settings.systemModel;
    context.batchMode = settings.batchMode;
    context.languageEnglish = settings.languageEnglish;
    context.globalDefineNames = std::move(settings.globalDefineNames);
    context.globalDefineValues = std::move(settings.globalDefineValues);
    // Only the address is kept, so `out` must live as long as the context.
    context.diagnostics = &out;
    context.progress = SetBuildProgress;
    return context;
}

// Runs the compiler; a compile error is reported at its file and line. The
// target's state is reset on every way out.
BuildResult CallCompiler(const BuildFunction& fn, const CompilerTarget& target, const BuildRequest& request,
                         BuildOutput& out, RaisedCompileError* raised = nullptr) {
    // The destructor runs after the result is formed and also when an exception passes through. A
    // result must therefore not point into state that the target's reset clears.
    struct ResetScope {
        const CompilerTarget& target;
        ~ResetScope() {
            if (target.reset) target.reset();
        }
    } reset{target};
    // The window's progress dialog, when there is one: the compile builds
    // name their kind, and every stage reports its position.
    const BuildContext context = ContextFor(request, out);
    // Library builds leave the dialog caption alone; for the others the flag tells a binary build
    // from a trial compile.
    if (request.kind != BuildKind::MakeLibFile) SelectBuildCaption(request.kind == BuildKind::MakeBinFile);
    SetBuildProgress(0);
    BuildResult result;
    try {
        result = fn(context);
    } catch (CCompilerexception& e) {
        const std::string text = e.GetMessageText(context.languageEnglish != 0);
        out.ReportCompileError(text, e.m_LineText, e.m_FileName, e.m_LineNumber, e.m_ErrorNumber);
        // Filled for compile errors only. After an internal error `raised` stays false, and the
        // caller falls back to the general cancelled box.
        if (raised) *raised = {true, text, e.m_LineText, e.m_FileName, e.m_LineNumber};
        result = BuildResult{};
    } catch (const std::exception& e) {
        ReportError(out, std::string("internal error: ") + e.what(), request.sourcePath);
        result = BuildResult{};
    }
    // A compiler may report errors through `out` and still return normally; such a build counts as
    // failed too. `out` must have been cleared beforehand, or messages of an earlier build would
    // fail this one.
    if (out.ErrorCount() > 0) result.ok = false;
    if (result.ok) SetBuildProgress(100);
    return result;
}

// What a save or build killed on the way left beside `file` goes; only a
// copy newer than the file (a save cut off after its last change) is told.
void RemoveStaleTemporariesOf(BuildOutput& out, const std::string& file) {
    // The removal happens inside this condition, so it runs whenever there is a file name; the
    // part behind it only decides whether the user is told.
    if (file.empty() || !port::RemoveStaleTemporaries(file).newerThanFile) return;
    out.ReportCompileWarning(
        BuildText("an unfinished copy newer than the file, left by a save that was cut off, "
                  "was removed",
                  "eine unvollst\xE4ndige Kopie, neuer als die Datei, von einem abgebrochenen "
                  "Speichern, wurde entfernt"),
        "", file, -1);
}

// Moves the written file to its final name, replacing an older one.
bool MoveOutput(BuildOutput& out, const std::string& written, const std::string& final) {
    // Equal names mean that the compiler already wrote to the final place, and there is nothing to
    // rename.
    if (written == final) return true;
    // A rename over the old file: there is never a moment without one. A
    // device or a folder of the name is not the build's to replace.
    std::string why;
    if (!port::RenameOverOwnFile(written, final, &why)) {
        ReportError(out, std::string(BinaryNotCreated()) + " (" + why + ")", final);
        return false;
    }
    return true;
}

// `workspaceWord` brings its own blanks and colon. With " Wkspcsize: " and sizes 1200, 64 and 32
// the line reads " Process compiled. Codesize: 1200 Wkspcsize: 64 Stacksize: 32 Byte".
void AppendSizeLine(BuildOutput& out, const BuildResult& r, const char* workspaceWord) {
    std::string line = "\r\n Process compiled. Codesize: ";
    line += std::to_string(r.codeSize);
    line += workspaceWord;
    line += std::to_string(r.workspaceSize);
    line += " Stacksize: ";
    line += std::to_string(r.stackSize);
    line += " Byte";
    out.AppendOutput(line);
}

void ShowBox(const BuildHooks& hooks, const std::string& text) {
    // The hook may be empty, and batch builds show no box even when it is set.
    if (hooks.messageBox && !g_BatchMode) hooks.messageBox(text);
}

const char* ReadOnlyText(BuildKind kind) {
    return kind == BuildKind::MakeBinFile
               ? BuildText("The file is readonly.Bin-File can not be created.",
                           "Datei ist schreibgesch\xFCtzt.Bin-File konnte nicht erstellt werden. ")
               : BuildText("The file is readonly.Library can not be created.",
                           "Datei ist schreibgesch\xFCtzt.Library konnte nicht erstellt werden. ");
}

// The message box after a build with errors.
void ShowCancelledBox(const BuildHooks& hooks, const BuildOutput& out, const char* cancelled) {
    std::string text = cancelled;
    // The hint on double-clicking needs at least two messages: one error without warnings gives 1
    // and no hint, one error and one warning give 2.
    if (out.ErrorCount() + out.WarningCount() > 1)
        text += BuildText(
            "\n\nDoubleclick on error/warning in the Info- window \nwill go to the corresponding line in "
            "the sourcetext.",
            "\n\nDoppeltes Klicken auf Fehler/Warnungen im Infofenster markiert den Fehler im "
            "Editierfenster.");
    ShowBox(hooks, text);
}

// A process with an external event must run at high priority.
bool CheckEventPriority(const SourceDocument& doc, BuildOutput& out) {
    // Priority 0 is the high one; any other value together with event source 1 is refused.
    if (doc.process.priority == 0 || doc.process.eventSource != 1) return true;
    out.AppendOutput(std::string("\r\n ") +
                     BuildText("A process with external event must have high priority !",
                               "Ein Prozess mit externem Event muss hohe Priorit\xE4t haben!"));
    // The cancelled line is added here, so callers return at once and do not go through their own
    // cancel steps, which would print it twice.
    out.AppendOutput(std::string("\r\n ") + Cancelled());
    return false;
}

// A process number without a process character has no image name and no
// device slot; the compilers would wrap it into one.
bool ReportProcessNumberRange(BuildOutput& out, const SourceDocument& doc, const std::string& file) {
    // True means that an error was reported. For a processor code without a letter the answer is
    // false even for number 16, which leaves the report to FindBuild.
    if (ProcessCharacter(doc.process.processNumber) || !ProcessorLetter(g_ProcessorCode)) return false;
    char text[120];
    std::snprintf(text, sizeof text,
                  BuildText("Process number %d is out of range (1 to 15).", "Prozessnummer %d liegt au\xDF"
                                                                            "erhalb des Bereichs 1 bis 15."),
                  doc.process.processNumber);
    ReportError(out, text, file);
    return true;
}

// Collects the document, the settings and the device inputs into one request. The request keeps a
// pointer to doc.trace, so the document must outlive it.
BuildRequest MakeRequest(BuildKind kind, const std::string& file, SourceDocument& doc,
                         const BuildInputs& inputs) {
    const CompilerSettings settings = CompilerSettings::Current();
    BuildRequest r;
    r.kind = kind;
    r.sourcePath = file;
    r.basePath = SourceBase(file);
    // Stays empty for an untitled document; RunCompile then fills in the current folder.
    if (!doc.path.empty()) r.documentFolder = std::filesystem::path(doc.path).parent_path().string();
    r.processorCode = settings.processorCode;
    r.process = doc.process;
    // An image knows high (0) and low (1); a header that holds another
    // value runs the process at low priority, as the rest of the build does.
    if (r.process.priority != 0) r.process.priority = 1;
    r.trace = &doc.trace;
    // Only the trial compile gets the document's local variable setting; binary and library builds
    // get 0.
    r.localVariables = kind == BuildKind::Compile ? doc.localVariables : 0;
    r.deviceNumber = inputs.deviceNumber;
    r.autostart = inputs.autostart;
    r.boardMemorySize = settings.boardMemorySize;
    r.tarvoSorelFlag = settings.tarvoSorelFlag;
    r.timingAnalyser = settings.timingAnalyser;
    // Must follow the copy of doc.process, since it replaces the level in that copy. At document
    // level 2 in debug mode the request gets level 0 and optimize 0, while the document keeps 2.
    r.process.optLevel = BuildOptLevel(doc);
    r.optimize = r.process.optLevel > 0 ? 1 : 0;
    r.highPriority = doc.process.priority == 0 ? 1 : 0;
    r.noNops = doc.noNops;
    r.debugMode = settings.debugMode;
    return r;
}

BuildInputs InputsOf(const BuildHooks& hooks) {
    // Inputs handed over by the caller win over the stored settings.
    return hooks.inputs ? *hooks.inputs : BuildInputs::FromSettings();
}

// A build writes the header in front of the text and the image beside it:
// before anything is written, a document that is plainly no source is
// refused (binary bytes, or the file the build would replace with its
// output), and a line the compiler would refuse is reported at its line.
bool CheckSourceBeforeWriting(BuildOutput& out, const SourceDocument& doc, const std::string& builtFile,
                              const std::string& outputFile) {
    const std::string name = doc.path.empty() ? doc.title : doc.path;
    std::error_code ec;
    // equivalent() compares the files and not their spelling, so a link that leads back to the
    // source is caught as well. An empty output name, as in a trial compile, skips this test and
    // the length test.
    if (!doc.path.empty() && !outputFile.empty() && std::filesystem::exists(doc.path, ec) &&
        std::filesystem::equivalent(doc.path, outputFile, ec)) {
        ReportError(out,
                    name + BuildText(" is no source: the build would write its output over it. Nothing was "
                                     "written.",
                                     " ist keine Quelldatei: die \xDC"
                                     "bersetzung w\xFCrde ihre Ausgabe dar\xFC"
                                     "berschreiben. Es wurde nichts geschrieben."),
                    name);
        return false;
    }
    if (!outputFile.empty() && port::FileNameTooLong(outputFile)) {
        ReportError(out,
                    std::string(BinaryNotCreated()) + " (" +
                        BuildText("file name too long", "Dateiname zu lang") + ")",
                    outputFile);
        return false;
    }
    if (HoldsBinaryBytes(doc.text)) {
        ReportError(out,
                    name + BuildText(" is no source: it holds binary bytes. Nothing was written.",
                                     " ist keine Quelldatei: sie enth\xE4lt Bin\xE4rbytes. Es wurde "
                                     "nichts geschrieben."),
                    name);
        return false;
    }
    // The compiler's limit: 255 characters with the line feed.
    constexpr size_t kMaxLine = 255;
    // Line numbers count the header that will stand in front of the text, so the first text line
    // is kOptionsHeaderLines + 1. CompileErrorLineText undoes the same offset.
    int line = kOptionsHeaderLines;
    for (size_t pos = 0; pos < doc.text.size();) {
        size_t nl = doc.text.find('\n', pos);
        const bool hasNewline = nl != std::string::npos;
        size_t end = hasNewline ? nl : doc.text.size();
        ++line;
        size_t length = end - pos;
        if (length > 0 && doc.text[end - 1] == '\r') --length;
        // The carriage return is not counted, the line feed is: 254 characters with a line feed
        // make 255 and pass, 255 with one make 256 and are refused. A last line of 255 without a
        // line feed passes.
        if (length + (hasNewline ? 1 : 0) > kMaxLine) {
            out.ReportCompileError(CompileErrorText(51, g_LanguageEnglish != 0), doc.text.substr(pos, 250),
                                   builtFile, line, 51);
            return false;
        }
        pos = hasNewline ? nl + 1 : end;
    }
    return true;
}

// Saves the document for the build, its header with the level the build runs
// at; reports when it cannot.
bool SaveForBuild(BuildOutput& out, const SourceDocument& doc, const std::string& file) {
    std::string error;
    bool saved;
    // In debug mode a document above level 0 is saved through a copy, so the header in the file
    // shows level 0 and the document in memory stays unchanged.
    if (BuildOptLevel(doc) == doc.process.optLevel) {
        saved = doc.SaveTo(file, error);
    } else {
        SourceDocument built = doc;
        built.process.optLevel = BuildOptLevel(doc);
        saved = built.SaveTo(file, error);
    }
    if (saved) return true;
    ReportError(out, error, file);
    return false;
}

} // namespace

BuildInputs BuildInputs::FromSettings() {
    const CompilerSettings settings = CompilerSettings::Current();
    return BuildInputs{settings.deviceNumber, settings.autostart};
}

// Asks twice because root may write to a file whatever its permission bits say: the first test
// then sees no obstacle, while the second still honours a file with all write bits cleared.
bool IsReadOnlySource(const std::string& path) {
    if (IsReadOnlyFile(path)) return true;
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    // A missing or unreachable file is not called read-only here.
    if (ec || !std::filesystem::exists(status)) return false;
    using std::filesystem::perms;
    return (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) ==
           perms::none;
}

BuildRefusal ConfirmBuild(BuildKind kind, const SourceDocument& doc, const BuildHooks& hooks) {
    // A trial compile writes only its scratch copy, so it needs neither the question about saving
    // nor a writable source.
    if (kind == BuildKind::Compile) return BuildRefusal::None;
    const bool bin = kind == BuildKind::MakeBinFile;
    // Without a confirmSave hook a modified document counts as confirmed.
    if (doc.modified && hooks.confirmSave && !hooks.confirmSave()) {
        ShowBox(hooks,
                bin ? BuildText("Bin-File can not be created.", "Bin-File konnte nicht erstellt werden.")
                    : BuildText("Library can not be created.", "Library konnte nicht erstellt werden."));
        return BuildRefusal::NotSaved;
    }
    if (!doc.path.empty() && IsReadOnlySource(doc.path)) {
        ShowBox(hooks, ReadOnlyText(kind));
        return BuildRefusal::ReadOnly;
    }
    return BuildRefusal::None;
}

// Cuts the extension of the last path part: "/x/T.BAS" gives "/x/T". The path comes back whole
// when the dot lies in a folder name, as in "/a.b/T", or starts the file name, as in "/x/.BAS".
// RunMakeLibFile takes an unchanged path as "no extension".
std::string SourceBase(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return path;
    return path.substr(0, dot);
}

// Maps 1 to 9 to their digits, 10 to '0' and 11 to 15 to 'A' to 'E'. Other numbers give the value
// 0, not the digit '0', so callers can test the result as a condition.
char ProcessCharacter(int n) {
    if (n >= 1 && n <= 9) return static_cast<char>('0' + n);
    if (n == 10) return '0';
    if (n >= 11 && n <= 15) return static_cast<char>('A' + n - 11);
    return 0;
}

char ProcessorLetter(int code) {
    switch (code) {
    case 200:
        return '2';
    case 400:
        return '4';
    case 450:
        return '5';
    case 800:
        return '8';
    case 21062:
    // 21062 and 21065 share a letter, so their images and libraries for the same base and process
    // number have the same names and replace each other.
    case 21065:
        return '9';
    case 21160:
        return 'A';
    case 0x6000:
        return 'B';
    default:
        return 0;
    }
}

// The base "prog" with code 21062 and process 11 gives "prog.T9A". Code 0x9001 has a fixed
// extension and ignores the process number. An empty result means that there is no name, either
// for lack of a letter or because the number is out of range.
std::string ProcessImageName(const std::string& base, int code, int processNumber) {
    if (code == 0x9001) return base + ".TTI";
    char letter = ProcessorLetter(code), process = ProcessCharacter(processNumber);
    if (!letter || !process) return {};
    return base + ".T" + letter + process;
}

std::string LibraryFileName(const std::string& base, int code) {
    if (code == 0x9001) return base + ".LIT";
    char letter = ProcessorLetter(code);
    // The base "prog" with code 400 gives "prog.LI4"; an unknown code gives an empty name.
    return letter ? base + ".LI" + letter : std::string();
}

namespace {
// The folders of program runs that have ended go with the next run's first compile.
void RemoveFoldersOfEndedRuns(const std::filesystem::path& parent) {
    std::error_code ec;
    // The error_code forms do not throw: a folder that cannot be listed just ends the loop, and
    // the compile goes on.
    for (auto it = std::filesystem::directory_iterator(parent, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only names made of digits can be process folders; anything else in the parent folder is
        // left alone.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code gone;
        // A process that is still running has an entry under /proc, so its folder stays, and so
        // does the one of this process.
        if (name != std::to_string(getpid()) && !std::filesystem::exists("/proc/" + name, gone))
            std::filesystem::remove_all(it->path(), gone);
    }
}

// Tries the runtime folder first, if it exists, then the cache folder, then ".cache" under HOME.
// An empty result means that none of them was usable, and RunCompile reports that.
std::filesystem::path ScratchParent() {
    // Only absolute folders count, as the XDG rules say.
    auto absoluteFolder = [](const char* variable) -> std::filesystem::path {
        const char* value = std::getenv(variable);
        return value && value[0] == '/' ? std::filesystem::path(value) : std::filesystem::path();
    };
    std::error_code ec;
    std::filesystem::path run = absoluteFolder("XDG_RUNTIME_DIR");
    if (!run.empty() && std::filesystem::is_directory(run, ec)) return run / "orvel";
    std::filesystem::path cache = absoluteFolder("XDG_CACHE_HOME");
    if (cache.empty()) {
        std::filesystem::path home = absoluteFolder("HOME");
        if (home.empty()) return {};
        cache = home / ".cache";
    }
    return cache / "orvel";
}
} // namespace

// The process number in the path keeps two running programs from writing to the same scratch file.
// Within one program each compile uses the same file again.
std::string CompileScratchFile() {
    const std::filesystem::path parent = ScratchParent();
    if (parent.empty()) return {};
    const std::filesystem::path folder = parent / std::to_string(getpid());
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) return {};
    // Nobody else reads what the user compiles.
    using std::filesystem::perms;
    std::filesystem::permissions(parent, perms::owner_all, ec);
    std::filesystem::permissions(folder, perms::owner_all, ec);
    static std::once_flag pruned;
    // Runs once per program run, at the first compile that gets a folder; later compiles skip the
    // search.
    std::call_once(pruned, [&] { RemoveFoldersOfEndedRuns(parent); });
    return (folder / "ORVEL.BAS").string();
}

std::string CompileErrorLineText(const RaisedCompileError& e, const SourceDocument& doc,
                                 const std::string& builtFile) {
    // Only an error in the built file, at a line of its text, names an editor
    // line; an include's line number or a header line would pick a wrong one.
    std::string lineText = e.lineText;
    // Zero-based index into the document text: an error on the first line after the header gives
    // 0. Header lines and the line number -1 come out negative, and the text carried by the error
    // is kept.
    const int index = e.lineNumber - kOptionsHeaderLines - 1;
    if ((e.fileName.empty() || e.fileName == builtFile) && index >= 0) {
        size_t begin = 0;
        // Steps over `index` line feeds. If the text has fewer, `begin` ends as npos and the
        // error's own line text stays.
        for (int i = 0; i < index && begin != std::string::npos; ++i) {
            begin = doc.text.find('\n', begin);
            if (begin != std::string::npos) ++begin;
        }
        if (begin != std::string::npos && begin < doc.text.size()) {
            const size_t end = doc.text.find('\n', begin);
            // The last line may lack a line feed; npos as the length then takes everything up to
            // the end.
            std::string line = doc.text.substr(begin, end == std::string::npos ? end : end - begin);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lineText = line.substr(0, 255);
        }
    }
    return lineText;
}

// Builds the box from the faulty line, if one is known, the message and the file name. Without a
// line, the heading is closed with "!" and the message follows directly.
std::string CompileErrorBoxText(const RaisedCompileError& e, const SourceDocument& doc,
                                const std::string& builtFile) {
    const std::string lineText = CompileErrorLineText(e, doc, builtFile);
    std::string text = BuildText(" An Error is found ", " Es ist ein Fehler aufgetreten ");
    const char* error = BuildText(" Error : ", " Fehlermeldung : ");
    if (!lineText.empty())
        text += error + std::string("\r\n       ") + lineText + " \r\n";
    else
        text += "!\r\n";
    text += error + e.message + "\r\n" +
            BuildText("Compilation aborted !", "\xDC"
                                               "bersetzung abgebrochen!");
    if (!e.fileName.empty()) text += BuildText("\r\nIn File: ", "\r\nIn Datei: ") + e.fileName + "\r\n";
    return text;
}

// Compiles the document without touching its own file. The source goes to the scratch path, the
// compiler reads it there, and the document gets back only the trace line numbers.
BuildCommandResult RunCompile(SourceDocument& doc, BuildOutput& out, const BuildHooks& hooks) {
    BuildCommandResult res;
    out.ClearOutput();
    NoteDebugMode(doc, out);
    out.AppendOutput(std::string(BuildText("Compile : ", "Kompiliere : ")) +
                     (doc.path.empty() ? doc.title : doc.path));

    // The scratch copy is the compiler's input only: the document keeps its
    // own name (none while untitled) and its modified state.
    const std::string scratch = CompileScratchFile();
    if (scratch.empty()) {
        ReportError(
            out,
            BuildText("No folder for the scratch copy of the compile could be made (set XDG_RUNTIME_DIR "
                      "or HOME).",
                      "F\xFCr die Arbeitskopie der \xDC"
                      "bersetzung konnte kein Ordner angelegt werden (XDG_RUNTIME_DIR oder HOME "
                      "setzen)."),
            doc.path.empty() ? doc.title : doc.path);
        out.AppendOutput(std::string("\r\n ") + Cancelled());
        out.AppendMessageCount();
        ShowCancelledBox(hooks, out, Cancelled());
        return res;
    }
    res.builtFile = scratch;
    out.SetDefaultFile(scratch);
    // Clears away the copy of the previous compile before the checks, so that a refused build does
    // not leave older source under this name.
    port::RemoveOwnFile(scratch);

    const CompilerTarget* target = nullptr;
    BuildFunction fn;
    BuildResult result;
    bool built = false;
    if (!CheckEventPriority(doc, out)) return res;
    // The empty branch is deliberate in its effect: the error is already reported, `built` stays
    // false, and the common cancel steps below run. In the next condition the order counts:
    // nothing is saved before the checks pass, and no compiler is looked up before the save
    // succeeds.
    if (ReportProcessNumberRange(out, doc, scratch)) {
    } else if (CheckSourceBeforeWriting(out, doc, scratch, {}) && SaveForBuild(out, doc, scratch) &&
               FindBuild(out, BuildKind::Compile, scratch, target, fn)) {
        // Resets the four section lines first, so a compile that fails or returns no trace lines
        // does not leave those of an earlier one.
        doc.trace.lowInitLine = doc.trace.initLine = doc.trace.eventLine = doc.trace.finishLine = -1;
        BuildRequest request = MakeRequest(BuildKind::Compile, scratch, doc, InputsOf(hooks));
        // The scratch copy stands elsewhere: an untitled document's includes are where the user is.
        std::error_code ec;
        if (request.documentFolder.empty())
            request.documentFolder = std::filesystem::current_path(ec).string();
        result = CallCompiler(fn, *target, request, out);
        // Trace lines are taken over whenever the result has them, before its success is looked
        // at.
        if (result.traceLines) {
            doc.trace.lowInitLine = result.traceLines->lowInitLine;
            doc.trace.initLine = result.traceLines->initLine;
            doc.trace.eventLine = result.traceLines->eventLine;
            doc.trace.finishLine = result.traceLines->finishLine;
        }
        built = result.ok;
    }
    if (!built) {
        out.AppendOutput(std::string("\r\n ") + Cancelled());
        out.AppendMessageCount();
        ShowCancelledBox(hooks, out, Cancelled());
        return res;
    }
    out.AppendMessageCount();
    AppendSizeLine(out, result, " Workspacesize: ");
    res.ok = true;
    // The result is moved out, so the size line above has to be written before this.
    res.compiled = std::move(result);
    return res;
}

BuildCommandResult RunMakeBinFile(SourceDocument& doc, BuildOutput& out, const std::string& outputName,
                                  const BuildHooks& hooks) {
    BuildCommandResult res;
    const BuildRefusal refusal = ConfirmBuild(BuildKind::MakeBinFile, doc, hooks);
    // A declined save returns before the output is cleared, so the messages of the last build stay
    // visible. A read-only file clears them and reports an error.
    if (refusal == BuildRefusal::NotSaved) return res;
    out.ClearOutput();
    if (refusal == BuildRefusal::ReadOnly) {
        ReportError(out, ReadOnlyText(BuildKind::MakeBinFile), doc.path);
        return res;
    }
    NoteDebugMode(doc, out);
    // Make Bin File loads into the device only for the 21065L, and only in
    // the window: a batch build writes files.
    BuildInputs inputs = InputsOf(hooks);
    if (g_ProcessorCode != 21065 || g_BatchMode) inputs.deviceNumber = 0;
    out.AppendOutput(std::string(BuildText("Make Bin File : ", "Erzeuge Bin Datei : ")) + doc.path);

    // From here on an untitled document has a path, and it keeps that path even if the build fails
    // later.
    doc.path = BuildPath(doc);
    res.builtFile = doc.path;
    out.SetDefaultFile(doc.path);
    const std::string base = SourceBase(doc.path);

    const CompilerTarget* target = nullptr;
    BuildFunction fn;
    BuildResult result;
    RaisedCompileError raised;
    // `outputName` stands in for the base and gets the extension added: "out" with code 800 and
    // process 1 gives "out.T81".
    const std::string image =
        ProcessImageName(outputName.empty() ? base : outputName, g_ProcessorCode, doc.process.processNumber);
    RemoveStaleTemporariesOf(out, doc.path);
    RemoveStaleTemporariesOf(out, image);
    if (!CheckEventPriority(doc, out)) {
        if (g_BatchMode) out.WriteMessageFiles(base);
        return res;
    }
    // `saved` tells only that the source was written; it stays true when the compile fails
    // afterwards.
    res.saved = CheckSourceBeforeWriting(out, doc, doc.path, image) && SaveForBuild(out, doc, doc.path);
    if (!res.saved) {
    } else if (image.empty() && ProcessorLetter(g_ProcessorCode)) {
        ReportProcessNumberRange(out, doc, doc.path);
    } else if (FindBuild(out, BuildKind::MakeBinFile, doc.path, target, fn)) {
        BuildRequest request = MakeRequest(BuildKind::MakeBinFile, doc.path, doc, inputs);
        // Each build writes its image under its final name through a
        // temporary of its own: two builds of one source never share a file.
        request.outputFile = image;
        result = CallCompiler(fn, *target, request, out, &raised);
    }
    // All failures above meet here: a refused save, a bad process number, a missing target and a
    // failed compile leave a result that is not ok.
    if (!result.ok) {
        out.AppendOutput(std::string("\r\n ") + Cancelled());
        out.AppendMessageCount();
        if (g_BatchMode) out.WriteMessageFiles(base);
        // Only a raised compile error, in a variant that has this box, gives the detailed text and
        // sets markText; other failures get the general cancelled box.
        if (raised.raised && CurrentIdeVariant().compileErrorBox) {
            ShowBox(hooks, CompileErrorBoxText(raised, doc, doc.path));
            res.markText = CompileErrorLineText(raised, doc, doc.path);
        } else
            ShowCancelledBox(hooks, out, Cancelled());
        return res;
    }
    // A compiler that names no output file is taken to have written the base with ".BIN", so
    // "prog.BIN" is renamed to the image name.
    const std::string written = result.outputFile.empty() ? base + ".BIN" : result.outputFile;
    bool moved = MoveOutput(out, written, image);
    out.AppendMessageCount();
    AppendSizeLine(out, result, " Wkspcsize: ");
    if (g_BatchMode) out.WriteMessageFiles(base);
    // A failed rename reports an error but does not stop the counts, the size line or the message
    // files. The output name is returned only if the image really stands there.
    res.ok = moved && out.ErrorCount() == 0;
    if (moved) res.outputFile = image;
    return res;
}

// Follows the same path as the binary build, but each failure after the read-only check leaves
// through `cancel`, and debug mode is refused outright.
BuildCommandResult RunMakeLibFile(SourceDocument& doc, BuildOutput& out, const std::string& outputName,
                                  const BuildHooks& hooks) {
    BuildCommandResult res;
    const BuildRefusal refusal = ConfirmBuild(BuildKind::MakeLibFile, doc, hooks);
    if (refusal == BuildRefusal::NotSaved) return res;
    out.ClearOutput();
    if (refusal == BuildRefusal::ReadOnly) {
        ReportError(out, ReadOnlyText(BuildKind::MakeLibFile), doc.path);
        return res;
    }
    out.AppendOutput(std::string(BuildText("Make Lib File : ", "Erzeuge Lib Datei : ")) + doc.path);

    const std::string path = BuildPath(doc);
    const std::string base = SourceBase(path);
    out.SetDefaultFile(path);
    // Captures by reference and returns a copy of `res` as it stands at the call, so `builtFile`
    // and `saved` set by then reach the caller. Batch mode gets message files, the window gets a
    // box.
    auto cancel = [&] {
        out.AppendOutput(std::string("\r\n ") + CancelledLib());
        out.AppendMessageCount();
        if (g_BatchMode)
            out.WriteMessageFiles(base);
        else
            ShowBox(hooks, CancelledLib());
        return res;
    };
    // Tested before the document takes its new path, so this refusal leaves an untitled document
    // untitled.
    if (g_DebugMode) {
        out.AppendOutput(std::string("\r\n") +
                         BuildText("Debug mode is on, but libraries are not able to support the debug mode.",
                                   "Debug Mode ist aktiv, dies wird aber nicht unterst\xFCtzt."));
        return cancel();
    }
    doc.path = path;
    res.builtFile = path;
    // An unchanged base means that there is no extension to compare. Otherwise the cut-off part
    // must be ".BAS" in any case, so "x.bas" passes and "x.txt" does not.
    if (base == path || !port::EqualsNoCaseAscii(path.substr(base.size()), ".BAS")) {
        ReportError(out, BuildText("Filename must end with .BAS.", "Dateiname mu\xDF Endung .BAS haben."),
                    "");
        return cancel();
    }
    RemoveStaleTemporariesOf(out, path);
    RemoveStaleTemporariesOf(out, LibraryFileName(outputName.empty() ? base : outputName, g_ProcessorCode));
    if (!CheckSourceBeforeWriting(out, doc, path, LibraryFileName(base, g_ProcessorCode)) ||
        !SaveForBuild(out, doc, path))
        return cancel();
    // Set once the source is on disk; a missing compiler or a failed compile after this still
    // returns it as true.
    res.saved = true;

    const CompilerTarget* target = nullptr;
    BuildFunction fn;
    if (!FindBuild(out, BuildKind::MakeLibFile, path, target, fn)) return cancel();
    const std::string library = LibraryFileName(outputName.empty() ? base : outputName, g_ProcessorCode);
    BuildRequest request = MakeRequest(BuildKind::MakeLibFile, path, doc, InputsOf(hooks));
    request.outputFile = library;
    BuildResult result = CallCompiler(fn, *target, request, out);
    if (!result.ok) return cancel();

    // Falls back to the base with ".BIN" as the binary build does; when the compiler already wrote
    // under the library name, MoveOutput has nothing to do.
    const std::string written = result.outputFile.empty() ? base + ".BIN" : result.outputFile;
    bool moved = MoveOutput(out, written, library);
    out.AppendMessageCount();
    if (g_BatchMode) out.WriteMessageFiles(base);
    // Both conditions are needed: a successful move alone does not count if errors were reported
    // on the way.
    res.ok = moved && out.ErrorCount() == 0;
    if (moved) res.outputFile = library;
    return res;
}
