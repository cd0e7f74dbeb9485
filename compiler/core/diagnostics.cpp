#include "diagnostics.h"

#include "build_request.h"

#include <chrono>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
#ifdef __GLIBC__
// A build allocates and frees arrays of its whole program pass after pass.
// glibc hands those above its sliding mmap threshold back to the system
// every time, and each page of the next one faults in afresh: on a large
// program that cost more than the passes themselves. Every compiler reports
// through this file, so the heap policy is set here, once, before any build.
[[maybe_unused]] const bool g_heapKept = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();
#endif
CDiagnostics g_headlessFrame;
CDiagnostics* g_frame = &g_headlessFrame;
} // namespace

int CDiagnostics::ReportCompileError(const std::string& message, const std::string& lineText,
                                     const std::string& fileName, int lineNumber, int errorNumber) {
    BuildMessage m{BuildMessage::Error, message, lineText, fileName, lineNumber, errorNumber};
    m_messages.push_back(m);
    ++m_errors;
    OnMessage(m_messages.back());
    return m_errors >= 100 ? 1 : 0;
}

void CDiagnostics::ReportCompileWarning(const std::string& message, const std::string& lineText,
                                        const std::string& fileName, int lineNumber) {
    m_messages.push_back({BuildMessage::Warning, message, lineText, fileName, lineNumber, -1});
    ++m_warnings;
    OnMessage(m_messages.back());
}

void CDiagnostics::ReportInfo(const std::string& text) {
    m_messages.push_back({BuildMessage::Info, text, {}, {}, -1, -1});
    OnMessage(m_messages.back());
}

bool CDiagnostics::WaitForStopPoll(int poll) {
    constexpr int kPollsPerMinute = 12000;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return poll >= kPollsPerMinute;
}

void CDiagnostics::BeginBuild() {
    m_messages.clear();
    m_errors = 0;
    m_warnings = 0;
}

CDiagnostics& MainFrame() {
    return *g_frame;
}
void SetMainFrame(CDiagnostics* frame) {
    g_frame = frame ? frame : &g_headlessFrame;
}
CDiagnostics& DiagnosticsOf(const BuildContext& context) {
    return context.diagnostics ? *context.diagnostics : MainFrame();
}
