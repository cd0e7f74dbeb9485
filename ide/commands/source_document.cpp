#include "source_document.h"

#include "build_output.h"
#include "ide_globals.h"
#include "port.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

const std::string kStarLine(40, '*');

// Header keys in Windows-1252; the reader also takes the UTF-8 spelling of a
// header that an editor on Linux re-encoded.
constexpr const char* kKeyProcess = "Proze\xDFnummer";
constexpr const char* kKeyProcessUtf8 = "Proze\xC3\x9Fnummer";
constexpr const char* kKeyPriority = "Priorit\xE4t";
constexpr const char* kKeyPriorityUtf8 = "Priorit\xC3\xA4t";

// Positions of the header lines.
enum HeaderLine {
    kOpenStar,
    kProcess,
    kDelay,
    kEventSource,
    kLoops,
    kPriority,
    kVersion,
    kFastStop,
    kOrvelVersion,
    kAtsram,
    kOptLevel,
    kSaveCompil,
    kCloseStar
};

struct HeaderKey {
    const char* key;
    const char* otherSpelling;
};
constexpr HeaderKey kKeys[kOptionsHeaderLines] = {
    {nullptr, nullptr},       {kKeyProcess, kKeyProcessUtf8}, {"Delay", nullptr},
    {"Eventsource", nullptr}, {"Number of Loops", nullptr},   {kKeyPriority, kKeyPriorityUtf8},
    {"Version", nullptr},     {"FastStop", nullptr},          {"OrvelVersion", nullptr},
    {"ATSRAM", nullptr},      {"OPT_LEVEL", nullptr},         {"SAVECOMPIL", nullptr},
    {nullptr, nullptr}};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where the value of a "*\t key = value" line starts (just after "="), or
// npos when the line is not that key's line: the whole key must stand after
// the star and blanks, followed by blanks and "=".
size_t ValueAt(std::string_view line, const char* key) {
    if (line.empty() || line[0] != '*') return std::string_view::npos;
    size_t p = 1;
    while (p < line.size() && IsBlank(line[p]))
        ++p;
    const std::string_view k(key);
    if (line.substr(p, k.size()) != k) return std::string_view::npos;
    p += k.size();
    while (p < line.size() && IsBlank(line[p]))
        ++p;
    return p < line.size() && line[p] == '=' ? p + 1 : std::string_view::npos;
}

size_t ValueAt(std::string_view line, const HeaderKey& key) {
    size_t at = ValueAt(line, key.key);
    if (at == std::string_view::npos && key.otherSpelling) at = ValueAt(line, key.otherSpelling);
    return at;
}

int ValueOf(std::string_view line, size_t at) {
    return port::StrToL32(line.substr(at), 10);
}

// Reads the values of header line `index` (its value starts at `at`).
void ParseLine(int index, std::string_view line, size_t at, ProcessSettings& s, HeaderFlavor flavor) {
    const int value = ValueOf(line, at);
    switch (index) {
    case kProcess:
        // As written: the build says when it is out of range. Zentrel takes 0 for process 1.
        s.processNumber = flavor == HeaderFlavor::Zentrel && value == 0 ? 1 : value;
        break;
    case kDelay:
        s.delay = value;
        break;
    case kEventSource:
        s.eventSource = value;
        if (flavor == HeaderFlavor::Zentrel && value == 1) {
            int* targets[] = {&s.extEventSource, &s.extEventMask, &s.extEventValue, &s.extEventOption};
            size_t eq = at - 1;
            for (int* t : targets) {
                eq = line.find('=', eq + 1);
                if (eq == std::string_view::npos) break;
                *t = port::StrToL32(line.substr(eq + 1), 10);
            }
        }
        break;
    case kLoops:
        s.loops = value;
        s.loopsSet = value > 0 ? 1 : 0;
        break;
    case kPriority:
        s.priority = value;
        if (size_t lv = line.find("\tLevel ", at); lv != std::string_view::npos)
            s.level = port::StrToL32(line.substr(lv + 7), 10);
        break;
    case kVersion:
        s.version = value;
        break;
    case kFastStop:
        s.fastStop = value;
        break;
    case kAtsram:
        s.atsram = value;
        break;
    case kOptLevel:
        s.optLevel = value;
        break;
    case kSaveCompil:
        s.saveCompil = value;
        break;
    default:
        break; // OrvelVersion: its value is not used
    }
}

std::string KeyLine(const char* key, int value, const std::string& tail = {}) {
    return "*\t " + std::string(key) + " = " + std::to_string(value) + tail + "\r\n";
}

// Header line `index` as the program writes it.
std::string GeneratedLine(int index, const ProcessSettings& s, HeaderFlavor flavor) {
    const bool mibo = flavor == HeaderFlavor::Zentrel;
    switch (index) {
    case kOpenStar:
    case kCloseStar:
        return kStarLine + "\r\n";
    case kProcess:
        return KeyLine(kKeyProcess, s.processNumber, mibo ? " Mibo" : "");
    case kDelay:
        return KeyLine("Delay", s.delay);
    case kEventSource:
        if (mibo && s.eventSource == 1)
            return KeyLine("Eventsource", s.eventSource,
                           "\tSource=" + std::to_string(s.extEventSource) + "\tMask=" +
                               std::to_string(s.extEventMask) + "\tValue=" + std::to_string(s.extEventValue) +
                               "\tOption=" + std::to_string(s.extEventOption));
        return KeyLine("Eventsource", s.eventSource);
    case kLoops:
        return KeyLine("Number of Loops", s.loops);
    case kPriority:
        return KeyLine(kKeyPriority, s.priority, s.priority == 1 ? "\tLevel " + std::to_string(s.level) : "");
    case kVersion:
        return KeyLine("Version", s.version);
    case kFastStop:
        return KeyLine("FastStop", s.fastStop);
    case kOrvelVersion:
        return KeyLine("OrvelVersion", 4000001);
    case kAtsram:
        return KeyLine("ATSRAM", s.atsram);
    case kOptLevel:
        return KeyLine("OPT_LEVEL", s.optLevel);
    default:
        return KeyLine("SAVECOMPIL", s.saveCompil);
    }
}

// Splits a line end off: "\r\n", "\n" or a lone "\r" (classic Mac files).
std::string_view WithoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The number of a one-value line.
int SingleValue(int index, const ProcessSettings& s) {
    switch (index) {
    case kProcess:
        return s.processNumber;
    case kDelay:
        return s.delay;
    case kEventSource:
        return s.eventSource;
    case kLoops:
        return s.loops;
    case kVersion:
        return s.version;
    case kFastStop:
        return s.fastStop;
    case kAtsram:
        return s.atsram;
    case kOptLevel:
        return s.optLevel;
    default:
        return s.saveCompil;
    }
}

// Header line `index` written anew in place of `original`: it ends as that
// line did, so that the file keeps its own line ends.
std::string RewrittenLine(int index, const std::string& original, const ProcessSettings& s,
                          HeaderFlavor flavor) {
    std::string line = GeneratedLine(index, s, flavor);
    line.resize(line.size() - 2); // its "\r\n"
    return line + original.substr(WithoutLineEnd(original).size());
}

// The saved form of header line `index` given the line the file had.
std::string KeptLine(int index, const std::string& original, const ProcessSettings& s, HeaderFlavor flavor) {
    std::string generated = GeneratedLine(index, s, flavor);
    if (original.empty()) return generated;
    if (index == kOpenStar || index == kCloseStar || index == kOrvelVersion) return original;
    const std::string_view line = WithoutLineEnd(original);
    const size_t at = ValueAt(line, kKeys[index]);
    if (at == std::string_view::npos) return RewrittenLine(index, original, s, flavor);
    // The co-processor word decides who owns the file: it must match the flavour.
    if (index == kProcess &&
        (line.find("Mibo") != std::string_view::npos) != (flavor == HeaderFlavor::Zentrel))
        return RewrittenLine(index, original, s, flavor);
    ProcessSettings was = s;
    ParseLine(index, line, at, was, flavor);
    if (GeneratedLine(index, was, flavor) == generated) return original;
    const bool structured = index == kPriority || (index == kEventSource && flavor == HeaderFlavor::Zentrel);
    if (structured) return RewrittenLine(index, original, s, flavor);
    // One number: replace it and keep what stands around it.
    size_t begin = at;
    while (begin < line.size() && IsBlank(line[begin]))
        ++begin;
    size_t end = begin;
    if (end < line.size() && (line[end] == '-' || line[end] == '+')) ++end;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9')
        ++end;
    return original.substr(0, begin) + std::to_string(SingleValue(index, s)) + original.substr(end);
}

// Reads lines off a text without copying it; a line ends at "\n", "\r\n" or
// a lone "\r".
class LineCursor {
public:
    explicit LineCursor(const std::string& text, size_t pos) : m_text(text), m_pos(pos) {}
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The current line without its line end.
    std::string_view Current() const { return WithoutLineEnd(Whole()); }
    // The current line with its line end.
    std::string_view Whole() const {
        size_t end = m_text.find_first_of("\r\n", m_pos);
        if (end == std::string::npos) return std::string_view(m_text).substr(m_pos);
        if (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n') ++end;
        return std::string_view(m_text).substr(m_pos, end + 1 - m_pos);
    }
    void Next() { m_pos += Whole().size(); }
    size_t Pos() const { return m_pos; }

private:
    const std::string& m_text;
    size_t m_pos;
};

} // namespace

std::string WriteOptionsHeader(const ProcessSettings& s, HeaderFlavor flavor,
                               const OptionsHeaderLines* original) {
    std::string out;
    out.reserve(512);
    for (int i = 0; i < kOptionsHeaderLines; ++i) {
        out += original ? KeptLine(i, (*original)[size_t(i)], s, flavor) : GeneratedLine(i, s, flavor);
        // The last line of a file may have had no line end; the text follows it now.
        if (out.back() != '\n' && out.back() != '\r') out += "\r\n";
    }
    return out;
}

bool ReadOptionsHeader(std::string& text, ProcessSettings& settings, HeaderFlavor flavor,
                       OptionsHeaderLines* lines) {
    LineCursor cur(text, 0);
    if (cur.Current() != kStarLine || cur.Whole().size() == kStarLine.size()) return false;
    OptionsHeaderLines found;
    found[kOpenStar] = cur.Whole();
    cur.Next();

    ProcessSettings s = settings;
    auto take = [&](int index) {
        const size_t at = ValueAt(cur.Current(), kKeys[index]);
        if (at == std::string_view::npos) return false;
        ParseLine(index, cur.Current(), at, s, flavor);
        found[size_t(index)] = cur.Whole();
        cur.Next();
        return true;
    };
    // The five fixed lines, in this order.
    for (int index = kProcess; index <= kPriority; ++index)
        if (!take(index)) return false;
    // The optional lines; a missing one is skipped, a missing Version ends them.
    if (take(kVersion)) {
        for (int index = kFastStop; index <= kSaveCompil; ++index)
            take(index);
        if (flavor == HeaderFlavor::Zentrel) {
            struct {
                const char* key;
                int* target;
            } extra[] = {{"EventSource", &s.extEventSource},
                         {"EventMask", &s.extEventMask},
                         {"EventValue", &s.extEventValue},
                         {"EventOption", &s.extEventOption}};
            for (const auto& e : extra) {
                const size_t at = ValueAt(cur.Current(), e.key);
                if (at == std::string_view::npos) continue;
                *e.target = ValueOf(cur.Current(), at);
                cur.Next();
            }
        }
    }

    // Other comment lines up to the closing star line stay program text; the
    // star line counts only where nothing but such lines stands before it.
    std::string rest = text.substr(cur.Pos());
    LineCursor close(rest, 0);
    while (!close.AtEnd() && close.Current() != kStarLine && close.Current().starts_with('*'))
        close.Next();
    if (!close.AtEnd() && close.Current() == kStarLine) {
        found[kCloseStar] = close.Whole();
        const size_t at = close.Pos();
        rest.erase(at, close.Whole().size());
        // A line ended by CR alone before it must not join an LF behind it
        // into one line end: the empty line after it would be lost.
        if (at > 0 && rest[at - 1] == '\r' && at < rest.size() && rest[at] == '\n') rest.insert(at, 1, '\n');
    }
    text = std::move(rest);
    settings = s;
    if (lines) *lines = std::move(found);
    return true;
}

bool HoldsBinaryBytes(std::string_view text) {
    size_t controls = 0;
    // True at a NUL.
    auto one = [&controls](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) return true;
        // Tabs, line ends, form feeds, ESC and the DOS end-of-file mark occur in sources.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f' && c != 0x1A &&
            c != 0x1B)
            ++controls;
        return false;
    };
    // Eight bytes at a time: most hold none below 0x20 (the test is exact for
    // whether any does), and only those that do are looked at one by one.
    constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = kOnes * 0x80;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (((word - kOnes * 0x20) & ~word & kHigh) == 0) continue;
        for (int k = 0; k < 8; ++k)
            if (one(p[k])) return true;
    }
    for (; p < end; ++p)
        if (one(*p)) return true;
    return controls * 100 > text.size();
}

bool IsCoprocessorSource(const std::string& path) {
    std::string head;
    return port::ReadFileHead(path, 80, head) && head.find("Mibo") != std::string::npos;
}

ProcessSettings NewDocumentSettings(int processorCode) {
    ProcessSettings s;
    if (processorCode == 0x6000) s.delay = 3000;
    return s;
}

bool IsReadOnlyFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) && access(path.c_str(), W_OK) != 0;
}

namespace {

// The system's texts of the faults a save meets, in German (Windows-1252).
constexpr std::pair<int, const char*> kGermanSystemTexts[] = {
    {ENOSPC, "Auf dem Ger\xE4t ist kein Speicherplatz mehr verf\xFC"
             "gbar"},
    {EDQUOT, "Der zugewiesene Plattenplatz (Quota) ist ersch\xF6pft"},
    {EROFS, "Das Dateisystem ist nur lesbar"},
    {EACCES, "Keine Berechtigung"},
    {EPERM, "Die Operation ist nicht erlaubt"},
    {EIO, "Eingabe-/Ausgabefehler"},
    {EFBIG, "Die Datei ist zu gro\xDF"},
    {ENOENT, "Die Datei oder der Ordner existiert nicht"},
    {EISDIR, "Ist ein Ordner"},
    {ENAMETOOLONG, "Der Dateiname ist zu lang"},
    {ETXTBSY, "Die Datei wird gerade ausgef\xFChrt"},
};

// The writers' own words, in German.
constexpr std::pair<const char*, const char*> kGermanWriterTexts[] = {
    {"the file is unchanged", "die Datei ist unver\xE4ndert"},
    {"the old content could not be put back", "der alte Inhalt konnte nicht zur\xFC"
                                              "ckgeschrieben werden"},
    {"the folder takes no new file", "der Ordner nimmt keine neue Datei auf"},
    {"the file has no write permission", "die Datei hat keine Schreibberechtigung"},
    {"it is a folder", "es ist ein Ordner"},
    {"it is a device", "es ist ein Ger\xE4t"},
    {"it is a named pipe", "es ist eine benannte Pipe"},
    {"it is a socket", "es ist ein Socket"},
    {"it is no regular file", "es ist keine gew\xF6hnliche Datei"},
    {"not a regular file", "keine gew\xF6hnliche Datei"},
    {"file name too long", "Dateiname zu lang"},
    {"write error", "Schreibfehler"},
    {"out of memory", "kein Speicher frei"},
};

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A reason in the program's language.
std::string LocalReason(std::string reason) {
    if (g_LanguageEnglish) return reason;
    for (const auto& [code, german] : kGermanSystemTexts)
        ReplaceAll(reason, std::strerror(code), german);
    for (const auto& [english, german] : kGermanWriterTexts)
        ReplaceAll(reason, english, german);
    return reason;
}

} // namespace

std::string WriteRefusalReason(const std::string& path) {
    // Root may write a file without write permission bits; the program does not.
    const int code = access(path.c_str(), W_OK) != 0 ? errno : 0;
    return LocalReason(code != 0 ? std::strerror(code) : "the file has no write permission");
}

std::string WriteFailureReason(const std::string& why) {
    const size_t at = why.rfind(": ");
    return LocalReason(at == std::string::npos ? why : why.substr(at + 2));
}

std::string LocalWriteFailure(const std::string& why) {
    const std::string_view prefix = "cannot write ";
    const size_t at = why.rfind(": ");
    if (g_LanguageEnglish || !why.starts_with(prefix) || at == std::string::npos || at < prefix.size())
        return LocalReason(why);
    return why.substr(prefix.size(), at - prefix.size()) +
           " kann nicht geschrieben werden: " + WriteFailureReason(why);
}

bool SourceDocument::Load(const std::string& file, std::string& error) {
    std::string bytes;
    if (port::FileError e = port::ReadFile(file, bytes, port::kMaxSourceBytes); e != port::FileError::None) {
        error = "cannot read " + file + ": " + port::FileErrorText(e, port::kMaxSourceBytes);
        return false;
    }
    // The header stands behind a byte-order mark; the mark goes back in front on a save.
    byteOrderMark = bytes.starts_with(port::kByteOrderMark);
    if (byteOrderMark) bytes.erase(0, port::kByteOrderMark.size());
    OptionsHeaderLines lines;
    hadHeader = ReadOptionsHeader(bytes, process, flavor, &lines);
    headerLines = std::move(lines);
    text = std::move(bytes);
    path = file;
    modified = false;
    return true;
}

std::string SourceDocument::Serialize() const {
    const std::string_view mark = byteOrderMark ? port::kByteOrderMark : std::string_view();
    if (headerless && !hadHeader) return std::string(mark) + text;
    std::string out(mark);
    out += WriteOptionsHeader(process, flavor, &headerLines);
    out.reserve(out.size() + text.size());
    out += text;
    return out;
}

bool SourceDocument::SaveTo(const std::string& file, std::string& error) const {
    if (IsReadOnlyFile(file)) {
        error = file + BuildText(" is read-only: ", " ist schreibgesch\xFCtzt: ") + WriteRefusalReason(file);
        return false;
    }
    std::string bytes = Serialize();
    std::string old;
    if (port::ReadFile(file, old, bytes.size()) == port::FileError::None && old == bytes) return true;
    std::string why;
    if (!port::ReplaceFileBytes(file, bytes, &why)) {
        error = LocalWriteFailure(why.empty() ? "cannot write " + file + ": write error" : why);
        return false;
    }
    return true;
}
