/*
 * Turns the raw records of the device's trace buffer into values beside the program lines, for one
 * EVENT and one pass of each loop at a time. Build finds the loops and block heads of a display,
 * Match assigns each buffer record to a display line and notes where the events start, and
 * Annotate writes the values that belong to the current selection. Match has to follow Build,
 * since the records hold display line numbers and a changed display makes them stale. View,
 * display and buffer are kept as pointers, so they must outlive their use here. Events and loop
 * passes count from 1, while an index of -1 means none.
 */
#include "trace_steps.h"

#include "port.h"
#include "text_utils.h"

#include <algorithm>

namespace {

// A line no longer than the value column yields empty code, so it can neither open nor close a
// loop.
std::string DisplayCode(const TraceDisplay& display, int line) {
    const std::string& text = display.lines[static_cast<size_t>(line)];
    return text.size() > static_cast<size_t>(kTraceValueColumn) ? TraceCode(text.substr(kTraceValueColumn))
                                                                : std::string();
}

bool IsNext(const std::string& code) {
    return code == "NEXT" || code.starts_with("NEXT ");
}

// The value text of a record on a display line, as the value column shows it.
std::string ValueText(const TraceViewData& view, const TraceBuffer& buffer, const std::string& displayLine,
                      int r, int line, int previousLine) {
    const bool tiger = view.processorCode == kTraceTigerCode;
    const std::string statement = displayLine.size() > 13 ? displayLine.substr(13) : std::string();
    const std::string prepared = port::ToUpperAscii(ReplaceTabsWithBlanks(statement));
    // Type 3, integer, stays in force for statements without an assignment and for FOR lines,
    // whose "=" only sets the start value.
    int type = 3;
    const size_t equals = statement.find('=');
    if (equals != std::string::npos && equals > 0) {
        const std::string before =
            port::ToUpperAscii(TrimLeadingBlanks(ReplaceTabsWithBlanks(statement.substr(0, equals))));
        if (!before.starts_with("FOR ")) {
            std::string target = RemoveBlanks(before);
            // A second record in a row from the same line means the THEN branch ran, and its value
            // belongs to the assignment there. For "IF (a = 1) THEN b = 2" the first "=" gives the
            // target "IF(A"; on the second record the text after " THEN " replaces it with "B".
            if (line == previousLine && target.starts_with("IF(")) {
                const size_t then = prepared.find(" THEN ");
                if (then != std::string::npos && then > 0) {
                    const std::string after = prepared.substr(then + 6);
                    const size_t assign = after.find('=');
                    if (assign != std::string::npos && assign > 0)
                        target = RemoveBlanks(after.substr(0, assign));
                }
            }
            type = TraceVariableType(view, target, tiger);
        }
    }
    const int32_t value = buffer.words[static_cast<size_t>(r)];
    // The double takes a second value word at r + 1, which Match keeps within the filled part of
    // the buffer.
    if (type == 5 || (tiger && type == 7))
        return TraceWindowFloatText(tiger ? TraceTigerDouble(value, buffer.words[static_cast<size_t>(r + 1)])
                                          : static_cast<double>(TraceWordAsFloat(value)));
    // The condition is recorded inverted: 0 shows as TRUE and 1 as FALSE. Other values fall
    // through to the plain number.
    if (RemoveBlanks(prepared).starts_with("IF(") && line != previousLine && (value == 0 || value == 1))
        return value == 0 ? "TRUE" : "FALSE";
    return std::to_string(value);
}

} // namespace

// Resets the event to 1 and drops the loop selection, because loop indexes and display lines of
// the previous display no longer apply. Rebuild is the way to keep them.
void TraceSteps::Build(const TraceViewData& view, const TraceDisplay& display) {
    m_view = &view;
    m_display = &display;
    m_loops.clear();
    m_loop = -1;
    m_event = 1;
    std::vector<std::pair<int, bool>> open; // head line, is a DO loop
    for (int d = 0; d < display.programLines; ++d) {
        const std::string code = DisplayCode(display, d);
        const std::string compact = RemoveBlanks(code);
        if (code.starts_with("FOR ") || compact == "DO") {
            open.emplace_back(d, compact == "DO");
        } else if (!open.empty() && (open.back().second ? compact.starts_with("UNTIL(") : IsNext(code))) {
            // Only the innermost open loop can be closed, and only by its own kind of ending. A
            // loop that never finds its end is not recorded.
            m_loops.push_back({open.back().first, d, 1});
            open.pop_back();
        }
    }
    // Loops were stored in the order they close, inner before outer: a FOR on 20 to 27 around a DO
    // on 22 to 25 arrives second and is moved to the front here.
    std::sort(m_loops.begin(), m_loops.end(), [](const Loop& a, const Loop& b) { return a.first < b.first; });
    const TraceSettings& t = view.trace;
    m_eventHead = t.eventLine > 0 ? display.SourceToDisplay(t.eventLine) : -1;
    m_eventLast = t.finishLine > 0 ? display.SourceToDisplay(t.finishLine) - 1 : display.programLines - 1;
    // The head lines of the blocks: sections, loops and calls.
    m_heads.assign(static_cast<size_t>(display.programLines), false);
    for (int line : {t.lowInitLine, t.initLine, t.eventLine, t.finishLine})
        if (line > 0 && display.SourceToDisplay(line) >= 0 &&
            display.SourceToDisplay(line) < display.programLines)
            m_heads[static_cast<size_t>(display.SourceToDisplay(line))] = true;
    for (const Loop& loop : m_loops)
        m_heads[static_cast<size_t>(loop.first)] = true;
    for (int d = 0; d < display.programLines; ++d)
        if (display.CalledRoutine(DisplayCode(display, d)) >= 0) m_heads[static_cast<size_t>(d)] = true;
}

void TraceSteps::Rebuild(const TraceViewData& view, const TraceDisplay& display, const TraceBuffer& buffer,
                         const TraceDisplay::CallPath& loopHead) {
    // Both selections must be read before Build resets them.
    const int event = m_event, pass = CurrentLoop();
    Build(view, display);
    Match(buffer);
    // The event comes before the loop, as SelectEvent sets every loop back to pass 1 and LoopCount
    // depends on the selected event. If the old event or pass no longer exists, the first one
    // stays selected.
    if (event <= EventCount()) SelectEvent(event);
    for (int d = 0; d < display.programLines && !loopHead.empty(); ++d)
        if (display.PathOf(d) == loopHead && SelectLoopAtLine(d)) {
            if (pass <= LoopCount()) SelectLoop(pass);
            break;
        }
}

bool TraceSteps::IsBlockHead(int displayLine) const {
    return displayLine >= 0 && displayLine < static_cast<int>(m_heads.size()) &&
           m_heads[static_cast<size_t>(displayLine)];
}

void TraceSteps::Match(const TraceBuffer& buffer) {
    m_buffer = &buffer;
    m_records.clear();
    m_events.clear();
    if (!m_view || !buffer.dataValid) return;
    const int code = m_view->processorCode;
    const int step = buffer.RecordStep(code);
    const int filled = std::min<int>(buffer.filledEnd, static_cast<int>(buffer.words.size()));
    const TraceDisplay& display = *m_display;
    // The calls being traced: a record on a routine's header line opens a
    // call and names the calling line; a record of a line outside the
    // innermost routine leaves it. Expansion -2: the call is not shown.
    struct Frame {
        int routine, expansion;
    };
    std::vector<Frame> calls;
    std::vector<int> headerOf(display.sourceToDisplay.size(), -1); // by source line
    for (int i = 0; i < display.RoutineCount(); ++i)
        if (const size_t at = static_cast<size_t>(display.RoutineAt(i).first + kTraceLineOffset);
            at < headerOf.size())
            headerOf[at] = i;
    auto inRoutine = [&](const Frame& f, int line) {
        const TraceDisplay::Routine& r = display.RoutineAt(f.routine);
        return line - kTraceLineOffset >= r.first && line - kTraceLineOffset <= r.last;
    };
    auto leaveUntil = [&](int line) {
        while (!calls.empty() && !inRoutine(calls.back(), line))
            calls.pop_back();
    };
    // The last record of the buffer may still be half written.
    for (int r = 2; r + 2 * step <= filled; r += step) {
        // With a step of 2 and 8 filled words, the records at 2 and 4 are taken and the one at 6
        // waits for a later read.
        const int line = buffer.words[static_cast<size_t>(TraceBuffer::LineWord(r, code))];
        Record record{r, -1, false};
        if (line < display.routineBoundary) {
            calls.clear();
            record.display = display.SourceToDisplay(line);
        } else if (const int routine =
                       line < static_cast<int>(headerOf.size()) ? headerOf[static_cast<size_t>(line)] : -1;
                   routine >= 0) {
            // On a routine's header line the value word holds the source line of the call.
            const int caller = buffer.words[static_cast<size_t>(r)];
            int parent = -2;
            if (caller < display.routineBoundary) {
                calls.clear();
                parent = -1;
            } else {
                // Calls that have returned are dropped first, so the innermost one left is the one
                // containing the calling line. If none is left, the parent stays -2.
                leaveUntil(caller);
                if (!calls.empty()) parent = calls.back().expansion;
            }
            const int expansion = parent == -2 ? -2 : display.FindExpansion(parent, caller);
            // A call that is not expanded is stored as -2, not -1, because -1 as a parent would
            // place its nested calls in the main program.
            calls.push_back({routine, expansion < 0 ? -2 : expansion});
            record.call = true;
            if (expansion >= 0) record.display = display.expansions[static_cast<size_t>(expansion)].first;
        } else {
            leaveUntil(line);
            if (!calls.empty() && calls.back().expansion >= 0) {
                const TraceDisplay::Expansion& e =
                    display.expansions[static_cast<size_t>(calls.back().expansion)];
                record.display = e.first + line - kTraceLineOffset - display.RoutineAt(e.routine).first;
            }
        }
        // The position is stored before the record is appended, so it points at the EVENT line's
        // own record.
        if (line == m_view->trace.eventLine && m_view->trace.eventLine > 0)
            m_events.push_back(m_records.size());
        m_records.push_back(record);
    }
    m_event = std::clamp(m_event, 1, std::max(1, EventCount()));
}

// The value word of the selected event's EVENT line, read as unsigned; 0 when no event was
// recorded.
uint32_t TraceSteps::EventValue() const {
    if (m_events.empty() || !m_buffer) return 0;
    const int r = m_records[m_events[static_cast<size_t>(m_event - 1)]].index;
    return static_cast<uint32_t>(m_buffer->words[static_cast<size_t>(r)]);
}

void TraceSteps::SelectEvent(int n) {
    m_event = std::clamp(n, 1, std::max(1, EventCount()));
    ResetLoops();
}

void TraceSteps::ResetLoops() {
    for (Loop& loop : m_loops)
        loop.current = 1;
}

bool TraceSteps::SelectLoopAtLine(int displayLine) {
    for (size_t i = 0; i < m_loops.size(); ++i)
        if (m_loops[i].first == displayLine) {
            m_loop = static_cast<int>(i);
            return true;
        }
    return false;
}

// Replays the selected event's records after its EVENT line and hands each one over with the pass
// every loop is in. The last event runs to the end of the records, so it may include lines after
// the EVENT section.
template <class Visit> void TraceSteps::WalkEvent(Visit&& visit) const {
    if (m_events.empty()) return;
    const size_t begin = m_events[static_cast<size_t>(m_event - 1)];
    const size_t end = m_event < EventCount() ? m_events[static_cast<size_t>(m_event)] : m_records.size();
    std::vector<int> pass(m_loops.size(), 0);
    std::vector<bool> closed(m_loops.size(), false);
    for (size_t i = begin + 1; i < end; ++i) {
        const int d = m_records[i].display;
        bool shown = true;
        for (size_t l = 0; l < m_loops.size(); ++l) {
            const Loop& loop = m_loops[l];
            if (d < 0) continue; // a routine line stays in the passes it was called from
            if (d < loop.first || d > loop.last) {
                // Leaving a loop clears its count, so an inner loop starts at pass 1 again in each
                // outer pass.
                pass[l] = 0;
                continue;
            }
            // A pass ends with the record of the loop's last line, and the next record inside
            // opens another. For a loop on 20 to 25, records on 20, 21, 25, 21, 25 fall in passes
            // 1, 1, 1, 2, 2.
            if (pass[l] == 0 || closed[l]) ++pass[l];
            closed[l] = d == loop.last;
            // A record shows only if every loop around it is at its selected pass.
            shown = shown && pass[l] == loop.current;
        }
        visit(m_records[i], shown, pass);
    }
}

// The highest pass the selected loop reaches in this event, counted only while the loops enclosing
// it are at their own selected pass. The result therefore changes with the outer selection.
int TraceSteps::LoopCount() const {
    if (m_loop < 0) return 0;
    const Loop& selected = m_loops[static_cast<size_t>(m_loop)];
    int count = 0;
    WalkEvent([&](const Record& record, bool, const std::vector<int>& pass) {
        if (record.display < selected.first || record.display > selected.last) return;
        for (size_t l = 0; l < m_loops.size(); ++l) {
            const Loop& loop = m_loops[l];
            if (static_cast<int>(l) != m_loop && loop.first <= record.display &&
                record.display <= loop.last && loop.first < selected.first && pass[l] != loop.current)
                return;
        }
        count = std::max(count, pass[static_cast<size_t>(m_loop)]);
    });
    return count;
}

void TraceSteps::SelectLoop(int n) {
    if (m_loop < 0) return;
    Loop& loop = m_loops[static_cast<size_t>(m_loop)];
    loop.current = std::clamp(n, 1, std::max(1, LoopCount()));
    // Inner loops go back to pass 1, as their number of passes may differ in the newly chosen
    // outer pass.
    for (Loop& inner : m_loops)
        if (inner.first > loop.first && inner.last < loop.last) inner.current = 1;
}

void TraceSteps::Annotate(TraceDisplay& display) const {
    // Old values are cleared before the validity check, so an invalid buffer leaves the column
    // empty.
    for (int d = 0; d < display.programLines; ++d)
        if (display.lines[static_cast<size_t>(d)].find_first_not_of(' ') <
            static_cast<size_t>(kTraceValueColumn))
            SetValueColumn(display.lines[static_cast<size_t>(d)], "");
    if (!m_view || !m_buffer || !m_buffer->dataValid) return;
    const int code = m_view->processorCode;
    const int step = m_buffer->RecordStep(code);
    const TraceSettings& t = m_view->trace;
    std::vector<int> heads;
    for (int line : {t.lowInitLine, t.initLine, t.eventLine, t.finishLine})
        if (line > 0) heads.push_back(display.SourceToDisplay(line));
    auto write = [&](const Record& record) {
        const int d = record.display;
        if (record.call || d <= 0 || d >= display.programLines || std::count(heads.begin(), heads.end(), d))
            return;
        // The closing line of a loop gets no value.
        for (const Loop& loop : m_loops)
            if (loop.last == d) return;
        const int r = record.index;
        const int line = m_buffer->words[static_cast<size_t>(TraceBuffer::LineWord(r, code))];
        const int previous =
            r - step >= 2 ? m_buffer->words[static_cast<size_t>(TraceBuffer::LineWord(r - step, code))] : -1;
        std::string& text = display.lines[static_cast<size_t>(d)];
        // Later records overwrite earlier ones on the same line, so a one-line IF whose branch ran
        // ends up showing the assigned value instead of TRUE.
        SetValueColumn(text, ValueText(*m_view, *m_buffer, text, r, line, previous));
    };
    // Records outside the EVENT section (LOWINIT, INIT, FINISH) have one pass.
    for (const Record& record : m_records)
        if (record.display >= 0 && (record.display < m_eventHead || record.display > m_eventLast))
            write(record);
    WalkEvent([&](const Record& record, bool shown, const std::vector<int>&) {
        // The range check keeps out FINISH records that follow the last event, which were already
        // written above.
        if (shown && record.display >= m_eventHead && record.display <= m_eventLast) write(record);
    });
}
