// The progress of the running build. Every compiler stage reports its
// position (0 to 100) here; the window shows it, a batch build shows nothing.
#pragma once

#include <atomic>

class CProgressDlg {
public:
    virtual ~CProgressDlg() = default;
    // Safe from the build thread: the position is queued to whoever shows
    // it. Returns the position set before.
    virtual int SetPos(int position) = 0;
    // Caption "Make Bin File" when `makeBinFile`, else "Compile".
    virtual void SelectCaption(int makeBinFile) = 0;
};

// The progress of the running build, or null (no window, or no build). Set
// before the build thread starts and cleared after it has ended.
extern std::atomic<CProgressDlg*> g_ProgressDialog;

// SetPos of g_ProgressDialog when there is one.
void SetBuildProgress(int position);
void SelectBuildCaption(int makeBinFile);
