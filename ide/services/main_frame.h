// The IDE's side of the compilers' diagnostics: the headless frame collects
// the messages for the build command; the window frame shows them in the
// output pane.
#pragma once

#include "diagnostics.h"

class CMainFrame : public CDiagnostics {};
