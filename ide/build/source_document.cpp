/*
 * Reads and writes source files that carry their process settings in a header framed by two star
 * lines. On load the header is cut from the text and its values go into the settings; on save a
 * fresh header is put in front of the text again. The reader walks the lines in the order the
 * writer puts them out, so a change to one side needs the same change on the other.
 */
#include "source_document.h"

#include "port.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// A header frame line must equal this string exactly; a line of 39 or 41 stars counts as ordinary
// text.
const std::string kStarLine(40, '*');

// Header keys in Windows-1252; the reader also takes the UTF-8 spelling of a
// header that an editor on Linux re-encoded.
constexpr const char* kKeyProcess = "Proze\xDFnummer";
constexpr const char* kKeyProcessUtf8 = "Proze\xC3\x9Fnummer";
constexpr const char* kKeyPriority = "Priorit\xE4t";
constexpr const char* kKeyPriorityUtf8 = "Priorit\xC3\xA4t";

// The key "Delay" with 3000 gives "*\t Delay = 3000" and CR LF. The tail goes behind the number,
// on the same line.
void AppendLine(std::string& out, const char* key, int value, const char* tail = "") {
    out += "*\t ";
    out += key;
    out += " = ";
    out += std::to_string(value);
    out += tail;
    out += "\r\n";
}

// The value of a "key = value" line: the decimal number after the first "=",
// or at the start of the line when there is none.
int LineValue(std::string_view line) {
    // Taking the first "=" keeps a tail with further "=" signs, such as "\tMask=3", out of the
    // main value.
    size_t eq = line.find('=');
    return port::StrToL32(eq == std::string_view::npos ? line : line.substr(eq + 1), 10);
}

// Reads lines off a text without copying it.
class LineCursor {
public:
    // Holds a reference, so the text must outlive the cursor and must not change while the cursor
    // is still in use.
    explicit LineCursor(const std::string& text, size_t pos) : m_text(text), m_pos(pos) {}
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The current line without its line end.
    std::string_view Current() const {
        size_t nl = m_text.find('\n', m_pos);
        size_t end = nl == std::string::npos ? m_text.size() : nl;
        size_t len = end - m_pos;
        if (len > 0 && m_text[end - 1] == '\r') --len;
        return std::string_view(m_text).substr(m_pos, len);
    }
    void Next() {
        size_t nl = m_text.find('\n', m_pos);
        m_pos = nl == std::string::npos ? m_text.size() : nl + 1;
    }
    // Matches the key anywhere in the line and minds the case: "Eventsource" and "EventSource" are
    // two different keys here.
    bool Holds(const char* key) const { return !AtEnd() && Current().find(key) != std::string_view::npos; }
    size_t Pos() const { return m_pos; }

private:
    const std::string& m_text;
    size_t m_pos;
};

bool IsStarLine(std::string_view line) {
    return line == kStarLine;
}

} // namespace

std::string WriteOptionsHeader(const ProcessSettings& s, HeaderFlavor flavor) {
    const bool mibo = flavor == HeaderFlavor::Zentrel;
    std::string out;
    out.reserve(512);
    out += kStarLine;
    out += "\r\n";
    // IsCoprocessorSource looks for this word in the first 80 bytes. With a one-digit process
    // number it ends at byte 66, so the process line has to stay right behind the star line.
    AppendLine(out, kKeyProcess, s.processNumber, mibo ? " Mibo" : "");
    AppendLine(out, "Delay", s.delay);
    if (mibo && s.eventSource == 1) {
        std::string tail =
            "\tSource=" + std::to_string(s.extEventSource) + "\tMask=" + std::to_string(s.extEventMask) +
            "\tValue=" + std::to_string(s.extEventValue) + "\tOption=" + std::to_string(s.extEventOption);
        AppendLine(out, "Eventsource", s.eventSource, tail.c_str());
    } else {
        AppendLine(out, "Eventsource", s.eventSource);
    }
    AppendLine(out, "Number of Loops", s.loops);
    // The level is written for priority 1 alone; for other values the reader keeps the level its
    // settings already hold.
    if (s.priority == 1)
        AppendLine(out, kKeyPriority, s.priority, ("\tLevel " + std::to_string(s.level)).c_str());
    else
        AppendLine(out, kKeyPriority, s.priority);
    AppendLine(out, "Version", s.version);
    AppendLine(out, "FastStop", s.fastStop);
    AppendLine(out, "OrvelVersion", 4000001);
    AppendLine(out, "ATSRAM", s.atsram);
    AppendLine(out, "OPT_LEVEL", s.optLevel);
    AppendLine(out, "SAVECOMPIL", s.saveCompil);
    out += kStarLine;
    out += "\r\n";
    return out;
}

// Works on copies and assigns `text` and `settings` at the very end, so a false return leaves both
// as they were.
bool ReadOptionsHeader(std::string& text, ProcessSettings& settings, HeaderFlavor flavor) {
    LineCursor cur(text, 0);
    if (!IsStarLine(cur.Current()) || text.size() <= kStarLine.size() ||
        (text[kStarLine.size()] != '\n' && text[kStarLine.size()] != '\r'))
        return false;
    cur.Next();

    ProcessSettings s = settings;
    // The five fixed lines, in this order.
    if (!cur.Holds(kKeyProcess) && !cur.Holds(kKeyProcessUtf8)) return false;
    // Only the low byte counts: 257 becomes 1, and 256 becomes 0, which the next line turns into
    // 1.
    s.processNumber = LineValue(cur.Current()) & 0xFF;
    if (s.processNumber == 0) s.processNumber = 1;
    cur.Next();
    if (!cur.Holds("Delay")) return false;
    s.delay = LineValue(cur.Current());
    cur.Next();
    if (!cur.Holds("Eventsource")) return false;
    std::string_view line = cur.Current();
    s.eventSource = LineValue(line);
    if (flavor == HeaderFlavor::Zentrel && s.eventSource == 1) {
        int* targets[] = {&s.extEventSource, &s.extEventMask, &s.extEventValue, &s.extEventOption};
        // The first "=" belongs to the event source number itself, so the search for the four
        // values starts behind it. If the line ends early, the remaining values keep their old
        // settings.
        size_t at = line.find('=');
        for (int* t : targets) {
            at = line.find('=', at + 1);
            if (at == std::string_view::npos) break;
            *t = port::StrToL32(line.substr(at + 1), 10);
        }
    }
    cur.Next();
    if (!cur.Holds("Number of Loops")) return false;
    s.loops = LineValue(cur.Current());
    s.loopsSet = s.loops > 0 ? 1 : 0;
    cur.Next();
    if (!cur.Holds(kKeyPriority) && !cur.Holds(kKeyPriorityUtf8)) return false;
    line = cur.Current();
    s.priority = LineValue(line);
    // "\tLevel " is seven characters long, so the number starts at lv + 7.
    if (size_t lv = line.find("\tLevel "); lv != std::string_view::npos && lv > 0)
        s.level = port::StrToL32(line.substr(lv + 7), 10);
    cur.Next();

    // The optional lines; a missing one is skipped, a missing Version ends them.
    if (cur.Holds("Version")) {
        s.version = LineValue(cur.Current());
        cur.Next();
        struct Optional {
            const char* key;
            int* target;
            bool zentrelOnly;
        } optional[] = {{"FastStop", &s.fastStop, false},
                        {"OrvelVersion", nullptr, false},
                        {"ATSRAM", &s.atsram, false},
                        {"OPT_LEVEL", &s.optLevel, false},
                        {"SAVECOMPIL", &s.saveCompil, false},
                        {"EventSource", &s.extEventSource, true},
                        {"EventMask", &s.extEventMask, true},
                        {"EventValue", &s.extEventValue, true},
                        {"EventOption", &s.extEventOption, true}};
        // Each key is tried once against the current line, in table order. A line out of order,
        // such as FastStop after ATSRAM, is not recognised and ends up in the program text.
        for (const Optional& o : optional) {
            if (o.zentrelOnly && flavor != HeaderFlavor::Zentrel) continue;
            if (!cur.Holds(o.key)) continue;
            // A null target means that the line is stepped over and its number dropped.
            if (o.target) *o.target = LineValue(cur.Current());
            cur.Next();
        }
    }

    // Lines left between here and the closing star line stay program text.
    std::string rest = text.substr(cur.Pos());
    LineCursor close(rest, 0);
    // In a header as written above, the cursor already stands on the closing star line and the
    // loop ends at once.
    while (!close.AtEnd() && !IsStarLine(close.Current()))
        close.Next();
    if (!close.AtEnd()) {
        size_t from = close.Pos();
        close.Next();
        rest.erase(from, close.Pos() - from);
    }
    text = std::move(rest);
    settings = s;
    return true;
}

bool IsCoprocessorSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // A file shorter than 80 bytes is fine: gcount() limits the search to what was read.
    char head[80];
    in.read(head, sizeof head);
    return std::string_view(head, static_cast<size_t>(in.gcount())).find("Mibo") != std::string_view::npos;
}

ProcessSettings NewDocumentSettings(int processorCode) {
    ProcessSettings s;
    if (processorCode == 0x6000) s.delay = 3000;
    return s;
}

bool IsReadOnlyFile(const std::string& path) {
    // A missing file is not read-only, so SaveTo can create it.
    std::error_code ec;
    return std::filesystem::exists(path, ec) && access(path.c_str(), W_OK) != 0;
}

bool SourceDocument::Load(const std::string& file, std::string& error) {
    std::string bytes;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec) || !port::ReadFileBytes(file, bytes)) {
        error = "cannot read " + file;
        return false;
    }
    // `flavor` must be set before loading. Without a header, `process` keeps its values and the
    // whole file becomes text.
    hadHeader = ReadOptionsHeader(bytes, process, flavor);
    text = std::move(bytes);
    path = file;
    modified = false;
    return true;
}

std::string SourceDocument::Serialize() const {
    // The header is written even when the loaded file had none.
    std::string out = WriteOptionsHeader(process, flavor);
    out.reserve(out.size() + text.size());
    out += text;
    return out;
}

bool SourceDocument::SaveTo(const std::string& file, std::string& error) const {
    if (IsReadOnlyFile(file)) {
        error = file + " is read-only";
        return false;
    }
    std::string bytes = Serialize();
    std::string old;
    // Equal contents are not written again, so the file keeps its modification time.
    if (port::ReadFileBytes(file, old) && old == bytes) return true;
    if (!port::WriteFileBytes(file, bytes)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}
