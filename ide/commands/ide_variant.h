// What differs between the programs built from the shared IDE (Orvel, and
// Zentrel for the Mibo co-processor): the shared code reads this description
// instead of knowing either program.
#pragma once

#include "source_document.h"
#include "startup.h"

#include <string>

struct IdeVariant {
    std::string programName = "orvel";                  // prefix of messages on the terminal
    int defaultProcessorIndex = kDefaultProcessorIndex; // of Prozessor/Prozessor
    HeaderFlavor headerFlavor = HeaderFlavor::Orvel;
    // The window.
    std::string title = "Orvel";  // caption, message boxes, application name, untitled documents
    bool debugCommands = true;    // the Debug and Device popups, Show Resources, Trace Setup
    bool libraryBuild = true;     // Make Lib File from the window
    int processCount = 10;        // rows of the processes window
    bool compileErrorBox = false; // Make Bin File shows a compile error with its source line
    // The left pane's panes at fixed heights with the processes window this
    // high; 0: a splitter the user sizes.
    int processesPaneHeight = 0;
    // The file dialogs of File Open and of a save (Qt's filter lists). Both
    // letter cases: the desktop's dialogs may match case-sensitively.
    std::string openFilter =
        "Orvel Files(*.bas *.BAS);;Include Files(*.inc *.INC);;Orvel Projects (*.ruv *.RUV);;"
        "All Files (*)";
    std::string saveFilter = "Orvel Files(*.bas *.BAS);;Include Files(*.inc *.INC);;All Files (*)";
};

const IdeVariant& CurrentIdeVariant();
// Set once at start-up, before the settings are read.
void SetIdeVariant(IdeVariant variant);
