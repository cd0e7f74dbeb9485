// The output pane of a build without a window. It is the frame the compilers
// report to (MainFrame()), keeps the pane's text and counters, prints as it
// goes in batch mode and writes the .ERR and .WRN files beside the source.
//
// A message line has the form compilers on this platform print, so that
// editors and CI logs can jump to it:
//   FILE:LINE: error N: TEXT
//   FILE:LINE: warning: TEXT
// (":LINE" left out when the line is below 0, " N" when there is no number).
// A message without a source line that carries a line text (an assembly
// line) gets that text on a line of its own, indented by seven blanks.
#pragma once

#include "main_frame.h"

#include <string>
#include <string_view>

std::string FormatMessageLine(const BuildMessage& message, std::string_view defaultFile = {});

// Reads back the file and line of a message line (the double-click in the
// output pane). False for a line that is no message line; line -1 when it
// names none.
bool ParseMessageLine(std::string_view line, std::string& file, int& lineNumber);

// The bilingual texts of the build commands (Windows-1252).
const char* BuildText(const char* english, const char* german);

class BuildOutput : public CMainFrame {
public:
    // Empties the text and the error and warning counters (a new build).
    void ClearOutput();
    // Appends text to the pane ("\r\n" separates lines, as in the window).
    void AppendOutput(std::string_view text);
    // "\r\n n error(s), m warning(s)" / "\r\n n Fehler, m Warnungen".
    void AppendMessageCount();
    // Batch mode: writes the error lines to base + ".ERR" and the warning
    // lines to base + ".WRN" (UTF-8, one line each). A file without lines is
    // removed, so that no file of an earlier build is left. False when a file
    // cannot be written.
    bool WriteMessageFiles(const std::string& sourceBase);

    const std::string& Text() const { return m_text; }
    // Message lines name this file when the compiler gave none.
    void SetDefaultFile(std::string file) { m_defaultFile = std::move(file); }
    // Prints the pane's text to stdout and the message lines to stderr (UTF-8).
    void SetEcho(bool echo) { m_echo = echo; }
    // Ends the printed line, if one is open.
    void EndEchoLine();

protected:
    void OnMessage(const BuildMessage& message) override;
    // Called with every piece of text added to the pane.
    virtual void OnAppend(std::string_view text);

private:
    std::string m_text;
    std::string m_defaultFile;
    bool m_echo = false;
    bool m_lineOpen = false;
};
