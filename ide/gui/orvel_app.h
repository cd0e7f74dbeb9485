// The application object's services for the dialogs and online windows: the
// active source view and the frame's windows, reached without a pointer to
// the main window.
#pragma once

class COrvel2View;
class COrvelMainFrame;
class CRecentFileList;

class COrvel2App {
public:
    // The view of the active source window, or nullptr when none is open.
    static COrvel2View* GetActiveSourceView();
};
