// The driver's additions to a process before it is compiled: the error word
// of a debug build, the trace set-up and the timing measurement; and the
// trace records the statement walk puts around traced lines.
#pragma once

#include "tiger/front/front.h"

#include <string>
#include <vector>

// "0" and the lower-case hexadecimal digits (26 -> "01a").
std::string FormatTraceLineNumber_tiger(int lineNumber);

// "PROZESS_FEHLER=0" in Debug Mode; with tracing on the trace buffer, the
// trace variables and the start and end code of every section. A trace
// buffer shorter than 7 words is refused with error 6.
void AddErrorWordAndTraceSetup_tiger(SectionLineSets_tiger& sets, TraceSettings* trace);
// The timing analyser's declarations, INIT and EVENT lines; processes
// beyond 10 have no timing record in DATA 250 (error 6).
void AddTimingCode_tiger(SectionLineSets_tiger& sets, int processNumber, int eventSource);
// The out-of-line blocks of the timing code, after EVENT's IF area.
void EmitTimingBlocks_tiger(std::vector<std::string>& lines, int eventSource, bool highPriority);

// Trace records of the statement walk; `stream` receives the lines.
void EmitLoopEndTraceRecord_tiger(const std::string& lineNumberText, std::vector<std::string>& stream);
void EmitValueTraceRecord_tiger(const std::string& code, int lineNumber, int fileIndex,
                                std::vector<std::string>& stream);
void EmitConditionTraceRecords_tiger(const std::string& lineNumberText, std::vector<std::string>& ownStream,
                                     std::vector<std::string>& currentStream);
