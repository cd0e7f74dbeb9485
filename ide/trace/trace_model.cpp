/*
 * Turns a trace buffer read from the device into rows for the window and a text report.
 * FetchTraceBuffer reads until the buffer is full, and RearmTraceBuffer starts it over on the
 * device. BuildTraceDisplay lays out the source with routines hidden, and ToggleCallExpansion
 * rebuilds that layout with a call opened or closed. TraceReportText walks the buffer on its own,
 * record by record. Display maps and trace records count source lines with kTraceLineOffset added,
 * while editorLines and Routine positions count from zero.
 */
#include "trace_model.h"

#include "asm_text.h"
#include "port.h"
#include "text_utils.h"

#include <algorithm>
#include <cstring>

namespace {

// Tabs as blanks, leading white space dropped, upper-cased.
std::string PreparedLine(const std::string& line) {
    return port::ToUpperAscii(TrimLeadingBlanks(ReplaceTabsWithBlanks(line)));
}

// The statement of a source line as the report reads it: prepared, without
// its trace mark and the white space after it.
std::string ReportStatement(const std::string& line) {
    std::string text = PreparedLine(line);
    if (text.starts_with("?")) text = TrimLeadingBlanks(" " + text.substr(1));
    return text;
}

std::string Decimal(int32_t value) {
    return std::to_string(value);
}

} // namespace

void TraceBuffer::Accept(std::vector<int32_t> read, int bufferLength) {
    words = std::move(read);
    length = std::min<int>(bufferLength, static_cast<int>(words.size()));
    dataValid = true;
    // Word 0 holds the number of free words and records start at word 2: with length 100 and 58
    // free, the filled part ends at 100 - 58 + 2 = 44, or 21 two-word records. The 64-bit sum and
    // the clamp keep an odd count from overflowing or leaving the buffer.
    const int64_t end = static_cast<int64_t>(length) - (length > 0 ? words[0] : 0) + 2;
    filledEnd = static_cast<int>(std::clamp<int64_t>(end, std::min(2, length), length));
    incomplete = filledEnd < length;
}

// Leaves incomplete as it is, so after a failed fetch the next one tries again.
void TraceBuffer::Invalidate() {
    words.clear();
    dataValid = false;
    filledEnd = 0;
}

int TraceRunningValueNumber(int processNumber) {
    // Process 10 gives 910, process 11 gives 5901.
    return (processNumber > 10 ? 5890 : 900) + processNumber;
}

int32_t TraceDataTableBase(int processorCode) {
    switch (processorCode) {
    case 21062:
        return 0x30130;
    case 21160:
        return 0x50130;
    case kTraceTigerCode:
        return 0x10022C;
    default:
        return 0;
    }
}

bool FetchTraceBuffer(TraceDevice& device, const TraceViewData& view, TraceBuffer& buffer) {
    // A full buffer gains nothing more, so the device is left alone until RearmTraceBuffer sets
    // incomplete again.
    if (!buffer.incomplete) return true;
    const int length = std::max(0, view.trace.bufferLength);
    device.GetValue(TraceRunningValueNumber(view.process.processNumber));
    std::vector<int32_t> read(static_cast<size_t>(length) + 5, 0);
    if (length == 0 || device.ReadData(view.trace.dataNumber, length, read.data()) != 0) {
        buffer.Invalidate();
        return false;
    }
    read.resize(static_cast<size_t>(length));
    buffer.Accept(std::move(read), length);
    return true;
}

bool RearmTraceBuffer(TraceDevice& device, const TraceViewData& view, TraceBuffer& buffer) {
    const int32_t base = TraceDataTableBase(view.processorCode);
    // Both checks come before the first write: an unknown processor, or a process whose value
    // reads 0, leaves device and buffer untouched.
    if (base == 0 || device.GetValue(TraceRunningValueNumber(view.process.processNumber)) == 0) return false;
    const int32_t address = device.ReadMemory(base + view.trace.dataNumber);
    // Element 1 is the free count, which Accept sees as words[0]. It goes out as 0 together with
    // the new address, and the real count follows in a second write, so it shows no room until the
    // address is in place. For bufferLength 100 that count is 99.
    int32_t head[2] = {0, address + 3};
    if (view.processorCode == 21160 && view.trace.dmLocal == 0) head[1] += 6;
    device.WriteData(view.trace.dataNumber, 1, 2, head);
    const int32_t free = view.trace.bufferLength - 1;
    device.WriteData(view.trace.dataNumber, 1, 1, &free);
    buffer.incomplete = true;
    return true;
}

// Drops one zero right after E or E-: 1.5E-005 becomes 1.5E-05, while 1.23457E+006 stays whole
// because of its plus sign.
std::string TraceWindowFloatText(double value) {
    std::string text = port::ToUpperAscii(port::FormatPrintfG(value, 6));
    const size_t e = text.find('E');
    if (e != std::string::npos && e > 0) {
        size_t at = e + 1;
        if (at < text.size() && text[at] == '-') ++at;
        if (at < text.size() && text[at] == '0') text.erase(at, 1);
    }
    return text;
}

std::string TraceReportFloatText(double value) {
    return port::FormatPrintfG(value, 6);
}

float TraceWordAsFloat(int32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// Joins two words into a double: first holds the sign and 31 mantissa bits, second the exponent
// from bit 23 up. Adding 896 changes the exponent bias from 127 to 1023, and the shift by 21 puts
// 31 bits at the top of the 52-bit mantissa. For 0x40000000 and 0x3F800000 the exponent is 127 +
// 896 = 1023 and the result 1.5.
double TraceTigerDouble(int32_t first, int32_t second) {
    const uint32_t exponent = static_cast<uint32_t>((second >> 23) + 896) << 20;
    const uint64_t high = (exponent & 0x7FFFFFFFu) | (static_cast<uint32_t>(first) & 0x80000000u);
    const uint64_t bits =
        (high << 32) | (static_cast<uint64_t>(static_cast<uint32_t>(first) & 0x7FFFFFFFu) << 21);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Finds the type code of an assignment target through the symbol table; -1 means that no symbol
// was found. TraceReportText prints code 5 as a float, on a tiger processor 5 and 7 as two-word
// floats, and the rest as integers.
int TraceVariableType(const TraceViewData& view, std::string text, bool tiger) {
    for (size_t i = 0; i < view.defineNames.size() && i < view.defineValues.size(); ++i)
        if (!view.defineNames[i].empty() && text.find(view.defineNames[i]) != std::string::npos)
            text = ReplaceWholeWord(text, view.defineNames[i], view.defineValues[i]);
    std::string name = text, index;
    const size_t bracket = text.find('[');
    if (bracket != std::string::npos && bracket > 0) {
        name = text.substr(0, bracket);
        index = text.substr(bracket);
    }
    // DATA_5 is looked up as DATA[5]; an element index was split off before and stays in index.
    if (name.starts_with("DATA_")) name = "DATA[" + name.substr(5) + "]";
    const auto& map = view.variableSymbols;
    auto it = map.find(name);
    if (it == map.end()) it = map.find("@" + name);
    if (it == map.end()) {
        const std::string local = "@" + name;
        if (local.starts_with("@IF(")) return -1;
        // Last try: the first key in map order that holds "@" and the name behind some prefix.
        it = std::find_if(map.begin(), map.end(), [&](const auto& entry) {
            const size_t at = entry.first.find(local);
            return at != std::string::npos && at > 0;
        });
        if (it == map.end()) return -1;
    }
    std::string symbol = it->second + index;
    bool structElement = false;
    if (symbol.starts_with("@JGD") || symbol.starts_with("@JGB")) {
        // The text from position 8 to the first closing bracket is itself a key, and the entry
        // found there decides the type.
        std::string element = symbol.size() > 8 ? symbol.substr(8) : std::string();
        const size_t close = element.find(']');
        if (close != std::string::npos) element.resize(close + 1);
        const auto found = map.find(element);
        if (found == map.end()) return -1;
        symbol = found->second;
        structElement = true;
    }
    if (symbol.size() < 2) return 0;
    switch (symbol[1]) {
    case 'D':
        return 6;
    case 'F':
        return tiger ? 7 : 0;
    case 'H':
        return tiger ? 8 : 0;
    case 'I':
        return 3;
    case 'J':
        return 2;
    case 'K':
        return 5;
    case 'L':
        return 4;
    case 'S': {
        // An indexed S symbol gives 3, a whole one 10. One index such as "[3]" is enough for a
        // plain variable, while a structure element needs a second, as in "[1][2]".
        const std::string& judged = structElement ? index : symbol;
        const size_t at = judged.find(structElement ? "][" : "[");
        return at != std::string::npos && at > 0 ? 3 : 10;
    }
    default:
        return 0;
    }
}

// Reduces a statement to upper-cased code without comments, the form CalledRoutine works on; a
// pure comment gives an empty string.
std::string TraceCode(const std::string& statement) {
    auto trim = [](std::string text) { return TrimTrailingBlanks(TrimLeadingBlanks(" " + text)); };
    std::string code = trim(port::ToUpperAscii(ReplaceTabsWithBlanks(statement)));
    if (code.starts_with("REM ") || code.starts_with("'")) return {};
    // REM opens a comment only after a blank or colon: "K = 1 : REM X" becomes "K = 1 :", while a
    // longer word ending in REM stays.
    for (size_t at = code.find("REM ", 1); at != std::string::npos; at = code.find("REM ", at + 1))
        if (code[at - 1] == ' ' || code[at - 1] == ':') {
            code.resize(at);
            break;
        }
    code.resize(std::min(code.size(), code.find('\'')));
    return trim(code);
}

// Out of range gives 0, but a line in the table without a top-level row, such as one of a routine,
// gives -1.
int TraceDisplay::SourceToDisplay(int line) const {
    return line >= 0 && line < static_cast<int>(sourceToDisplay.size()) ? sourceToDisplay[line] : 0;
}

int TraceDisplay::DisplayToSource(int line) const {
    return line >= 0 && line < static_cast<int>(displayToSource.size()) ? displayToSource[line] : 0;
}

int TraceDisplay::RoutineOfHeader(int line) const {
    for (int i = 0; i < RoutineCount(); ++i)
        if (RoutineAt(i).first + kTraceLineOffset == line) return i;
    return -1;
}

bool TraceDisplay::IsRoutineHeaderLine(int line) const {
    return RoutineOfHeader(line) >= 0;
}

const TraceDisplay::Routine& TraceDisplay::RoutineAt(int index) const {
    const size_t i = static_cast<size_t>(index);
    // Routine numbers run through subs first, then functions: with two subs, number 2 is the first
    // function. The index must lie below the sum of both.
    return i < subs.size() ? subs[i] : functions[i - subs.size()];
}

// A SUB name must open the statement and end at a blank, a bracket or the end of the code, so
// BUMPER does not call BUMP. A FUNCTION match replaces a SUB match: BUMP(INC(1)) yields INC. Among
// several functions the last in the table wins.
int TraceDisplay::CalledRoutine(const std::string& code) const {
    int found = -1;
    for (size_t i = 0; i < subs.size() && found < 0; ++i) {
        const std::string& name = subs[i].name;
        if (!name.empty() && code.starts_with(name) &&
            (code.size() == name.size() || code[name.size()] == ' ' || code[name.size()] == '('))
            found = static_cast<int>(i);
    }
    // A FUNCTION is called inside an expression, never as part of a longer name.
    const std::string compact = RemoveBlanks(code);
    const std::string_view identifier = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@_";
    for (size_t i = 0; i < functions.size(); ++i) {
        const std::string& name = functions[i].name;
        const size_t at = name.empty() ? std::string::npos : compact.find(name + "(");
        // The character before the name decides: K=INC(2) is a call, K=XINC(2) is not. Nor is a
        // header, because without blanks FUNCTIONINC( has an N there.
        if (at != std::string::npos && at > 0 && identifier.find(compact[at - 1]) == std::string_view::npos)
            found = static_cast<int>(subs.size() + i);
    }
    return found;
}

// The path runs from the outermost call line down to this row's own source line. It tells two
// openings of the same routine apart and serves as the key in expanded.
TraceDisplay::CallPath TraceDisplay::PathOf(int displayLine) const {
    const int o = displayLine >= 0 && displayLine < static_cast<int>(owner.size())
                      ? owner[static_cast<size_t>(displayLine)]
                      : -1;
    CallPath path = o >= 0 ? expansions[static_cast<size_t>(o)].path : CallPath{};
    path.push_back(DisplayToSource(displayLine));
    return path;
}

int TraceDisplay::FindExpansion(int parent, int callLine) const {
    for (size_t i = 0; i < expansions.size(); ++i)
        if (expansions[i].parent == parent && expansions[i].path.back() == callLine)
            return static_cast<int>(i);
    return -1;
}

namespace {

std::string StatementOf(const std::string& displayLine) {
    return displayLine.size() > static_cast<size_t>(kTraceValueColumn) ? displayLine.substr(kTraceValueColumn)
                                                                       : std::string();
}

// A routine line shown inside an expanded call: its trace mark becomes a
// blank, an unmarked line gets one in front.
std::string InsertedLine(std::string text) {
    // "?K = 1" and "K = 1" both become " K = 1", which keeps inserted text in column with the rows
    // outside.
    const size_t at = text.find_first_not_of(" \t");
    if (at != std::string::npos && text[at] == '?')
        text[at] = ' ';
    else
        text.insert(0, 1, ' ');
    return std::string(kTraceValueColumn, ' ') + text;
}

} // namespace

TraceDisplay BuildTraceDisplay(const TraceViewData& view, const std::set<TraceDisplay::CallPath>& expanded) {
    TraceDisplay display;
    display.expanded = expanded;
    const int count = static_cast<int>(view.editorLines.size());
    display.routineBoundary = count + kTraceLineOffset;
    display.sourceToDisplay.assign(static_cast<size_t>(count + kTraceLineOffset + 1), -1);
    const int limit = view.trace.finishLine >= 1 ? view.trace.finishLine : view.trace.eventLine;
    // The routine tables first: a call may come before its routine.
    std::vector<bool> routineLine(static_cast<size_t>(count), false);
    for (int j = 0; j < count; ++j) {
        std::string code = PreparedLine(view.editorLines[static_cast<size_t>(j)]);
        if (code.starts_with("?")) code.erase(0, 1);
        const bool isSub = code.starts_with("SUB ");
        if (!isSub && !code.starts_with("FUNCTION ")) continue;
        // The boundary becomes the first routine header past the finish line, or past the event
        // line if no finish line is set; otherwise it stays behind the last source line.
        if (limit < j + kTraceLineOffset && j + kTraceLineOffset < display.routineBoundary)
            display.routineBoundary = j + kTraceLineOffset;
        std::string name = RemoveBlanks(code.substr(isSub ? 3 : 8));
        name = name.substr(0, name.find('('));
        const int first = j;
        // Leaves j on the closing line, or on the last line if none is found, so the outer loop
        // resumes behind the routine. ENDSUB closes a FUNCTION too.
        while (j + 1 < count) {
            const std::string end = port::ToUpperAscii(view.editorLines[static_cast<size_t>(j)]);
            if (end.find("ENDSUB") != std::string::npos ||
                (!isSub && end.find("ENDFUNCTION") != std::string::npos))
                break;
            ++j;
        }
        for (int k = first; k <= j; ++k)
            routineLine[static_cast<size_t>(k)] = true;
        (isSub ? display.subs : display.functions).push_back({name, first, j});
    }
    // Rows are added only here, which keeps lines, traced, owner and displayToSource equally long.
    // Rows of expanded calls have an owner and leave sourceToDisplay alone, so a source line maps
    // to its top-level row.
    auto show = [&](std::string text, bool traced, int sourceLine, int owner) {
        if (sourceLine >= 0 && owner < 0)
            display.sourceToDisplay[static_cast<size_t>(sourceLine)] = static_cast<int>(display.lines.size());
        display.displayToSource.push_back(sourceLine);
        display.owner.push_back(owner);
        display.lines.push_back(std::move(text));
        display.traced.push_back(traced);
    };
    // An expanded call shows its routine above the calling line, and the
    // calls expanded inside it above theirs.
    auto expand = [&](auto& self, const TraceDisplay::CallPath& path, int parent, int routine) -> void {
        // Each level adds a line to path and needs that longer path in the set, so a routine that
        // calls itself opens only as deep as the set says.
        if (routine < 0 || !expanded.contains(path)) return;
        const int index = static_cast<int>(display.expansions.size());
        display.expansions.push_back({path, routine, static_cast<int>(display.lines.size()), parent});
        const TraceDisplay::Routine r = display.RoutineAt(routine);
        for (int k = r.first; k <= r.last && k < count; ++k) {
            std::string text = InsertedLine(view.editorLines[static_cast<size_t>(k)]);
            TraceDisplay::CallPath inner = path;
            inner.push_back(k + kTraceLineOffset);
            self(self, inner, index, display.CalledRoutine(TraceCode(StatementOf(text))));
            show(std::move(text), true, k + kTraceLineOffset, index);
        }
    };
    for (int j = 0; j < count; ++j) {
        if (routineLine[static_cast<size_t>(j)]) continue;
        const std::string& line = view.editorLines[static_cast<size_t>(j)];
        // An EVENT: label in the very first row gets an empty row above it. The label's own row
        // comes later and so wins in sourceToDisplay.
        if (display.lines.empty() && PreparedLine(line).starts_with("EVENT:"))
            show(std::string(15, ' '), true, j + kTraceLineOffset, -1);
        const bool traced = !line.empty() && line[0] == '?';
        std::string text = std::string(14, ' ') + (traced ? line.substr(1) : line);
        expand(expand, {j + kTraceLineOffset}, -1, display.CalledRoutine(TraceCode(StatementOf(text))));
        show(std::move(text), traced, j + kTraceLineOffset, -1);
    }
    // Counted before the padding, so ToggleCallExpansion can turn down filler rows. Padding fills
    // up to 55 rows and one more follows, which makes at least 56.
    display.programLines = static_cast<int>(display.lines.size());
    while (display.lines.size() < 55)
        show(std::string(16, ' '), true, 0, -1);
    show(std::string(17, ' '), true, 0, -1);
    return display;
}

bool ToggleCallExpansion(const TraceViewData& view, TraceDisplay& display, int displayLine) {
    if (displayLine < 0 || displayLine >= display.programLines) return false;
    if (display.CalledRoutine(TraceCode(StatementOf(display.lines[static_cast<size_t>(displayLine)]))) < 0)
        return false;
    const TraceDisplay::CallPath path = display.PathOf(displayLine);
    std::set<TraceDisplay::CallPath> expanded = display.expanded;
    if (expanded.contains(path)) {
        // Collapsing removes the calls expanded inside it too.
        std::erase_if(expanded, [&](const TraceDisplay::CallPath& p) {
            // A path that begins with the closed one lies inside it: closing {11} removes {11} and
            // {11, 40}. The size test keeps std::equal from reading past a shorter p.
            return p.size() >= path.size() && std::equal(path.begin(), path.end(), p.begin());
        });
    } else {
        expanded.insert(path);
    }
    // The new rows have empty value columns, so values must be filled in again afterwards.
    display = BuildTraceDisplay(view, expanded);
    return true;
}

void SetValueColumn(std::string& displayLine, const std::string& text) {
    // Longer text loses its end and shorter text moves right; the width stays the same, so the
    // statement behind it does not shift.
    std::string column = text.substr(0, kTraceValueColumn);
    column.insert(0, static_cast<size_t>(kTraceValueColumn) - column.size(), ' ');
    if (displayLine.size() < static_cast<size_t>(kTraceValueColumn))
        displayLine.resize(kTraceValueColumn, ' ');
    displayLine.replace(0, kTraceValueColumn, column);
}

// A tab becomes tabSize blanks wherever it stands, without tab stops; a size of 0 or less drops
// it.
std::string ExpandTabs(const std::string& text, int tabSize) {
    std::string out;
    for (char c : text)
        out.append(c == '\t' ? std::string(static_cast<size_t>(std::max(0, tabSize)), ' ')
                             : std::string(1, c));
    return out;
}

namespace {

// An event or finish line is enough alone. An init line needs an event line above 1; a low-init
// line needs an init line above 1 or, if none is set, such an event line.
bool HasSections(const TraceSettings& t) {
    const int initEnd = t.initLine >= 1 ? t.initLine : t.eventLine;
    return (t.lowInitLine > 0 && initEnd - 1 > 0) || (t.initLine > 0 && t.eventLine - 1 > 0) ||
           t.eventLine > 0 || t.finishLine > 0;
}

int FirstSectionLine(const TraceSettings& t) {
    for (int line : {t.lowInitLine, t.initLine, t.eventLine, t.finishLine})
        if (line > 0) return line;
    return -1;
}

// Judges a loop's closing line by the line of the following record, -1 if there is none. With the
// event line at 10 and NEXT at 14, a following 12 is a jump back, while 10 (a new event) and 16
// (going on) mean the end.
std::string LoopMarker(const TraceSettings& t, int line, int next) {
    if (next < FirstSectionLine(t)) return "LOOP END";
    if (next < line) return next > t.eventLine ? "LOOP JUMP" : line > t.eventLine ? "LOOP END" : "LOOP JUMP";
    return "LOOP END";
}

} // namespace

std::string TraceReportText(const TraceViewData& view, const TraceBuffer& buffer, bool* sectionsFound) {
    const TraceSettings& t = view.trace;
    const ProcessSettings& p = view.process;
    std::string out;
    auto put = [&](const std::string& line) { out += line + "\r\n"; };
    put(view.documentPath);
    put("Orvel Version 4.20.10");
    put("Process No.: " + Decimal(p.processNumber) +
        (p.eventSource == 1 ? "     Eventsource : Event"
                            : "     Eventsource : Timer     Initial Processdelay :" + Decimal(p.delay)) +
        (p.priority == 0 ? "     Priority: High" : "     Priority: Low"));
    put("Optimize Level: " + Decimal(p.optLevel));
    const bool found = HasSections(t);
    if (sectionsFound) *sectionsFound = found;
    // Without sections the report ends after the head lines; without valid data it ends after the
    // TRACE heading.
    if (!found) return out;
    put("*************** Source ***************");
    const int count = static_cast<int>(view.editorLines.size());
    auto number = [](int n) {
        std::string text = std::to_string(n);
        return std::string(text.size() < 5 ? 5 - text.size() : 0, ' ') + text + " ";
    };
    auto sourceText = [&](int index) {
        return index >= 0 && index < count
                   ? ExpandTabs(view.editorLines[static_cast<size_t>(index)], view.tabSize)
                   : std::string();
    };
    for (int i = 0; i < count; ++i)
        put(number(i) + sourceText(i));
    put("*************** TRACE ***************");
    if (!buffer.dataValid) return out;
    const bool tiger = view.processorCode == kTraceTigerCode;
    const int step = buffer.RecordStep(view.processorCode);
    const int filled = std::min<int>(buffer.filledEnd, static_cast<int>(buffer.words.size()));
    // In a partly filled buffer the newest record gets no row and only serves as follower of the
    // one before: 21 two-word records fill up to 44, end is 42, and 20 are reported.
    const int end = filled < buffer.length ? filled - step : filled;
    // Gives -1 outside the filled part, so the first record has no previous line and the last of a
    // full buffer no next one.
    auto lineOf = [&](int r) {
        const int at = TraceBuffer::LineWord(r, view.processorCode);
        return r >= 2 && at < filled ? buffer.words[static_cast<size_t>(at)] : -1;
    };
    for (int v = 2; v + step <= end; v += step) {
        const int32_t value = buffer.words[static_cast<size_t>(v)];
        const int32_t line = lineOf(v);
        if (line < kTraceLineOffset) continue;
        if (line == t.eventLine) {
            put("*************** Event No.: " + Decimal(value) + " ***************");
            continue;
        }
        const int next = lineOf(v + step), previous = lineOf(v - step);
        const int index = line - kTraceLineOffset;
        std::string statement =
            index < count ? ReportStatement(view.editorLines[static_cast<size_t>(index)]) : std::string();
        const std::string compact = RemoveBlanks(statement);
        std::string text;
        if (statement.starts_with("FOR ")) {
            text = Decimal(value);
        } else if (statement == "NEXT" || statement.starts_with("NEXT ") || compact.starts_with("UNTIL(")) {
            text = LoopMarker(t, line, next);
        } else if (statement.starts_with("SUB ") || statement.starts_with("FUNCTION ") ||
                   line == t.lowInitLine || line == t.initLine || line == t.finishLine || index >= count) {
        } else if (compact.starts_with("IF(") && next == line) {
            // The same IF line has another record next; that one supplies the row, with its value
            // belonging to the statement after THEN.
            continue;
        } else if (compact.starts_with("IF(") && previous != line && (value == 0 || value == 1)) {
            // The traced word is 0 when the condition holds, hence the reversed look.
            text = value == 0 ? "TRUE" : "FALSE";
        } else {
            if (compact.starts_with("IF(") && previous == line) {
                // THEN as a word: a name of the condition such as ATHENS holds none.
                const size_t then = FindWholeName(statement, "THEN");
                statement =
                    then == std::string::npos ? std::string() : TrimLeadingBlanks(statement.substr(then + 4));
            }
            // The name left of the first equals sign decides how the word is printed; without one
            // the whole statement is looked up.
            const size_t equals = statement.find('=');
            const std::string target = RemoveBlanks(
                equals != std::string::npos && equals > 0 ? statement.substr(0, equals) : statement);
            const int type = TraceVariableType(view, target, tiger);
            if (tiger && (type == 5 || type == 7))
                text =
                    TraceReportFloatText(TraceTigerDouble(value, buffer.words[static_cast<size_t>(v + 1)]));
            else if (type == 5)
                text = TraceReportFloatText(TraceWordAsFloat(value));
            else
                text = Decimal(value);
        }
        // Cutting to 14 and padding to 15 fixes the field's width with at least one blank in
        // front: a value of 0 becomes 13 blanks, the digit and a blank.
        std::string field = (text + " ").substr(0, 14);
        field.insert(0, 15 - field.size(), ' ');
        put(number(index) + field + sourceText(index));
    }
    return out;
}
