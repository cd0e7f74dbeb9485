// Stepping through a trace: the events of the EVENT section, the passes of
// the loops of the displayed program, and the value column of the selected
// event and passes.
#pragma once

#include "trace_model.h"

#include <vector>

class TraceSteps {
public:
    // Finds the loops of the display and the sections of the view.
    void Build(const TraceViewData& view, const TraceDisplay& display);
    // Builds again after a call was expanded or collapsed, keeping the
    // selected event and the pass of the loop whose head was `loopHead`.
    void Rebuild(const TraceViewData& view, const TraceDisplay& display, const TraceBuffer& buffer,
                 const TraceDisplay::CallPath& loopHead);
    // Head lines of the blocks (sections, loops, calls) are drawn as such.
    bool IsBlockHead(int displayLine) const;
    // Splits the buffer's records into events; keeps the selections in range.
    void Match(const TraceBuffer& buffer);
    // Clears the value column of the program lines and writes the values of
    // the selected event and loop passes (the last record of a line wins).
    void Annotate(TraceDisplay& display) const;

    int EventCount() const { return static_cast<int>(m_events.size()); }
    int CurrentEvent() const { return m_event; }
    void SelectEvent(int n);
    int EventHeadLine() const { return m_eventHead; }
    // The event number the process recorded for the selected event.
    uint32_t EventValue() const;

    // Selects the loop whose FOR/DO line is `displayLine`; false when none.
    bool SelectLoopAtLine(int displayLine);
    bool HasLoop() const { return m_loop >= 0; }
    int LoopCount() const;
    int CurrentLoop() const { return m_loop >= 0 ? m_loops[static_cast<size_t>(m_loop)].current : 0; }
    void SelectLoop(int n);
    int LoopHeadLine() const { return m_loop >= 0 ? m_loops[static_cast<size_t>(m_loop)].first : -1; }

private:
    struct Loop {
        int first = 0, last = 0; // display lines of the FOR/DO and the NEXT/UNTIL line
        int current = 1;
    };
    struct Record {
        int index = 0;     // buffer index
        int display = 0;   // display line of its source line, -1 for lines not shown
        bool call = false; // opens a call: its value is the calling line
    };
    // Walks the records of the selected event; `visit` gets each record with
    // whether the selected passes show it.
    template <class Visit> void WalkEvent(Visit&& visit) const;
    void ResetLoops();

    const TraceViewData* m_view = nullptr;
    const TraceBuffer* m_buffer = nullptr;
    const TraceDisplay* m_display = nullptr;
    std::vector<Loop> m_loops;
    std::vector<Record> m_records;
    std::vector<size_t> m_events; // positions in m_records of the event starts
    int m_event = 1;
    int m_loop = -1;
    int m_eventHead = -1, m_eventLast = -1;
    std::vector<bool> m_heads;
};
