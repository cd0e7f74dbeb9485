// Where the compilers report their messages. The core keeps a headless
// collector; the IDE installs its own (the build output, the window's output
// pane) for the time of a build.
#pragma once

#include <string>
#include <vector>

struct BuildMessage {
    enum Kind { Error, Warning, Info } kind = Error;
    std::string text;     // message text (Windows-1252 bytes)
    std::string lineText; // the source line, may be empty
    std::string fileName; // may be empty
    int lineNumber = -1;  // -1 when not known
    int errorNumber = -1; // compile error number, -1 when none
};

class CDiagnostics {
public:
    virtual ~CDiagnostics() = default;

    // Adds an error line and counts it. Returns 1 from the hundredth error of
    // the current build on (the caller then stops), else 0.
    virtual int ReportCompileError(const std::string& message, const std::string& lineText,
                                   const std::string& fileName, int lineNumber, int errorNumber = -1);
    // Adds a warning line; the build goes on.
    virtual void ReportCompileWarning(const std::string& message, const std::string& lineText,
                                      const std::string& fileName, int lineNumber);
    // Plain text line of the output pane (progress, sizes).
    virtual void ReportInfo(const std::string& text);

    // Between two status queries while a download waits for a running
    // process to stop (`poll` counts from 0 in each wait); true when the user
    // cancelled. Without a window: a short pause, and after a minute of one
    // wait it counts as cancelled.
    virtual bool WaitForStopPoll(int poll);
    // The wait has ended: the process stopped or the user cancelled.
    virtual void EndWaitForStop() {}

    void BeginBuild();
    int ErrorCount() const { return m_errors; }
    int WarningCount() const { return m_warnings; }
    const std::vector<BuildMessage>& Messages() const { return m_messages; }

protected:
    virtual void OnMessage(const BuildMessage&) {}

private:
    std::vector<BuildMessage> m_messages;
    int m_errors = 0;
    int m_warnings = 0;
};

// The diagnostics of this process; the headless collector until another is
// installed. The compilers report through it.
CDiagnostics& MainFrame();
void SetMainFrame(CDiagnostics* frame); // nullptr restores the headless collector

struct BuildContext;
// Where a build reports: its context's sink, else MainFrame().
CDiagnostics& DiagnosticsOf(const BuildContext& context);
