// Compile, Make Bin File and Make Lib File without a window. Each command
// takes a source document with its process settings, finds the compiler
// target of g_ProcessorCode (FindTargetByProcessor),
// reports through the BuildOutput it is given (the build's context carries
// it to the compiler), moves the written file to its final name and always calls the
// target's reset afterwards. The window calls the same commands.
#pragma once

#include "build_output.h"
#include "compiler_registry.h"
#include "source_document.h"

#include <functional>
#include <optional>
#include <string>

// What a build takes from the settings. The window reads them on its own
// thread when the user asks for the build; the build thread reads no global
// the window may change meanwhile.
struct BuildInputs {
    int deviceNumber = 0; // Compile loads the process into it when above 0
    int autostart = 0;    // 0: the loaded process is started
    // g_DeviceNumber and g_Autostart as they are now.
    static BuildInputs FromSettings();
};

// What the window adds to a command; without it the commands run headless.
struct BuildHooks {
    // "Save changes?" for a modified document: true for Yes. Unset means Yes.
    std::function<bool()> confirmSave;
    // A message box; never called in batch mode (g_BatchMode).
    std::function<void(const std::string&)> messageBox;
    // The settings of the build; unset: read them when the command starts.
    std::optional<BuildInputs> inputs;
};

// Why a command does not build: the user declined to save the document, or
// its file is read-only.
enum class BuildRefusal { None, NotSaved, ReadOnly };
// The questions and refusals before Make Bin File and Make Lib File (Compile
// asks nothing): "Save changes?" for a modified document, then the refusal of
// a read-only file, each with its box. The commands ask them again
// themselves; the window asks first on its own thread, where it can show a
// box, and then runs the command with the answer given.
BuildRefusal ConfirmBuild(BuildKind kind, const SourceDocument& doc, const BuildHooks& hooks);
// A source the commands refuse to write: the file cannot be written, or it
// has no write permission at all (which root would ignore).
bool IsReadOnlySource(const std::string& path);

struct BuildCommandResult {
    bool ok = false;        // built, and no error was reported
    std::string builtFile;  // the file the compiler read (CompileScratchFile() for Compile)
    std::string outputFile; // process image or library written (Make Bin / Lib File)
    BuildResult compiled;   // Compile: what the compiler left for the trace window and the local-variable bar
    std::string markText;   // Make Bin File: the source line its error box quotes, for the editor to mark
    bool saved = false;     // Make Bin / Lib File: the document's own file holds what the build saved
};

// A compile error the compiler raised, for the error box of Zentrel's Make Bin File.
struct RaisedCompileError {
    bool raised = false;
    std::string message, lineText, fileName;
    int lineNumber = -1; // counts the options header
};
// " An Error is found  Error : \r\n       <line> \r\n Error : <message>\r\nCompilation aborted !"
// and the file it names. The source line is the document's own only for an
// error of `builtFile` at one of its text's lines; otherwise the error's own
// line text.
std::string CompileErrorBoxText(const RaisedCompileError& error, const SourceDocument& doc,
                                const std::string& builtFile);
// The source line that box quotes (empty: none).
std::string CompileErrorLineText(const RaisedCompileError& error, const SourceDocument& doc,
                                 const std::string& builtFile);

// The scratch copy "ORVEL.BAS" that Compile builds, in a folder of this
// program run's own ($XDG_RUNTIME_DIR/orvel/<pid>, else the cache folder's
// orvel/<pid>), so that it overwrites nothing of the user's. The folder is
// made when missing; empty when it cannot be.
std::string CompileScratchFile();
// Compile: builds the scratch copy; its #INCLUDEs are found beside the
// document (the current folder for an untitled one). The compiler loads the
// process when the device number is above 0. The document keeps its own
// path (none for an untitled one) and its modified state.
BuildCommandResult RunCompile(SourceDocument& doc, BuildOutput& out, const BuildHooks& hooks = {});
// Make Bin File: saves and builds the document's own file with device
// number 0 and leaves the process image beside it (or under
// `outputName` + its extension, the /A name of a batch build).
BuildCommandResult RunMakeBinFile(SourceDocument& doc, BuildOutput& out, const std::string& outputName = {},
                                  const BuildHooks& hooks = {});
// Make Lib File: builds a library of the document's routines.
BuildCommandResult RunMakeLibFile(SourceDocument& doc, BuildOutput& out, const std::string& outputName = {},
                                  const BuildHooks& hooks = {});

// File-name letters: the process character ('1'..'9' for processes 1 to 9,
// '0' for 10, 'A'..'E' for 11 to 15; 0 for any other number) and the
// processor letter (2, 4, 5, 8, 9 for 21062 and 21065, A for 21160, B for the
// TigerSHARC; 0 for any other code).
char ProcessCharacter(int processNumber);
char ProcessorLetter(int processorCode);
// base + ".T" + processor letter + process character ("x.T91"); the Mibo
// image is base + ".TTI". Empty when a letter is missing.
std::string ProcessImageName(const std::string& base, int processorCode, int processNumber);
// base + ".LI" + processor letter ("x.LI9"); Mibo base + ".LIT".
std::string LibraryFileName(const std::string& base, int processorCode);
// The path up to the last "." of its file name.
std::string SourceBase(const std::string& path);
