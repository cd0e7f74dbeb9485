// State of the frame that the online windows share: the polling switch and
// the device figures of the status bar. Written on the window's thread only.
#pragma once

class CParaDialogBar;

extern int g_CyclicUpdate;             // cyclic update of the online windows on (1) or off (0)
extern int g_DeviceWorkload;           // workload pane in percent; -1 = no value (pane disabled)
extern int g_DeviceMemoryValues[3];    // memory panes; -1 = no value (pane disabled)
extern CParaDialogBar* g_ParameterBar; // the "Parameter" pane of the left pane

// Texts of the status panes: the value padded on the left with blanks to the
// width of "100%" (workload) or of eight digits (memory); empty for -1.
const char* WorkloadPaneText(int value, char (&buffer)[16]);
const char* MemoryPaneText(int value, char (&buffer)[16]);
