/*
 * Forwards build progress through one atomic pointer, loaded once per call for test and use.
 */
#include "progress_dialog.h"

std::atomic<CProgressDlg*> g_ProgressDialog{nullptr};

void SetBuildProgress(int position) {
    if (CProgressDlg* p = g_ProgressDialog.load()) p->SetPos(position);
}

void SelectBuildCaption(int makeBinFile) {
    if (CProgressDlg* p = g_ProgressDialog.load()) p->SelectCaption(makeBinFile);
}
