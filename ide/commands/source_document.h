// A source document on disk: the program text preceded by the 13-line options
// header that carries its process settings. The header is written in front of
// the text on every save and taken off on load. Sources are Windows-1252
// bytes; the header's "ß" and "ä" are the bytes 0xDF and 0xE4.
#pragma once

#include "compiler_registry.h"

#include <array>
#include <string>
#include <string_view>

// Orvel writes "Prozeßnummer = n"; Zentrel adds " Mibo" after the number,
// writes the external-event parameters on the event-source line and reads
// four more lines (EventSource, EventMask, EventValue, EventOption).
enum class HeaderFlavor { Orvel, Zentrel };

// Number of header lines: compiler line numbers count them, so the first
// program line of a source with a header is line 14.
inline constexpr int kOptionsHeaderLines = 13;

// The header lines as they stood in the file, by position (0 the first star
// line, 12 the closing one), each with its line end; empty where the file had
// none. A save writes a line whose values did not change back as it was, a
// note after the value included.
using OptionsHeaderLines = std::array<std::string, kOptionsHeaderLines>;

// The 13 header lines, "\r\n" after each. With `original`, a line that
// carries the same values as its original is that original, byte for byte;
// a changed value replaces the number of a one-value line and keeps the rest.
std::string WriteOptionsHeader(const ProcessSettings& settings, HeaderFlavor flavor = HeaderFlavor::Orvel,
                               const OptionsHeaderLines* original = nullptr);

// Takes the header off the front of `text` and reads it into `settings`.
// Each line is matched by its position and whole key ("*", blanks, the key,
// blanks, "="); numbers are taken as written. Returns false, changing
// neither, when the text does not begin with the star line or when one of
// the five fixed lines (process number, delay, event source, loops,
// priority) is missing: program lines are never taken for header lines.
// Lines starting with "*" after the header lines stay in the text; the
// closing star line is removed only where it follows them.
bool ReadOptionsHeader(std::string& text, ProcessSettings& settings,
                       HeaderFlavor flavor = HeaderFlavor::Orvel, OptionsHeaderLines* lines = nullptr);

// True when a text is plainly no source: it holds a NUL, or more than one
// byte in a hundred is a control byte that sources do not hold.
bool HoldsBinaryBytes(std::string_view text);

// True when the first 80 bytes of the file name the co-processor ("Mibo"):
// such a source belongs to Zentrel.
bool IsCoprocessorSource(const std::string& path);

// The document a build command works on.
struct SourceDocument {
    std::string path;        // as the user gave it; empty for an untitled document
    std::string title;       // of an untitled document
    std::string text;        // program text without the header
    ProcessSettings process; // from the header, or the defaults of a new document
    TraceSettings trace;
    int noNops = 0;                 // the view's "No Nops" flag
    int localVariables = 0;         // the view's local-variables flag (Compile only)
    bool byteOrderMark = false;     // the file began with a UTF-8 byte-order mark, kept in front
    bool hadHeader = false;         // the file began with an options header (behind the mark)
    bool headerless = false;        // saved without a header unless it had one (no source)
    OptionsHeaderLines headerLines; // as loaded, kept by a save
    bool modified = false;
    HeaderFlavor flavor = HeaderFlavor::Orvel;

    // Reads the file (a regular file of at most port::kMaxSourceBytes); on
    // failure returns false with a message and changes nothing.
    bool Load(const std::string& file, std::string& error);
    // Header and text as a save writes them.
    std::string Serialize() const;
    // Writes header and text to `file` (the document keeps its own path):
    // to a new file beside it, renamed over it, so that a failed write leaves
    // the old file whole. Refuses a read-only file. Leaves a file that
    // already holds exactly these bytes untouched.
    bool SaveTo(const std::string& file, std::string& error) const;
};

// A new document's settings for the processor code (delay 3000 on the TigerSHARC).
ProcessSettings NewDocumentSettings(int processorCode);

// True when the file exists and cannot be written.
bool IsReadOnlyFile(const std::string& path);
// The system's reason why the existing file `path` cannot be written ("Read-only
// file system", "Permission denied"), in the program's language (Windows-1252).
std::string WriteRefusalReason(const std::string& path);
// A writer's reason ("cannot write F: No space left on device; the file is
// unchanged") in the program's language (Windows-1252): a German build says it in German.
std::string LocalWriteFailure(const std::string& why);
// The reason alone, without "cannot write F: ", in the program's language.
std::string WriteFailureReason(const std::string& why);
