// "Show Trace": the trace window of the active view, fed from the view's
// text, settings and the symbol tables of its last compile.
#include "child_frame.h"
#include "gui_texts.h"
#include "ide_globals.h"
#include "main_frame_window.h"
#include "orvel_doc.h"
#include "orvel_view.h"
#include "trace_device.h"
#include "trace_window.h"

namespace {

// Filled once, when the window is opened: the processor code and tab size are the globals' values
// at that moment, and the text is cut into separate line strings.
TraceViewData ViewData(COrvel2View* view) {
    TraceViewData data;
    data.documentPath = view->GetDocument() ? view->GetDocument()->GetPathName() : std::string();
    const std::string text = view->TextBytes();
    size_t start = 0;
    // The test is <= so that a text ending in a line break yields a last empty line: "A\n" gives
    // "A" and "", and an empty text gives one empty line.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        data.editorLines.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    data.process = view->Settings();
    data.trace = view->Trace();
    data.variableSymbols = view->m_variableSymbols;
    data.defineNames = view->m_defineNames;
    data.defineValues = view->m_defineValues;
    data.processorCode = g_ProcessorCode;
    data.tabSize = g_TabSize;
    return data;
}

} // namespace

void COrvelMainFrame::OpenTraceWindow(COrvel2View* view, const QRect& geometry) {
    // A view has at most one trace window; a second request while one is set does nothing.
    if (!view || view->m_traceWindow) return;
    auto* window =
        new CTraceWindow(ViewData(view), std::make_unique<Tarvo32TraceDevice>(g_DeviceNumber), view->font());
    window->setAttribute(Qt::WA_DeleteOnClose);
    view->m_traceWindow = window;
    view->Trace().traceWindow = 1;
    // The view can be destroyed before its window, so the handler holds it weakly and skips the
    // flag when it is gone; the command states are refreshed either way.
    connect(window, &CTraceWindow::closed, this, [this, view = QPointer<COrvel2View>(view)] {
        if (view) view->Trace().traceWindow = 0;
        UpdateCommandStates();
    });
    if (geometry.isValid()) window->setGeometry(geometry);
    window->show();
    UpdateCommandStates();
}

void COrvelMainFrame::OnShowTrace() {
    COrvel2View* view = GetActiveSourceView();
    if (!view || IsBuildRunning() || !view->Trace().enabled) return;
    OpenTraceWindow(view);
}

void COrvelMainFrame::OnTraceOption() {
    COrvel2View* view = GetActiveSourceView();
    if (!view || IsBuildRunning() || !view->Trace().enabled) return;
    view->Trace().optionWord = view->Trace().optionWord ? 0 : 1;
    UpdateCommandStates();
}

void COrvelMainFrame::CloseTraceWindows() {
    for (CChildFrame* frame : Frames())
        if (COrvel2View* view = frame->View(); view && view->m_traceWindow) {
            // The window deletes itself on close, so the call that needs it comes before Dismiss.
            view->m_traceWindow->ReleaseTraceData();
            view->m_traceWindow->Dismiss();
        }
}
