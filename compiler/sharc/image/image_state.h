// Per-build globals of the back end, and the sizes the Compile command shows.
#pragma once

// Sizes of the last successful build: code bytes, internal data-memory words,
// context-and-stack words. They outlive the build.
extern int g_ReportCodeSize;
extern int g_ReportWorkspaceSize;
extern int g_ReportStackSize;

// Called with the back end's progress position (83/92 at its start, 90/96
// after encoding); the IDE points it at its progress dialog.
extern void (*g_BackEndProgressHook_adsp)(int position);

// Empties every global of this stage.
void ResetImageState_adsp();
