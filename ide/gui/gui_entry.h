// The window side of the orvel program: called when neither /M nor /L is
// given, after the start-up has read the settings and the command line.
#pragma once

#include "command_line.h"

// Shows the main window, opens the file of the command line and runs the
// event loop. Returns the program's exit code.
int RunOrvelGui(int argc, char** argv, const StartupOptions& options);

// Reads the editor's colours and tab size from the profile.
void LoadEditorProfile();
